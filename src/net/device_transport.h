#pragma once
// SendDeviceCommand: every datagram to a device leaves through here. It prepares the endpoint of
// the command kind (close, bind the kind's local port, set the remote host and port), builds the
// packet and sends it once; a send error is dropped. The baud command (kind 6) goes over the
// stream endpoint TCP5300Cmd, which its caller connects first.

#include "core/protocol/adapter.h"
#include "core/protocol/found_devices.h"
#include "core/protocol/packets.h"
#include "net/lan_interfaces.h"
#include "net/tcp_endpoint.h"
#include "net/udp_endpoint.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace netvora {

enum class SendOutcome
{
    Sent,          // the datagrams left (or the system dropped them; a send is never retried)
    NotPrepared,   // the endpoint could not be bound; preparationFailed was emitted
    NothingToSend, // the kind does nothing here, or its device row cannot build a packet
};

class DeviceTransport : public QObject
{
    Q_OBJECT
public:
    // The commands are built from the found-device and adapter tables, which the caller owns (only
    // read here).
    DeviceTransport(const FoundDeviceTable &found, const AdapterTable &adapters,
                    QObject *parent = nullptr);

    UdpEndpoint &UDP8888() { return m_udp8888; }
    UdpEndpoint &UDP8890() { return m_udp8890; }
    UdpEndpoint &UDPsck() { return m_udpSck; }
    // The baud command stream: connected by the baud command, used by kind 6 only.
    TcpEndpoint &TCP5300Cmd() { return m_tcp5300Cmd; }

    // host: the address text of the connection panel; remotePortText: its port field, read by
    // the discovery broadcast (its remote port) and the adapter exchange (its local port).
    SendOutcome SendDeviceCommand(const QString &host, CommandKind kind, std::int16_t index,
                                  const QString &remotePortText);

    // --- The second-generation adapters' exchange (UDPsck) ------------------------------------

    // Sends the query of the port kind to host, at the kind's remote port, from localPortNumber
    // (any port when negative). SendDeviceCommand runs it for AdapterQuery with kind 2.
    SendOutcome SendAdapterQuery(AdapterPortKind kind, const QString &host,
                                 std::int16_t localPortNumber);
    // Sends the AdapterRecord of table row index unchanged, all 173 bytes, to host at the kind's
    // remote port, from localPortNumber (any port when negative). SendDeviceCommand runs it for
    // AdapterUpdate with kind 2.
    SendOutcome SendAdapterRecord(AdapterPortKind kind, std::int16_t index, const QString &host,
                                  std::int16_t localPortNumber);

    void closeDatagramEndpoints();
    // See UdpEndpoint::setReadOnThread; for every datagram endpoint.
    void setReadOnThread(bool onThread);
    // Replies the system dropped on the discovery and adapter endpoints in this search, as far
    // as known (see UdpEndpoint::droppedDatagrams).
    quint32 droppedReplies() const
    {
        return m_udp8888.droppedDatagrams() + m_udpSck.droppedDatagrams();
    }

    // --- Interfaces -------------------------------------------------------------------------

    // A broadcast search request goes out as one copy per interface, to 255.255.255.255 (which
    // reaches every device on the segment, whatever its address), instead of two (the
    // interface's own broadcast address as well). On a segment of thousands every copy is
    // answered by every device; the command line asks again where replies were lost instead.
    // repeatDiscovery says how many copies each round's broadcast goes as.
    void setOneBroadcastCopy(bool one) { m_oneBroadcastCopy = one; }

    // Restricts discovery to the named interfaces; empty: every usable interface.
    void setInterfaceNames(const QStringList &names) { m_interfaceNames = names; }
    const QStringList &interfaceNames() const { return m_interfaceNames; }
    // The interfaces a search goes out on now: the usable ones, restricted to the names. An
    // interface that went down is left out.
    std::vector<LanInterface> searchInterfaces() const;
    // Where a discovery request or adapter query to host goes: a broadcast (255.255.255.255) to
    // each search interface's broadcast address and to 255.255.255.255 out of that interface
    // (only the latter with setOneBroadcastCopy); a
    // network or unicast target out of the interface whose subnet holds it, or as routed. A
    // loopback host, or the loopback-only mode: the host as routed, as before.
    std::vector<Destination> discoveryDestinations(const QString &host) const
    {
        return discoveryDestinations(host, !m_oneBroadcastCopy);
    }
    // Where a command to the device of row index goes: host, out of the interface the device's
    // reply came in on (as routed when unknown, or for loopback).
    Destination deviceDestination(const QString &host, int index) const;

    // --- Rounds of a running search ---------------------------------------------------------

    // Sends the discovery request once more on the open discovery endpoint, to its remote host
    // and port, on every search interface, to the same destinations as the first request. The
    // found devices stay. False when the endpoint is not open (the search ended).
    // bothCopies: to the interface's broadcast address as well (two chances for every device
    // that lost every reply), whatever setOneBroadcastCopy says.
    bool repeatDiscovery(bool bothCopies = true);
    // Asks the device of row index again, by unicast to the address its reply came from, out of
    // its interface, with the request of the running search. False when nothing was sent.
    bool askDeviceAgain(int index);
    // Sends the running search's request, and the adapter query while its endpoint is open, to
    // host too (where discoveryDestinations sends them). False when nothing was sent.
    bool askAt(const QString &host);
    // Sends the adapter query once more, on the adapter endpoint while it is open.
    bool repeatAdapterQuery(const QString &host);

signals:
    // The kind's endpoint could not be prepared; the views show the message, nothing was sent.
    void preparationFailed(const QString &message);
    // A discovery request of the kind is about to leave: the found-device list starts afresh.
    void discoveryStarting(CommandKind kind);

private:
    std::vector<Destination> discoveryDestinations(const QString &host, bool bothCopies) const;
    SendOutcome sendOnEndpoint(UdpEndpoint &endpoint, const CommandKindInfo &info,
                               const QString &host, std::uint16_t remotePort,
                               const std::vector<Bytes> &datagrams,
                               const std::vector<Destination> &destinations);
    SendOutcome sendToAdapters(AdapterPortKind kind, const QString &host, const Bytes &datagram,
                               std::int16_t localPortNumber,
                               const std::vector<Destination> &destinations);

    const FoundDeviceTable &m_found;
    const AdapterTable &m_adapters;
    UdpEndpoint m_udp8888{"UDP8888"};
    UdpEndpoint m_udp8890{"UDP8890"};
    UdpEndpoint m_udpSck{"UDPsck"};
    TcpEndpoint m_tcp5300Cmd{"TCP5300Cmd"};
    QStringList m_interfaceNames;
    bool m_oneBroadcastCopy = false;
    Bytes m_discoveryRequest; // the running search's request, for its rounds
};

// A port field text that names no port (empty, not a whole number, 0, negative, beyond 32767).
QString InvalidPortMessage(const QString &portText);

} // namespace netvora
