#pragma once
// The parameter editor's byte half: which rows can be edited, their choice lists, and applying a
// value text to a parameter slot, its device record and its second-generation adapter record.
//
// Values are always encoded at the segmented-record offsets, whatever kind of record the device
// holds. Texts are byte strings (one char per byte); the editor refuses characters that do not
// fit one byte before it calls in here.
//
// What a value does:
// - text fields (server name, serial numbers, password, hardware ID, model, company): the bytes
//   of the text, zero padded to the field; a longer text is cut to the field without a message;
// - table fields: the index of the table text that equals the value exactly (case-sensitive).
//   A value that is in no table changes the slot text only: the record keeps its byte, and there
//   is no message;
// - DHCP: "Enable" stores 1, every other text stores 0;
// - data/stop bits: the eight texts of the choice list; "6-2", "7-2" and "8-2" store 2 stop bits
//   as the value 2, although the listing reads only 1 as two stop bits. Other texts change the
//   slot text only, like a table field;
// - number fields: a plain decimal whole number, stored low byte first.
//
// Rejected values. A value is checked before anything changes; a rejected value changes nothing
// at all (neither the slot text nor the device record nor the adapter record) and the result
// carries one of the messages below for the advanced view's status label:
// - number fields (serial port, serial timeout, TCP alive timeout, both delimiters, force
//   transmit, TCP/UDP port, maximum connection) take ASCII digits only: no sign, no spaces, no
//   decimal point, not empty. The value must fit the field: 0..255 for one byte, 0..65535 for 16
//   bits, and 1..256 for the maximum connection, which is stored as the number minus 1;
// - address fields (IP address, netmask, gateway, remote IP address) take exactly four parts
//   separated by ".", each 1 to 3 ASCII digits with a value 0..255. Texts with fewer parts are
//   rejected instead of being read by wrapping round to the first part ("10.0.0" is not
//   10.0.0.10), as are empty parts, extra parts and spaces.

#include "core/record/device_record.h"
#include "core/record/record_decoder.h"

#include <span>
#include <string_view>

namespace netvora {

// --- Messages of rejected values ------------------------------------------------------------

inline constexpr std::string_view kByteNumberMessage = "Enter a whole number from 0 to 255.";
inline constexpr std::string_view kWordNumberMessage = "Enter a whole number from 0 to 65535.";
inline constexpr std::string_view kMaxConnectionsMessage = "Enter a whole number from 1 to 256.";
inline constexpr std::string_view kAddressMessage =
    "Enter an address of four numbers from 0 to 255, such as 192.168.1.10.";
inline constexpr std::string_view kNoDeviceMessage = "Select a device first.";
inline constexpr std::string_view kTextControlMessage =
    "A text parameter cannot hold control characters.";

// Whether a value was taken. A rejected value carries its message; an accepted one none.
struct ApplyResult
{
    bool ok = true;
    std::string_view message;
};

// --- Editor rows ----------------------------------------------------------------------------

// The slots whose row the editor lets the user change (EditableSlots). The others are shown
// only, although ApplyParameter still encodes most of them for the fill buttons and the simple
// view.
bool IsEditableSlot(int slot);

// The items of the slot's choice list, in the order the list shows them; empty for a slot that
// is edited as free text (and for a slot outside 0..32).
std::span<const std::string_view> ChoiceItems(int slot);

// --- Applying a value -----------------------------------------------------------------------

// Encodes text into the record bytes of the slot. A rejected text leaves the record as it was.
// Slots without bytes (MAC address, version and date, port status) and slots outside 0..32 are
// accepted and change nothing.
ApplyResult EncodeParameter(int slot, std::string_view text, DeviceRecord &record);

// Whether the slot has bytes in the record (the MAC address, version and date, and port status
// slots, and slots outside 0..32, have none).
bool HasRecordField(int slot);

} // namespace netvora
