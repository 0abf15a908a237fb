// Fuzzes the ping's view of received ICMP packets: any packet, with or without its IP header, is
// matched against an echo without reading outside it; what it matches is consistent with the
// packet (an answer is an echo reply from the pinged address with our identifier, sequence number
// and data; an error message quotes our request to the pinged address and has a known status). The
// echo request built for any identifier and sequence number, turned into its reply, is matched,
// and so is an error message quoting it; the reply with another sequence number or from another
// address, or the error about a request to another address, is not.
//
// Input: a flag byte (bit 0: with IP header; bits 1..4: option words of the built packets' IP
// header, modulo 11; bits 5..6: the type of the error message built: destination unreachable,
// source quench, time exceeded, parameter problem), the error's code byte, the identifier and the
// sequence number (two bytes each, low byte first), the pinged address and the sender the socket
// reports (four bytes each), then the rest as the received packet (its first bytes also fill the
// built packets' IP options).

#include "core/protocol/icmp_codec.h"
#include "core/service/ping_texts.h"
#include "fuzz_support.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace netvora {
namespace {

using fuzz::InputReader;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kErrorTypes[] = {3, 4, 11, 12};
constexpr std::uint32_t kErrorStatuses[] = {11002, 11003, 11004, 11005, 11009,
                                            11012, 11013, 11014, 11015, 11016};

bool KnownErrorStatus(std::uint32_t status)
{
    return std::find(std::begin(kErrorStatuses), std::end(kErrorStatuses), status) !=
           std::end(kErrorStatuses);
}

std::uint16_t BigEndianAt(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

Ipv4Address AddressAt(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

// The payload of a sound IPv4 header carrying ICMP (version 4, length 20 bytes or more and within
// the packet, protocol 1), or nothing.
std::optional<std::span<const std::uint8_t>> IcmpPayload(std::span<const std::uint8_t> packet)
{
    if (packet.size() < 20 || (packet[0] >> 4) != 4 || packet[9] != 1)
        return std::nullopt;
    const std::size_t length = (packet[0] & 0x0Fu) * 4u;
    if (length < 20 || length > packet.size())
        return std::nullopt;
    return packet.subspan(length);
}

// An IPv4 header of words 32-bit words (options taken from the options bytes) before a payload.
Bytes IpPacket(std::span<const std::uint8_t> payload, int words, const Ipv4Address &source,
               const Ipv4Address &destination, std::span<const std::uint8_t> options = {})
{
    Bytes packet(static_cast<std::size_t>(words) * 4, 0);
    packet[0] = static_cast<std::uint8_t>(0x40 | words);
    packet[9] = 1;
    std::copy(source.begin(), source.end(), packet.begin() + 12);
    std::copy(destination.begin(), destination.end(), packet.begin() + 16);
    std::copy_n(options.begin(), std::min(options.size(), packet.size() - 20), packet.begin() + 20);
    packet.insert(packet.end(), payload.begin(), payload.end());
    return packet;
}

bool IsEchoData(std::span<const std::uint8_t> data)
{
    return std::equal(data.begin(), data.end(), kEchoData.begin(), kEchoData.end(),
                      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

// Whether an echo header carries our sequence number and, with the IP header, our identifier.
bool Ours(std::span<const std::uint8_t> header, bool withIpHeader, std::uint16_t identifier,
          std::uint16_t sequence)
{
    return BigEndianAt(header, 6) == sequence &&
           (!withIpHeader || BigEndianAt(header, 4) == identifier);
}

// What a match of any packet must agree with.
void CheckMatch(std::span<const std::uint8_t> packet, bool withIpHeader, std::uint16_t identifier,
                std::uint16_t sequence, const Ipv4Address &destination, const Ipv4Address &sender)
{
    const auto match =
        MatchIcmpPacket(packet, withIpHeader, identifier, sequence, destination, sender);
    if (!withIpHeader) {
        // The system chooses a datagram socket's identifier: it never matters.
        const auto otherIdentifier = MatchIcmpPacket(
            packet, false, static_cast<std::uint16_t>(~identifier), sequence, destination, sender);
        NETVORA_FUZZ_CHECK(match.has_value() == otherIdentifier.has_value());
        NETVORA_FUZZ_CHECK(!match || match->status == otherIdentifier->status);
    }
    if (!match)
        return;

    std::span<const std::uint8_t> icmp = packet;
    Ipv4Address source = sender;
    if (withIpHeader) {
        const auto payload = IcmpPayload(packet);
        NETVORA_FUZZ_CHECK(payload.has_value());
        icmp = *payload;
        source = AddressAt(packet, 12);
    }
    NETVORA_FUZZ_CHECK(icmp.size() >= kIcmpHeaderSize);
    if (match->status == kEchoSuccess) {
        NETVORA_FUZZ_CHECK(icmp[0] == kIcmpEchoReplyType);
        NETVORA_FUZZ_CHECK(Ours(icmp, withIpHeader, identifier, sequence));
        NETVORA_FUZZ_CHECK(source == destination);
        NETVORA_FUZZ_CHECK(IsEchoData(icmp.subspan(kIcmpHeaderSize)));
        // The data is the packet's own, after the echo header.
        NETVORA_FUZZ_CHECK(match->data.data() == icmp.data() + kIcmpHeaderSize);
        NETVORA_FUZZ_CHECK(match->data.size() == kEchoData.size());
        return;
    }
    NETVORA_FUZZ_CHECK(KnownErrorStatus(match->status));
    NETVORA_FUZZ_CHECK(std::find(std::begin(kErrorTypes), std::end(kErrorTypes), icmp[0]) !=
                       std::end(kErrorTypes));
    NETVORA_FUZZ_CHECK(match->status == IcmpErrorStatus(icmp[0], icmp[1]));
    NETVORA_FUZZ_CHECK(match->data.empty());
    const auto quotedPacket = icmp.subspan(kIcmpHeaderSize);
    const auto quoted = IcmpPayload(quotedPacket);
    NETVORA_FUZZ_CHECK(quoted.has_value() && quoted->size() >= kIcmpHeaderSize);
    NETVORA_FUZZ_CHECK((*quoted)[0] == kIcmpEchoRequestType);
    NETVORA_FUZZ_CHECK(Ours(*quoted, withIpHeader, identifier, sequence));
    NETVORA_FUZZ_CHECK(AddressAt(quotedPacket, 16) == destination);
}

// The echo request built for the identifier and sequence number, its reply and an error message
// about it.
void CheckRoundTrip(bool withIpHeader, int optionWords, std::uint8_t errorType,
                    std::uint8_t errorCode, std::uint16_t identifier, std::uint16_t sequence,
                    const Ipv4Address &destination, const Ipv4Address &sender,
                    std::span<const std::uint8_t> options)
{
    const Bytes request = BuildEchoRequest(identifier, sequence);
    NETVORA_FUZZ_CHECK(request.size() == kIcmpHeaderSize + kEchoData.size());
    NETVORA_FUZZ_CHECK(request[0] == kIcmpEchoRequestType && request[1] == 0);
    NETVORA_FUZZ_CHECK(BigEndianAt(request, 4) == identifier);
    NETVORA_FUZZ_CHECK(BigEndianAt(request, 6) == sequence);
    NETVORA_FUZZ_CHECK(IsEchoData(std::span(request).subspan(kIcmpHeaderSize)));
    NETVORA_FUZZ_CHECK(InternetChecksum(request) == 0);

    // The pinged device answers with the same message as type 0, checksum recomputed.
    Bytes reply = request;
    reply[0] = kIcmpEchoReplyType;
    reply[2] = 0;
    reply[3] = 0;
    const std::uint16_t checksum = InternetChecksum(reply);
    reply[2] = static_cast<std::uint8_t>(checksum >> 8);
    reply[3] = static_cast<std::uint8_t>(checksum);
    NETVORA_FUZZ_CHECK(InternetChecksum(reply) == 0);

    Ipv4Address elsewhere = destination;
    elsewhere[3] ^= 1;
    const int words = 5 + optionWords;
    // The status the message from that address gets (CheckMatch checks the answer's data).
    const auto matched = [&](const Bytes &icmp, const Ipv4Address &from,
                             std::uint16_t matchedSequence) -> std::optional<std::uint32_t> {
        // With the IP header, its source address counts, not what the socket reports.
        const Bytes packet = withIpHeader ? IpPacket(icmp, words, from, sender, options) : icmp;
        const Ipv4Address &socketSender = withIpHeader ? destination : from;
        CheckMatch(packet, withIpHeader, identifier, matchedSequence, destination, socketSender);
        const auto match = MatchIcmpPacket(packet, withIpHeader, identifier, matchedSequence,
                                           destination, socketSender);
        if (!match)
            return std::nullopt;
        return match->status;
    };
    NETVORA_FUZZ_CHECK(matched(reply, destination, sequence) == kEchoSuccess);
    NETVORA_FUZZ_CHECK(!matched(reply, elsewhere, sequence));
    NETVORA_FUZZ_CHECK(!matched(reply, destination, static_cast<std::uint16_t>(sequence + 1)));

    // A router reports an error about the request, quoting its IP header and first 8 bytes.
    const auto error = [&](const Ipv4Address &requestedOf) {
        Bytes icmp = {errorType, errorCode, 0, 0, 0, 0, 0, 0};
        const Bytes quoted = IpPacket(std::span(request).first(8), 5, sender, requestedOf);
        icmp.insert(icmp.end(), quoted.begin(), quoted.end());
        return icmp;
    };
    NETVORA_FUZZ_CHECK(matched(error(destination), elsewhere, sequence) ==
                       IcmpErrorStatus(errorType, errorCode));
    NETVORA_FUZZ_CHECK(!matched(error(elsewhere), elsewhere, sequence));
}

} // namespace
} // namespace netvora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace netvora;
    InputReader input(data, size);
    const std::uint8_t flags = input.Byte();
    const std::uint8_t errorCode = input.Byte();
    const std::uint16_t identifier = input.Word();
    const std::uint16_t sequence = input.Word();
    Ipv4Address destination{};
    Ipv4Address sender{};
    for (auto &byte : destination)
        byte = input.Byte();
    for (auto &byte : sender)
        byte = input.Byte();
    const auto packet = input.Rest();

    const bool withIpHeader = (flags & 1) != 0;
    CheckMatch(packet, withIpHeader, identifier, sequence, destination, sender);

    // An error message about the echo has a known status with its own text; any other type
    // (here the code byte read as a type) is a general failure.
    const std::uint8_t errorType = kErrorTypes[(flags >> 5) & 3];
    const std::uint32_t status = IcmpErrorStatus(errorType, errorCode);
    NETVORA_FUZZ_CHECK(KnownErrorStatus(status));
    NETVORA_FUZZ_CHECK(IcmpStatusText(status) != kUnknownStatusText);
    const bool errorTypeCode = std::find(std::begin(kErrorTypes), std::end(kErrorTypes),
                                         errorCode) != std::end(kErrorTypes);
    NETVORA_FUZZ_CHECK(errorTypeCode || IcmpErrorStatus(errorCode, flags) == kIpGeneralFailure);

    const int optionWords = ((flags >> 1) & 0x0F) % 11; // the header holds 15 words at most
    CheckRoundTrip(withIpHeader, optionWords, errorType, errorCode, identifier, sequence,
                   destination, sender, packet);
    return 0;
}
