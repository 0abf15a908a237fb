#include "net/icmp_echo.h"

#include "net/udp_endpoint.h"

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

#if defined(__linux__)
#include <arpa/inet.h>
#include <cerrno>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace netvora {
namespace {

// ICMP message types and field positions (RFC 792).
constexpr std::uint8_t kIcmpEchoReplyType = 0;
constexpr std::uint8_t kIcmpDestUnreachableType = 3;
constexpr std::uint8_t kIcmpSourceQuenchType = 4;
constexpr std::uint8_t kIcmpEchoRequestType = 8;
constexpr std::uint8_t kIcmpTimeExceededType = 11;
constexpr std::uint8_t kIcmpParamProblemType = 12;
constexpr std::size_t kIcmpHeaderSize = 8;   // bytes: type, code, checksum, identifier, sequence
constexpr std::size_t kIcmpIdentifierAt = 4; // byte offset in the ICMP header
constexpr std::size_t kIcmpSequenceAt = 6;   // byte offset in the ICMP header
constexpr std::size_t kMinIpHeaderSize = 20; // bytes
constexpr std::size_t kIpProtocolAt = 9;     // byte offset in the IP header
constexpr std::size_t kIpSourceAt = 12;      // byte offset in the IP header
constexpr std::size_t kIpDestinationAt = 16; // byte offset in the IP header
constexpr std::uint8_t kIpProtocolIcmp = 1;

// 0.0.0.0: what an address text that is not four parts converts to; never a destination.
constexpr Ipv4Address kNoDestination = {0, 0, 0, 0};

constexpr const char *kLoopbackOnlyRefusal =
    "not sent: NETVORA_LOOPBACK_ONLY=1 allows echoes to loopback addresses (127.x.x.x) only";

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

} // namespace

bool EchoAllowed(const Ipv4Address &destination, bool loopbackOnly)
{
    return !loopbackOnly || destination[0] == 127;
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

std::optional<std::uint32_t> MatchIcmpPacket(std::span<const std::uint8_t> packet,
                                             bool withIpHeader, std::uint16_t identifier,
                                             std::uint16_t sequence, const Ipv4Address &destination,
                                             const Ipv4Address &sender)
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
        if (source != destination || !ours(icmp) || !IsEchoData(icmp.subspan(kIcmpHeaderSize)))
            return std::nullopt;
        return kEchoSuccess;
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
        return IcmpErrorStatus(type, icmp[1]);
    }
    return std::nullopt;
}

#if defined(__linux__)

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReceiveBufferSize = 1500; // bytes; more than any answer to our request
constexpr std::size_t kControlBufferSize = 512;  // bytes for the error-queue control data

std::atomic<std::uint16_t> g_sequence{0};

// Closes the socket when the echo is over: the socket lives for one echo only.
class SocketHandle
{
public:
    explicit SocketHandle(int fd) : m_fd(fd) {}
    ~SocketHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SocketHandle(const SocketHandle &) = delete;
    SocketHandle &operator=(const SocketHandle &) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

struct OpenedSocket
{
    int fd = -1;
    IcmpSocketKind kind = IcmpSocketKind::Datagram;
    std::string failure; // why no socket could be opened
};

IcmpSocketKind ChosenKind(IcmpSocketKind requested)
{
    if (requested != IcmpSocketKind::Automatic)
        return requested;
    const QString fromEnvironment = qEnvironmentVariable(kIcmpSocketEnv).trimmed().toLower();
    if (fromEnvironment == QLatin1String("raw"))
        return IcmpSocketKind::Raw;
    if (fromEnvironment == QLatin1String("datagram"))
        return IcmpSocketKind::Datagram;
    return IcmpSocketKind::Automatic;
}

std::string ErrnoText(int error)
{
    return std::strerror(error);
}

int OpenDatagramSocket()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        // ICMP errors about our request arrive on the error queue.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    }
    return fd;
}

int OpenRawSocket()
{
    const int fd = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        // A raw socket sees every ICMP packet of the host; keep only the kinds that can be about
        // an echo request (a set bit blocks that type).
        icmp_filter filter{};
        filter.data = ~((1U << kIcmpEchoReplyType) | (1U << kIcmpDestUnreachableType) |
                        (1U << kIcmpSourceQuenchType) | (1U << kIcmpTimeExceededType) |
                        (1U << kIcmpParamProblemType));
        ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    }
    return fd;
}

