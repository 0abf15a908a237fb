#include "net/udp_endpoint.h"

#include "net/burst_reader.h"

#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>
#include <QVariant>

namespace netvora {

Q_LOGGING_CATEGORY(lcEndpoints, "netvora.endpoints", QtWarningMsg)

UdpEndpoint::UdpEndpoint(const QString &name, QObject *parent)
    : QObject(parent), m_name(name), m_socket(new QUdpSocket(this)), m_readBatch(new QTimer(this)),
      m_burstReader(new BurstReader(this))
{
    connect(m_burstReader, &BurstReader::datagramReceived, this, &UdpEndpoint::datagramReceived);
    setObjectName(name);
    // Replies come in bursts (hundreds of devices answer one broadcast, each with several
    // datagrams). Reading them a few milliseconds after the first one arrived takes the whole
    // burst in one pass instead of waking the event loop for every datagram; until then the
    // system holds them (the socket signals again only once they are read).
    m_readBatch->setSingleShot(true);
    m_readBatch->setInterval(kReadBatchMs);
    connect(m_readBatch, &QTimer::timeout, this, &UdpEndpoint::processPendingDatagrams);
    connect(m_socket, &QUdpSocket::readyRead, this, [this] {
        if (!m_readBatch->isActive() && !m_burstReader->running())
            m_readBatch->start();
    });
}

quint32 UdpEndpoint::droppedDatagrams() const
{
    return m_burstReader->dropped();
}

UdpEndpoint::~UdpEndpoint()
{
    m_burstReader->stop(); // before the socket, a child made earlier, closes its descriptor
}

void UdpEndpoint::close()
{
    m_burstReader->stop(); // before the descriptor goes
    m_readBatch->stop();
    m_socket->close();
}

int UdpEndpoint::state() const
{
    switch (m_socket->state()) {
    case QAbstractSocket::UnconnectedState:
        return kEndpointClosed;
    case QAbstractSocket::BoundState:
        return kEndpointOpen;
    default:
        return static_cast<int>(m_socket->state());
    }
}

void UdpEndpoint::setRemote(const QString &host, quint16 port)
{
    m_remoteHost = host;
    m_remotePort = port;
}

bool UdpEndpoint::bind(quint16 localPort)
{
    if (!m_socket->bind(QHostAddress::AnyIPv4, localPort, QAbstractSocket::DontShareAddress))
        return false;
    // Only possible once the socket exists. A burst of record fragments from many devices
    // arrives faster than one UI thread reads it; the system caps the size (about 208 KiB on a
    // stock Linux), so the granted figure is kept for diagnostics.
    static const int chosen = [] {
        bool ok = false;
        const int bytes = qEnvironmentVariableIntValue(kReceiveBufferEnv, &ok);
        return ok && bytes > 0 ? bytes : 0;
    }();
    const int requested = chosen ? chosen : kRequestedReceiveBuffer;
    m_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, requested);
    // A reader of bursts of thousands takes the whole buffer where the system lets it (a
    // program run by root may go beyond net.core.rmem_max), unless the size was chosen.
    if (m_readOnThread && !chosen)
        ForceReceiveBuffer(m_socket->socketDescriptor(), requested);
    m_grantedReceiveBuffer =
        m_socket->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
    qCInfo(lcEndpoints, "%s bound to port %u; receive buffer %d bytes (asked for %d)",
           qPrintable(m_name), localPort, m_grantedReceiveBuffer, requested);
    if (m_readOnThread && !m_burstReader->start(m_socket->socketDescriptor(), kMaxDatagramRead))
        qCInfo(lcEndpoints, "%s read by the event loop", qPrintable(m_name));
    return true;
}

quint16 UdpEndpoint::localPort() const
{
    return m_socket->localPort();
}

bool LoopbackOnly()
{
    static const bool loopbackOnly = qEnvironmentVariableIntValue(kLoopbackOnlyEnv) == 1;
    return loopbackOnly;
}

bool UdpEndpoint::send(const std::vector<std::uint8_t> &datagram)
{
    return sendTo(datagram, {QHostAddress(m_remoteHost), 0});
}

bool UdpEndpoint::sendTo(const std::vector<std::uint8_t> &datagram, const Destination &destination)
{
    const QHostAddress &address = destination.address;
    if (address.isNull() || (LoopbackOnly() && !address.isLoopback()))
        return false;
    const QByteArray bytes(reinterpret_cast<const char *>(datagram.data()),
                           static_cast<qsizetype>(datagram.size()));
    QNetworkDatagram outgoing(bytes, address, m_remotePort);
    if (destination.interfaceIndex > 0)
        outgoing.setInterfaceIndex(static_cast<uint>(destination.interfaceIndex));
    const bool sent = m_socket->writeDatagram(outgoing) == bytes.size();
    m_sentDatagrams += sent ? 1 : 0;
    return sent;
}

QString UdpEndpoint::errorString() const
{
    return m_socket->errorString();
}

void UdpEndpoint::processPendingDatagrams()
{
    // Drain everything pending: Qt signals the next arrival only after this one was read.
    while (m_socket->state() == QAbstractSocket::BoundState && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram(kMaxDatagramRead);
        if (!datagram.isValid())
            break;
        emit datagramReceived(datagram.data(), datagram.senderAddress(),
                              static_cast<quint16>(datagram.senderPort()),
                              static_cast<int>(datagram.interfaceIndex()));
        if (m_socket->state() != QAbstractSocket::BoundState)
            break; // a handler closed the endpoint
    }
}

} // namespace netvora
