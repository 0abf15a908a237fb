#pragma once
// The simulator's record of every datagram it received and sent, one line each, for tests and
// for people watching a run.
//
//   RX <ms> <local port> <peer ip>:<peer port> <local ip> <size> <hex bytes>
//   TX <ms> <local port> <peer ip>:<peer port> <local ip> <size> <hex bytes>
//   TXERR <ms> <local port> <peer ip>:<peer port> <local ip> <size> <error text>
//   TCPRX <ms> <local port> <peer ip>:<peer port> <local ip> <size> <hex bytes>
//   TCPTX <ms> <local port> <peer ip>:<peer port> <local ip> <size> <hex bytes>
//   # <free text>
//
// ms counts from the simulator's start (monotonic clock). For RX, local ip is the datagram's
// destination address; for TX, the source address the simulator asked for. "-" means not known
// (left to the system). TCPRX and TCPTX are the bytes of one read from, or one write to, a TCP
// connection, which the peer address and port name. Hex bytes are upper case without
// separators. Every line is flushed as it is written, so a reader sees it before the datagram it
// describes reaches its receiver.

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QString>

namespace netvora {

class TrafficLog
{
public:
    TrafficLog();

    // Opens the log; "-" writes to standard output; an empty path turns logging off.
    bool Open(const QString &path, QString &error);

    void Received(quint16 localPort, const QNetworkDatagram &datagram);
    void Sent(quint16 localPort, const QNetworkDatagram &datagram);
    void SendFailed(quint16 localPort, const QNetworkDatagram &datagram, const QString &error);
    // Bytes read from or written to a TCP connection.
    void StreamReceived(quint16 localPort, const QHostAddress &peer, quint16 peerPort,
                        const QHostAddress &local, const QByteArray &data);
    void StreamSent(quint16 localPort, const QHostAddress &peer, quint16 peerPort,
                    const QHostAddress &local, const QByteArray &data);
    void Note(const QString &text);

private:
    void WriteLine(const QByteArray &line);
    QByteArray Prefix(const char *kind, quint16 localPort, const QHostAddress &peer, int peerPort,
                      const QHostAddress &local, qsizetype size) const;

    QElapsedTimer m_clock;
    QFile m_file;
};

} // namespace netvora
