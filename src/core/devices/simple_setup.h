#pragma once
// Rules of the simple setup view: the save checks, the copy into the device settings panel, and
// the network settings check and parameter edits of its Update.

#include "core/protocol/parameter_apply.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace netvora {

// --- Messages and captions ------------------------------------------------------------------

inline constexpr std::string_view kPasswordAuthenticationTitle = "Password Authentication";
inline constexpr std::string_view kInvalidInputTitle = "Invalid Input";

inline constexpr std::string_view kEnterPasswordMessage =
    "Please enter the password for authentication!";
inline constexpr std::string_view kNameMinimumMessage =
    "<Name>, <Location> requires a minimum 4 characters.";
inline constexpr std::string_view kNameCharactersMessage =
    "( # ),( ' ),( \" ),( ; ),( & ),( \\ ) and Space characters are not allowed for <Name>, "
    "<Location>.";
inline constexpr std::string_view kNewPasswordMinimumMessage =
    "<New password> and <Confirm new password> requires a minimum 8 characters.";
inline constexpr std::string_view kNewPasswordCharactersMessage =
    "( # ),( ' ),( \" ),( ; ),( & ),( \\ ) and Space characters are not allowed for "
    "<New password>, <Confirm new password>.";
inline constexpr std::string_view kInvalidIpMessage = "Invalid IP address.";
inline constexpr std::string_view kInvalidSubnetMessage = "Invalid subnet address.";
inline constexpr std::string_view kInvalidGatewayMessage = "Invalid gateway address.";

inline constexpr std::string_view kSetupAuthenticationMessage =
    "Please enter password authentication for the setup device!";
inline constexpr std::string_view kConfirmationMismatchMessage =
    "Please enter a valid password.\r\n(8 characters)";
inline constexpr std::string_view kNewPasswordTooLongMessage =
    "Please enter new password and enter passwrod(confirm)!\r\n"
    "(Leave it blank to update network configuration only!)";
// Shown in place of the three password problems above unless ShowPassword is 1.
inline constexpr std::string_view kInvalidConfigurationMessage = "Invalid configuration!";
inline constexpr std::string_view kSelectDeviceMessage = "Please select a device to setup";

// Status texts of the device settings panel's Update.
inline constexpr std::string_view kInvalidNetworkSettingsMessage = "Invalid network settings";
inline constexpr std::string_view kUpdatingMessage = "Updating...";
inline constexpr std::string_view kNoChangeMessage = "No change is made";

// The entries of the DHCP box Combo2.
inline constexpr std::string_view kDhcpEnableText = "Enable";
inline constexpr std::string_view kDhcpDisableText = "Disable";

// --- Fields ---------------------------------------------------------------------------------

// The simple view's text fields, as typed.
struct SimpleFields
{
    std::string ipAddress;            // Text12(0)
    std::string subnetMask;           // Text12(1)
    std::string gateway;              // Text12(2)
    std::string superPassword;        // Text12(3), authentication for the save step
    std::string newSuperPassword;     // Text12(4)
    std::string confirmSuperPassword; // Text12(5)
    std::string name;                 // Text12(6), "Name" or "Rack No."
    std::string location;             // Text12(7)
    std::string password;             // Text12(8), typed for Save/OK
    std::string newPassword;          // Text12(9), LinkPuck
    std::string confirmNewPassword;   // Text12(10), LinkPuck
};

// The device settings panel (Frame13) that Update compares with the device's parameters.
struct DeviceSettingsFields
{
    std::string ipAddress;       // Text6(0)
    std::string subnet;          // Text6(1)
    std::string gateway;         // Text6(2)
    std::string password;        // Text6(3), loaded with the device's stored password
    std::string confirmPassword; // Text6(6)
    std::string serialNumber;    // Text6(7)
    std::string deviceName;      // Text6(9)
    std::string location;        // Text6(10)
    std::string dhcp;            // Combo2 text: kDhcpEnableText or kDhcpDisableText

    bool operator==(const DeviceSettingsFields &) const = default;
};

