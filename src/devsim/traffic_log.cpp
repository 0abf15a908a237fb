// Writes the simulator's traffic log.

#include "devsim/traffic_log.h"

#include <cstdio>

namespace netvora {
namespace {

QByteArray AddressText(const QHostAddress &address)
{
    // "-" is the log's mark for an address that is not known.
    if (address.isNull())
        return "-";
    return address.toString().toLatin1();
}

} // namespace

TrafficLog::TrafficLog()
{
    // Times in the log count from this construction.
    m_clock.start();
}

bool TrafficLog::Open(const QString &path, QString &error)
{
    // Returns success without opening a file, so every write method then returns early.
    if (path.isEmpty())
        return true;
    // "-" attaches standard output. Any other path is named first through the comma operator and
    // then truncated on open.
    const bool ok =
        path == QLatin1String("-")
            ? m_file.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered)
            : (m_file.setFileName(path),
               m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
    // error is written only on failure.
    if (!ok)
        error = QStringLiteral("cannot write the log %1: %2").arg(path, m_file.errorString());
    return ok;
}

QByteArray TrafficLog::Prefix(const char *kind, quint16 localPort, const QHostAddress &peer,
                              int peerPort, const QHostAddress &local, qsizetype size) const
{
    // Fields are joined by single spaces, with the peer written as ip:port. size is the payload's
    // byte count.
    return QByteArray(kind) + ' ' + QByteArray::number(m_clock.elapsed()) + ' ' +
           QByteArray::number(localPort) + ' ' + AddressText(peer) + ':' +
           QByteArray::number(peerPort) + ' ' + AddressText(local) + ' ' + QByteArray::number(size);
}

void TrafficLog::Received(quint16 localPort, const QNetworkDatagram &datagram)
{
    if (!m_file.isOpen())
        return;
    // For RX the peer is the sender and local is the destination; Sent swaps the two.
    WriteLine(Prefix("RX", localPort, datagram.senderAddress(), datagram.senderPort(),
                     datagram.destinationAddress(), datagram.data().size()) +
              ' ' + datagram.data().toHex().toUpper());
}

void TrafficLog::Sent(quint16 localPort, const QNetworkDatagram &datagram)
{
    if (!m_file.isOpen())
        return;
    WriteLine(Prefix("TX", localPort, datagram.destinationAddress(), datagram.destinationPort(),
                     datagram.senderAddress(), datagram.data().size()) +
              ' ' + datagram.data().toHex().toUpper());
}

void TrafficLog::SendFailed(quint16 localPort, const QNetworkDatagram &datagram,
                            const QString &error)
{
    if (!m_file.isOpen())
        return;
    // Carries the error text instead of the hex bytes.
    WriteLine(Prefix("TXERR", localPort, datagram.destinationAddress(), datagram.destinationPort(),
                     datagram.senderAddress(), datagram.data().size()) +
              ' ' + error.toUtf8());
}

void TrafficLog::StreamReceived(quint16 localPort, const QHostAddress &peer, quint16 peerPort,
                                const QHostAddress &local, const QByteArray &data)
{
    if (!m_file.isOpen())
        return;
    WriteLine(Prefix("TCPRX", localPort, peer, peerPort, local, data.size()) + ' ' +
              data.toHex().toUpper());
}

void TrafficLog::StreamSent(quint16 localPort, const QHostAddress &peer, quint16 peerPort,
                            const QHostAddress &local, const QByteArray &data)
{
    if (!m_file.isOpen())
        return;
    WriteLine(Prefix("TCPTX", localPort, peer, peerPort, local, data.size()) + ' ' +
              data.toHex().toUpper());
}

void TrafficLog::Note(const QString &text)
{
    if (!m_file.isOpen())
        return;
    WriteLine("# " + text.toUtf8());
}

void TrafficLog::WriteLine(const QByteArray &line)
{
    // Each line is flushed as soon as it is written, on top of the Unbuffered open mode.
    m_file.write(line + '\n');
    m_file.flush();
}

} // namespace netvora
