/*
 * Reads a bound UDP socket on a thread of its own with poll and recvmmsg, taking up to kBatch
 * datagrams per call. Each datagram keeps its sender, its port, the interface it came in on
 * (IP_PKTINFO) and, where the system gives it, the socket's drop counter (SO_RXQ_OVFL). Batches
 * join a queue under m_mutex, and the reading thread posts one queued handOn call at a time,
 * flagged by m_handOnPending. handOn empties the queue on the object's own thread and emits
 * datagramReceived in arrival order. start() runs stop() first, and stop() joins the thread before
 * clearing the queue.
 */
#include "net/burst_reader.h"

#include <QMetaObject>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace netvora {
namespace {

constexpr int kStopCheckMs = 10; // how soon the thread sees a stop
constexpr int kBatch = 64;       // datagrams taken from the system per call

} // namespace

// True only when setsockopt accepts SO_RCVBUFFORCE; on other systems it is always false and the
// socket is untouched.
bool ForceReceiveBuffer(qintptr descriptor, int bytes)
{
#ifdef Q_OS_LINUX
    return setsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_RCVBUFFORCE, &bytes,
                      sizeof bytes) == 0;
#else
    Q_UNUSED(descriptor);
    Q_UNUSED(bytes);
    return false;
#endif
}

BurstReader::BurstReader(QObject *parent) : QObject(parent) {}

BurstReader::~BurstReader()
{
    // The thread's lambda captures this, so it must be joined before the object goes away.
    stop();
}

bool BurstReader::start(qintptr descriptor, qint64 maxSize)
{
#ifdef Q_OS_LINUX
    // A thread that is still running is joined first, because assigning to a joinable std::thread
    // would call std::terminate.
    stop();
    const int fd = static_cast<int>(descriptor);
    // The interface each datagram came in on, as the event loop's reading tells it.
    const int on = 1;
    // Without IP_PKTINFO no interface index could be read, so start fails before any thread
    // starts; the SO_RXQ_OVFL result is ignored and m_dropped then stays 0.
    if (fd < 0 || setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0)
        return false;
    // The system's count of datagrams it dropped on this socket, with each datagram read.
    m_dropped = 0;
    (void)setsockopt(fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
    m_stop = false;
    m_thread = std::thread([this, fd, maxSize] { readLoop(fd, maxSize); });
    return true;
#else
    Q_UNUSED(descriptor);
    Q_UNUSED(maxSize);
    return false;
#endif
}

void BurstReader::stop()
{
    if (!m_thread.joinable())
        return;
    m_stop = true;
    m_thread.join();
    // Cleared after the join, when nothing can push any more. A handOn that is already queued then
    // finds an empty queue and emits nothing.
    const std::lock_guard lock(m_mutex);
    m_queue.clear();
    m_handOnPending = false;
}

void BurstReader::readLoop(int descriptor, qint64 maxSize)
{
#ifdef Q_OS_LINUX
    const auto size = static_cast<std::size_t>(maxSize);
    // One slot of maxSize bytes per datagram of a batch; for example maxSize 1500 gives 96000
    // bytes.
    std::vector<char> buffers(size * kBatch);
    std::vector<sockaddr_in> senders(kBatch);
    std::vector<iovec> parts(kBatch);
    std::vector<mmsghdr> messages(kBatch);
    constexpr std::size_t kControlSize =
        CMSG_SPACE(sizeof(in_pktinfo)) + CMSG_SPACE(sizeof(std::uint32_t));
    std::vector<char> controls(kControlSize * kBatch);
    while (!m_stop) {
        pollfd ready{descriptor, POLLIN, 0};
        // A timeout returns 0, so m_stop is checked at least every kStopCheckMs; poll errors just
        // loop again.
        if (poll(&ready, 1, kStopCheckMs) <= 0 || !(ready.revents & POLLIN))
            continue;
        // Rebuilt every round, because recvmmsg overwrites msg_namelen, msg_controllen and
        // msg_len.
        for (int k = 0; k < kBatch; ++k) {
            parts[k] = {buffers.data() + k * size, size};
            messages[k] = {};
            messages[k].msg_hdr.msg_name = &senders[k];
            messages[k].msg_hdr.msg_namelen = sizeof(sockaddr_in);
            messages[k].msg_hdr.msg_iov = &parts[k];
            messages[k].msg_hdr.msg_iovlen = 1;
            messages[k].msg_hdr.msg_control = controls.data() + k * kControlSize;
            messages[k].msg_hdr.msg_controllen = kControlSize;
        }
        // MSG_DONTWAIT takes only what is queued now, up to kBatch. It returns -1 when poll's
        // datagram is already gone, and the loop goes back to poll.
        const int count = recvmmsg(descriptor, messages.data(), kBatch, MSG_DONTWAIT, nullptr);
        if (count <= 0)
            continue;
        std::vector<Received> batch;
        batch.reserve(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k) {
            const msghdr &header = messages[k].msg_hdr;
            Received received;
            // The copy never runs past the slot's maxSize bytes.
            const auto length = std::min<std::size_t>(messages[k].msg_len, size);
            received.data = QByteArray(buffers.data() + k * size, static_cast<qsizetype>(length));
            // Kept in host byte order, which is what QHostAddress(quint32) in handOn expects.
            received.sender = ntohl(senders[k].sin_addr.s_addr);
            received.port = ntohs(senders[k].sin_port);
            for (cmsghdr *control = CMSG_FIRSTHDR(&header); control;
                 control = CMSG_NXTHDR(const_cast<msghdr *>(&header), control)) {
                if (control->cmsg_level == IPPROTO_IP && control->cmsg_type == IP_PKTINFO) {
                    in_pktinfo info{};
                    std::memcpy(&info, CMSG_DATA(control), sizeof info);
                    received.interfaceIndex = info.ipi_ifindex;
                } else if (control->cmsg_level == SOL_SOCKET && control->cmsg_type == SO_RXQ_OVFL) {
                    // A running count for the socket's life (a new socket for each bind).
                    std::uint32_t drops = 0;
                    std::memcpy(&drops, CMSG_DATA(control), sizeof drops);
                    // The counter is cumulative, so the latest value read is the total.
                    m_dropped = drops;
                }
            }
            batch.push_back(std::move(received));
        }
        bool wake = false;
        {
            const std::lock_guard lock(m_mutex);
            for (Received &received : batch)
                m_queue.push_back(std::move(received));
            // Only the first batch since the last handOn posts a call; later batches join the
            // queue that call will take.
            wake = !m_handOnPending;
            m_handOnPending = true;
        }
        if (wake)
            QMetaObject::invokeMethod(this, &BurstReader::handOn, Qt::QueuedConnection);
    }
#else
    Q_UNUSED(descriptor);
    Q_UNUSED(maxSize);
#endif
}

void BurstReader::handOn()
{
    std::deque<Received> taken;
    {
        const std::lock_guard lock(m_mutex);
        // The queue is swapped out so signals are emitted without holding the lock. The reader
        // keeps queueing, and since the flag is now false, its next batch posts another call.
        taken.swap(m_queue);
        m_handOnPending = false;
    }
    for (const Received &received : taken) {
        // Checked before each emission: once a slot stops the reader, the rest of taken is
        // dropped, as stop() drops the queue.
        if (!m_thread.joinable())
            return; // a handler stopped the reading (the endpoint closed)
        emit datagramReceived(received.data, QHostAddress(received.sender), received.port,
                              received.interfaceIndex);
    }
}

} // namespace netvora