// The device settings panel as the device selection loads it from a device's parameter texts
// (listed rows of them; a position past the end reads as the empty text): the addresses, the
// stored password (also as its confirmation), serial number, name and location, and DHCP
// "Enable" only when the DHCP parameter reads exactly so.
DeviceSettingsFields SettingsFieldsOf(std::span<const std::string> parameters);

// --- Rejections -----------------------------------------------------------------------------

// How the view reports a rejection.
enum class RejectionDisplay
{
    // The status line Label54(1) takes the message (its colour is kept), then a modal box with an
    // error icon shows the message under the title.
    StatusAndErrorBox,
    // A modal box with only an OK button, no icon and no title of its own; status line untouched.
    PlainBox,
    // The status line turns red (255) and shows the message; no box.
    RedStatusLine,
};

// Why a save was refused. The texts point into the message table above.
struct Rejection
{
    std::string_view message;
    std::string_view title; // empty when the box has no title of its own
    RejectionDisplay display = RejectionDisplay::StatusAndErrorBox;

    bool operator==(const Rejection &) const = default;
};

// --- Save checks ----------------------------------------------------------------------------

// The refusal of a simple-view field, by its index in SimpleFields' order (Text12(index)), that
// holds a character the record cannot hold (one without a single-byte code): the field's own
// message under "Invalid Input". Address fields get their invalid-address message, name and
// location the characters message for <Name>, <Location>, every password field the one for
// <New password>, <Confirm new password>.
Rejection UnencodableFieldRejection(int field);

// The LinkPuck Save check, run before the save confirmation. devicePassword is the password
// stored in the selected device (Text6(3)). Gives the first failure, or nothing when Save may go
// on. The new password is not compared with its confirmation here; the save step does that.
std::optional<Rejection> CheckLinkPuckSaveInput(const SimpleFields &fields,
                                                std::string_view devicePassword);

// The checks of the save step shared by Save and OK in both families, before anything is
// disabled or copied. showPassword: ShowPassword of the settings is 1; deviceSelected: Combo4
// has a selected entry.
std::optional<Rejection> CheckApplySimpleSetup(const SimpleFields &fields,
                                               std::string_view devicePassword, bool showPassword,
                                               bool deviceSelected);

// The save step's copy of the simple fields into the device settings panel, once its checks
// passed. dhcpOption: the boot mode "DHCP" is chosen rather than "Static IP". An empty new
// password leaves the panel's password fields, and so the device password, unchanged.
void CopySimpleFieldsToPanel(const SimpleFields &fields, bool dhcpOption,
                             DeviceSettingsFields &panel);

// --- Update of the device settings panel ----------------------------------------------------

// False when any of the three is not a dotted quad, or the IP address text ends with "255" or
// ".0", or is exactly "127.0.0.1". Only the IP address is held to the last three rules.
bool ValidateNetworkSettings(std::string_view ipAddress, std::string_view subnet,
                             std::string_view gateway);

// kInvalidNetworkSettingsMessage naming the field, and the reason when there is one:
// "Invalid network settings: Device name (...)".
std::string InvalidNetworkSettingsText(std::string_view field, std::string_view reason = {});

// The caption of the device settings panel's field that edits the slot ("IP Address", "Device
// name"...), or the slot's number as text for a slot the panel has no field for.
std::string NetworkSettingsFieldName(int slot);

// The refusal of an Update whose edits the record did not take: "Invalid network settings:
// <field> (<reason>)", the reason short enough for the simple view's status line.
std::string NetworkSettingsRefusalText(const SlotEditRefusal &refusal);

// The edits Update makes, in the order it must apply them, comparing the panel with the
// device's parameter texts by exact text. A position past the end of parameters reads as the
// empty text. The password is edited only when it equals its confirmation. With DHCP "Enable"
// only the DHCP parameter can change among DHCP, address, netmask, gateway and serial number;
// any other DHCP text counts as "Disable". No edits: nothing changed.
std::vector<ParameterEdit> PlanParameterEdits(const DeviceSettingsFields &panel,
                                              std::span<const std::string> parameters);

} // namespace netvora
