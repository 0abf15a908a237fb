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

// 0.0.0.0: what an address text that is not four parts converts to; never a destination.
constexpr Ipv4Address kNoDestination = {0, 0, 0, 0};

constexpr const char *kLoopbackOnlyRefusal =
    "not sent: NETVORA_LOOPBACK_ONLY=1 allows echoes to loopback addresses (127.x.x.x) only";

} // namespace

bool EchoAllowed(const Ipv4Address &destination, bool loopbackOnly)
{
    return !loopbackOnly || destination[0] == 127;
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
    int fd() const { return m_fd; }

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
    const auto match =
        MatchIcmpPacket(packet, withIpHeader, identifier, sequence, destination, AddressOf(from));
    if (!match)
        return false;
    reply.status = match->status;
    reply.address = AddressOf(from);
    reply.data.assign(match->data.begin(), match->data.end());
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
    const std::vector<std::uint8_t> request = BuildEchoRequest(identifier, sequence);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    std::memcpy(&to.sin_addr.s_addr, destination.data(), destination.size());
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::milliseconds(options.timeoutMs);
    reply.socket = opened.kind;
    if (::sendto(socket.fd(), request.data(), request.size(), 0,
                 reinterpret_cast<const sockaddr *>(&to), sizeof to) < 0) {
        const int error = errno;
        reply.status = SendErrorStatus(error);
        if (reply.status == kIpGeneralFailure)
            reply.diagnostic = "echo request refused: " + ErrnoText(error);
        return;
    }

    pollfd waiting{socket.fd(), POLLIN, 0};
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
            (((waiting.revents & POLLERR) && ReadSocketError(socket.fd(), destination, reply)) ||
             ((waiting.revents & POLLIN) &&
              ReadAnswer(socket.fd(), raw, identifier, sequence, destination, reply)));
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
