/*
 * Keeps the engine's connection (host, remote port, broadcast flag) and the advanced connection
 * panel in step. It also turns the simple view's three search options into a connection. Edits in
 * the panel reach the engine through editConnection. showConnection writes the engine's connection
 * back into the panel with m_showing set, so those writes are not taken as edits.
 * ResolveSearchTarget runs before each search: it validates the chosen option's address and sets
 * the connection, or it shows the invalid-entry text and re-enables the simple controls.
 */
#include "controllers/discovery/search_target.h"

#include "controllers/simple_controls.h"
#include "core/validation/address.h"
#include "engine/engine.h"
#include "ui/advanced_panel.h"
#include "ui/controls.h"
#include "ui/simple_panels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace netvora {
namespace {

// The broadcast address is paired with the broadcast port and the designed address with the direct
// port (see Check1Clicked).
constexpr const char *kBroadcastAddress = "255.255.255.255";
constexpr const char *kDesignedAddress = "192.168.1.250";
constexpr const char *kBroadcastPortText = "8888";
constexpr const char *kDirectPortText = "8890";
constexpr const char *kInvalidEntryText = "Invalid IP address entry!";

} // namespace

SearchTarget::SearchTarget(Engine &engine, OnDemand<AdvancedPanel> &advanced,
                           OnDemand<Simple1Panel> &simple1, Simple2Panel &simple2, QObject *parent)
    : QObject(parent), m_engine(engine), m_advanced(advanced), m_simple1(simple1),
      m_simple2(simple2)
{
    // The connection panel's designed values until the window sets its own.
    m_engine.setConnection({kDesignedAddress, kBroadcastPortText, true});
    m_advanced.WhenBuilt(this,
                         [this](AdvancedPanel &panel) { wireConnectionPanel(*panel.Frame5); });
    m_simple1.WhenBuilt(this, [this](Simple1Panel &panel) {
        // One handler for each of the three options, each passing its index to optionClicked.
        for (int i = 0; i < 3; ++i)
            connect(panel.Frame15->Option1[i], &QRadioButton::clicked, this,
                    [this, i] { optionClicked(i); });
    });
}

void SearchTarget::wireConnectionPanel(ConnectionPanel &panel)
{
    // The mode list is filled afresh with UDP first and selected, the same mode resetSocketMode
    // returns to.
    panel.cmbSckMode->clear();
    panel.cmbSckMode->addItems({"UDP", "TCP/IP"});
    panel.cmbSckMode->setCurrentIndex(0);
    // The panel shows the engine's connection before its signals are connected, so this first fill
    // edits nothing.
    showConnection();
    // What the user types or ticks is the connection at once.
    connect(panel.txtIPaddr, &QLineEdit::textChanged, this,
            [this](const QString &text) { editConnection([&](Connection &c) { c.host = text; }); });
    connect(panel.txtRemotePort, &QLineEdit::textChanged, this, [this](const QString &text) {
        editConnection([&](Connection &c) { c.remotePort = text; });
    });
    // The check box handler runs on every change of the box by the user.
    connect(panel.Check1, &QCheckBox::toggled, this, [this](bool checked) {
        // editConnection returns false while the panel is being shown. Check1Clicked therefore
        // runs only for a change made by the user, not for the setChecked inside showConnection.
        if (editConnection([&](Connection &c) { c.broadcast = checked; }))
            Check1Clicked();
    });
}

bool SearchTarget::editConnection(const std::function<void(Connection &)> &edit)
{
    // The panel's signals fire synchronously during showConnection; taking them as edits would
    // write the engine's own values back to it.
    if (m_showing)
        return false; // the panel is only being shown the engine's connection
    // The whole connection is read, changed in one field and set again, so the other fields keep
    // their values.
    Connection connection = m_engine.connection();
    edit(connection);
    m_engine.setConnection(connection);
    return true;
}

void SearchTarget::showConnection()
{
    AdvancedPanel *advanced = m_advanced.Built();
    if (!advanced)
        return;
    const Connection &connection = m_engine.connection();
    ConnectionPanel &panel = *advanced->Frame5;
    // The flag stays set across all three writes, because each can emit a signal that reaches
    // editConnection.
    m_showing = true;
    panel.Check1->setChecked(connection.broadcast);
    panel.txtIPaddr->setText(connection.host);
    panel.txtRemotePort->setText(connection.remotePort);
    m_showing = false;
}

