#pragma once
// One datagram endpoint of the tool (UDP8888, UDP8890, UDPsck): bound to a local port, sending to
// one remote host and port, broadcast allowed.

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

class QTimer;
class QUdpSocket;

namespace netvora {

class BurstReader;

constexpr int kEndpointClosed = 0;
constexpr int kEndpointOpen = 1;
constexpr qint64 kMaxDatagramRead = 2000;                // bytes read of one datagram
constexpr int kRequestedReceiveBuffer = 2 * 1024 * 1024; // bytes asked of the system
constexpr int kReadBatchMs = 20; // datagrams are read this long after the first of a burst came
// With this environment variable set to a number of bytes, the endpoints ask the system for that
// receive buffer instead of kRequestedReceiveBuffer: to measure the tool as it runs with a stock
// kernel's limit (net.core.rmem_max, 208 KiB) on a machine whose limit is higher.
constexpr const char *kReceiveBufferEnv = "NETVORA_RECEIVE_BUFFER";

// With this environment variable set to 1 the tool sends only to loopback addresses (the window
// tests run with it, so they can never reach a real network).
constexpr const char *kLoopbackOnlyEnv = "NETVORA_LOOPBACK_ONLY";
bool LoopbackOnly();

// Where one datagram goes: an address, and the interface it must leave by (its system index;
// 0 lets the routing choose, as for any datagram).
struct Destination
{
    QHostAddress address;
    int interfaceIndex = 0;
};

class UdpEndpoint : public QObject
{
    Q_OBJECT
public:
    explicit UdpEndpoint(const QString &name, QObject *parent = nullptr);
    ~UdpEndpoint() override;

    const QString &name() const { return m_name; }

    void close();
    // 0 closed, 1 open (bound).
    int state() const;

    void setRemote(const QString &host, quint16 port);
    const QString &remoteHost() const { return m_remoteHost; }
    quint16 remotePort() const { return m_remotePort; }

    // Binds the local port on every IPv4 address, exclusively (a port held by another program
    // fails here, never silently shares). Asks for a large receive buffer afterwards.
    bool bind(quint16 localPort);
    quint16 localPort() const;

    // Sends one datagram to the remote host and port. False when the system refused it.
    bool send(const std::vector<std::uint8_t> &datagram);
    // Sends one datagram to the destination, on the remote port. With an interface index the
    // datagram leaves by that interface (IP_PKTINFO), also a broadcast to 255.255.255.255. False
    // when the system refused it (for example, the interface went down).
    bool sendTo(const std::vector<std::uint8_t> &datagram, const Destination &destination);

    // Whether the endpoint reads on a thread of its own (BurstReader), from its next bind: for a
    // reader that must keep up with a burst of thousands of datagrams. Otherwise the event loop
    // reads a burst kReadBatchMs after its first datagram, in one pass.
    void setReadOnThread(bool onThread) { m_readOnThread = onThread; }
    // With the reading on a thread: datagrams the system dropped since the bind because the
    // receive buffer was full (0 otherwise: not known).
    quint32 droppedDatagrams() const;

    QString errorString() const;
    // Datagrams the system took from this endpoint since it was made.
    qint64 sentDatagrams() const { return m_sentDatagrams; }
    // The receive buffer the system granted at the last bind, in bytes (0 before).
    int grantedReceiveBuffer() const { return m_grantedReceiveBuffer; }

signals:
    // One per datagram, at most kMaxDatagramRead bytes of it, with the interface it came in on
    // (0 when the system did not tell). Handlers must not wait.
    void datagramReceived(const QByteArray &data, const QHostAddress &sender, quint16 senderPort,
                          int interfaceIndex);

private:
    void processPendingDatagrams();

    QString m_name;
    QUdpSocket *m_socket;
    QTimer *m_readBatch;
    BurstReader *m_burstReader;
    bool m_readOnThread = false;
    QString m_remoteHost;
    quint16 m_remotePort = 0;
    int m_grantedReceiveBuffer = 0;
    qint64 m_sentDatagrams = 0;
};

} // namespace netvora
