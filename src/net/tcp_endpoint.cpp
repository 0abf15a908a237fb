#include "net/tcp_endpoint.h"

#include "net/udp_endpoint.h"

#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QTcpSocket>

namespace netvora {

Q_DECLARE_LOGGING_CATEGORY(lcEndpoints)

TcpEndpoint::TcpEndpoint(const QString &name, QObject *parent)
    : QObject(parent), m_name(name), m_socket(new QTcpSocket(this))
{
    setObjectName(name);
    // A device is reached directly, never through a proxy the environment may name.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    connect(m_socket, &QTcpSocket::readyRead, this, &TcpEndpoint::discardPendingBytes);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        qCInfo(lcEndpoints, "%s connected to %s:%u", qPrintable(m_name),
               qPrintable(m_socket->peerAddress().toString()), m_socket->peerPort());
        emit connected();
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TcpEndpoint::handleSocketError);
}

void TcpEndpoint::close()
{
    m_failed = false;
    m_socket->abort();
}

void TcpEndpoint::connectTo(const QString &host, quint16 port, const QHostAddress &localAddress)
{
    close(); // a connection still open is never reused
    const QHostAddress address(host);
    if (address.isNull()) {
        fail(QStringLiteral("\"%1\" is not an address").arg(host));
        return;
    }
    if (LoopbackOnly() && !address.isLoopback()) {
        fail(QStringLiteral("%1 is not a loopback address (%2=1)").arg(host, kLoopbackOnlyEnv));
        return;
    }
    qCInfo(lcEndpoints, "%s connecting to %s:%u", qPrintable(m_name),
           qPrintable(address.toString()), port);
    // From the address of the interface the device answered on, so that the connection leaves
    // by that interface. If that address is gone, the system chooses, as for any connection.
    if (!localAddress.isNull() && !address.isLoopback())
        m_socket->bind(localAddress, 0);
    m_socket->connectToHost(address, port);
}

StreamState TcpEndpoint::state() const
{
    switch (m_socket->state()) {
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState:
        return StreamState::Connecting;
    case QAbstractSocket::ConnectedState:
        return StreamState::Connected;
    case QAbstractSocket::ClosingState:
        return StreamState::Closing;
    case QAbstractSocket::UnconnectedState:
    case QAbstractSocket::BoundState:
    case QAbstractSocket::ListeningState:
        break;
    }
    return m_failed ? StreamState::Error : StreamState::Closed;
}

bool TcpEndpoint::send(const std::vector<std::uint8_t> &bytes)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    const QByteArray data(reinterpret_cast<const char *>(bytes.data()),
                          static_cast<qsizetype>(bytes.size()));
    if (m_socket->write(data) != data.size())
        return false;
    // Handed to the system now, so that a close right after the send does not drop them.
    m_socket->flush();
    return true;
}

QHostAddress TcpEndpoint::peerAddress() const
{
    return m_socket->peerAddress();
}

quint16 TcpEndpoint::peerPort() const
{
    return m_socket->peerPort();
}

void TcpEndpoint::discardPendingBytes()
{
    const qint64 count = m_socket->readAll().size();
    m_discardedBytes += count;
    qCInfo(lcEndpoints, "%s dropped %lld bytes from the device", qPrintable(m_name),
           static_cast<long long>(count));
}

void TcpEndpoint::handleSocketError()
{
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError) {
        qCInfo(lcEndpoints, "%s closed by the device", qPrintable(m_name));
        return;
    }
    fail(m_socket->errorString());
}

void TcpEndpoint::fail(const QString &reason)
{
    qCInfo(lcEndpoints, "%s: %s", qPrintable(m_name), qPrintable(reason));
    m_failed = true;
    emit failed();
}

} // namespace netvora
