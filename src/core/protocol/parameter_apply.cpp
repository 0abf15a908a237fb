/*
 * Applies parameter texts to a found device: the record bytes through the encoder, the listed
 * text, and for the slots in kAdapterSlots the adapter record through SetAdapterField.
 * ApplyParameter handles one edit in that order and returns before storing anything when the slot
 * has no record field, the row cannot be written, or the encoder refuses. ApplyParametersWhole
 * runs ApplyParameter over copies of all three tables and moves them back only when every edit
 * succeeds. kAdapterSlots is the one slot-to-field table that both AdapterRecordHolds and
 * ApplyParameter consult.
 */
#include "core/protocol/parameter_apply.h"

#include <algorithm>
#include <array>
#include <string>

namespace netvora {
namespace {

// The parameter slots that a second-generation adapter's own record holds too.
struct AdapterSlot
{
    int slot;
    // The field code that SetAdapterField receives for this slot.
    int code;
};

constexpr std::array<AdapterSlot, 8> kAdapterSlots = {{
    {kServerNameSlot, kAdapterServerNameField},
    {kHardwareSerialSlot, kAdapterHardwareSerialField},
    {kPasswordSlot, kAdapterPasswordField},
    {kIpAddressSlot, kAdapterIpAddressField},
    {kNetmaskSlot, kAdapterNetmaskField},
    {kGatewaySlot, kAdapterGatewayField},
    {kModelNumberSlot, kAdapterModelNumberField},
    {kCompanyNameSlot, kAdapterCompanyNameField},
}};

} // namespace

bool AdapterRecordHolds(int slot)
{
    return std::any_of(kAdapterSlots.begin(), kAdapterSlots.end(),
                       [slot](const AdapterSlot &entry) { return entry.slot == slot; });
}

ApplyResult ApplyParameter(FoundDeviceTable &found, AdapterTable &adapters, ParameterTexts &texts,
                           int slot, std::string_view text, int deviceIndex)
{
    if (!HasRecordField(slot)) {
        return {};
    }
    if (!UsableEntry(found, deviceIndex)) {
        return {false, kNoDeviceMessage};
    }
    // The encoder checks everything before it writes, so a rejected value changes nothing.
    const ApplyResult result = EncodeParameter(slot, text, found.entries[deviceIndex].DeviceRecord);
    if (!result.ok) {
        return result;
    }
    // The listed text changes only after the encoder accepts the value, so it never shows a value
    // the record refused.
    texts[slot] = std::string(text);

    // The same lookup as AdapterRecordHolds, kept as an iterator so the field code can be reached.
    const auto adapterSlot =
        std::find_if(kAdapterSlots.begin(), kAdapterSlots.end(),
                     [slot](const AdapterSlot &entry) { return entry.slot == slot; });
    if (adapterSlot != kAdapterSlots.end()) {
        // Only a second-generation adapter's record changes; SetAdapterField checks that.
        SetAdapterField(adapters, found, deviceIndex, adapterSlot->code, text);
    }
    return result;
}

std::optional<SlotEditRefusal> ApplyParametersWhole(FoundDeviceTable &found, AdapterTable &adapters,
                                                    ParameterTexts &texts, int listedRowCount,
                                                    std::span<const ParameterEdit> edits,
                                                    int deviceIndex)
{
    // Edits run against copies, and any early return drops them, so the caller's tables stay as
    // they were.
    FoundDeviceTable foundCopy = found;
    AdapterTable adaptersCopy = adapters;
    ParameterTexts textsCopy = texts;
    for (const ParameterEdit &edit : edits) {
        // Edits are checked in order, so the refusal names the first bad edit and the edits after
        // it are not examined.
        if (edit.position < 0 || edit.position >= listedRowCount) {
            return SlotEditRefusal{edit.position, kNoSuchSlotMessage};
        }
        const ApplyResult result = ApplyParameter(foundCopy, adaptersCopy, textsCopy, edit.position,
                                                  edit.text, deviceIndex);
        if (!result.ok) {
            return SlotEditRefusal{edit.position, result.message};
        }
    }
    found = std::move(foundCopy);
    adapters = std::move(adaptersCopy);
    texts = std::move(textsCopy);
    return std::nullopt;
}

} // namespace netvora
