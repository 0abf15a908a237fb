#include "net/device_transport.h"

namespace netvora {
namespace {

std::optional<std::int16_t> PortNumber(const QString &text)
{
    const auto port = RemotePortFromText(text.toStdString());
    if (!port || *port <= 0)
        return std::nullopt;
    return port;
}

} // namespace

QString InvalidPortMessage(const QString &portText)
{
    return QStringLiteral("The port \"%1\" is not a port number (1 to 32767); nothing was sent.")
        .arg(portText);
}

DeviceTransport::DeviceTransport(FoundDeviceTable &found, AdapterTable &adapters, QObject *parent)
    : QObject(parent), m_found(found), m_adapters(adapters)
{
}

SendOutcome DeviceTransport::SendDeviceCommand(const QString &host, std::int16_t kindNumber,
                                               std::int16_t index, const QString &remotePortText)
{
    const auto kind = CommandKindFromNumber(kindNumber);
    if (!kind)
        return SendOutcome::NothingToSend;
    const CommandKindInfo &info = CommandKindDetails(*kind);

    switch (*kind) {
    case CommandKind::DiscoverBroadcast:
    case CommandKind::DiscoverDirect: {
        std::uint16_t remotePort = info.remotePort;
        if (info.remotePortSource == RemotePortSource::PortField) {
            const auto port = PortNumber(remotePortText);
            if (!port) {
                emit preparationFailed(InvalidPortMessage(remotePortText));
                return SendOutcome::NotPrepared;
            }
            remotePort = static_cast<std::uint16_t>(*port);
        }
        return SendOnEndpoint(
            m_udp8888, info, host, remotePort,
            {BuildDiscoveryRequest(*kind, static_cast<std::int16_t>(remotePort))});
    }
    case CommandKind::ResetDevice:
    case CommandKind::ClearConfigBuffer:
    case CommandKind::WriteRecord: {
        const auto datagrams = BuildEntryCommand(m_found, *kind, index);
        if (!datagrams)
            return SendOutcome::NothingToSend;
        return SendOnEndpoint(m_udp8890, info, host, info.remotePort, *datagrams);
    }
    case CommandKind::AdapterQuery:
    case CommandKind::AdapterUpdate: {
        const auto port = PortNumber(remotePortText);
        const std::int16_t localPort = port ? *port : -1;
        if (*kind == CommandKind::AdapterQuery)
            return SendToAdapters(host, BuildAdapterQuery(), localPort);
        if (index < 0 || index >= kFoundTableSize)
            return SendOutcome::NothingToSend;
        const AdapterRecord &record =
            m_adapters.entries[static_cast<std::size_t>(index)].AdapterRecord;
        return SendToAdapters(host, Bytes(record.begin(), record.end()), localPort);
    }
    case CommandKind::SetBaud: {
        // The stream was connected by the caller; the host argument plays no part here.
        if (m_tcp5300Cmd.State() != StreamState::Connected)
            return SendOutcome::NothingToSend;
        const auto packets = BuildEntryCommand(m_found, *kind, index);
        if (!packets)
            return SendOutcome::NothingToSend;
        m_tcp5300Cmd.Send(packets->front()); // a send error is dropped
        return SendOutcome::Sent;
    }
    case CommandKind::NoCommand:
        return SendOutcome::NothingToSend;
    }
    return SendOutcome::NothingToSend;
}

SendOutcome DeviceTransport::SendOnEndpoint(UdpEndpoint &endpoint, const CommandKindInfo &info,
                                            const QString &host, std::uint16_t remotePort,
                                            const std::vector<Bytes> &datagrams)
{
    // Qt closes a socket at once, so the endpoint is closed when Close() returns; what can fail
    // is the bind, for example when another program holds the port.
    endpoint.Close();
    endpoint.SetRemote(host, remotePort);
    if (!endpoint.Bind(info.localPort)) {
        emit preparationFailed(QString::fromLatin1(
            info.failureMessage.data(), static_cast<qsizetype>(info.failureMessage.size())));
        return SendOutcome::NotPrepared;
    }
    if (info.kind == CommandKind::DiscoverBroadcast || info.kind == CommandKind::DiscoverDirect)
        emit discoveryStarting(info.kind);
    for (const Bytes &datagram : datagrams)
        endpoint.Send(datagram); // each datagram gets one attempt; a send error is dropped
    return SendOutcome::Sent;
}

SendOutcome DeviceTransport::SendToAdapters(const QString &host, const Bytes &datagram,
                                            std::int16_t localPortNumber)
{
    m_udpSck.Close();
    m_udpSck.SetRemote(host, kAdapterPort);
    // The adapter exchange reports nothing: a port that cannot be bound skips this one datagram.
    if (!m_udpSck.Bind(AdapterLocalPort(localPortNumber)))
        return SendOutcome::NotPrepared;
    m_udpSck.Send(datagram);
    return SendOutcome::Sent;
}

void DeviceTransport::CloseDatagramEndpoints()
{
    m_udp8888.Close();
    m_udp8890.Close();
    m_udpSck.Close();
}

} // namespace netvora
