/*
 * Checks whether a typed parameter value survives storage. It refuses unknown or unstored slots,
 * texts longer than their field and texts outside a slot's choice table, then encodes the value
 * into a heap copy of the record. It decodes that copy with the full segmented decoding pass and
 * compares the slot's listed text with the typed text. When they differ, the listed text is
 * encoded once more to tell a mere change of form from a changed value. The caller's record is
 * only read, never changed.
 */
#include "core/record/stored_value.h"

#include "core/record/parameter_encoder.h"
#include "core/record/record_decoder.h"

#include <algorithm>
#include <memory>

namespace netvora {
namespace {

// The text fields: their size in bytes.
std::optional<int> TextFieldSize(int slot)
{
    // Slots without a fixed text size return nothing, which StoredValueProblem also uses to tell
    // number and address slots from text slots.
    switch (slot) {
    case kServerNameSlot:
    case kHardwareSerialSlot:
    case kPasswordSlot:
    case kModelNumberSlot:
    case kHardwareIdSlot:
    case kMakerSerialSlot:
        return kTextFieldSize;
    case kCompanyNameSlot:
        return kCompanyNameSize;
    default:
        return std::nullopt;
    }
}

// Joins the slot's choices with ", ", so {"TCP", "UDP"} gives "TCP, UDP"; a slot without choices
// gives the empty text.
std::string ChoiceList(int slot)
{
    std::string list;
    for (std::string_view item : ChoiceItems(slot))
        list += (list.empty() ? "" : ", ") + std::string(item);
    return list;
}

} // namespace

bool IsReportedSlot(int slot)
{
    return slot == kMacAddressSlot || slot == kVersionDateSlot || slot == kLinkInStatusSlot ||
           slot == kLinkOutStatusSlot || slot == kPortStatusSlot;
}

std::string SlotText(const DeviceRecord &record, int slot)
{
    if (slot < 0 || slot >= kParameterSlotCount)
        return {};
    ParameterTexts texts;
    // The whole record is decoded to read one slot, so each call costs a full decoding pass.
    DecodeSegmentedRecord(record, texts);
    return texts[static_cast<std::size_t>(slot)];
}

std::optional<std::string> StoredValueProblem(int slot, std::string_view text,
                                              const DeviceRecord &record)
{
    if (slot < 0 || slot >= kParameterSlotCount)
        return "no such parameter";
    if (!HasRecordField(slot))
        return "the device reports it; it is not stored";
    // The limit counts bytes of the text, not characters.
    if (const auto size = TextFieldSize(slot);
        size && text.size() > static_cast<std::size_t>(*size))
        return "at most " + std::to_string(*size) + " characters";
    const std::span<const std::string_view> choices = ChoiceItems(slot);
    if (!choices.empty() && std::find(choices.begin(), choices.end(), text) == choices.end())
        return "not one of: " + ChoiceList(slot);
    // A record is 3 KB: copies on the heap.
    auto stored = std::make_unique<DeviceRecord>(record);
    // The encoder works on the copy, so the caller's record stays as it was even when encoding
    // fails.
    if (const ApplyResult result = EncodeParameter(slot, text, *stored); !result.ok)
        return std::string(result.message);
    const std::string listed = SlotText(*stored, slot);
    if (listed == text)
        return std::nullopt;
    // A number or address in another form is stored all the same: encoding the text it lists as
    // gives the very bytes that the typed text gave.
    auto again = std::make_unique<DeviceRecord>(*stored);
    // Only slots with neither a text size nor a choice table get this second chance, and the whole
    // records are compared, not just the slot.
    if (!TextFieldSize(slot) && choices.empty() && EncodeParameter(slot, listed, *again).ok &&
        *again == *stored)
        return std::nullopt;
    // An empty listed text gets its own message because quoting it would read as "".
    if (listed.empty())
        return "stored, it would not read back as any value";
    return "stored, it would read back as \"" + listed + "\"";
}

} // namespace netvora
