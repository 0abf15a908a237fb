// Fuzzes the discovery endpoint: a run of datagrams stored into the found-device table, checked
// after each one against a plain model of the reception rules, with searches, rediscoveries and
// bursts of hundreds of devices in between. Also builds commands from whatever the table holds.
//
// Input: operations until the input ends. Each starts with one byte; its low four bits choose:
//   0..7, 14, 15  one datagram (two-byte length, then the bytes)
//   8, 9          a burst: count - 1 (one byte; bit 4 of the operation adds 256), a datagram,
//                 stored count times with the MAC bytes xored with the copy's number
//   10            a new search: tables reset, FoundCount 0
//   11            a rediscovery after an update: FoundCount 0, rows kept
//   12            a table that no search has reset yet
//   13            a command built from the table (two-byte selected row, two-byte row, kind)

#include "core/protocol/adapter.h"
#include "core/protocol/found_devices.h"
#include "core/protocol/packets.h"
#include "fuzz_support.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace netvora {
namespace {

using fuzz::InputReader;

constexpr int kMaxRows = 255;
constexpr std::array<int, 3> kFragmentBytes = {1008, 982, 845};
constexpr std::array<int, 3> kFragmentRecordOffsets = {0, 1008, 1990};

std::string MacOf(std::span<const std::uint8_t> six)
{
    std::string text;
    for (std::size_t i = 0; i < six.size(); ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", six[i]);
        text += i == 0 ? "" : ":";
        text += pair;
    }
    return text;
}

bool WellFormedMac(const std::string &text)
{
    if (text.size() != 17) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool ok = i % 3 == 2 ? c == ':' : (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (!ok) {
            return false;
        }
    }
    return true;
}

// The reception rules written out plainly, applied to a second table.
ReplyResult ModelStore(FoundDeviceTable &model, std::span<const std::uint8_t> bytes)
{
    ReplyResult error;
    error.kind = ReplyResultKind::Error;
    const std::size_t size = bytes.size();
    const bool shortReply = size == 98;
    int fragment = -1;
    if (!shortReply) {
        if (size == 0 || bytes[0] != 0x50) {
            return {};
        }
        if (size < 8) {
            return error;
        }
        fragment = bytes[7];
        if (fragment > 2) {
            return {};
        }
        if (size < static_cast<std::size_t>(kFragmentBytes[fragment])) {
            return error;
        }
    }
    const std::string mac = MacOf(bytes.subspan(shortReply ? 56 : 1, 6));
    int row = -1;
    for (int i = 0; i <= std::min<int>(model.FoundCount, kMaxRows); ++i) {
        if (model.entries[i].MacText == mac) {
            row = i;
            break;
        }
    }
    const bool newRow = row < 0;
    if (newRow) {
        if (model.FoundCount >= kMaxRows) {
            return error;
        }
        row = model.FoundCount + 1;
    }
    DeviceEntry &entry = model.entries[row];
    if (!entry.allocated) {
        return error;
    }
    if (newRow) {
        // A row taken anew starts empty and is named by the reply that takes it.
        model.FoundCount = static_cast<std::int16_t>(row);
        entry = DeviceEntry{};
        entry.allocated = true;
        entry.MacText = mac;
    }
    ReplyResult result;
    result.kind = ReplyResultKind::Stored;
    result.rowIndex = row;
    result.newRow = newRow;
    result.macText = mac;
    if (shortReply) {
        entry.arrived |= kShortReplyArrived;
        std::copy(bytes.begin(), bytes.end(), entry.DeviceRecord.begin());
        std::copy_n(bytes.begin() + 24, 16, entry.IdentBlock.begin());
        entry.RecordVersion = "1.2";
        result.label21 = std::to_string(row + 1);
    } else {
        std::copy_n(bytes.begin(), kFragmentBytes[fragment],
                    entry.DeviceRecord.begin() + kFragmentRecordOffsets[fragment]);
        entry.arrived |= static_cast<std::uint8_t>(1 << fragment);
        if (fragment == 0) {
            entry.RecordVersion = "1";
            std::copy_n(bytes.begin() + 26, 16, entry.IdentBlock.begin());
        }
    }
    return result;
}

void ModelReset(FoundDeviceTable &model)
{
    for (DeviceEntry &entry : model.entries) {
        entry = DeviceEntry{};
        entry.allocated = true;
    }
    model.FoundCount = 0;
}

// A table as it is before the first search, made in place: the tables live across runs, since
// allocating them afresh for every input would cost more than the run itself.
void NeverReset(FoundDeviceTable &table)
{
    table.entries.resize(kFoundTableSize);
    std::fill(table.entries.begin(), table.entries.end(), DeviceEntry{});
    table.FoundCount = 0;
    table.SelectedDeviceIndex = 0;
}

bool SameEntry(const DeviceEntry &a, const DeviceEntry &b)
{
    return a.MacText == b.MacText && a.IdentBlock == b.IdentBlock &&
           a.DeviceRecord == b.DeviceRecord && a.RecordVersion == b.RecordVersion &&
           a.allocated == b.allocated && a.arrived == b.arrived;
}

void CheckRow(const DeviceEntry &entry)
{
    NETVORA_FUZZ_CHECK(entry.MacText.empty() || WellFormedMac(entry.MacText));
    NETVORA_FUZZ_CHECK(entry.RecordVersion.empty() || entry.RecordVersion == "1.2" ||
                       entry.RecordVersion == "1");
}

// Rows above highestRow have not been written since the run began: their records are compared
// only when the row's texts or state differ, which keeps long runs of datagrams fast.
void CheckTables(const FoundDeviceTable &table, const FoundDeviceTable &model, int highestRow)
{
    NETVORA_FUZZ_CHECK(table.entries.size() == static_cast<std::size_t>(kFoundTableSize));
    NETVORA_FUZZ_CHECK(table.FoundCount >= 0 && table.FoundCount <= kMaxRows);
    NETVORA_FUZZ_CHECK(table.FoundCount == model.FoundCount);
    // Row 0 is never filled by a reply.
    NETVORA_FUZZ_CHECK(table.entries[0].MacText.empty());
    NETVORA_FUZZ_CHECK(table.entries[0].RecordVersion.empty());
    for (int i = 0; i < kFoundTableSize; ++i) {
        const DeviceEntry &row = table.entries[i];
        const DeviceEntry &want = model.entries[i];
        CheckRow(row);
        NETVORA_FUZZ_CHECK(row.MacText == want.MacText && row.RecordVersion == want.RecordVersion &&
                           row.allocated == want.allocated && row.arrived == want.arrived);
        // Within this search a MAC text names one row only.
        if (i >= 1 && i <= table.FoundCount) {
            NETVORA_FUZZ_CHECK(WellFormedMac(row.MacText));
            for (int j = 1; j < i; ++j) {
                NETVORA_FUZZ_CHECK(table.entries[j].MacText != row.MacText);
            }
        }
        if (i <= highestRow + 1) {
            NETVORA_FUZZ_CHECK(SameEntry(row, want));
        }
    }
}

int highestRow = 0; // the highest row written since the run began

void StoreOne(FoundDeviceTable &table, AdapterTable &adapters, FoundDeviceTable &model,
              std::span<const std::uint8_t> datagram)
{
    const ReplyResult got = StoreDiscoveryReply(table, adapters, datagram);
    const ReplyResult want = ModelStore(model, datagram);
    NETVORA_FUZZ_CHECK(got.kind == want.kind);
    NETVORA_FUZZ_CHECK(table.FoundCount >= 0 && table.FoundCount <= kMaxRows);
    NETVORA_FUZZ_CHECK(table.FoundCount == model.FoundCount);
    if (got.kind != ReplyResultKind::Stored) {
        return;
    }
    NETVORA_FUZZ_CHECK(got.rowIndex == want.rowIndex);
    highestRow = std::max(highestRow, got.rowIndex);
    NETVORA_FUZZ_CHECK(got.rowIndex >= 1 && got.rowIndex <= table.FoundCount);
    NETVORA_FUZZ_CHECK(got.newRow == want.newRow);
    NETVORA_FUZZ_CHECK(got.macText == want.macText && WellFormedMac(got.macText));
    NETVORA_FUZZ_CHECK(got.label21 == want.label21);
    const DeviceEntry &row = table.entries[got.rowIndex];
    CheckRow(row);
    NETVORA_FUZZ_CHECK(SameEntry(row, model.entries[want.rowIndex]));
}

void StoreBurst(FoundDeviceTable &table, AdapterTable &adapters, FoundDeviceTable &model, int count,
                std::span<const std::uint8_t> datagram)
{
    Bytes copy(datagram.begin(), datagram.end());
    const std::size_t macAt = copy.size() == 98 ? 56 : 1;
    for (int i = 0; i < count; ++i) {
        if (copy.size() >= macAt + 6) {
            copy[macAt + 4] = static_cast<std::uint8_t>(datagram[macAt + 4] ^ (i >> 8));
            copy[macAt + 5] = static_cast<std::uint8_t>(datagram[macAt + 5] ^ (i & 0xFF));
        }
        StoreOne(table, adapters, model, copy);
    }
}

DeviceIdentifier IdentifierOf(const DeviceRecord &record)
{
    DeviceIdentifier identifier{};
    std::copy_n(record.begin() + kDeviceIdentifierOffset, kDeviceIdentifierSize,
                identifier.begin());
    return identifier;
}

void CheckCommand(FoundDeviceTable &table, int selected, int index, int kindNumber)
{
    table.SelectedDeviceIndex = static_cast<std::int16_t>(selected);
    const auto kind = static_cast<CommandKind>(kindNumber);
    const auto built = BuildEntryCommand(table, kind, index);
    const bool rowsUsable = UsableEntry(table, selected) && UsableEntry(table, index);
    const bool tableKind = kind == CommandKind::ResetDevice ||
                           kind == CommandKind::ClearConfigBuffer ||
                           kind == CommandKind::WriteRecord || kind == CommandKind::SetBaud;
    NETVORA_FUZZ_CHECK(built.has_value() == (rowsUsable && tableKind));
    if (!built) {
        return;
    }
    const DeviceEntry &source = table.entries[selected];
    const DeviceEntry &target = table.entries[index];
    if (kind == CommandKind::WriteRecord) {
        NETVORA_FUZZ_CHECK(built->size() == 2);
        DeviceRecord stored = target.DeviceRecord;
        const auto identifier = ParseRecordWrite((*built)[0], (*built)[1], stored);
        NETVORA_FUZZ_CHECK(identifier == IdentifierOf(target.DeviceRecord));
        return;
    }
    NETVORA_FUZZ_CHECK(built->size() == 1);
    const Bytes &packet = built->front();
    NETVORA_FUZZ_CHECK(packet.size() ==
                       (kind == CommandKind::SetBaud ? kSetBaudPacketSize : kCommandPacketSize));
    const auto parsed = ParseCommandPacket(packet);
    NETVORA_FUZZ_CHECK(parsed.has_value());
    NETVORA_FUZZ_CHECK(parsed->identBlock == source.IdentBlock);
    NETVORA_FUZZ_CHECK(parsed->identifier == IdentifierOf(target.DeviceRecord));
    const std::string_view word = kind == CommandKind::ResetDevice         ? kResetWord
                                  : kind == CommandKind::ClearConfigBuffer ? kClearConfigWord
                                                                           : kSetBaudWord;
    NETVORA_FUZZ_CHECK(parsed->commandWord == word);
}

} // namespace
} // namespace netvora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace netvora;
    InputReader input(data, size);
    // Every run starts from a reset table and leaves one behind.
    static FoundDeviceTable table;
    static AdapterTable adapters;
    static FoundDeviceTable model;
    static const bool ready = [] {
        ResetFoundTables(table, adapters);
        ModelReset(model);
        return true;
    }();
    (void)ready;
    table.FoundCount = 0;
    table.SelectedDeviceIndex = 0;
    highestRow = 0;

    while (!input.Empty()) {
        const std::uint8_t op = input.Byte();
        switch (op & 0x0F) {
        case 8:
        case 9: {
            const int count = 1 + input.Byte() + ((op & 0x10) ? 256 : 0);
            StoreBurst(table, adapters, model, count, input.Chunk());
            break;
        }
        case 10:
            ResetFoundTables(table, adapters);
            table.FoundCount = 0;
            ModelReset(model);
            CheckTables(table, model, highestRow);
            break;
        case 11:
            table.FoundCount = 0;
            model.FoundCount = 0;
            break;
        case 12:
            NeverReset(table);
            NeverReset(model);
            break;
        case 13: {
            const int selected = input.Word() % 260 - 2;
            const int index = input.Word() % 260 - 2;
            CheckCommand(table, selected, index, input.Byte() % 10);
            break;
        }
        default:
            StoreOne(table, adapters, model, input.Chunk());
            break;
        }
    }
    CheckTables(table, model, highestRow);
    // Texts allocated by this run are freed by it, so libFuzzer does not look for leaks in vain.
    ResetFoundTables(table, adapters);
    ModelReset(model);
    return 0;
}
