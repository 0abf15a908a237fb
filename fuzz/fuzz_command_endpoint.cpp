// Fuzzes what arrives on the command endpoint, from both ends: the tool's acknowledgement check,
// and the device side's recognition of command packets, record writes and discovery requests.
// A datagram is recognised exactly when the tool's own builders produce those bytes.
//
// Input: one mode byte. Even: the rest is one datagram. Odd: a two-byte length and the first
// record-write datagram, then the rest as the second one.

#include "core/protocol/found_devices.h"
#include "core/protocol/packets.h"
#include "fuzz_support.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace netvora {
namespace {

using fuzz::InputReader;

// The signature text that opens every record-write datagram; HasSignature and ModelWriteNumber
// compare against it byte for byte.
constexpr std::string_view kSignature = "Vantrel Datalinks Inc.";

// The acknowledgement rule written out plainly: at least 16 bytes, first byte 0x50, byte 7 zero,
// and the fixed eight-letter word at bytes 8..15. IsAcknowledgement must agree with it on every
// input.
bool ModelAcknowledgement(std::span<const std::uint8_t> bytes)
{
    constexpr std::string_view text = "Receivec";
    return bytes.size() >= 16 && bytes[0] == 0x50 && bytes[7] == 0 &&
           std::equal(text.begin(), text.end(), bytes.begin() + 8);
}

bool HasSignature(std::span<const std::uint8_t> bytes)
{
    // The size test comes first, so std::equal never reads past a datagram shorter than the
    // signature.
    return bytes.size() >= kSignature.size() &&
           std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

// Record-write framing: the signature, then 0x7F and 0 at bytes 22 and 23, and byte 30 numbering
// the datagram, which must come with its exact size: number 1 with 1031 bytes, number 2 with 1007.
// Any other pairing, e.g. number 1 at 1007 bytes, gives nullopt.
std::optional<int> ModelWriteNumber(std::span<const std::uint8_t> bytes)
{
    if (!HasSignature(bytes) || bytes.size() < 31 || bytes[22] != 0x7F || bytes[23] != 0) {
        return std::nullopt;
    }
    if (bytes[30] == 1 && bytes.size() == 1031) {
        return 1;
    }
    if (bytes[30] == 2 && bytes.size() == 1007) {
        return 2;
    }
    return std::nullopt;
}

// A record holding only the device identifier, so the builders copy exactly those bytes.
DeviceRecord RecordWithIdentifier(std::span<const std::uint8_t> identifier)
{
    // All other bytes stay zero, so what the builders produce depends only on the identifier.
    DeviceRecord record{};
    std::copy(identifier.begin(), identifier.end(), record.begin() + kDeviceIdentifierOffset);
    return record;
}

// A packet must parse exactly when the builders, given its own fields, rebuild the same bytes.
// Those fields are the ident block at 24..39, the identifier at 40..45 and, for the plain command,
// the word at 46..57. After a successful parse, the parsed fields must match those positions.
void CheckCommandPacket(std::span<const std::uint8_t> bytes)
{
    const auto parsed = ParseCommandPacket(bytes);
    std::optional<Bytes> rebuilt;
    // Only the two command sizes can be rebuilt; any other size leaves rebuilt empty, so the parse
    // must fail.
    if (bytes.size() == kCommandPacketSize || bytes.size() == kSetBaudPacketSize) {
        IdentBlockBytes ident{};
        std::copy_n(bytes.begin() + 24, ident.size(), ident.begin());
        const DeviceRecord record = RecordWithIdentifier(bytes.subspan(40, 6));
        if (bytes.size() == kSetBaudPacketSize) {
            rebuilt = BuildSetBaudPacket(ident, record);
        } else {
            const auto word = bytes.subspan(46, 12);
            // The word ends at the first zero in its 12 bytes, or takes all 12 when none is zero.
            const auto end = std::find(word.begin(), word.end(), 0);
            rebuilt = BuildCommandPacket(ident, record, std::string(word.begin(), end));
        }
    }
    // The four-iterator std::equal also compares lengths, so a rebuilt packet of another size
    // never counts as built.
    const bool exactlyBuilt =
        rebuilt && std::equal(rebuilt->begin(), rebuilt->end(), bytes.begin(), bytes.end());
    NETVORA_FUZZ_CHECK(parsed.has_value() == exactlyBuilt);
    if (!parsed) {
        return;
    }
    NETVORA_FUZZ_CHECK(
        std::equal(parsed->identBlock.begin(), parsed->identBlock.end(), bytes.begin() + 24));
    NETVORA_FUZZ_CHECK(
        std::equal(parsed->identifier.begin(), parsed->identifier.end(), bytes.begin() + 40));
    NETVORA_FUZZ_CHECK(parsed->commandWord.size() <= 12);
    NETVORA_FUZZ_CHECK(parsed->commandWord.find('\0') == std::string::npos);
    if (bytes.size() == kSetBaudPacketSize) {
        NETVORA_FUZZ_CHECK(parsed->commandWord == kSetBaudWord);
    }
}

void CheckOneDatagram(std::span<const std::uint8_t> bytes)
{
    NETVORA_FUZZ_CHECK(IsAcknowledgement(bytes) == ModelAcknowledgement(bytes));
    NETVORA_FUZZ_CHECK(RecordWriteDatagramNumber(bytes) == ModelWriteNumber(bytes));
    const Bytes request = BuildDiscoveryRequest(CommandKind::DiscoverDirect, 0);
    // A discovery request is recognised only as the exact bytes of a direct discovery built with
    // argument 0.
    NETVORA_FUZZ_CHECK(IsDiscoveryRequest(bytes) ==
                       std::equal(request.begin(), request.end(), bytes.begin(), bytes.end()));
    CheckCommandPacket(bytes);
}

unsigned Sum(std::span<const std::uint8_t> bytes)
{
    return std::accumulate(bytes.begin(), bytes.end(), 0U);
}

void CheckRecordWritePair(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
                          std::uint8_t fill)
{
    DeviceRecord record;
    // The record is filled with the mode byte so that untouched bytes can be told apart; a refused
    // pair must leave it exactly as it was.
    record.fill(fill);
    const DeviceRecord before = record;
    const auto identifier = ParseRecordWrite(first, second, record);
    // Two datagrams form a record write only when they are framed as numbers 1 and 2 and share
    // identifier bytes 24..29. Byte 1005 of the second must hold the sum, modulo 256, of the 1000
    // payload bytes of the first and the 974 of the second, and byte 1006 must be zero.
    const bool framed = ModelWriteNumber(first) == 1 && ModelWriteNumber(second) == 2;
    const bool valid =
        framed && std::equal(first.begin() + 24, first.begin() + 30, second.begin() + 24) &&
        (Sum(first.subspan(31, 1000)) + Sum(second.subspan(31, 974))) % 256 == second[1005] &&
        second[1006] == 0;
    NETVORA_FUZZ_CHECK(identifier.has_value() == valid);
    if (!valid) {
        NETVORA_FUZZ_CHECK(record == before);
        return;
    }
    NETVORA_FUZZ_CHECK(std::equal(identifier->begin(), identifier->end(), first.begin() + 24));
    // First payload bytes 31..1030 land at record bytes 8..1007, and second payload bytes 31..1004
    // land at 1016..1989; e.g. record[8] == first[31] and record[1016] == second[31]. Every other
    // byte keeps the fill.
    for (int i = 0; i < kRecordSize; ++i) {
        std::uint8_t want = fill;
        if (i >= 8 && i < 1008) {
            want = first[31 + i - 8];
        } else if (i >= 1016 && i < 1990) {
            want = second[31 + i - 1016];
        }
        NETVORA_FUZZ_CHECK(record[i] == want);
    }
}

} // namespace
} // namespace netvora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace netvora;
    InputReader input(data, size);
    const std::uint8_t mode = input.Byte();
    if ((mode & 1) == 0) {
        CheckOneDatagram(input.Rest());
        return 0;
    }
    const auto first = input.Chunk();
    const auto second = input.Rest();
    // Each half is also checked on its own before the pair.
    CheckOneDatagram(first);
    CheckOneDatagram(second);
    CheckRecordWritePair(first, second, mode);
    return 0;
}
