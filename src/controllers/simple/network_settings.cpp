#include "controllers/simple/network_settings.h"

#include "controllers/advanced/parameter_editor.h"
#include "controllers/discovery/search_target.h"
#include "controllers/latin1.h"
#include "core/devices/simple_setup.h"
#include "core/record/parameter_encoder.h"
#include "core/record/record_decoder.h"
#include "core/settings/settings_file.h"
#include "engine/engine.h"
#include "ui/advanced_panel.h"
#include "ui/controls.h"
#include "ui/simple_panels.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

namespace netvora {

NetworkSettings::NetworkSettings(const Parts &parts, QObject *parent) : QObject(parent), m_(parts)
{
    DeviceSettingsPanel &panel = *m_.simple.Frame19->Frame13;
    connect(panel.Command21, &QPushButton::clicked, this, &NetworkSettings::Update);
    connect(panel.Command22, &QPushButton::clicked, this, &NetworkSettings::Default);
}

namespace {

// The panel's fields by their captions, with the parameter slot each one edits.
struct PanelField
{
    int text6; // index of the Text6 field; -1 for the DHCP box
    int slot;
    const char *name;
};
constexpr PanelField kPanelFields[] = {
    {0, kIpAddressSlot, "IP Address"},
    {1, kNetmaskSlot, "Subnet"},
    {2, kGatewaySlot, "Gateway"},
    {3, kPasswordSlot, "Password"},
    {6, kPasswordSlot, "Confirm Password"},
    {7, kMakerSerialSlot, "Serial No."},
    {9, kServerNameSlot, "Device name"},
    {10, kCompanyNameSlot, "Company name/location"},
    {-1, kDhcpSlot, "DHCP"},
};

// Reasons short enough for the simple view's status line after the field's name.
constexpr const char *kNotLatin1Reason = "not Latin-1";
constexpr const char *kNoSuchParameterReason = "not on this device";
constexpr const char *kControlCharacterReason = "control character";

std::string ShortReason(const SlotEditRefusal &refusal)
{
    if (refusal.message == kNoSuchSlotMessage)
        return kNoSuchParameterReason;
    if (refusal.message == kTextControlMessage)
        return kControlCharacterReason;
    return std::string(refusal.message);
}

QString SlotFieldName(int slot)
{
    for (const PanelField &field : kPanelFields) {
        if (field.slot == slot)
            return QString::fromLatin1(field.name);
    }
    return QString::number(slot);
}

} // namespace

std::optional<DeviceSettingsFields> NetworkSettings::ReadPanel()
{
    Simple1Panel &simple1 = *m_.simple.Frame19;
    const auto &text6 = simple1.Text6;
    DeviceSettingsFields fields;
    std::string *const targets[] = {
        &fields.ipAddress,  &fields.subnet,          &fields.gateway,
        &fields.password,   &fields.confirmPassword, &fields.serialNumber,
        &fields.deviceName, &fields.location,        &fields.dhcp};
    for (std::size_t i = 0; i < std::size(kPanelFields); ++i) {
        const PanelField &field = kPanelFields[i];
        const QString typed = field.text6 >= 0
                                  ? text6[static_cast<std::size_t>(field.text6)]->text()
                                  : simple1.Frame13->Combo2->currentText();
        const std::optional<std::string> bytes = ExactLatin1(typed);
        if (!bytes) {
            Refuse(Latin1(InvalidNetworkSettingsText(field.name, kNotLatin1Reason)));
            return std::nullopt;
        }
        *targets[i] = *bytes;
    }
    return fields;
}

void NetworkSettings::Update()
{
    Simple1Panel &simple1 = *m_.simple.Frame19;
    // Every field as the bytes the record will hold; a character without a single-byte code
    // refuses the whole update before anything changes.
    const std::optional<DeviceSettingsFields> read = ReadPanel();
    if (!read)
        return;
    const DeviceSettingsFields &fields = *read;
    if (!ValidateNetworkSettings(fields.ipAddress, fields.subnet, fields.gateway)) {
        Refuse(Latin1(kInvalidNetworkSettingsMessage));
        return;
    }

    // The device's listed parameters, as the engine holds them.
    const ToolState &state = m_.engine.state();
    const std::vector<std::string> parameters(
        state.parameterTexts.begin(),
        state.parameterTexts.begin() + std::clamp(state.listedRows, 0, kParameterSlotCount));
    const std::vector<ParameterEdit> edits = PlanParameterEdits(fields, parameters);
    if (edits.empty()) {
        simple1.Label44->setText(Latin1(kNoChangeMessage));
        QLabel *status = m_.simple.Frame20->Label54[1];
        SetForeColour(status, kColourBlack);
        status->setText(Latin1(kNoChangeMessage));
        Finish();
        return;
    }
    // A record that is not wholly this device's own (a lost reply) is not written back.
    if (const QString refusal = m_.engine.writeRefusal(); !refusal.isEmpty()) {
        Refuse(refusal);
        return;
    }
    // All edits or none: a refused one leaves the record, the rows and the slots as they were.
    if (const auto refused = m_.editor.ApplyAll(edits)) {
        Refuse(Latin1(InvalidNetworkSettingsText(SlotFieldName(refused->slot).toStdString(),
                                                 ShortReason(*refused))));
        return;
    }

    QLabel *status = m_.simple.Frame20->Label54[1];
    simple1.Label44->setText(Latin1(kUpdatingMessage));
    SetForeColour(status, kColourBlack);
    status->setText(Latin1(kUpdatingMessage));
    m_.engine.setCycleMode(CycleMode::Update);
    for (QWidget *w : std::initializer_list<QWidget *>{simple1.Frame15, simple1.Command10,
                                                       simple1.Frame13->Command21, simple1.List6,
                                                       simple1.Frame13})
        w->setEnabled(false);
    m_.engine.startWatch();
    m_.engine.update(); // the update cycle's watch gives the controls back when it ends
}

void NetworkSettings::Refuse(const QString &text)
{
    QLabel *status = m_.simple.Frame20->Label54[1];
    m_.simple.Frame19->Label44->setText(text);
    SetForeColour(status, kColourRed);
    status->setText(text);
    Finish();
}

void NetworkSettings::Finish()
{
    m_.engine.setCycleMode(CycleMode::Search);
    m_.target.EnableSimpleControls();
}

void NetworkSettings::Default()
{
    const DefaultDeviceSetting defaults =
        SettingsFile(m_.settingsPath.toStdString()).ReadDefaultDeviceSetting();
    Simple1Panel &simple1 = *m_.simple.Frame19;
    simple1.Frame13->Combo2->setCurrentIndex(defaults.DhcpEnabled() ? 0 : 1);
    simple1.Text6[0]->setText(Latin1(defaults.ip));
    simple1.Text6[1]->setText(Latin1(defaults.subnet));
    simple1.Text6[2]->setText(Latin1(defaults.gateway));
    simple1.Text6[3]->setText(Latin1(defaults.password));
    simple1.Text6[6]->setText(simple1.Text6[3]->text());
}

} // namespace netvora
