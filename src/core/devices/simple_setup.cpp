// Rules of the simple setup view: the save checks, the copy into the device settings panel, and
// the network settings check and parameter edits of its Update.

#include "core/devices/simple_setup.h"

#include "core/record/parameter_encoder.h"
#include "core/record/record_decoder.h"
#include "core/validation/address.h"
#include "core/validation/text_rules.h"

#include <cstddef>
#include <iterator>

namespace netvora {

namespace {

constexpr int kNameMinLength = 4;        // name and location, in characters
constexpr int kNameMaxLength = 16;       // the record's text fields hold 16 characters
constexpr int kNewPasswordMinLength = 8; // LinkPuck Save only; the save step has no minimum
constexpr int kPasswordMaxLength = 16;

// The IP address rules beyond the dotted quad: no broadcast, no network address, no loopback.
// They compare text, so "192.168.1.10" passes the ".0" rule.
constexpr std::string_view kBroadcastEnding = "255";
constexpr std::string_view kNetworkEnding = ".0";
constexpr std::string_view kLoopbackAddress = "127.0.0.1";

// Every input refusal goes to the status line and then to an error box titled "Invalid Input".
Rejection InvalidInput(std::string_view message)
{
    return {message, kInvalidInputTitle, RejectionDisplay::StatusAndErrorBox};
}

bool IsSafeText(std::string_view text, int minLength, int maxLength)
{
    // The length bounds are checked together with the character class by ValidateText.
    return ValidateText(text, TextClass::SafeText, minLength, maxLength);
}

std::string_view ParameterAt(std::span<const std::string> parameters, int position)
{
    // A negative position becomes a huge index after the cast, so it also reads as the empty text.
    const auto index = static_cast<std::size_t>(position);
    return index < parameters.size() ? std::string_view(parameters[index]) : std::string_view();
}

} // namespace

Rejection UnencodableFieldRejection(int field)
{
    // Indices 0 to 2 are the address fields and 6 and 7 are name and location; every other index
    // falls to the new-password message, the authentication fields 3 to 5 and any out-of-range
    // number included.
    switch (field) {
    case 0:
        return InvalidInput(kInvalidIpMessage);
    case 1:
        return InvalidInput(kInvalidSubnetMessage);
    case 2:
        return InvalidInput(kInvalidGatewayMessage);
    case 6:
    case 7:
        return InvalidInput(kNameCharactersMessage);
    default:
        return InvalidInput(kNewPasswordCharactersMessage);
    }
}

std::optional<Rejection> CheckLinkPuckSaveInput(const SimpleFields &fields,
                                                std::string_view devicePassword)
{
    // Authentication comes first, so a wrong password hides every other problem.
    if (fields.password != devicePassword) {
        return Rejection{kEnterPasswordMessage, kPasswordAuthenticationTitle,
                         RejectionDisplay::StatusAndErrorBox};
    }
    // The lengths are tested before the characters, so a three-character name with a space gets
    // the minimum message.
    if (std::ssize(fields.location) < kNameMinLength || std::ssize(fields.name) < kNameMinLength) {
        return InvalidInput(kNameMinimumMessage);
    }
    if (!IsSafeText(fields.location, kNameMinLength, kNameMaxLength) ||
        !IsSafeText(fields.name, kNameMinLength, kNameMaxLength)) {
        return InvalidInput(kNameCharactersMessage);
    }
    // The new-password pair is checked only when either field holds text: "abcdefgh" with an empty
    // confirmation fails the minimum of 8.
    if (!fields.confirmNewPassword.empty() || !fields.newPassword.empty()) {
        if (std::ssize(fields.newPassword) < kNewPasswordMinLength ||
            std::ssize(fields.confirmNewPassword) < kNewPasswordMinLength) {
            return InvalidInput(kNewPasswordMinimumMessage);
        }
        if (!IsSafeText(fields.confirmNewPassword, kNewPasswordMinLength, kPasswordMaxLength) ||
            !IsSafeText(fields.newPassword, kNewPasswordMinLength, kPasswordMaxLength)) {
            return InvalidInput(kNewPasswordCharactersMessage);
        }
    }
    // The addresses are checked in the order IP, subnet, gateway, and the first failure is the one
    // reported.
    if (!ValidateSearchAddress(fields.ipAddress, SearchAddressMode::Device)) {
        return InvalidInput(kInvalidIpMessage);
    }
    if (!ValidateSearchAddress(fields.subnetMask, SearchAddressMode::Network)) {
        return InvalidInput(kInvalidSubnetMessage);
    }
    if (!ValidateSearchAddress(fields.gateway, SearchAddressMode::Device)) {
        return InvalidInput(kInvalidGatewayMessage);
    }
    return std::nullopt;
}

std::optional<Rejection> CheckApplySimpleSetup(const SimpleFields &fields,
                                               std::string_view devicePassword, bool showPassword,
                                               bool deviceSelected)
{
    // Password problems are named only to those allowed to see passwords.
    const auto passwordProblem = [showPassword](std::string_view message) {
        // The box is a plain one with no title, whether or not the real reason is shown.
        return Rejection{
            showPassword ? message : kInvalidConfigurationMessage, {}, RejectionDisplay::PlainBox};
    };
    if (fields.superPassword != devicePassword) {
        return passwordProblem(kSetupAuthenticationMessage);
    }
    // Both fields empty are equal and pass, so an unchanged password needs nothing typed.
    if (fields.newSuperPassword != fields.confirmSuperPassword) {
        return passwordProblem(kConfirmationMismatchMessage);
    }
    // This step has only an upper bound of 16; an empty new password passes.
    if (std::ssize(fields.newSuperPassword) > kPasswordMaxLength) {
        return passwordProblem(kNewPasswordTooLongMessage);
    }
    // The selection is checked last, so password problems are reported even when no device is
    // chosen.
    if (!deviceSelected) {
        return Rejection{kSelectDeviceMessage, {}, RejectionDisplay::RedStatusLine};
    }
    return std::nullopt;
}

void CopySimpleFieldsToPanel(const SimpleFields &fields, bool dhcpOption,
                             DeviceSettingsFields &panel)
{
    panel.dhcp = dhcpOption ? kDhcpEnableText : kDhcpDisableText;
    panel.ipAddress = fields.ipAddress;
    panel.subnet = fields.subnetMask;
    panel.gateway = fields.gateway;
    panel.deviceName = fields.name;
    panel.location = fields.location;
    // The confirmation is copied alongside, so a panel whose two fields differ yields no password
    // edit in PlanParameterEdits.
    if (!fields.newSuperPassword.empty()) {
        panel.password = fields.newSuperPassword;
        panel.confirmPassword = fields.confirmSuperPassword;
    }
}

bool ValidateNetworkSettings(std::string_view ipAddress, std::string_view subnet,
                             std::string_view gateway)
{
    if (!IsDottedQuad(gateway) || !IsDottedQuad(subnet) || !IsDottedQuad(ipAddress)) {
        return false;
    }
    return !ipAddress.ends_with(kBroadcastEnding) && !ipAddress.ends_with(kNetworkEnding) &&
           ipAddress != kLoopbackAddress;
}

std::string InvalidNetworkSettingsText(std::string_view field, std::string_view reason)
{
    // With field "Device name" and reason "control character" this gives "Invalid network
    // settings: Device name (control character)".
    std::string text = std::string(kInvalidNetworkSettingsMessage) + ": " + std::string(field);
    if (!reason.empty()) {
        text += " (" + std::string(reason) + ")";
    }
    return text;
}

std::string NetworkSettingsFieldName(int slot)
{
    struct Field
    {
        int slot;
        std::string_view caption;
    };
    // The password's first field: its confirmation edits no slot of its own.
    static constexpr Field kFields[] = {
        {kIpAddressSlot, "IP Address"},
        {kNetmaskSlot, "Subnet"},
        {kGatewaySlot, "Gateway"},
        {kPasswordSlot, "Password"},
        {kMakerSerialSlot, "Serial No."},
        {kServerNameSlot, "Device name"},
        {kCompanyNameSlot, "Company name/location"},
        {kDhcpSlot, "DHCP"},
    };
    for (const Field &field : kFields) {
        if (field.slot == slot)
            return std::string(field.caption);
    }
    // A slot with no panel field, such as 42, is named "42".
    return std::to_string(slot);
}

std::string NetworkSettingsRefusalText(const SlotEditRefusal &refusal)
{
    std::string_view reason = refusal.message;
    // Only these two record messages are shortened; any other reason passes through unchanged.
    if (reason == kNoSuchSlotMessage)
        reason = "not on this device";
    else if (reason == kTextControlMessage)
        reason = "control character";
    return InvalidNetworkSettingsText(NetworkSettingsFieldName(refusal.slot), reason);
}

DeviceSettingsFields SettingsFieldsOf(std::span<const std::string> parameters)
{
    const auto at = [&](int slot) {
        return slot < std::ssize(parameters) ? parameters[static_cast<std::size_t>(slot)]
                                             : std::string();
    };
    DeviceSettingsFields fields;
    fields.ipAddress = at(kIpAddressSlot);
    fields.subnet = at(kNetmaskSlot);
    fields.gateway = at(kGatewaySlot);
    fields.password = at(kPasswordSlot);
    // The confirmation is loaded from the same slot, so an untouched panel has matching passwords
    // and Update sees no password change.
    fields.confirmPassword = at(kPasswordSlot);
    fields.serialNumber = at(kMakerSerialSlot);
    fields.deviceName = at(kServerNameSlot);
    fields.location = at(kCompanyNameSlot);
    // Any DHCP text other than exactly "Enable", the empty one included, loads as "Disable".
    fields.dhcp =
        std::string(at(kDhcpSlot) == kDhcpEnableText ? kDhcpEnableText : kDhcpDisableText);
    return fields;
}

std::vector<ParameterEdit> PlanParameterEdits(const DeviceSettingsFields &panel,
                                              std::span<const std::string> parameters)
{
    std::vector<ParameterEdit> edits;
    // Only a text that differs from the device's current one becomes an edit, so an untouched
    // panel plans none.
    const auto editIfChanged = [&](int position, std::string_view text) {
        if (text != ParameterAt(parameters, position)) {
            edits.push_back({position, std::string(text)});
        }
    };
    // Name, location and password are planned before the DHCP choice, so they change in either
    // DHCP mode.
    editIfChanged(kServerNameSlot, panel.deviceName);
    editIfChanged(kCompanyNameSlot, panel.location);
    // A password that does not match its confirmation is left out without a word.
    if (panel.password == panel.confirmPassword) {
        editIfChanged(kPasswordSlot, panel.password);
    }
    if (panel.dhcp == kDhcpEnableText) {
        // The device takes its address from DHCP: the static settings stay as they are.
        editIfChanged(kDhcpSlot, kDhcpEnableText);
        return edits;
    }
    // A device reading "Enable" whose panel shows "Disable" gets the DHCP edit first, then its
    // static addresses are compared.
    editIfChanged(kDhcpSlot, kDhcpDisableText);
    editIfChanged(kIpAddressSlot, panel.ipAddress);
    editIfChanged(kNetmaskSlot, panel.subnet);
    editIfChanged(kGatewaySlot, panel.gateway);
    // The serial number is also left unedited while DHCP is "Enable".
    editIfChanged(kMakerSerialSlot, panel.serialNumber);
    return edits;
}

} // namespace netvora
