#pragma once
// One UDP port of the simulated devices: receives datagrams, logs them and has the right
// devices answer. Port 8888 takes broadcast discovery; port 8890 takes direct discovery and is
// where the device commands arrive; port 8880 is the second-generation adapters' own.

#include "devsim/simulated_device.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QObject>
#include <QSet>
#include <QUdpSocket>
#include <cstddef>
#include <functional>
#include <vector>

namespace netvora {

class AnswerPacer;
class TrafficLog;

enum class PortRole
{
    Discovery, // every device answers discovery, except a request sent to one device's address
    Command,   // only the devices the datagram is addressed to answer; commands are handed on
    Adapter,   // everything is handed on
};

// The 23-byte discovery request: "Vantrel Datalinks Inc." and one 0x00. The 59-byte command
// packets begin with the same bytes, so the length is part of the check.
bool IsDiscoveryRequest(const QByteArray &data);

// The positions in `devices` of the devices a datagram arriving on a port of the given role is
// for, by the datagram's destination address (null when the system did not report it):
// - discovery port: the devices whose IP is the destination, when it is not a loopback
//   address; otherwise (255.255.255.255, a network broadcast address, loopback) all devices;
// - command and adapter port: the devices whose IP is the destination; for 255.255.255.255 all
//   devices and for a network broadcast address the devices in that network; and when nothing
//   matches a loopback or unknown destination, all devices (on loopback one process stands for
//   them all).
// Restarting devices are included: whether they answer is the caller's decision.
std::vector<std::size_t> SelectAddressed(PortRole role, const std::vector<SimulatedDevice> &devices,
                                         const QHostAddress &destination);

// A device's answer to the sender of a request. A device whose IP is one of localAddresses (this
// host's own) answers from that address, as a real device would.
QNetworkDatagram AnswerFrom(const SimulatedDevice &device, const QNetworkDatagram &request,
                            const Datagram &bytes, const QSet<quint32> &localAddresses);

class PortResponder : public QObject
{
    Q_OBJECT

public:
    // Called for every datagram that this port does not answer itself.
    using DatagramHandler = std::function<void(QUdpSocket &, const QNetworkDatagram &)>;

    // localAddresses: the IPv4 addresses of this host (see AnswerFrom).
    PortResponder(PortRole role, std::vector<SimulatedDevice> &devices,
                  QSet<quint32> localAddresses, AnswerPacer &pacer, TrafficLog &log,
                  QObject *parent = nullptr);

    // Binds exclusively, so that a port held by another program is an error, not shared.
    bool Bind(const QHostAddress &address, quint16 port, QString &error);
    quint16 LocalPort() const { return m_socket.localPort(); }
    QUdpSocket *Socket() { return &m_socket; }

    void SetOtherDatagramHandler(DatagramHandler handler) { m_otherDatagrams = std::move(handler); }

private slots:
    void processPendingDatagrams();

private:
    void AnswerDiscovery(const QNetworkDatagram &request);

    PortRole m_role;
    std::vector<SimulatedDevice> &m_devices; // counts their answers (see TakeAnswerLosses)
    QSet<quint32> m_localAddresses;
    AnswerPacer &m_pacer;
    TrafficLog &m_log;
    DatagramHandler m_otherDatagrams;
    QUdpSocket m_socket;
};

} // namespace netvora
