/*
 * Sends every command to the devices over four endpoints that the transport owns as children.
 * SendDeviceCommand dispatches on the kind. Discovery builds a request, keeps it in
 * m_discoveryRequest and sends it on UDP8888 to discoveryDestinations. Row commands build packets
 * from the found table and send them on UDP8890 to the row's deviceDestination, adapter kinds use
 * UDPsck, and the baud command uses the TCP stream. Each UDP send closes, points and rebinds its
 * endpoint. So the round methods (repeatDiscovery, askDeviceAgain, askAt, repeatAdapterQuery) send
 * only while an earlier send left that endpoint open. A Destination pairs an address with an
 * interface index, and index 0 leaves the route to the system.
 */
#include "net/device_transport.h"

namespace netvora {
namespace {

// A missing parse result or any value at or below zero is no port; for example "0" or "-5" give
// nullopt.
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

DeviceTransport::DeviceTransport(const FoundDeviceTable &found, const AdapterTable &adapters,
                                 QObject *parent)
    : QObject(parent), m_found(found), m_adapters(adapters)
{
    // The endpoints are the transport's children, so a test or a tool finds them by name.
    for (QObject *endpoint :
         std::initializer_list<QObject *>{&m_udp8888, &m_udp8890, &m_udpSck, &m_tcp5300Cmd})
        endpoint->setParent(this);
}

SendOutcome DeviceTransport::SendDeviceCommand(const QString &host, CommandKind kind,
                                               std::int16_t index, const QString &remotePortText)
{
    const CommandKindInfo &info = CommandKindDetails(kind);

    switch (kind) {
    case CommandKind::DiscoverBroadcast:
    case CommandKind::DiscoverDirect: {
        std::uint16_t remotePort = info.remotePort;
        // Only kinds whose port comes from the field read it; the others keep the kind's fixed
        // remote port.
        if (info.remotePortSource == RemotePortSource::PortField) {
            const auto port = PortNumber(remotePortText);
            if (!port) {
                emit preparationFailed(InvalidPortMessage(remotePortText));
                return SendOutcome::NotPrepared;
            }
            remotePort = static_cast<std::uint16_t>(*port);
        }
        // Kept so the rounds of this search resend the same bytes while UDP8888 stays open.
        m_discoveryRequest = BuildDiscoveryRequest(kind, static_cast<std::int16_t>(remotePort));
        return sendOnEndpoint(m_udp8888, info, host, remotePort, {m_discoveryRequest},
                              discoveryDestinations(host));
    }
    case CommandKind::ResetDevice:
    case CommandKind::ClearConfigBuffer:
    case CommandKind::WriteRecord: {
        // No packets for the row: nothing is sent, no endpoint is touched and no signal is
        // emitted.
        const auto datagrams = BuildEntryCommand(m_found, kind, index);
        if (!datagrams)
            return SendOutcome::NothingToSend;
        // Unlike discovery, this goes to one destination, out of the interface the row's reply
        // came in on.
        return sendOnEndpoint(m_udp8890, info, host, info.remotePort, *datagrams,
                              {deviceDestination(host, index)});
    }
    case CommandKind::AdapterQuery:
    case CommandKind::AdapterUpdate: {
        const auto port = PortNumber(remotePortText);
        // Here the field is the local port, and a bad field means any port (-1), with no message,
        // unlike discovery.
        const std::int16_t localPort = port ? *port : -1;
        if (kind == CommandKind::AdapterQuery)
            return SendAdapterQuery(kAdapterPortKind, host, localPort);
        return SendAdapterRecord(kAdapterPortKind, index, host, localPort);
    }
    case CommandKind::SetBaud: {
        // The stream was connected by the caller; the host argument plays no part here.
        if (m_tcp5300Cmd.state() != StreamState::Connected)
            return SendOutcome::NothingToSend;
        const auto packets = BuildEntryCommand(m_found, kind, index);
        if (!packets)
            return SendOutcome::NothingToSend;
        // Only the first packet that BuildEntryCommand returns is sent.
        m_tcp5300Cmd.send(packets->front()); // a send error is dropped
        return SendOutcome::Sent;
    }
    case CommandKind::NoCommand:
        return SendOutcome::NothingToSend;
    }
    // Reached only by a value outside the enumerators listed above.
    return SendOutcome::NothingToSend;
}

SendOutcome DeviceTransport::sendOnEndpoint(UdpEndpoint &endpoint, const CommandKindInfo &info,
                                            const QString &host, std::uint16_t remotePort,
                                            const std::vector<Bytes> &datagrams,
                                            const std::vector<Destination> &destinations)
{
    // Qt closes a socket at once, so the endpoint is closed when close() returns; what can fail
    // is the bind, for example when another program holds the port.
    endpoint.close();
    endpoint.setRemote(host, remotePort);
    // A failed bind emits the kind's own failure text and sends nothing.
    if (!endpoint.bind(info.localPort)) {
        emit preparationFailed(QString::fromLatin1(
            info.failureMessage.data(), static_cast<qsizetype>(info.failureMessage.size())));
        return SendOutcome::NotPrepared;
    }
    // Emitted only after a successful bind, so the found list starts afresh only when the request
    // will go out.
    if (info.kind == CommandKind::DiscoverBroadcast || info.kind == CommandKind::DiscoverDirect)
        emit discoveryStarting(info.kind);
    // Each datagram gets one attempt per destination; a send error (an interface that went
    // down) is dropped, and the other destinations still get theirs.
    for (const Destination &destination : destinations) {
        // Every datagram goes to one destination before the next destination gets any.
        for (const Bytes &datagram : datagrams)
            endpoint.sendTo(datagram, destination);
    }
    return SendOutcome::Sent;
}

SendOutcome DeviceTransport::SendAdapterQuery(AdapterPortKind kind, const QString &host,
                                              std::int16_t localPortNumber)
{
    return sendToAdapters(kind, host, BuildAdapterQuery(kind), localPortNumber,
                          discoveryDestinations(host));
}

SendOutcome DeviceTransport::SendAdapterRecord(AdapterPortKind kind, std::int16_t index,
                                               const QString &host, std::int16_t localPortNumber)
{
    // A negative row or one beyond the adapter table sends nothing and leaves UDPsck as it was.
    if (index < 0 || index >= std::ssize(m_adapters.entries))
        return SendOutcome::NothingToSend;
    const AdapterRecord &record = m_adapters.entries[static_cast<std::size_t>(index)].AdapterRecord;
    return sendToAdapters(kind, host, Bytes(record.begin(), record.end()), localPortNumber,
                          {deviceDestination(host, index)});
}

SendOutcome DeviceTransport::sendToAdapters(AdapterPortKind kind, const QString &host,
                                            const Bytes &datagram, std::int16_t localPortNumber,
                                            const std::vector<Destination> &destinations)
{
    const std::uint16_t remotePort = AdapterRemotePort(kind);
    // A zero remote port or an empty datagram returns before UDPsck is closed, so an open exchange
    // stays open.
    if (remotePort == 0 || datagram.empty())
        return SendOutcome::NothingToSend;
    m_udpSck.close();
    m_udpSck.setRemote(host, remotePort);
    // The adapter exchange reports nothing: a port that cannot be bound skips this one datagram.
    if (!m_udpSck.bind(AdapterLocalPort(localPortNumber)))
        return SendOutcome::NotPrepared;
    for (const Destination &destination : destinations)
        m_udpSck.sendTo(datagram, destination);
    return SendOutcome::Sent;
}

std::vector<LanInterface> DeviceTransport::searchInterfaces() const
{
    std::vector<LanInterface> interfaces = UsableInterfaces();
    // Names that match no usable interface leave the list empty; discoveryDestinations then falls
    // back to routing by the system.
    if (!m_interfaceNames.isEmpty()) {
        std::erase_if(interfaces, [this](const LanInterface &lan) {
            return !m_interfaceNames.contains(lan.name);
        });
    }
    return interfaces;
}

namespace {

// Test mode, or a loopback target: datagrams go as the system routes them, as they always did.
bool RoutedAsBefore(const QHostAddress &target)
{
    // Host text that is not an address also gives a null target, which goes as routed with index
    // 0.
    return target.isNull() || target.isLoopback() || LoopbackOnly();
}

} // namespace

std::vector<Destination> DeviceTransport::discoveryDestinations(const QString &host,
                                                                bool bothCopies) const
{
    const QHostAddress target(host);
    if (RoutedAsBefore(target))
        return {{target, 0}};
    const std::vector<LanInterface> interfaces = searchInterfaces();
    const QHostAddress limited(QHostAddress::Broadcast);
    if (target == limited) {
        std::vector<Destination> destinations;
        for (const LanInterface &lan : interfaces) {
            if (bothCopies)
                destinations.push_back({lan.broadcast, lan.index});
            // Avoids sending twice when an interface's own broadcast address is already
            // 255.255.255.255.
            if (lan.broadcast != limited || !bothCopies)
                destinations.push_back({limited, lan.index});
        }
        if (destinations.empty())
            destinations.push_back({target, 0}); // no interface is up: as the system routes it
        return destinations;
    }
    // The first interface whose subnet holds the target, or whose broadcast address equals it,
    // carries it; otherwise the system routes it.
    for (const LanInterface &lan : interfaces) {
        if (lan.holds(target) || lan.broadcast == target)
            return {{target, lan.index}};
    }
    return {{target, 0}};
}

Destination DeviceTransport::deviceDestination(const QString &host, int index) const
{
    const QHostAddress target(host);
    // A row that UsableEntry rejects has no known interface, so the system routes it.
    const DeviceEntry *entry = UsableEntry(m_found, index);
    if (RoutedAsBefore(target) || !entry)
        return {target, 0};
    return {target, entry->interfaceIndex};
}

void DeviceTransport::setReadOnThread(bool onThread)
{
    // The TCP stream is not a datagram endpoint and is left as it is.
    for (UdpEndpoint *endpoint : {&m_udp8888, &m_udp8890, &m_udpSck})
        endpoint->setReadOnThread(onThread);
}

bool DeviceTransport::repeatDiscovery(bool bothCopies)
{
    // Needs a request kept by an earlier discovery and a UDP8888 that is still bound.
    if (m_udp8888.state() != kEndpointOpen || m_discoveryRequest.empty())
        return false;
    // Both broadcast copies again, as at the start: a device of the compact kind answers with
    // one datagram, so every copy is one more chance for a device whose every answer was lost.
    const std::vector<Destination> destinations =
        discoveryDestinations(m_udp8888.remoteHost(), bothCopies || !m_oneBroadcastCopy);
    for (const Destination &destination : destinations)
        m_udp8888.sendTo(m_discoveryRequest, destination);
    return true;
}

bool DeviceTransport::askDeviceAgain(int index)
{
    const DeviceEntry *entry = UsableEntry(m_found, index);
    // A row with no sender address (0) cannot be asked by unicast.
    if (!entry || entry->senderAddress == 0 || m_udp8888.state() != kEndpointOpen ||
        m_discoveryRequest.empty())
        return false;
    const QHostAddress device(entry->senderAddress);
    // The loopback-only mode never sends to a device that is not on loopback.
    if (LoopbackOnly() && !device.isLoopback())
        return false;
    return m_udp8888.sendTo(m_discoveryRequest,
                            {device, device.isLoopback() ? 0 : entry->interfaceIndex});
}

bool DeviceTransport::askAt(const QString &host)
{
    if (m_udp8888.state() != kEndpointOpen || m_discoveryRequest.empty())
        return false;
    bool sent = false;
    for (const Destination &destination : discoveryDestinations(host))
        sent = m_udp8888.sendTo(m_discoveryRequest, destination) || sent;
    // The adapter query's result does not affect the value returned.
    repeatAdapterQuery(host);
    return sent;
}

bool DeviceTransport::repeatAdapterQuery(const QString &host)
{
    // Sends only while UDPsck is still bound from an earlier adapter exchange; the query is built
    // anew for kAdapterPortKind each time.
    if (m_udpSck.state() != kEndpointOpen)
        return false;
    const Bytes query = BuildAdapterQuery(kAdapterPortKind);
    for (const Destination &destination : discoveryDestinations(host))
        m_udpSck.sendTo(query, destination);
    return true;
}

void DeviceTransport::closeDatagramEndpoints()
{
    // The TCP baud stream stays connected.
    m_udp8888.close();
    m_udp8890.close();
    m_udpSck.close();
}

} // namespace netvora
