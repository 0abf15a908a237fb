// Receiving on one port of the simulated devices and answering discovery.

#include "devsim/port_responder.h"

#include "core/protocol/packets.h"
#include "devsim/answer_pacer.h"
#include "devsim/traffic_log.h"

#include <span>

namespace netvora {
namespace {

// Reads are capped at this size, which is above the largest IPv4 UDP payload, so no datagram is
// cut short.
constexpr qint64 kMaxDatagramSize = 65536; // bytes

quint32 Ipv4Value(const Ipv4Bytes &ip)
{
    return (quint32(ip[0]) << 24) | (quint32(ip[1]) << 16) | (quint32(ip[2]) << 8) | ip[3];
}

std::span<const std::uint8_t> BytesOf(const QByteArray &data)
{
    // A view with no copy, valid only while `data` lives and is unchanged.
    return {reinterpret_cast<const std::uint8_t *>(data.constData()),
            static_cast<std::size_t>(data.size())};
}

} // namespace

bool IsDiscoveryRequest(const QByteArray &data)
{
    return IsDiscoveryRequest(BytesOf(data));
}

std::vector<std::size_t> SelectAddressed(PortRole role, const std::vector<SimulatedDevice> &devices,
                                         const QHostAddress &destination)
{
    std::vector<std::size_t> all(devices.size());
    for (std::size_t i = 0; i < devices.size(); ++i)
        all[i] = i;
    // The limited broadcast reaches every device on a port of any role.
    if (destination == QHostAddress(QHostAddress::Broadcast))
        return all;

    bool isIpv4 = false;
    // A destination that is not IPv4 leaves both lists empty, so only the loopback/null fallback
    // below can select devices.
    const quint32 target = destination.toIPv4Address(&isIpv4);
    std::vector<std::size_t> own;       // devices whose address the destination is
    std::vector<std::size_t> addressed; // and those whose network broadcast address it is
    if (isIpv4) {
        for (std::size_t i = 0; i < devices.size(); ++i) {
            const quint32 ip = Ipv4Value(devices[i].Ip());
            const quint32 mask = Ipv4Value(devices[i].Netmask());
            if (target == ip)
                own.push_back(i);
            if (target == ip || (mask != 0xFFFFFFFF && target == (ip | ~mask)))
                addressed.push_back(i);
        }
    }
    // On loopback one process stands for every device, whatever their addresses.
    const bool everyDevice = destination.isNull() || destination.isLoopback();
    if (role == PortRole::Discovery) {
        // A request sent to a device's own address reaches that device alone, as on a LAN;
        // broadcasts (and anything else) reach every device.
        return own.empty() || everyDevice ? all : own;
    }
    // Without a loopback or null destination, an empty result means no device answers.
    if (addressed.empty() && everyDevice)
        return all;
    return addressed;
}

QNetworkDatagram AnswerFrom(const SimulatedDevice &device, const QNetworkDatagram &request,
                            const Datagram &bytes, const QSet<quint32> &localAddresses)
{
    // The answer goes back to the port and address the request came from.
    QNetworkDatagram answer(QByteArray(reinterpret_cast<const char *>(bytes.data()),
                                       static_cast<qsizetype>(bytes.size())),
                            request.senderAddress(), static_cast<quint16>(request.senderPort()));
    const quint32 ip = Ipv4Value(device.Ip());
    // Other addresses are not this host's, so the system picks the source address.
    if (localAddresses.contains(ip))
        answer.setSender(QHostAddress(ip));
    return answer;
}

PortResponder::PortResponder(PortRole role, std::vector<SimulatedDevice> &devices,
                             QSet<quint32> localAddresses, AnswerPacer &pacer, TrafficLog &log,
                             QObject *parent)
    : QObject(parent), m_role(role), m_devices(devices),
      m_localAddresses(std::move(localAddresses)), m_pacer(pacer), m_log(log)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &PortResponder::processPendingDatagrams);
}

bool PortResponder::Bind(const QHostAddress &address, quint16 port, QString &error)
{
    // Fails if another program holds the port; `error` is only written on failure.
    if (m_socket.bind(address, port, QAbstractSocket::DontShareAddress))
        return true;
    error = QStringLiteral("cannot bind %1:%2: %3")
                .arg(address.toString())
                .arg(port)
                .arg(m_socket.errorString());
    return false;
}

void PortResponder::processPendingDatagrams()
{
    // One readyRead may cover several queued datagrams, so the loop drains them all.
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram(kMaxDatagramSize);
        if (!datagram.isValid())
            continue;
        m_log.Received(m_socket.localPort(), datagram);
        // An Adapter port never answers discovery. Other datagrams go to the handler if one is set
        // and are otherwise dropped once logged.
        if (m_role != PortRole::Adapter && IsDiscoveryRequest(datagram.data()))
            AnswerDiscovery(datagram);
        else if (m_otherDatagrams)
            m_otherDatagrams(m_socket, datagram);
    }
}

void PortResponder::AnswerDiscovery(const QNetworkDatagram &request)
{
    for (const std::size_t index :
         SelectAddressed(m_role, m_devices, request.destinationAddress())) {
        SimulatedDevice &device = m_devices[index];
        // Devices that are not answering are logged and skipped, so none of their parts are sent.
        if (!device.IsAnswering()) {
            m_log.Note(QStringLiteral("%1: %2, discovery not answered")
                           .arg(QString::fromStdString(DeviceLabel(device)),
                                QString::fromLatin1(StateText(device.State()))));
            continue;
        }
        const std::vector<Datagram> answer = device.DiscoveryAnswer();
        // One flag per answer part, so each lost part can be noted and skipped on its own.
        const std::vector<bool> lost = device.TakeAnswerLosses(answer.size());
        for (std::size_t position = 0; position < answer.size(); ++position) {
            if (lost[position]) {
                m_log.Note(QStringLiteral("lost %1 bytes to %2:%3 (%4, answer part %5)")
                               .arg(answer[position].size())
                               .arg(request.senderAddress().toString())
                               .arg(request.senderPort())
                               .arg(QString::fromStdString(DeviceLabel(device)))
                               .arg(position));
                continue;
            }
            // Parts go through the pacer rather than straight to the socket. Parts that survive
            // keep their order.
            m_pacer.Enqueue(&m_socket,
                            AnswerFrom(device, request, answer[position], m_localAddresses));
        }
    }
}

} // namespace netvora
