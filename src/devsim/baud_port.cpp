// The baud command port of the simulated devices.

#include "devsim/baud_port.h"

#include "core/protocol/packets.h"
#include "devsim/port_responder.h"
#include "devsim/traffic_log.h"

#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace netvora {

// One accepted TCP connection, owned by m_connections through a unique_ptr, so its address stays
// fixed while the vector grows; the socket's signal lambdas hold a reference to it.
struct BaudPort::Connection
{
    // Taken from m_connectionCount, so refused connections use up a number too.
    int number = 0;
    QTcpSocket *socket = nullptr;
    // Kept from the start: a closed socket no longer reports them.
    QHostAddress peer;
    quint16 peerPort = 0;
    QHostAddress local;
    QByteArray pending;      // the start of a packet not yet complete
    QTimer *limit = nullptr; // a child of the socket, so it goes with it
};

BaudPort::BaudPort(const std::vector<SimulatedDevice> &devices, TrafficLog &log, QObject *parent)
    : QObject(parent), m_devices(devices), m_log(log)
{
    // One newConnection can announce several pending sockets, and acceptConnections takes them
    // all.
    connect(&m_server, &QTcpServer::newConnection, this, &BaudPort::acceptConnections);
}

BaudPort::~BaudPort()
{
    // Ends every open connection, with its log line, while the server and the log are still there.
    Close();
}

bool BaudPort::Listen(const QHostAddress &address, quint16 port, QString &error)
{
    if (m_server.listen(address, port)) {
        // With port 0 the server picks a free port, and serverPort reports the one actually bound.
        m_port = m_server.serverPort();
        return true;
    }
    error = QStringLiteral("cannot listen on %1:%2 (TCP): %3")
                .arg(address.toString())
                .arg(port)
                .arg(m_server.errorString());
    return false;
}

void BaudPort::Close()
{
    m_server.close();
    // End erases the connection it is given, so the vector shrinks by one on each turn and the
    // loop ends.
    while (!m_connections.empty())
        End(*m_connections.back(), QStringLiteral("closed: the simulator stops"));
}

QString BaudPort::Name(const Connection &connection) const
{
    return QStringLiteral("baud port %1: connection %2 from %3:%4")
        .arg(m_port)
        .arg(connection.number)
        .arg(connection.peer.toString())
        .arg(connection.peerPort);
}

void BaudPort::acceptConnections()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto connection = std::make_unique<Connection>();
        connection->number = ++m_connectionCount;
        connection->socket = socket;
        connection->peer = socket->peerAddress();
        connection->peerPort = socket->peerPort();
        connection->local = socket->localAddress();
        // The connection is numbered and its addresses read before the limit check, so a refused
        // one is still logged with its peer; a 17th connection arriving while 16 are open is
        // aborted.
        if (m_connections.size() >= std::size_t(kMaxBaudConnections)) {
            m_log.Note(
                Name(*connection) +
                QStringLiteral(" refused: %1 connections are open").arg(m_connections.size()));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        Connection &c = *connection;
        m_connections.push_back(std::move(connection));
        m_log.Note(Name(c) + " opened");
        // The lambdas capture the Connection by reference; End disconnects them from this object
        // before erasing it, so none of them runs on a freed Connection.
        connect(socket, &QTcpSocket::readyRead, this, [this, &c] { Read(c); });
        connect(socket, &QTcpSocket::disconnected, this,
                [this, &c] { End(c, QStringLiteral("closed by the peer")); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, &c] {
            // A close by the peer already reaches End through disconnected, so that error is not
            // logged a second time.
            if (c.socket->error() != QAbstractSocket::RemoteHostClosedError)
                m_log.Note(Name(c) + ": " + c.socket->errorString());
        });
        c.limit = new QTimer(socket);
        c.limit->setSingleShot(true);
        connect(c.limit, &QTimer::timeout, this, [this, &c] {
            End(c, QStringLiteral("closed after %1 s").arg(kBaudConnectionLimitMs / 1000));
        });
        // The limit runs from acceptance, not from the last byte, so a busy connection is also
        // closed after 60 s.
        c.limit->start(kBaudConnectionLimitMs);
        // Bytes that came with the connection are announced before it was taken.
        if (socket->bytesAvailable() > 0)
            Read(c);
    }
}

