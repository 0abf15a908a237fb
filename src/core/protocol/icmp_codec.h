#pragma once
// The ICMP echo of the tool's ping, byte by byte (RFC 792, checksum of RFC 1071): the echo
// request with the data "Hello", the test whether a received ICMP packet is the answer to it or an
// error message about it, and the echo status codes of ICMP errors. The sockets that carry the
// echo are in net/icmp_echo.

#include "core/service/ping_texts.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace netvora {

using Ipv4Address = std::array<std::uint8_t, 4>; // first part first

// Echo status codes of the ping besides kEchoSuccess (their texts are in IcmpStatusText).
inline constexpr std::uint32_t kIpDestNetUnreachable = 11002;
inline constexpr std::uint32_t kIpDestHostUnreachable = 11003;
inline constexpr std::uint32_t kIpDestProtUnreachable = 11004;
inline constexpr std::uint32_t kIpDestPortUnreachable = 11005;
inline constexpr std::uint32_t kIpPacketTooBig = 11009;
inline constexpr std::uint32_t kIpReqTimedOut = 11010;
inline constexpr std::uint32_t kIpBadRoute = 11012;
inline constexpr std::uint32_t kIpTtlExpiredTransit = 11013;
inline constexpr std::uint32_t kIpTtlExpiredReassem = 11014;
inline constexpr std::uint32_t kIpParamProblem = 11015;
inline constexpr std::uint32_t kIpSourceQuench = 11016;
inline constexpr std::uint32_t kIpBadDestination = 11018;
inline constexpr std::uint32_t kIpGeneralFailure = 11050;

// ICMP message types.
inline constexpr std::uint8_t kIcmpEchoReplyType = 0;
inline constexpr std::uint8_t kIcmpDestUnreachableType = 3;
inline constexpr std::uint8_t kIcmpSourceQuenchType = 4;
inline constexpr std::uint8_t kIcmpEchoRequestType = 8;
inline constexpr std::uint8_t kIcmpTimeExceededType = 11;
inline constexpr std::uint8_t kIcmpParamProblemType = 12;

// Bytes of the ICMP echo header: type, code, checksum, identifier, sequence number.
inline constexpr std::size_t kIcmpHeaderSize = 8;

// The internet checksum of the bytes: the ones' complement of their ones' complement sum as
// big-endian 16-bit words, an odd last byte padded with a zero byte. A message that holds its
// own correct checksum sums to 0.
std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes);

// The echo request the ping sends: type 8, code 0, its checksum, the identifier and the sequence
// number (both big-endian), then the data "Hello"; 13 bytes.
std::vector<std::uint8_t> BuildEchoRequest(std::uint16_t identifier, std::uint16_t sequence);

// The status code of an ICMP error message about our echo: destination unreachable (type 3) by
// its code, time exceeded (11), parameter problem (12), source quench (4); anything else is a
// general failure.
std::uint32_t IcmpErrorStatus(int type, int code);

// A received ICMP packet that is about our echo.
struct IcmpMatch
{
    std::uint32_t status = kIpGeneralFailure; // kEchoSuccess for our answer, else an error status
    // The answer's echo data, a view into the packet; empty for an error message.
    std::span<const std::uint8_t> data;
};

// What one received ICMP packet means for the echo to destination with this identifier and
// sequence number: our answer (status kEchoSuccess), an error message about our request (its
// status), or nothing when the packet is about something else. withIpHeader: the packet starts
// with its IP header and the identifier is checked (raw sockets); without it (datagram sockets,
// where the system chooses the identifier) only the sequence number is. The answer's data must be
// the echo data. An echo reply counts only when it comes from the destination: from the IP
// header's source address with withIpHeader, else from sender (the address the socket received it
// from). An error message may come from any router on the way, so it counts by the request it
// quotes (IP header and first 8 bytes), which must have gone to the destination. Short or
// malformed packets are unrelated.
std::optional<IcmpMatch> MatchIcmpPacket(std::span<const std::uint8_t> packet, bool withIpHeader,
                                         std::uint16_t identifier, std::uint16_t sequence,
                                         const Ipv4Address &destination, const Ipv4Address &sender);

} // namespace netvora