OpenedSocket OpenIcmpSocket(IcmpSocketKind requested)
{
    OpenedSocket opened;
    std::string datagramFailure;
    if (requested != IcmpSocketKind::Raw) {
        opened.fd = OpenDatagramSocket();
        if (opened.fd >= 0) {
            opened.kind = IcmpSocketKind::Datagram;
            return opened;
        }
        datagramFailure = "no ICMP datagram socket (" + ErrnoText(errno) +
                          "; net.ipv4.ping_group_range must include the user's group)";
    }
    std::string rawFailure;
    if (requested != IcmpSocketKind::Datagram) {
        opened.fd = OpenRawSocket();
        if (opened.fd >= 0) {
            opened.kind = IcmpSocketKind::Raw;
            return opened;
        }
        rawFailure = "no raw ICMP socket (" + ErrnoText(errno) + "; needs CAP_NET_RAW)";
    }
    opened.failure = "Ping is not possible here: " + datagramFailure +
                     (datagramFailure.empty() || rawFailure.empty() ? "" : " and ") + rawFailure;
    return opened;
}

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

std::vector<std::uint8_t> EchoRequest(std::uint16_t identifier, std::uint16_t sequence)
{
    std::vector<std::uint8_t> request(kIcmpHeaderSize, 0);
    request[0] = kIcmpEchoRequestType;
    request[kIcmpIdentifierAt] = static_cast<std::uint8_t>(identifier >> 8);
    request[kIcmpIdentifierAt + 1] = static_cast<std::uint8_t>(identifier);
    request[kIcmpSequenceAt] = static_cast<std::uint8_t>(sequence >> 8);
    request[kIcmpSequenceAt + 1] = static_cast<std::uint8_t>(sequence);
    request.insert(request.end(), kEchoData.begin(), kEchoData.end());
    const std::uint16_t checksum = InternetChecksum(request);
    request[2] = static_cast<std::uint8_t>(checksum >> 8);
    request[3] = static_cast<std::uint8_t>(checksum);
    return request;
}

Ipv4Address AddressOf(const sockaddr_in &from)
{
    Ipv4Address address{};
    std::memcpy(address.data(), &from.sin_addr.s_addr, address.size());
    return address;
}

// A refused send, as a status: the local errors that have a code of their own keep it.
std::uint32_t SendErrorStatus(int error)
{
    switch (error) {
    case ENETUNREACH:
        return kIpDestNetUnreachable;
    case EHOSTUNREACH:
        return kIpDestHostUnreachable;
    case EMSGSIZE:
        return kIpPacketTooBig;
    default:
        return kIpGeneralFailure;
    }
}

enum class QueueEntry
{
    None,  // the error queue is empty
    Ours,  // an error about our request, now in the reply
    Other, // an error about a request to another destination, skipped
};

// Reads one entry of the error queue (a datagram socket's ICMP errors and local delivery
// failures). The system gives the destination of the request the error is about as the
// entry's address: an error from a router quoting a request to elsewhere is not ours.
QueueEntry ReadErrorQueue(int fd, const Ipv4Address &destination, EchoReply &reply)
{
    std::array<std::uint8_t, kReceiveBufferSize> data{};
    alignas(cmsghdr) std::array<char, kControlBufferSize> control{};
    iovec io{data.data(), data.size()};
    sockaddr_in original{};
    msghdr message{};
    message.msg_name = &original;
    message.msg_namelen = sizeof original;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    if (::recvmsg(fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
        return QueueEntry::None;
    if (original.sin_family != AF_INET || AddressOf(original) != destination)
        return QueueEntry::Other;
    for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR)
            continue;
        sock_extended_err error{};
        std::memcpy(&error, CMSG_DATA(c), sizeof error);
        if (error.ee_origin == SO_EE_ORIGIN_ICMP) {
            reply.status = IcmpErrorStatus(error.ee_type, error.ee_code);
            // The address of whoever sent the error follows the error record.
            sockaddr_in offender{};
            std::memcpy(&offender, CMSG_DATA(c) + sizeof error, sizeof offender);
            if (offender.sin_family == AF_INET)
                reply.address = AddressOf(offender);
        } else {
            reply.status = SendErrorStatus(static_cast<int>(error.ee_errno));
        }
        return QueueEntry::Ours;
    }
    return QueueEntry::Other;
}

// The error the socket reports: an entry of its error queue, else its pending error (read, so
// that poll() does not report it again). The socket carries our request only, so a pending error
// without an entry is about it. False when there was none about our request; the next entry, if
// any, is read when poll() reports it.
bool ReadSocketError(int fd, const Ipv4Address &destination, EchoReply &reply)
{
    switch (ReadErrorQueue(fd, destination, reply)) {
    case QueueEntry::Ours:
        return true;
    case QueueEntry::Other:
        // Reading the entry has also taken its pending error, which must not count as ours.
        return false;
    case QueueEntry::None:
        break;
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) < 0 || error == 0)
        return false;
    reply.status = SendErrorStatus(error);
    return true;
}

