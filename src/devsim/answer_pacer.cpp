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
}

void AnswerPacer::Enqueue(QUdpSocket *socket, QNetworkDatagram datagram)
{
    if (m_perMillisecond == 0) {
        Send({socket, std::move(datagram)});
        return;
    }
    m_queue.push_back({socket, std::move(datagram)});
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

void AnswerPacer::SetLoss(int percent, quint32 seed)
{
    m_lossPercent = percent;
    m_lossRandom.seed(seed);
}

void AnswerPacer::Clear()
{
    m_queue.clear();
    m_timer.stop();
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
    if (m_lossPercent > 0 && static_cast<int>(m_lossRandom.bounded(100U)) < m_lossPercent) {
        m_log.Note(QStringLiteral("lost %1 bytes to %2:%3")
                       .arg(item.datagram.data().size())
                       .arg(item.datagram.destinationAddress().toString())
                       .arg(item.datagram.destinationPort()));
        return;
    }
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