void SearchTarget::resetSocketMode(bool enableFields)
{
    AdvancedPanel *advanced = m_advanced.Built();
    if (!advanced)
        return; // built with the first mode selected and its fields enabled
    ConnectionPanel &panel = *advanced->Frame5;
    // The mode always goes back to the first item; the fields are enabled only when the caller
    // asks for it.
    panel.cmbSckMode->setCurrentIndex(0);
    if (enableFields) {
        panel.txtIPaddr->setEnabled(true);
        panel.txtRemotePort->setEnabled(true);
        panel.cmbSckMode->setEnabled(true);
    }
}

void SearchTarget::Check1Clicked()
{
    Connection connection = m_engine.connection();
    // A ticked box gives the broadcast address and port; an unticked one gives the designed
    // address and the direct port.
    connection.host = connection.broadcast ? kBroadcastAddress : kDesignedAddress;
    connection.remotePort = connection.broadcast ? kBroadcastPortText : kDirectPortText;
    m_engine.setConnection(connection);
    showConnection();
    resetSocketMode(true);
}

void SearchTarget::setConnection(const QString &address, const QString &port, bool broadcast)
{
    Connection connection = m_engine.connection();
    // A change of the flag goes through Check1Clicked first, as a tick would (defaults, panel
    // shown, fields enabled). The given address and port then replace those defaults.
    if (connection.broadcast != broadcast) {
        // As ticking the box does: the box's handler runs when it changes.
        connection.broadcast = broadcast;
        m_engine.setConnection(connection);
        Check1Clicked();
    }
    m_engine.setConnection({address, port, broadcast});
    showConnection();
}

void SearchTarget::selectOption(int index)
{
    // setChecked does not emit clicked, so the option's handler is run directly.
    m_simple1->Frame15->Option1[index]->setChecked(true);
    optionClicked(index);
}

void SearchTarget::optionClicked(int index)
{
    QLineEdit *network = m_simple1->Text6[4];
    QLineEdit *address = m_simple1->Text6[5];
    // Option 0 sets the broadcast connection and disables both address fields. Option 1 uses the
    // network field and option 2 uses the device address field, each enabling only its own field.
    // Option 2 leaves the socket mode as it is.
    switch (index) {
    case 0:
        setConnection(kBroadcastAddress, kBroadcastPortText, true);
        address->setEnabled(false);
        network->setEnabled(false);
        resetSocketMode(false);
        break;
    case 1:
        setConnection(network->text(), kBroadcastPortText, false);
        address->setEnabled(false);
        network->setEnabled(true);
        resetSocketMode(false);
        break;
    case 2:
        setConnection(address->text(), kDirectPortText, false);
        address->setEnabled(true);
        network->setEnabled(false);
        break;
    default:
        break;
    }
}

bool SearchTarget::ResolveSearchTarget()
{
    // The cycle mode is set before validation, so it is Search even when the entry is refused.
    m_engine.setCycleMode(CycleMode::Search);
    const auto &options = m_simple1->Frame15->Option1;
    bool valid = true;
    if (options[0]->isChecked()) {
        setConnection(kBroadcastAddress, kBroadcastPortText, true);
    } else if (options[1]->isChecked()) {
        const QString network = m_simple1->Text6[4]->text();
        // The network field is validated as a network address, and option 2's field as a device
        // address.
        valid = ValidateSearchAddress(network.toStdString(), SearchAddressMode::Network);
        if (valid)
            setConnection(network, kBroadcastPortText, true);
    } else if (options[2]->isChecked()) {
        const QString address = m_simple1->Text6[5]->text();
        valid = ValidateSearchAddress(address.toStdString(), SearchAddressMode::Device);
        if (valid)
            setConnection(address, kDirectPortText, false);
    }
    if (valid) {
        // The socket mode is reset only when an option is selected.
        if (options[0]->isChecked() || options[1]->isChecked() || options[2]->isChecked())
            resetSocketMode(false);
        return true; // with no option selected the connection fields are used as they are
    }
    // The same text goes to both simple labels and to the status line, which turns red.
    m_simple1->Label44->setText(kInvalidEntryText);
    m_simple1->Label46->setText(kInvalidEntryText);
    SetForeColour(m_simple2.Label54[1], kColourRed);
    m_simple2.Label54[1]->setText(kInvalidEntryText);
    // Puts the simple controls back to enabled through SetSimpleControlsEnabled.
    EnableSimpleControls();
    return false;
}

void SearchTarget::EnableSimpleControls()
{
    SetSimpleControlsEnabled(m_simple2, true);
}

} // namespace netvora
