// The found-device table and the reception of discovery replies into it.

#include "core/protocol/found_devices.h"

#include "core/protocol/adapter.h"
#include "core/protocol/byte_reader.h"
#include "core/record/conversions.h"

#include <algorithm>

namespace netvora {

namespace {

// Put between the hex pairs of a MAC text.
constexpr char kMacSeparator = ':';

ReplyResult ErrorResult()
{
    ReplyResult result;
    result.kind = ReplyResultKind::Error;
    return result;
}

// Classification has already made sure the bytes are there.
void CopyInto(DeviceRecord &record, int offset,
              const std::optional<std::span<const std::uint8_t>> &bytes)
{
    // When the slice is absent nothing is copied, and the record keeps the bytes it had.
    if (bytes) {
        std::copy(bytes->begin(), bytes->end(), record.begin() + offset);
    }
}

// Copies a block of fixed size from the given offset; a datagram too short for it leaves the block
// unchanged.
void CopyIdentBlock(IdentBlockBytes &identBlock, const ByteReader &reader, int offset)
{
    const auto bytes = reader.Slice(offset, kIdentBlockSize);
    if (bytes) {
        std::copy(bytes->begin(), bytes->end(), identBlock.begin());
    }
}

} // namespace

// Row 0 is kept apart from the found rows, hence the extra row. lastRow is clamped first, so
// lastRow 0 still gives two rows. Both tables get the same number of rows, so indexes line up, and
// the MAC map is emptied so that no old row can be found again.
void ResetFoundTables(FoundDeviceTable &table, AdapterTable &adapters)
{
    DeviceEntry empty;
    empty.allocated = true;
    const auto rows = static_cast<std::size_t>(std::clamp(table.lastRow, 1, kMostFoundRows)) + 1;
    table.entries.assign(rows, empty);
    adapters.entries.assign(rows, AdapterEntry{});
    table.rowsByMac.clear();
}

std::optional<int> FoundRowOf(const FoundDeviceTable &table, const std::string &macText)
{
    // A row counts while it is one of this search's (1..FoundCount) and still holds the text: a
    // new list (FoundCount back to 0) or a row filled by hand leaves stale entries behind.
    const auto found = table.rowsByMac.find(macText);
    if (found == table.rowsByMac.end())
        return std::nullopt;
    const int row = found->second;
    // UsableEntry also refuses rows beyond the table or rows not allocated.
    const DeviceEntry *entry = UsableEntry(table, row);
    if (row < 1 || row > table.FoundCount || !entry || entry->MacText != macText)
        return std::nullopt;
    return row;
}

// A short reply alone makes a record complete; otherwise fragments 0, 1 and 2 must all have
// arrived.
bool RecordComplete(const DeviceEntry &entry)
{
    constexpr std::uint8_t kAllFragments =
        kFragment0Arrived | kFragment1Arrived | kFragment2Arrived;
    return (entry.arrived & kShortReplyArrived) || (entry.arrived & kAllFragments) == kAllFragments;
}

// Gives null for a negative or too-large index and for a row not allocated, so callers can test
// one pointer instead of bounds and flags.
const DeviceEntry *UsableEntry(const FoundDeviceTable &table, int index)
{
    if (index < 0 || index >= static_cast<int>(table.entries.size())) {
        return nullptr;
    }
    const DeviceEntry &entry = table.entries[index];
    return entry.allocated ? &entry : nullptr;
}

// Six bytes give six hex pairs joined by five separators.
std::string MacTextFromBytes(std::span<const std::uint8_t, kMacSize> mac)
{
    std::string text;
    for (const std::uint8_t byte : mac) {
        if (!text.empty()) {
            text += kMacSeparator;
        }
        text += ByteToHex(byte);
    }
    return text;
}

ReplyFormat ClassifyReply(std::span<const std::uint8_t> bytes)
{
    const ByteReader reader(bytes);
    // The exact short-reply size is tested before any tag, so a datagram of that size is a short
    // reply whatever it holds.
    if (reader.size() == kShortReplySize) {
        return ReplyFormat::ShortReply;
    }
    // At gives no value for a datagram too short to hold the tag, which compares unequal and so
    // counts as ignored, not malformed.
    if (reader.At(kFragmentTagOffset) != kSegmentedKindTag) {
        return ReplyFormat::Ignored;
    }
    const std::optional<std::uint8_t> number = reader.At(kFragmentNumberOffset);
    if (!number) {
        return ReplyFormat::Malformed;
    }
    if (*number > kLastFragmentNumber) {
        return ReplyFormat::Ignored;
    }
    // This makes sure every byte StoreDiscoveryReply later copies for this fragment number is
    // present.
    if (!reader.Has(0, kFragmentPlacements[*number].replyBytes)) {
        return ReplyFormat::Malformed;
    }
    return ReplyFormat::RecordFragment;
}

namespace {

// The MAC text a short reply or a record fragment carries; nothing when it is cut short.
std::optional<std::string> ReplyMacText(const ByteReader &reader, ReplyFormat format)
{
    const auto mac = reader.Slice(format == ReplyFormat::ShortReply ? kCompactMacAddressOffset
                                                                    : kFragmentMacOffset,
                                  kMacSize);
    if (!mac)
        return std::nullopt;
    return MacTextFromBytes(mac->first<kMacSize>());
}

} // namespace

std::optional<ReplyIdentity> IdentifyReply(std::span<const std::uint8_t> bytes)
{
    const ReplyFormat format = ClassifyReply(bytes);
    if (format != ReplyFormat::ShortReply && format != ReplyFormat::RecordFragment)
        return std::nullopt;
    const ByteReader reader(bytes);
    const auto mac = ReplyMacText(reader, format);
    if (!mac)
        return std::nullopt;
    // The fragment number, or -1 for a short reply.
    return ReplyIdentity{*mac, format == ReplyFormat::ShortReply
                                   ? -1
                                   : reader.At(kFragmentNumberOffset).value_or(0)};
}

ReplyResult StoreDiscoveryReply(FoundDeviceTable &table, AdapterTable &adapters,
                                std::span<const std::uint8_t> bytes)
{
    const ReplyFormat format = ClassifyReply(bytes);
    if (format == ReplyFormat::Ignored) {
        // Ignored datagrams return a ReplyResult left at its defaults, not an error.
        return {};
    }
    if (format == ReplyFormat::Malformed) {
        return ErrorResult();
    }
    const ByteReader reader(bytes);
    const bool shortReply = format == ReplyFormat::ShortReply;
    const auto mac = ReplyMacText(reader, format);
    if (!mac) {
        return ErrorResult();
    }

    ReplyResult result;
    result.macText = *mac;
    // Row 0 takes part in the lookup as the others do (it is never filled by a reply, so it
    // holds a MAC text only when set otherwise).
    const std::optional<int> known = !table.entries.empty() && table.entries[0].MacText == *mac
                                         ? std::optional<int>(0)
                                         : FoundRowOf(table, result.macText);
    result.newRow = !known;
    if (known) {
        result.rowIndex = *known;
    } else if (table.FoundCount >= std::min(table.lastRow, kMostFoundRows)) {
        return ErrorResult();
    } else {
        // For example three found gives row 4; a negative FoundCount is treated as 0, so the new
        // row is 1.
        result.rowIndex = std::max<int>(table.FoundCount, 0) + 1;
    }
    // Checked before anything changes, so a failed reply takes no row.
    if (!UsableEntry(table, result.rowIndex)) {
        return ErrorResult();
    }
    DeviceEntry &entry = table.entries[result.rowIndex];
    // A new row starts from an empty entry and clears the adapter entry at that index, so nothing
    // from an earlier device in that row carries over.
    if (result.newRow) {
        table.FoundCount = static_cast<std::int16_t>(result.rowIndex);
        entry = DeviceEntry{};
        entry.allocated = true;
        entry.MacText = result.macText;
        table.rowsByMac[result.macText] = result.rowIndex;
        if (result.rowIndex < static_cast<int>(adapters.entries.size())) {
            adapters.entries[result.rowIndex] = AdapterEntry{};
        }
    }

    if (shortReply) {
        entry.arrived |= kShortReplyArrived;
        CopyInto(entry.DeviceRecord, 0, reader.Slice(0, kShortReplySize));
        CopyIdentBlock(entry.IdentBlock, reader, kIdentBlockInShortReply);
        entry.RecordVersion = kShortReplyVersion;
        // label21 gets the row index plus one as text, e.g. "5" for row 4.
        result.label21 = std::to_string(result.rowIndex + 1);
    } else {
        const int number = reader.At(kFragmentNumberOffset).value_or(0);
        // ClassifyReply has already limited the number to kLastFragmentNumber, so the index stays
        // inside the placements.
        const FragmentPlacement &placement = kFragmentPlacements[number];
        CopyInto(entry.DeviceRecord, placement.recordOffset, reader.Slice(0, placement.replyBytes));
        // One bit per fragment number; a repeated fragment rewrites the same bytes and sets the
        // same bit again.
        entry.arrived |= static_cast<std::uint8_t>(kFragment0Arrived << number);
        // Only fragment 0 sets the record version and the ident block.
        if (number == 0) {
            entry.RecordVersion = kFragmentVersion;
            CopyIdentBlock(entry.IdentBlock, reader, kIdentBlockInFragment);
        }
    }
    result.kind = ReplyResultKind::Stored;
    return result;
}

bool IsAcknowledgement(std::span<const std::uint8_t> bytes)
{
    const ByteReader reader(bytes);
    const auto text = reader.Slice(kAcknowledgementTextOffset, kAcknowledgementText.size());
    // The slice is empty when the datagram is too short for the text, so the comparison then never
    // runs.
    return reader.size() >= kAcknowledgementMinSize &&
           reader.At(kFragmentTagOffset) == kSegmentedKindTag &&
           reader.At(kFragmentNumberOffset) == 0 && text &&
           std::equal(text->begin(), text->end(), kAcknowledgementText.begin());
}

RowCheck CheckDeviceRow(const FoundDeviceTable &table, const AdapterTable &adapters, int index,
                        std::string_view listedMac, CommandKind kind)
{
    const DeviceEntry *entry = UsableEntry(table, index);
    // The row must belong to this search (1..FoundCount), and a listed MAC text must be given.
    if (!entry || index < 1 || index > table.FoundCount || listedMac.empty()) {
        return RowCheck::NoDevice;
    }
    if (entry->MacText != listedMac) {
        return RowCheck::OtherDevice;
    }
    const bool shortReply = (entry->arrived & kShortReplyArrived) != 0;
    const bool fragment0 = (entry->arrived & kFragment0Arrived) != 0;
    const bool fragment1 = (entry->arrived & kFragment1Arrived) != 0;
    switch (kind) {
    case CommandKind::WriteRecord:
        // A record write needs a short reply or fragments 0 and 1; fragment 2 is not needed.
        return shortReply || (fragment0 && fragment1) ? RowCheck::Ready : RowCheck::Incomplete;
    case CommandKind::ResetDevice:
    case CommandKind::ClearConfigBuffer:
    case CommandKind::SetBaud:
        // These commands need only a short reply or fragment 0, where the ident block comes from.
        return shortReply || fragment0 ? RowCheck::Ready : RowCheck::Incomplete;
    case CommandKind::AdapterUpdate: {
        if (index >= static_cast<int>(adapters.entries.size()) ||
            entry->RecordVersion != kAdapterVersion) {
            return RowCheck::Incomplete;
        }
        const AdapterEntry &adapter = adapters.entries[index];
        const std::string recordMac = MacTextFromBytes(
            std::span(adapter.AdapterRecord).subspan<kAdapterRecordMacOffset, kMacSize>());
        if (adapter.MacText.empty()) {
            return RowCheck::Incomplete;
        }
        // Both the MAC text stored with the answer and the one inside the adapter record must
        // equal the listed one; any mismatch counts as another device.
        return adapter.MacText == listedMac && recordMac == listedMac ? RowCheck::Ready
                                                                      : RowCheck::OtherDevice;
    }
    default:
        return RowCheck::Ready;
    }
}

std::string RowRefusalText(RowCheck check, std::string_view listedMac)
{
    // Short enough for the simple view's status line, with the MAC text in it.
    const std::string mac(listedMac);
    switch (check) {
    case RowCheck::Ready:
        // Empty for Ready, so a caller can test the text to know whether to send.
        return {};
    case RowCheck::NoDevice:
        return "Not sent: no device of this search is selected. Search again.";
    case RowCheck::OtherDevice:
        return "Not sent: this row does not hold " + mac + ". Search again.";
    case RowCheck::Incomplete:
        return "Not sent: record of " + mac + " incomplete. Search again.";
    }
    return {};
}

std::optional<std::vector<Bytes>> BuildEntryCommand(const FoundDeviceTable &table, CommandKind kind,
                                                    int index)
{
    // The ident block comes from the selected device and the record from the target row, and both
    // must be usable.
    const DeviceEntry *selected = UsableEntry(table, table.SelectedDeviceIndex);
    const DeviceEntry *target = UsableEntry(table, index);
    if (!selected || !target) {
        return std::nullopt;
    }
    switch (kind) {
    case CommandKind::ResetDevice:
        return std::vector<Bytes>{
            BuildCommandPacket(selected->IdentBlock, target->DeviceRecord, kResetWord)};
    case CommandKind::ClearConfigBuffer:
        return std::vector<Bytes>{
            BuildCommandPacket(selected->IdentBlock, target->DeviceRecord, kClearConfigWord)};
    case CommandKind::WriteRecord: {
        RecordWriteDatagrams write = BuildRecordWrite(target->DeviceRecord);
        return std::vector<Bytes>{std::move(write.first), std::move(write.second)};
    }
    case CommandKind::SetBaud:
        return std::vector<Bytes>{BuildSetBaudPacket(selected->IdentBlock, target->DeviceRecord)};
    // Any other kind, the adapter update among them, gives no datagrams here.
    default:
        return std::nullopt;
    }
}

} // namespace netvora
