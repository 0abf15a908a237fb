#pragma once
// The tool's stream endpoint (TCP5300Cmd): a TCP client that connects to one device, sends it
// bytes and reads and drops whatever the device sends back.

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

class QTcpSocket;

namespace netvora {

enum class StreamState
{
    Closed,     // never connected, closed by the tool, or closed by the peer
    Connecting, // the connection attempt is under way
    Connected,
    Closing, // the peer is closing; bytes still pending are delivered first
    Error,   // the last attempt failed (refused, unreachable, not allowed) or the connection broke
};

class TcpEndpoint : public QObject
{
    Q_OBJECT
public:
    explicit TcpEndpoint(const QString &name, QObject *parent = nullptr);

    const QString &name() const { return m_name; }

    // Ends the connection or the attempt at once; bytes not yet handed to the system are
    // dropped. The state is Closed afterwards.
    void close();

    // Starts connecting to host, which must be a numeric address: a device's address is never
    // looked up by name. A text that is no address, and with LoopbackOnly() an address that is
    // not a loopback one, fail at once without contacting anybody (state Error, failed()). A
    // connection still open is closed first. With a local address, the connection is made from
    // it (the address of the interface that reaches the device).
    void connectTo(const QString &host, quint16 port, const QHostAddress &localAddress = {});

    StreamState state() const;

    // Hands the bytes to the system. False when not connected or the system refused them.
    bool send(const std::vector<std::uint8_t> &bytes);

    QHostAddress peerAddress() const;
    quint16 peerPort() const;
    // Bytes the peer sent and the endpoint dropped, since it was made.
    qint64 discardedBytes() const { return m_discardedBytes; }

signals:
    void connected();
    // The attempt failed or the connection broke (a peer closing in order is no failure).
    void failed();

private:
    void discardPendingBytes();
    void handleSocketError();
    void fail(const QString &reason);

    QString m_name;
    QTcpSocket *m_socket;
    bool m_failed = false;
    qint64 m_discardedBytes = 0;
};

} // namespace netvora
