// The ICMP echo request, the matching of received ICMP packets and the error status codes.

#include "core/protocol/icmp_codec.h"

#include <algorithm>

namespace netvora {
namespace {

// Field positions (RFC 791, RFC 792).
constexpr std::size_t kIcmpIdentifierAt = 4; // byte offset in the ICMP header
constexpr std::size_t kIcmpSequenceAt = 6;   // byte offset in the ICMP header
constexpr std::size_t kMinIpHeaderSize = 20; // bytes
constexpr std::size_t kIpProtocolAt = 9;     // byte offset in the IP header
constexpr std::size_t kIpSourceAt = 12;      // byte offset in the IP header
constexpr std::size_t kIpDestinationAt = 16; // byte offset in the IP header
constexpr std::uint8_t kIpProtocolIcmp = 1;

std::uint16_t ReadBigEndian16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

// The four bytes of an address field; the caller has checked that they are there.
Ipv4Address AddressAt(std::span<const std::uint8_t> bytes, std::size_t at)
{
    Ipv4Address address{};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), address.size(), address.begin());
    return address;
}

// The payload of an IPv4 packet carrying ICMP, or nothing when the header is not a sound IPv4
// header of an ICMP packet.
std::optional<std::span<const std::uint8_t>> IcmpOfIpPacket(std::span<const std::uint8_t> packet)
{
    if (packet.size() < kMinIpHeaderSize || (packet[0] >> 4) != 4)
        return std::nullopt;
    const std::size_t headerSize = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
    if (headerSize < kMinIpHeaderSize || headerSize > packet.size() ||
        packet[kIpProtocolAt] != kIpProtocolIcmp)
        return std::nullopt;
    return packet.subspan(headerSize);
}

bool IsEchoData(std::span<const std::uint8_t> data)
{
    return data.size() == kEchoData.size() &&
           std::equal(data.begin(), data.end(), kEchoData.begin(),
                      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

void WriteBigEndian16(std::vector<std::uint8_t> &bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value);
}

} // namespace

std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        sum += ReadBigEndian16(bytes, i);
    if (bytes.size() % 2 != 0)
        sum += static_cast<std::uint32_t>(bytes.back()) << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

std::vector<std::uint8_t> BuildEchoRequest(std::uint16_t identifier, std::uint16_t sequence)
{
    std::vector<std::uint8_t> request(kIcmpHeaderSize + kEchoData.size(), 0);
    request[0] = kIcmpEchoRequestType;
    WriteBigEndian16(request, kIcmpIdentifierAt, identifier);
    WriteBigEndian16(request, kIcmpSequenceAt, sequence);
    std::copy(kEchoData.begin(), kEchoData.end(),
              request.begin() + static_cast<std::ptrdiff_t>(kIcmpHeaderSize));
    WriteBigEndian16(request, 2, InternetChecksum(request));
    return request;
}

std::uint32_t IcmpErrorStatus(int type, int code)
{
    switch (type) {
    case kIcmpDestUnreachableType:
        switch (code) {
        case 0:  // network unreachable
        case 6:  // network unknown
        case 9:  // network administratively prohibited
        case 11: // network unreachable for the type of service
            return kIpDestNetUnreachable;
        case 2:
            return kIpDestProtUnreachable;
        case 3:
            return kIpDestPortUnreachable;
        case 4: // fragmentation needed
            return kIpPacketTooBig;
        case 5: // source route failed
            return kIpBadRoute;
        default: // 1 host unreachable and the other host-related codes
            return kIpDestHostUnreachable;
        }
    case kIcmpTimeExceededType:
        return code == 1 ? kIpTtlExpiredReassem : kIpTtlExpiredTransit;
    case kIcmpParamProblemType:
        return kIpParamProblem;
    case kIcmpSourceQuenchType:
        return kIpSourceQuench;
    default:
        return kIpGeneralFailure;
    }
}

std::optional<IcmpMatch> MatchIcmpPacket(std::span<const std::uint8_t> packet, bool withIpHeader,
                                         std::uint16_t identifier, std::uint16_t sequence,
                                         const Ipv4Address &destination, const Ipv4Address &sender)
{
    std::span<const std::uint8_t> icmp = packet;
    Ipv4Address source = sender;
    if (withIpHeader) {
        const auto payload = IcmpOfIpPacket(packet);
        if (!payload)
            return std::nullopt;
        icmp = *payload;
        source = AddressAt(packet, kIpSourceAt);
    }
    if (icmp.size() < kIcmpHeaderSize)
        return std::nullopt;
    // Whether an echo header (of the request or of its reply) is ours.
    const auto ours = [&](std::span<const std::uint8_t> header) {
        return ReadBigEndian16(header, kIcmpSequenceAt) == sequence &&
               (!withIpHeader || ReadBigEndian16(header, kIcmpIdentifierAt) == identifier);
    };
    const std::uint8_t type = icmp[0];
    if (type == kIcmpEchoReplyType) {
        // Only the pinged device answers: another host's reply would make it look present.
        const auto data = icmp.subspan(kIcmpHeaderSize);
        if (source != destination || !ours(icmp) || !IsEchoData(data))
            return std::nullopt;
        return IcmpMatch{kEchoSuccess, data};
    }
    if (type == kIcmpDestUnreachableType || type == kIcmpSourceQuenchType ||
        type == kIcmpTimeExceededType || type == kIcmpParamProblemType) {
        // The error comes from whichever router met the request, so it is known by what it
        // quotes: the IP header and the first 8 bytes of the request it is about.
        const auto quotedPacket = icmp.subspan(kIcmpHeaderSize);
        const auto quoted = IcmpOfIpPacket(quotedPacket);
        if (!quoted || quoted->size() < kIcmpHeaderSize || (*quoted)[0] != kIcmpEchoRequestType ||
            !ours(*quoted) || AddressAt(quotedPacket, kIpDestinationAt) != destination)
            return std::nullopt;
        return IcmpMatch{IcmpErrorStatus(type, icmp[1]), {}};
    }
    return std::nullopt;
}

} // namespace netvora
