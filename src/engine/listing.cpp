/*
 * Lists a found device's row. ListRow selects the row, then decodes its record as segmented or
 * compact and sets the listed row count. In the compact case it may first clear the record beyond
 * the compact part and drop the fragment-arrival bits.
 */
#include "engine/listing.h"

namespace netvora {
namespace {

constexpr std::uint8_t kFragments = kFragment0Arrived | kFragment1Arrived | kFragment2Arrived;

} // namespace

bool ListsCompact(const DeviceEntry &entry, bool kindByReply)
{
    // With kindByReply false, a short reply is ignored and only the record's kind decides.
    const bool shortReply = kindByReply && (entry.arrived & kShortReplyArrived);
    return shortReply || RecordKindOf(entry.DeviceRecord) != RecordKind::SegmentedRecord;
}

bool DropsFragments(const DeviceEntry &entry)
{
    // Fragments are dropped when a short reply arrived, or when no fragment arrived at all.
    return (entry.arrived & kShortReplyArrived) || !(entry.arrived & kFragments);
}

RecordKind ListRow(ToolState &state, int index, bool kindByReply)
{
    state.found.SelectedDeviceIndex = static_cast<std::int16_t>(index);
    DeviceEntry &entry = state.found.entries[static_cast<std::size_t>(index)];
    DeviceRecord &record = entry.DeviceRecord;
    if (!ListsCompact(entry, kindByReply)) {
        DecodeSegmentedRecord(record, state.parameterTexts);
        state.listedRowCount = kParameterSlotCount;
        return RecordKind::SegmentedRecord;
    }
    if (DropsFragments(entry)) {
        ClearBeyondCompactRecord(record);
        // The bits are cleared together with the bytes, so the row no longer claims fragments it
        // no longer holds.
        entry.arrived &= static_cast<std::uint8_t>(~kFragments);
    }
    DecodeCompactRecord(record, state.parameterTexts);
    state.listedRowCount = kCompactSlotCount;
    return RecordKind::CompactRecord;
}

} // namespace netvora
