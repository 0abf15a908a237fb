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
//
// The bytes of the echo (request, matching of received packets, status codes, Ipv4Address) are in
// core/protocol/icmp_codec.h; here are the sockets that carry them.

#include "core/protocol/icmp_codec.h"
#include "core/service/ping_texts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace netvora {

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

} // namespace netvora
