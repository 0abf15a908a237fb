#pragma once
// ICMP echo: one echo request with the data "Hello" to an IPv4 address and the status of its
// answer, in the tool's echo status codes (0 answered, 11010 no answer in time, ...).
//
// On Linux the echo goes through an unprivileged ICMP datagram socket where
// net.ipv4.ping_group_range allows it, else through a raw ICMP socket (CAP_NET_RAW). Systems
// with a socket library that must be started and released around every use have no counterpart
// here: sockets need no start-up, so there is no such step and none of its messages.
//
// The echo blocks the calling thread for at most the timeout (10 ms for the tool's pings), so it
// is called from the UI thread directly; waits between echoes belong to the caller.

#include "core/service/ping_texts.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace netvora {

using Ipv4Address = std::array<std::uint8_t, 4>; // first part first

// Echo status codes produced here (their texts are in IcmpStatusText).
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

// Which kind of ICMP socket carries the echo. Automatic tries Datagram, then Raw, unless the
// environment variable NETVORA_ICMP names one ("datagram" or "raw"), which is then the only one
// tried.
enum class IcmpSocketKind
{
    Automatic,
    Datagram,
    Raw,
};
inline constexpr const char *kIcmpSocketEnv = "NETVORA_ICMP";

struct EchoOptions
{
    int timeoutMs = kEchoTimeoutMs; // milliseconds to wait for the answer
    IcmpSocketKind socket = IcmpSocketKind::Automatic;
};

// The answer to one echo request.
struct EchoReply
{
    Ipv4Address address{}; // who answered or reported the error
    std::uint32_t status = kIpGeneralFailure;
    std::uint32_t roundTripMs = 0; // milliseconds
    std::string data;              // the data that came back
    // Beyond the answer itself:
    Ipv4Address destination{};            // where the request went
    std::optional<IcmpSocketKind> socket; // Datagram or Raw; empty when nothing was sent
    std::string diagnostic; // why no request could be sent (no socket, refused); empty otherwise
};

// Pings a dotted address text (converted as PingDestination does) and waits at most
// options.timeoutMs for the answer. Only the destination itself may answer; a router on the way
// may report an error about the request. 0.0.0.0, which every text but four parts converts to,
// is no destination (Linux would deliver the echo to this host, which answers it): its status is
// kIpBadDestination and nothing is sent.
EchoReply Ping(std::string_view address, const EchoOptions &options = {});
EchoReply Ping(const Ipv4Address &destination, const EchoOptions &options = {});

// Whether an echo may go to the destination: with loopbackOnly (NETVORA_LOOPBACK_ONLY=1) only
// 127.0.0.0/8 may be pinged.
bool EchoAllowed(const Ipv4Address &destination, bool loopbackOnly);

// The status code of an ICMP error message about our echo: destination unreachable (type 3) by
// its code, time exceeded (11), parameter problem (12), source quench (4); anything else is a
// general failure.
std::uint32_t IcmpErrorStatus(int type, int code);

// What one received ICMP packet means for the echo to destination with this identifier and
// sequence number: its status (0 for our answer, an error status for an error message about our
// request), or nothing when the packet is about something else. withIpHeader: the packet starts
// with its IP header and the identifier is checked (raw sockets); without it (datagram sockets,
// where the system chooses the identifier) the data must be the echo data instead. An echo reply
// counts only when it comes from the destination: from the IP header's source address with
// withIpHeader, else from sender (the address the socket received it from). An error message
// may come from any router on the way, so it counts by the request it quotes, which must have
// gone to the destination. Short or malformed packets are unrelated.
std::optional<std::uint32_t> MatchIcmpPacket(std::span<const std::uint8_t> packet,
                                             bool withIpHeader, std::uint16_t identifier,
                                             std::uint16_t sequence, const Ipv4Address &destination,
                                             const Ipv4Address &sender);

} // namespace netvora
