#pragma once
// The simple views: the container Frame12 with the Simple 1 panel Frame19 (search panel, found
// devices, device settings) and the Simple 2 panel Frame20 (device lists, configuration fields,
// authentication, toolbar, status line).

#include "ui/on_demand.h"

#include <QComboBox>
#include <QGroupBox>
#include <array>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace netvora {

class LogoImage;

// A panel that, made flat and without a title, is drawn without any border: a flat box would draw
// a line along its top edge, through the captions of the panels placed there.
class PlainPanel : public QGroupBox
{
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The model list Combo1. It may hold 32767 entries: neither the box nor its list measures them one
// by one. Its drop-down list is made when the box first shows (or opens), so the views that never
// show it (Simple 2) do not build one.
class ModelListBox : public QComboBox
{
public:
    explicit ModelListBox(QWidget *parent);
    void showPopup() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void PrepareList();
    bool m_listPrepared = false;
};

// Frame15: where a search is sent.
class SearchTargetPanel : public QGroupBox
{
public:
    SearchTargetPanel(QWidget *parent, std::array<QLineEdit *, 11> &text6);
    std::array<QRadioButton *, 3> Option1;
    QComboBox *Combo1; // model filter
};

// Frame13 "MAC": the device settings of the selected device.
class DeviceSettingsPanel : public QGroupBox
{
public:
    DeviceSettingsPanel(QWidget *parent, std::array<QLineEdit *, 11> &text6);
    QComboBox *Combo2;      // DHCP "Enable" / "Disable"
    QPushButton *Command21; // "Update"
    QPushButton *Command22; // "Default"
    QPushButton *Command32; // ".."
};

// Frame18 "Generate Serial No.": composes a serial number and model code; built when first opened.
class SerialComposerPanel : public QGroupBox
{
public:
    explicit SerialComposerPanel(QWidget *parent);
    QLineEdit *Text7;                         // model
    QComboBox *Combo16;                       // device type
    QLineEdit *Text9;                         // date YYYYMMDD
    QLineEdit *Text8;                         // running number
    QLineEdit *txSNO;                         // the composed serial number
    QLabel *Label47;                          // the composed model code
    QPushButton *Command30;                   // "T"
    QPushButton *Command29;                   // "A"
    std::array<QPushButton *, 2> Command33{}; // "Apply", "Cancel"
    QPushButton *Command31;                   // "X"
};

// Frame19, the Simple 1 panel.
class Simple1Panel : public PlainPanel
{
public:
    explicit Simple1Panel(QWidget *parent);
    std::array<QLineEdit *, 11> Text6{}; // 0..3, 6..10 in Frame13; 4, 5 in Frame15
    QGroupBox *Frame16;                  // note panel
    QLabel *Label46;
    QLabel *Label43_4;
    QListWidget *List6;
    DeviceSettingsPanel *Frame13;
    QPushButton *Command10; // "Search"
    SearchTargetPanel *Frame15;
    QPushButton *Command23; // "Advance..."
    QLabel *Label44;
    OnDemand<SerialComposerPanel> Frame18{this};
};

// Frame20, the Simple 2 panel.
class Simple2Panel : public PlainPanel
{
public:
    explicit Simple2Panel(QWidget *parent);
    std::array<QLineEdit *, 12> Text12{};
    std::array<QLabel *, 12> Label53{};
    std::array<QPushButton *, 7> Command34{}; // Scan, Refresh, Save, OK, Close, Help, DEBUG
    std::array<QLabel *, 2> Label54{};        // (0) "Status:", (1) the status line
    std::array<QRadioButton *, 2> Option2{};  // "DHCP", "Static IP"
    QGroupBox *Frame21;                       // device list panel
    QComboBox *Combo4;
    QComboBox *Combo5;
    QComboBox *Combo6;
    QListWidget *List7;
    QGroupBox *Frame27;
    QLabel *Label57;
    QGroupBox *Frame22; // "Configuration"
    QGroupBox *Frame25;
    QPushButton *Command39; // "Fake"
    QGroupBox *Frame26;
    QLabel *Label52;
    QLineEdit *Text11;  // model series
    QGroupBox *Frame24; // "Authentication"
    QGroupBox *Frame23; // status frame
    QLabel *Label56;
    QFrame *Line1;
};

// Frame12, the container of the simple views.
class SimpleContainer : public PlainPanel
{
public:
    explicit SimpleContainer(QWidget *parent);
    // Grows the Simple 2 panel, this container and the window's content (the parent) until every
    // panel they show lies inside: the layout values can leave one partly outside ("Authentication"
    // below the Simple 2 panel's designed height, the advanced panel taller than a LinkPuck
    // Frame12, the Simple 1 panel below after DEBUG, Qt's controls taller than the designed ones).
    void HoldShownPanels();
    LogoImage *Image1;
    // Built when a view, a search or a pick first needs it: the Simple 2 view does not show it.
    OnDemand<Simple1Panel> Frame19{this};
    Simple2Panel *Frame20;
};

} // namespace netvora
