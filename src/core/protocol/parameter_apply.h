#pragma once
// One parameter value applied to a found device: its record bytes, its listed text and, for a
// second-generation adapter, its adapter record.

#include "core/protocol/adapter.h"
#include "core/protocol/found_devices.h"
#include "core/record/parameter_encoder.h"
#include "core/record/record_decoder.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace netvora {

// The whole apply of one parameter to the device at deviceIndex: the slot text becomes text,
// the value is encoded into the device's record, and for a second-generation adapter (its
// RecordVersion is "2") the name, serial number, password, model, company and address slots
// are also written into its adapter record through SetAdapterField. For the MAC address,
// version and date, and port status slots, and for a slot outside 0..32, nothing at all happens.
// A rejected text, or a deviceIndex whose row cannot be written (outside the table, or before
// the first search), changes nothing.
ApplyResult ApplyParameter(FoundDeviceTable &found, AdapterTable &adapters, ParameterTexts &texts,
                           int slot, std::string_view text, int deviceIndex);

// Whether a second-generation adapter's own record holds the slot (name, serial number, password,
// addresses, model, company): only these reach such a device, by its adapter update.
bool AdapterRecordHolds(int slot);

// One change of a listed parameter: its row in the parameter list (its slot) and its new text.
struct ParameterEdit
{
    int position = 0;
    std::string text;

    bool operator==(const ParameterEdit &) const = default;
};

// Why a set of edits was refused: the first slot refused and its message (kNoSuchSlotMessage
// for a slot beyond the listed rows).
struct SlotEditRefusal
{
    int slot = 0;
    std::string_view message;
};

inline constexpr std::string_view kNoSuchSlotMessage = "this device has no such parameter";

// Applies every edit to the device at deviceIndex, or none: the edits go into copies of the
// tables first, and only when every one is accepted do the tables take them. listedRowCount: the
// number of parameter rows listed for the device (11 for a compact record, 33 otherwise); an
// edit beyond them is refused.
std::optional<SlotEditRefusal> ApplyParametersWhole(FoundDeviceTable &found, AdapterTable &adapters,
                                                    ParameterTexts &texts, int listedRowCount,
                                                    std::span<const ParameterEdit> edits,
                                                    int deviceIndex);

} // namespace netvora