// Reads one pending packet. False when there was none or it was not about our echo (someone
// else's ICMP traffic); the next one is read when poll() reports it.
bool ReadAnswer(int fd, bool withIpHeader, std::uint16_t identifier, std::uint16_t sequence,
                const Ipv4Address &destination, EchoReply &reply)
{
    std::array<std::uint8_t, kReceiveBufferSize> buffer{};
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    const ssize_t size = ::recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                    reinterpret_cast<sockaddr *>(&from), &fromSize);
    if (size < 0)
        return false;
    const std::span<const std::uint8_t> packet(buffer.data(), static_cast<std::size_t>(size));
    const auto status =
        MatchIcmpPacket(packet, withIpHeader, identifier, sequence, destination, AddressOf(from));
    if (!status)
        return false;
    reply.status = *status;
    reply.address = AddressOf(from);
    if (*status == kEchoSuccess) {
        const auto icmp = withIpHeader ? *IcmpOfIpPacket(packet) : packet;
        const auto data = icmp.subspan(kIcmpHeaderSize);
        reply.data.assign(data.begin(), data.end());
    }
    return true;
}

// Sends the echo request to an allowed destination and waits for its answer.
void SendEcho(const Ipv4Address &destination, const EchoOptions &options, EchoReply &reply)
{
    const OpenedSocket opened = OpenIcmpSocket(ChosenKind(options.socket));
    if (opened.fd < 0) {
        reply.status = kIpGeneralFailure;
        reply.diagnostic = opened.failure;
        return;
    }
    const SocketHandle socket(opened.fd);
    const bool raw = opened.kind == IcmpSocketKind::Raw;
    // A datagram socket gets its identifier from the system, which also rewrites it in the
    // request; a raw socket carries ours.
    const auto identifier = static_cast<std::uint16_t>(raw ? ::getpid() : 0);
    const std::uint16_t sequence = ++g_sequence;
    const std::vector<std::uint8_t> request = EchoRequest(identifier, sequence);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    std::memcpy(&to.sin_addr.s_addr, destination.data(), destination.size());
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::milliseconds(options.timeoutMs);
    reply.socket = opened.kind;
    if (::sendto(socket.Fd(), request.data(), request.size(), 0,
                 reinterpret_cast<const sockaddr *>(&to), sizeof to) < 0) {
        const int error = errno;
        reply.status = SendErrorStatus(error);
        if (reply.status == kIpGeneralFailure)
            reply.diagnostic = "echo request refused: " + ErrnoText(error);
        return;
    }

    pollfd waiting{socket.Fd(), POLLIN, 0};
    for (;;) {
        const auto remaining =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        const int waitMs = static_cast<int>(std::max<std::int64_t>(0, remaining.count()));
        const int ready = ::poll(&waiting, 1, waitMs);
        if (ready < 0 && errno != EINTR) {
            reply.status = kIpGeneralFailure;
            reply.diagnostic = "waiting for the echo reply failed: " + ErrnoText(errno);
            return;
        }
        const bool answered =
            ready > 0 &&
            (((waiting.revents & POLLERR) && ReadSocketError(socket.Fd(), destination, reply)) ||
             ((waiting.revents & POLLIN) &&
              ReadAnswer(socket.Fd(), raw, identifier, sequence, destination, reply)));
        if (answered) {
            reply.roundTripMs = static_cast<std::uint32_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)
                    .count());
            return;
        }
        if (Clock::now() >= deadline) {
            reply.status = kIpReqTimedOut;
            return;
        }
    }
}

} // namespace

#else

namespace {

void SendEcho(const Ipv4Address &, const EchoOptions &, EchoReply &reply)
{
    reply.status = kIpGeneralFailure;
    reply.diagnostic = "Ping is not possible here: the ICMP echo is implemented for Linux only";
}

} // namespace

#endif

EchoReply Ping(std::string_view address, const EchoOptions &options)
{
    return Ping(PingDestination(address), options);
}

EchoReply Ping(const Ipv4Address &destination, const EchoOptions &options)
{
    EchoReply reply;
    reply.destination = destination;
    if (!EchoAllowed(destination, LoopbackOnly())) {
        reply.status = kIpBadDestination;
        reply.diagnostic = kLoopbackOnlyRefusal;
        return reply;
    }
    if (destination == kNoDestination) {
        // A mistyped address (or 0.0.0.0 itself): the status says what is wrong.
        reply.status = kIpBadDestination;
        return reply;
    }
    SendEcho(destination, options, reply);
    return reply;
}

} // namespace netvora
