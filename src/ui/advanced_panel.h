#pragma once
// The advanced panel Frame14 and its frames: connection, found devices, configuration (parameter
// lists, details summary, value editor), status and the command panel.

#include "ui/on_demand.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace netvora {

class RawBytesPanel;

// Frame5 "Connection": the target every device command uses.
class ConnectionPanel : public QGroupBox
{
public:
    explicit ConnectionPanel(QWidget *parent);
    QLineEdit *txtIPaddr;
    QLineEdit *txtRemotePort;
    QComboBox *cmbSckMode;
    QCheckBox *Check1;
};

// Frame7 "Found NDX": the found-device list.
class FoundDevicePanel : public QGroupBox
{
public:
    explicit FoundDevicePanel(QWidget *parent);
    QListWidget *List1;
    QLabel *Label21;
};

// Frame1 "Configuration": the parameter lists, the "Details" summary and "Set Value".
class ConfigurationPanel : public QGroupBox
{
public:
    explicit ConfigurationPanel(QWidget *parent);
    QListWidget *List4; // parameter names
    QListWidget *List5; // parameter values
    QGroupBox *Frame3;  // "Details"
    QLabel *Label17;    // server name
    QLabel *Label7;     // MAC address
    QLabel *Label9x;    // version and date
    QLabel *Label11;    // Link-IN
    QLabel *Label58;    // Link-OUT
    QLabel *Label13;    // serial number
    QLabel *Label15;    // port status
    QGroupBox *Frame8;  // "Set Value"
    QLabel *Label5;
    QLineEdit *Text4;
    QComboBox *Combo3;
    QPushButton *Command6;
    QPushButton *Command5;
    QLabel *Label38;
    OnDemand<RawBytesPanel> Frame11; // opened by "Advance" (Command16)
    // The parameter lists and the details, which the "More" panel covers while it shows.
    QWidgetList ParameterArea() const;

private:
    QWidgetList m_parameterArea;
};

// Frame11 "Advance": a stretch of the record as text, viewed and overwritten byte for byte; built
// when first opened.
class RawBytesPanel : public QGroupBox
{
public:
    explicit RawBytesPanel(QWidget *parent);
    QLineEdit *Text1;       // start offset
    QLineEdit *Text2;       // size
    QPushButton *Command15; // "View"
    QPushButton *Command17; // "Update"
    QLineEdit *Text3;       // escaped text
    QLineEdit *Text5;       // plain characters, the field the user edits
    QLabel *Label41;
    QPushButton *Command18; // "Hide"
};

// Frame10 "More": the raw byte panel's opener and the address range ping ("FreeIP"); built when
// first opened.
class MorePanel : public QGroupBox
{
public:
    explicit MorePanel(QWidget *parent);
    QPushButton *Command14; // "Hide..<"
    QPushButton *Command16; // "Advance"
    QGroupBox *Frame2;      // "FreeIP"
    QPushButton *Command4;  // "Ping" / "Stop"
    QListWidget *List2;     // addresses that answered
    QListWidget *List3;     // addresses that did not
};

// Frame6 "Command Panel".
class CommandPanel : public QGroupBox
{
public:
    explicit CommandPanel(QWidget *parent);
    QPushButton *Command38; // "Fill Kyra-2200"
    QPushButton *Command37; // "Fill Kyra-820"
    QPushButton *Command36; // "Fill Kyra-2400"
    QPushButton *Command35; // "Simple 2..."
    QPushButton *Command28; // "Fill LAN Upgrade"
    QPushButton *Command26; // "Misc."
    QPushButton *Command25; // "Fill WIFI"
    QPushButton *Command24; // "Simple 1..."
    QPushButton *Command1;  // "Search (1)"
    QPushButton *Command9;  // "Update (7)"
    QPushButton *Command7;  // "Fill Kyra-840"
    QPushButton *Command12; // "Close"
    QPushButton *Command13; // "More..>"
    QPushButton *Command20; // "Fill LinkPuck"
    QPushButton *Command3;  // "Reset"
    QPushButton *Command8;  // "Clear NDX"
    QLabel *Label37;
};

// Frame14, the advanced panel.
class AdvancedPanel : public QGroupBox
{
public:
    explicit AdvancedPanel(QWidget *parent);
    ConnectionPanel *Frame5;
    FoundDevicePanel *Frame7;
    ConfigurationPanel *Frame1;
    QGroupBox *Frame4; // "Status"
    QLabel *Label1;
    CommandPanel *Frame6;
    OnDemand<MorePanel> Frame10; // opened by "More..>" (Command13)
    // The designed frame Frame9 "Serial Port Details" holds no control and nothing shows it: it
    // is not built.
};

// Frame17 "Misc.": service commands; built when first opened (OnDemand).
class MiscPanel : public QGroupBox
{
public:
    explicit MiscPanel(QWidget *parent);
    QPushButton *Command27; // "X"
    QPushButton *Command11; // "BackupSetting"
    QPushButton *Command2;  // "Set ZQ S/N."
    QPushButton *Command19; // "SetBaud"
};

} // namespace netvora