void BaudPort::Read(Connection &connection)
{
    const QByteArray data = connection.socket->readAll();
    if (data.isEmpty())
        return;
    m_log.StreamReceived(m_port, connection.peer, connection.peerPort, connection.local, data);
    connection.pending += data;
    // A device reads the stream in packets of the setbaud packet's size.
    while (connection.pending.size() >= kSetBaudPacketSize) {
        // Bytes past the last whole packet stay in pending for the next read: with a packet size
        // of 64, 150 bytes give two packets and leave 22.
        const QByteArray packet = connection.pending.left(kSetBaudPacketSize);
        connection.pending.remove(0, kSetBaudPacketSize);
        HandlePacket(connection, {reinterpret_cast<const std::uint8_t *>(packet.constData()),
                                  static_cast<std::size_t>(packet.size())});
    }
}

void BaudPort::HandlePacket(Connection &connection, std::span<const std::uint8_t> packet)
{
    const auto command = ParseCommandPacket(packet);
    // A packet that does not parse or carries another command word is dropped whole, and the
    // stream goes on with the next packet-sized block.
    if (!command || command->commandWord != kSetBaudWord) {
        m_log.Note(
            Name(connection) +
            QStringLiteral(": %1 bytes that are no setbaud packet, ignored").arg(packet.size()));
        return;
    }
    bool matched = false;
    bool answered = false;
    // Only devices addressed through the connection's local address are searched; several of them
    // may share the identifier, and each one is noted.
    for (const std::size_t index :
         SelectAddressed(PortRole::Command, m_devices, connection.local)) {
        const SimulatedDevice &device = m_devices[index];
        if (device.Identifier() != command->identifier)
            continue;
        matched = true;
        const QString label = QString::fromStdString(DeviceLabel(device));
        // A device that is not answering still counts as matched, so it suppresses the "no such
        // device" note without causing an answer.
        if (!device.IsAnswering()) {
            m_log.Note(label + QStringLiteral(": setbaud: %1, ignored")
                                   .arg(QString::fromLatin1(StateText(device.State()))));
            continue;
        }
        m_log.Note(label +
                   QStringLiteral(": setbaud received on connection %1").arg(connection.number));
        answered = true;
    }
    if (!matched) {
        m_log.Note(Name(connection) + ": setbaud for identifier " +
                   QString::fromStdString(MacText(command->identifier)) +
                   ": no such device, ignored");
    }
    // One answer goes out per packet, however many devices answered it; a QByteArray built from
    // the string literal stops at its terminating zero, so only the four characters are sent.
    if (answered)
        Write(connection, QByteArray(kBaudAnswer));
}

void BaudPort::Write(Connection &connection, const QByteArray &data)
{
    // Logged before writing, so the line is in the log when the tool holds the bytes.
    m_log.StreamSent(m_port, connection.peer, connection.peerPort, connection.local, data);
    connection.socket->write(data);
}

void BaudPort::End(Connection &connection, const QString &why)
{
    m_log.Note(Name(connection) + " " + why);
    QTcpSocket *socket = connection.socket;
    // Disconnecting first keeps abort() from re-entering End through disconnected or errorOccurred
    // for this connection.
    socket->disconnect(this);
    connection.limit->disconnect(this);
    connection.limit->stop();
    socket->abort();
    // Possibly inside a signal of the socket or its timer: deleted once that has returned.
    socket->deleteLater();
    const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                 [&](const auto &c) { return c.get() == &connection; });
    if (it != m_connections.end())
        m_connections.erase(it); // `connection` is gone from here on
}

} // namespace netvora
