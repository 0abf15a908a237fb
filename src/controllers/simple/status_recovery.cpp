#include "controllers/simple/status_recovery.h"

#include "core/devices/simple_setup.h"
#include "engine/latin1.h"
#include "ui/controls.h"
#include "ui/simple_panels.h"

#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace netvora {
namespace {

constexpr const char *kReadyText = "Ready";

// Simple fields, by their Text12 index.
constexpr int kIpAddressField = 0;
constexpr int kSubnetField = 1;
constexpr int kGatewayField = 2;
constexpr int kNameField = 6;
constexpr int kLocationField = 7;
constexpr int kPasswordField = 8;
constexpr int kNewPasswordField = 9;
constexpr int kConfirmNewPasswordField = 10;
// Where the device's new password comes from: the super user password pair (taken from
// "Password" by a KyraBox Save) and the LinkPuck pair.
const std::vector<int> kNewPasswordSources = {4, 5, kPasswordField, kNewPasswordField,
                                              kConfirmNewPasswordField};

// The fields of the device settings panel, by the name an Update refusal gives them, as the
// simple view fills them.
std::vector<int> FieldsOfSettingName(std::string_view name)
{
    if (name == "IP Address")
        return {kIpAddressField};
    if (name == "Subnet")
        return {kSubnetField};
    if (name == "Gateway")
        return {kGatewayField};
    if (name == "Device name")
        return {kNameField};
    if (name == "Company name/location")
        return {kLocationField};
    if (name == "Password" || name == "Confirm Password")
        return kNewPasswordSources;
    return {};
}

} // namespace

std::vector<int> FieldsNamedBy(std::string_view refusal)
{
    if (refusal == kInvalidIpMessage)
        return {kIpAddressField};
    if (refusal == kInvalidSubnetMessage)
        return {kSubnetField};
    if (refusal == kInvalidGatewayMessage)
        return {kGatewayField};
    if (refusal == kNameMinimumMessage || refusal == kNameCharactersMessage)
        return {kNameField, kLocationField};
    if (refusal == kNewPasswordMinimumMessage || refusal == kNewPasswordCharactersMessage)
        return {kNewPasswordField, kConfirmNewPasswordField};
    if (refusal == kEnterPasswordMessage)
        return {kPasswordField};
    // The Update's refusal: all three addresses, or the field it names ("Invalid network
    // settings: Device name (...)").
    if (refusal == kInvalidNetworkSettingsMessage)
        return {kIpAddressField, kSubnetField, kGatewayField};
    const std::string_view prefix = kInvalidNetworkSettingsMessage;
    if (refusal.starts_with(prefix) && refusal.substr(prefix.size()).starts_with(": ")) {
        std::string_view name = refusal.substr(prefix.size() + 2);
        name = name.substr(0, name.find(" ("));
        return FieldsOfSettingName(name);
    }
    return {};
}

StatusRecovery::StatusRecovery(Simple2Panel &panel, QObject *parent)
    : QObject(parent), m_panel(panel), m_kept(kReadyText)
{
    for (int i = 0; i < static_cast<int>(m_panel.Text12.size()); ++i) {
        // Only the user's own edits: the fields the tool fills answer nothing.
        connect(m_panel.Text12[static_cast<std::size_t>(i)], &QLineEdit::textEdited, this,
                [this, i] { fieldEdited(i); });
    }
}

void StatusRecovery::showRefusal(const QString &text, bool red, const std::vector<int> &fields)
{
    keep();
    QLabel *status = m_panel.Label54[1];
    if (red)
        SetForeColour(status, kColourRed);
    status->setText(text);
    m_shown = text;
    m_fields = FieldsNamedBy(ExactLatin1(text).value_or(std::string()));
    m_fields.insert(m_fields.end(), fields.begin(), fields.end());
}

void StatusRecovery::passwordRequested(const QString &request)
{
    keep();
    m_shown = request;
    m_fields.clear(); // typed alone, the password fills nothing: the device is picked again
}

void StatusRecovery::fieldsFilled()
{
    restore();
}

void StatusRecovery::keep()
{
    const QLabel *status = m_panel.Label54[1];
    if (!m_shown.isEmpty() && status->text() == m_shown)
        return; // a refusal follows a refusal: the text before the first one comes back
    // A red text is a problem the line told of: it does not come back.
    if (ForeColour(status) != kColourRed)
        m_kept = status->text();
}

void StatusRecovery::restore()
{
    QLabel *status = m_panel.Label54[1];
    if (!m_shown.isEmpty() && status->text() == m_shown) {
        SetForeColour(status, kColourBlack);
        status->setText(m_kept);
    }
    m_shown.clear();
    m_fields.clear();
}

void StatusRecovery::fieldEdited(int field)
{
    if (!m_shown.isEmpty() && std::ranges::find(m_fields, field) != m_fields.end())
        restore();
}

} // namespace netvora
