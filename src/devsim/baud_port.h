#pragma once
// The simulated devices' TCP port for the tool's baud command (5300 on a real device). It accepts
// the tool's connections, logs each connection and every byte received, and takes every 64 bytes
// of a connection as one packet: a "setbaud" packet for a device (addressed as commands on the
// command port are, by the connection's local address and the identifier it carries) is noted
// and answered with a few bytes, which the tool reads and drops; anything else is noted and
// ignored. The simulator closes a connection after kBaudConnectionLimitMs and keeps at most
// kMaxBaudConnections open at once.

#include "devsim/simulated_device.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <memory>
#include <span>
#include <vector>

class QTcpSocket;

namespace netvora {

class TrafficLog;

inline constexpr int kBaudConnectionLimitMs = 60000; // milliseconds a connection may stay open
inline constexpr int kMaxBaudConnections = 16;
// What a device answers to a setbaud packet.
inline constexpr char kBaudAnswer[] = "OK\r\n";

class BaudPort : public QObject
{
    Q_OBJECT

public:
    BaudPort(const std::vector<SimulatedDevice> &devices, TrafficLog &log,
             QObject *parent = nullptr);
    ~BaudPort() override;

    bool Listen(const QHostAddress &address, quint16 port, QString &error);
    quint16 LocalPort() const { return m_port; }
    // Stops listening and closes every connection.
    void Close();

private slots:
    void acceptConnections();

private:
    struct Connection;
    void Read(Connection &connection);
    void HandlePacket(Connection &connection, std::span<const std::uint8_t> packet);
    void Write(Connection &connection, const QByteArray &data);
    // Forgets the connection (its socket is deleted once control is back in the event loop).
    void End(Connection &connection, const QString &why);
    QString Name(const Connection &connection) const;

    const std::vector<SimulatedDevice> &m_devices;
    TrafficLog &m_log;
    QTcpServer m_server;
    quint16 m_port = 0; // kept for the log after the server has closed
    std::vector<std::unique_ptr<Connection>> m_connections;
    int m_connectionCount = 0; // connections taken so far; numbers them in the log
};

} // namespace netvora
