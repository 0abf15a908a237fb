// Paced sending of the simulator's answers.

#include "devsim/answer_pacer.h"

#include "devsim/traffic_log.h"

#include <QUdpSocket>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace netvora {
namespace {

// Sends with a chosen IPv4 source address. QUdpSocket passes the sender address in the
// pktinfo's ipi_addr, which Linux ignores when sending; the source is taken from ipi_spec_dst.
bool SendFromAddress(QUdpSocket &socket, const QNetworkDatagram &datagram, QString &error)
{
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<quint16>(datagram.destinationPort()));
    to.sin_addr.s_addr = htonl(datagram.destinationAddress().toIPv4Address());

    const QByteArray data = datagram.data();
    iovec buffer = {const_cast<char *>(data.constData()), static_cast<std::size_t>(data.size())};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message = {};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = &buffer;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info = {};
    info.ipi_spec_dst.s_addr = htonl(datagram.senderAddress().toIPv4Address());
    std::memcpy(CMSG_DATA(header), &info, sizeof info);

    if (::sendmsg(static_cast<int>(socket.socketDescriptor()), &message, 0) == data.size())
        return true;
    error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace

AnswerPacer::AnswerPacer(TrafficLog &log, int perMillisecond, QObject *parent)
    : QObject(parent), m_log(log), m_perMillisecond(perMillisecond)
{
    m_timer.setInterval(1); // milliseconds
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AnswerPacer::sendDue);
    m_delayTimer.setSingleShot(true);
    m_delayTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_delayTimer, &QTimer::timeout, this, &AnswerPacer::releaseDelayed);
    m_clock.start();
}

void AnswerPacer::Enqueue(QUdpSocket *socket, QNetworkDatagram datagram)
{
    // bounded(10000) < 100 * p draws the same as bounded(100) < p for a whole percentage p, so
    // the hundredths keep the drops of whole percentages as they were.
    if (m_dropHundredths > 0 &&
        static_cast<int>(m_dropRandom.bounded(quint32(kAllDropped))) < m_dropHundredths) {
        m_log.Note(QStringLiteral("lost %1 bytes to %2:%3")
                       .arg(datagram.data().size())
                       .arg(datagram.destinationAddress().toString())
                       .arg(datagram.destinationPort()));
        return;
    }
    if (m_jitterMs == 0) {
        EnqueuePaced({socket, std::move(datagram)});
        return;
    }
    const qint64 delay = m_jitterRandom.bounded(quint32(m_jitterMs) + 1);
    m_delayed.emplace(m_clock.elapsed() + delay, Outgoing{socket, std::move(datagram)});
    ArmDelayTimer();
}

void AnswerPacer::EnqueuePaced(Outgoing item)
{
    if (m_perMillisecond == 0) {
        Send(item);
        return;
    }
    m_queue.push_back(std::move(item));
    // A backlog too long for the configured pace is sent faster, so that it still leaves within
    // the window; the burst then starts anew at the higher rate.
    const double neededRate =
        static_cast<double>(m_queue.size()) / static_cast<double>(kAnswerWindowMs);
    if (!m_timer.isActive() || neededRate > m_burstRate) {
        m_burstClock.start();
        m_sentInBurst = 0;
        m_burstRate = std::max(static_cast<double>(m_perMillisecond), neededRate);
        m_timer.start();
    }
}

void AnswerPacer::SetDrops(int hundredths, quint32 seed)
{
    m_dropHundredths = hundredths;
    m_dropRandom.seed(seed);
}

void AnswerPacer::SetJitter(int maxMs, quint32 seed)
{
    m_jitterMs = maxMs;
    // A second sequence of the same seed (the constant only tells it from the drops' one).
    const quint32 seeds[] = {seed, 0x4A177E25U};
    m_jitterRandom = QRandomGenerator(seeds, 2);
}

void AnswerPacer::ArmDelayTimer()
{
    if (m_delayed.empty()) {
        m_delayTimer.stop();
        return;
    }
    const qint64 wait = std::max<qint64>(0, m_delayed.begin()->first - m_clock.elapsed());
    m_delayTimer.start(static_cast<int>(wait));
}

void AnswerPacer::releaseDelayed()
{
    const qint64 now = m_clock.elapsed();
    while (!m_delayed.empty() && m_delayed.begin()->first <= now) {
        Outgoing item = std::move(m_delayed.begin()->second);
        m_delayed.erase(m_delayed.begin());
        EnqueuePaced(std::move(item));
    }
    ArmDelayTimer();
}

void AnswerPacer::Flush()
{
    m_timer.stop();
    m_delayTimer.stop();
    // The paced queue holds the answers whose delay is over, so they go first.
    while (!m_queue.empty()) {
        const Outgoing item = std::move(m_queue.front());
        m_queue.pop_front();
        Send(item);
    }
    for (const auto &[due, item] : m_delayed)
        Send(item);
    m_delayed.clear();
}

void AnswerPacer::sendDue()
{
    // Due is counted from the start of the burst, so late timer ticks are made up for.
    const qint64 due = static_cast<qint64>(
        std::ceil(static_cast<double>(m_burstClock.elapsed() + 1) * m_burstRate));
    while (!m_queue.empty() && m_sentInBurst < due) {
        const Outgoing item = std::move(m_queue.front());
        m_queue.pop_front();
        Send(item);
        ++m_sentInBurst;
    }
    if (m_queue.empty())
        m_timer.stop();
}

void AnswerPacer::Send(const Outgoing &item)
{
    // Logged before sending, so the line is in the log when the receiver holds the datagram.
    m_log.Sent(item.socket->localPort(), item.datagram);
    QString error;
    const bool sent = item.datagram.senderAddress().isNull()
                          ? item.socket->writeDatagram(item.datagram) >= 0
                          : SendFromAddress(*item.socket, item.datagram, error);
    if (!sent) {
        m_log.SendFailed(item.socket->localPort(), item.datagram,
                         error.isEmpty() ? item.socket->errorString() : error);
    }
}

} // namespace netvora
