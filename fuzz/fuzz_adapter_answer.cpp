// Fuzzes the second-generation adapter endpoint: answers stored beside the found devices for the
// list positions with their MAC text, then field edits of the kept records, both checked against
// a plain model of the exchange on copies of the two tables.
//
// Input:
//   device count (one byte), then six MAC bytes per device: each answers the discovery with a
//   short reply, and every new row adds its MAC text to the found-device list;
//   extra list items (one byte count), each one byte: a copy of that list item, or for 255 a
//   free text (one-byte length, then the text), so positions beyond the table are reached;
//   then operations until the input ends, one byte each:
//     even  an answer (two-byte length, then the bytes); with bit 1 set, one more byte picks a
//           listed device whose MAC bytes are put into the answer's bytes 8..13
//     odd   SetAdapterField: two-byte row, one signed byte code, a short text

#include "core/protocol/adapter.h"
#include "core/protocol/found_devices.h"
#include "fuzz_support.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

namespace netvora {
namespace {

using fuzz::InputReader;

constexpr int kRows = 256;
constexpr int kAnswerSize = 173;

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

// Four parts of one to three digits, each at most 255.
std::optional<std::array<std::uint8_t, 4>> ModelAddress(std::string_view text)
{
    std::array<std::uint8_t, 4> octets{};
    std::size_t part = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find('.', start), text.size());
        const std::string_view digits = text.substr(start, end - start);
        if (part >= 4 || digits.empty() || digits.size() > 3 ||
            !std::all_of(digits.begin(), digits.end(),
                         [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        const int value = std::stoi(std::string(digits));
        if (value > 255) {
            return std::nullopt;
        }
        octets[part++] = static_cast<std::uint8_t>(value);
        if (end == text.size()) {
            break;
        }
        start = end + 1;
    }
    return part == 4 ? std::optional(octets) : std::nullopt;
}

struct Tables
{
    FoundDeviceTable found;
    AdapterTable adapters;
};

int ModelStoreAnswer(Tables &model, const std::vector<std::string> &list,
                     std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kAnswerSize || bytes[0] != 0x41) {
        return 0;
    }
    const std::string mac = MacOf(bytes.subspan(8, 6));
    int stored = 0;
    for (std::size_t position = 0; position < list.size(); ++position) {
        const std::size_t index = position + 1;
        if (list[position] != mac || index >= kRows || !model.found.entries[index].allocated) {
            continue;
        }
        AdapterEntry &adapter = model.adapters.entries[index];
        adapter.MacText = mac;
        std::copy_n(bytes.begin(), kAnswerSize, adapter.AdapterRecord.begin());
        DeviceEntry &device = model.found.entries[index];
        device.RecordVersion = "2";
        std::copy_n(bytes.begin() + 80, 16, device.DeviceRecord.begin() + 78);
        std::fill_n(device.DeviceRecord.begin() + 94, 32, 0);
        ++stored;
    }
    return stored;
}

bool ModelSetField(Tables &model, int index, int code, std::string_view text)
{
    if (index < 0 || index >= kRows || !model.found.entries[index].allocated ||
        model.found.entries[index].RecordVersion != "2") {
        return false;
    }
    AdapterRecord &record = model.adapters.entries[index].AdapterRecord;
    constexpr std::string_view word = "UpdateLM";
    std::copy(word.begin(), word.end(), record.begin());
    if (code >= 3 && code <= 7) {
        const int offset = 32 + (code - 3) * 16;
        for (int i = 0; i < 16; ++i) {
            record[offset + i] = i < static_cast<int>(text.size()) ? text[i] : 0;
        }
    } else if (code >= 8 && code <= 10) {
        if (const auto octets = ModelAddress(text)) {
            std::copy(octets->begin(), octets->end(), record.begin() + 112 + (code - 8) * 4);
        }
    }
    unsigned sum = 0;
    for (int i = 0; i < 172; ++i) {
        sum += record[i];
    }
    record[172] = static_cast<std::uint8_t>(sum % 256);
    return true;
}

void CheckSame(const Tables &tables, const Tables &model)
{
    for (int i = 0; i < kRows; ++i) {
        const DeviceEntry &a = tables.found.entries[i];
        const DeviceEntry &b = model.found.entries[i];
        NETVORA_FUZZ_CHECK(a.MacText == b.MacText && a.RecordVersion == b.RecordVersion);
        NETVORA_FUZZ_CHECK(a.DeviceRecord == b.DeviceRecord && a.IdentBlock == b.IdentBlock);
        NETVORA_FUZZ_CHECK(tables.adapters.entries[i].MacText == model.adapters.entries[i].MacText);
        NETVORA_FUZZ_CHECK(tables.adapters.entries[i].AdapterRecord ==
                           model.adapters.entries[i].AdapterRecord);
    }
}

} // namespace
} // namespace netvora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace netvora;
    InputReader input(data, size);
    // The tables live across runs: allocating them for every input would cost more than the run.
    // Every run starts from reset tables and leaves them reset.
    static Tables tables;
    static Tables model;
    static const bool ready = [] {
        ResetFoundTables(tables.found, tables.adapters);
        return true;
    }();
    (void)ready;
    tables.found.FoundCount = 0;
    tables.found.SelectedDeviceIndex = 0;

    // The discovery that lists the devices.
    std::vector<std::string> list;
    std::vector<std::array<std::uint8_t, 6>> macs;
    const int devices = input.Byte();
    for (int i = 0; i < devices; ++i) {
        Bytes reply(kShortReplySize, 0);
        for (std::size_t b = 0; b < reply.size(); ++b) {
            reply[b] = static_cast<std::uint8_t>(i * 7 + b);
        }
        std::array<std::uint8_t, 6> mac{};
        const auto given = input.Take(mac.size());
        std::copy(given.begin(), given.end(), mac.begin());
        std::copy(mac.begin(), mac.end(), reply.begin() + kCompactMacAddressOffset);
        const ReplyResult result = StoreDiscoveryReply(tables.found, tables.adapters, reply);
        if (result.kind == ReplyResultKind::Stored && result.newRow) {
            list.push_back(result.macText);
            macs.push_back(mac);
        }
    }
    const int extra = input.Byte();
    for (int i = 0; i < extra; ++i) {
        const std::uint8_t pick = input.Byte();
        if (pick == 255 || list.empty()) {
            list.push_back(input.ShortText());
        } else {
            list.push_back(list[pick % list.size()]);
        }
    }
    model = tables;

    while (!input.Empty()) {
        const std::uint8_t op = input.Byte();
        if ((op & 1) == 0) {
            Bytes answer = [&] {
                const auto chunk = input.Chunk();
                return Bytes(chunk.begin(), chunk.end());
            }();
            if ((op & 2) && !macs.empty() && answer.size() >= 14) {
                const auto &mac = macs[input.Byte() % macs.size()];
                std::copy(mac.begin(), mac.end(), answer.begin() + 8);
            }
            const int stored = StoreAdapterAnswer(tables.adapters, tables.found, list, answer);
            NETVORA_FUZZ_CHECK(stored == ModelStoreAnswer(model, list, answer));
            NETVORA_FUZZ_CHECK(stored <= static_cast<int>(list.size()));
        } else {
            const int index = input.Word() % 260 - 2;
            const int code = static_cast<std::int8_t>(input.Byte());
            const std::string text = input.ShortText();
            const bool edited = SetAdapterField(tables.adapters, tables.found, index, code, text);
            NETVORA_FUZZ_CHECK(edited == ModelSetField(model, index, code, text));
            if (edited) {
                const AdapterRecord &record = tables.adapters.entries[index].AdapterRecord;
                NETVORA_FUZZ_CHECK(record == model.adapters.entries[index].AdapterRecord);
            }
        }
    }
    CheckSame(tables, model);
    // Texts allocated by this run are freed by it, so libFuzzer does not look for leaks in vain.
    ResetFoundTables(tables.found, tables.adapters);
    ResetFoundTables(model.found, model.adapters);
    return 0;
}
