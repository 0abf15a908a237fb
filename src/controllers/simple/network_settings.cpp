/*
 * Connects the Simple 1 device settings panel to the engine's network-settings update. update
 * reads each field as exact Latin-1 bytes through readPanel and passes the record to send.
 * updateWith takes values that were already read, shows them and normalises DHCP before sending.
 * send maps the engine's outcome: a refusal or no change re-enables the simple controls through
 * finish, while a started update leaves them disabled by starting, which the engine's
 * settingsUpdateStarting signal triggers. fillDefaults fills the panel from the settings file's
 * default device setting.
 */
#include "controllers/simple/network_settings.h"

#include "controllers/discovery/search_target.h"
#include "controllers/simple/status_recovery.h"
#include "core/devices/simple_setup.h"
#include "core/settings/settings_file.h"
#include "engine/engine.h"
#include "engine/latin1.h"
#include "ui/advanced_panel.h"
#include "ui/controls.h"
#include "ui/simple_panels.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace netvora {

NetworkSettings::NetworkSettings(const Parts &parts, QObject *parent) : QObject(parent), m_(parts)
{
    // The Update and Default buttons exist only once Simple 1 is built, so they are connected in
    // its build callback.
    m_.simple.Frame19.WhenBuilt(this, [this](Simple1Panel &simple1) {
        connect(simple1.Frame13->Command21, &QPushButton::clicked, this, &NetworkSettings::update);
        connect(simple1.Frame13->Command22, &QPushButton::clicked, this,
                &NetworkSettings::fillDefaults);
    });
    connect(&m_.engine, &Engine::settingsUpdateStarting, this, &NetworkSettings::starting);
}

namespace {

// The panel's fields in the order of DeviceSettingsFields: the Text6 field each one is typed
// into (-1 for the DHCP box Combo2).
constexpr int kPanelFieldText6[] = {0, 1, 2, 3, 6, 7, 9, 10, -1};
// These names follow the same order and are indexed by the same i. For example, an unencodable
// device name (index 6, typed into Text6[9]) is reported as "Device name".
constexpr const char *kPanelFieldNames[] = {"IP Address",
                                            "Subnet",
                                            "Gateway",
                                            "Password",
                                            "Confirm Password",
                                            "Serial No.",
                                            "Device name",
                                            "Company name/location",
                                            "DHCP"};

// The reason short enough for the simple view's status line after the field's name.
constexpr const char *kNotLatin1Reason = "not Latin-1";

} // namespace

// Reading stops at the first field that fails, and nothing read before it is returned.
std::optional<DeviceSettingsFields> NetworkSettings::readPanel()
{
    Simple1Panel &simple1 = *m_.simple.Frame19;
    const auto &text6 = simple1.Text6;
    DeviceSettingsFields fields;
    std::string *const targets[] = {
        &fields.ipAddress,  &fields.subnet,          &fields.gateway,
        &fields.password,   &fields.confirmPassword, &fields.serialNumber,
        &fields.deviceName, &fields.location,        &fields.dhcp};
    static_assert(std::size(kPanelFieldText6) == std::size(targets));
    for (std::size_t i = 0; i < std::size(targets); ++i) {
        const int field = kPanelFieldText6[i];
        // The DHCP entry (-1) is read as the combo box's current text, not from a Text6 field.
        const QString typed = field >= 0 ? text6[static_cast<std::size_t>(field)]->text()
                                         : simple1.Frame13->Combo2->currentText();
        const std::optional<std::string> bytes = ExactLatin1(typed);
        if (!bytes) {
            refuse(Latin1(InvalidNetworkSettingsText(kPanelFieldNames[i], kNotLatin1Reason)));
            return std::nullopt;
        }
        *targets[i] = *bytes;
    }
    return fields;
}

void NetworkSettings::update()
{
    // Every field as the bytes the record will hold; a character without a single-byte code
    // refuses the whole update before anything changes.
    const std::optional<DeviceSettingsFields> fields = readPanel();
    if (fields)
        send(*fields);
}

// The fields are taken by value so that dhcp can be rewritten. The panel is shown first, so its
// box displays the normalised choice that is sent.
void NetworkSettings::updateWith(DeviceSettingsFields fields)
{
    showFields(fields);
    // The DHCP box holds one of its two entries.
    fields.dhcp = std::string(fields.dhcp == kDhcpEnableText ? kDhcpEnableText : kDhcpDisableText);
    send(fields);
}

void NetworkSettings::showFields(const DeviceSettingsFields &fields)
{
    Simple1Panel &simple1 = *m_.simple.Frame19;
    const std::string *const sources[] = {
        &fields.ipAddress,  &fields.subnet,          &fields.gateway,
        &fields.password,   &fields.confirmPassword, &fields.serialNumber,
        &fields.deviceName, &fields.location,        &fields.dhcp};
    static_assert(std::size(kPanelFieldText6) == std::size(sources));
    for (std::size_t i = 0; i < std::size(sources); ++i) {
        const int field = kPanelFieldText6[i];
        // The DHCP entry has no text field and is skipped here; the box is set after the loop.
        if (field >= 0)
            simple1.Text6[static_cast<std::size_t>(field)]->setText(Latin1(*sources[i]));
    }
    simple1.Frame13->Combo2->setCurrentIndex(fields.dhcp == kDhcpEnableText ? 0 : 1);
}

void NetworkSettings::send(const DeviceSettingsFields &fields)
{
    const SettingsUpdateResult result = m_.engine.updateNetworkSettings(fields);
    switch (result.outcome) {
    // A refusal shows the engine's message and gives the controls back.
    case SettingsUpdateResult::Outcome::Refused:
        refuse(result.message);
        return;
    // No change: the message is shown in black and the controls are re-enabled at once.
    case SettingsUpdateResult::Outcome::NoChange:
        showStatus(result.message, kColourBlack);
        finish();
        return;
    case SettingsUpdateResult::Outcome::Started:
        // The sequence has ended; the window may be closing. The cycle's watch gives the
        // controls back when it ends.
        return;
    }
}

// Disables the list, the frames and the Update button, so that no second update or new selection
// can start while the cycle runs.
void NetworkSettings::starting()
{
    Simple1Panel &simple1 = *m_.simple.Frame19;
    showStatus(Latin1(kUpdatingMessage), kColourBlack);
    for (QWidget *w : std::initializer_list<QWidget *>{simple1.Frame15, simple1.Command10,
                                                       simple1.Frame13->Command21, simple1.List6,
                                                       simple1.Frame13})
        w->setEnabled(false);
}

// The text goes to both the panel's Label44 and the Simple 2 status line Label54[1].
void NetworkSettings::showStatus(const QString &text, int colour)
{
    QLabel *status = m_.simple.Frame20->Label54[1];
    m_.simple.Frame19->Label44->setText(text);
    SetForeColour(status, colour);
    status->setText(text);
}

void NetworkSettings::refuse(const QString &text)
{
    m_.simple.Frame19->Label44->setText(text);
    m_.status.showRefusal(text, true);
    finish();
}

void NetworkSettings::finish()
{
    m_.target.EnableSimpleControls();
}

// The settings file is read afresh on each click. Only DHCP, IP, subnet, gateway and the two
// password fields change; the others keep what was typed.
void NetworkSettings::fillDefaults()
{
    const DefaultDeviceSetting defaults =
        SettingsFile(m_.settingsPath.toStdString()).ReadDefaultDeviceSetting();
    Simple1Panel &simple1 = *m_.simple.Frame19;
    simple1.Frame13->Combo2->setCurrentIndex(defaults.DhcpEnabled() ? 0 : 1);
    simple1.Text6[0]->setText(Latin1(defaults.ip));
    simple1.Text6[1]->setText(Latin1(defaults.subnet));
    simple1.Text6[2]->setText(Latin1(defaults.gateway));
    simple1.Text6[3]->setText(Latin1(defaults.password));
    // The confirmation copies the password field, so the two always match after Default.
    simple1.Text6[6]->setText(simple1.Text6[3]->text());
}

} // namespace netvora
