// Receiving on one port of the simulated devices and answering discovery.

#include "devsim/port_responder.h"

#include "devsim/answer_pacer.h"
#include "devsim/traffic_log.h"

#include <QNetworkDatagram>

namespace netvora {
namespace {

constexpr char kProtocolSignature[] = "Vantrel Datalinks Inc.";
constexpr qsizetype kSignatureSize = sizeof kProtocolSignature - 1; // 22
constexpr qsizetype kDiscoveryRequestSize = kSignatureSize + 1;     // closing 0x00
constexpr qint64 kMaxDatagramSize = 65536;                          // bytes

quint32 Ipv4Value(const Ipv4Bytes &ip)
{
    return (quint32(ip[0]) << 24) | (quint32(ip[1]) << 16) | (quint32(ip[2]) << 8) | ip[3];
}

} // namespace

bool IsDiscoveryRequest(const QByteArray &data)
{
    return data.size() == kDiscoveryRequestSize &&
           data.startsWith(QByteArray(kProtocolSignature, kSignatureSize)) &&
           data.at(kSignatureSize) == '\0';
}

std::vector<const SimulatedDevice *> SelectAnswering(PortRole role,
                                                     const std::vector<SimulatedDevice> &devices,
                                                     const QHostAddress &destination)
{
    std::vector<const SimulatedDevice *> all;
    for (const auto &device : devices)
        all.push_back(&device);
    if (role == PortRole::Discovery || destination == QHostAddress(QHostAddress::Broadcast))
        return all;

    bool isIpv4 = false;
    const quint32 target = destination.toIPv4Address(&isIpv4);
    std::vector<const SimulatedDevice *> addressed;
    if (isIpv4) {
        for (const auto &device : devices) {
            const quint32 ip = Ipv4Value(device.Ip());
            const quint32 mask = Ipv4Value(device.Settings().netmask);
            if (target == ip || (mask != 0xFFFFFFFF && target == (ip | ~mask)))
                addressed.push_back(&device);
        }
    }
    if (addressed.empty() && (destination.isNull() || destination.isLoopback()))
        return all;
    return addressed;
}

PortResponder::PortResponder(PortRole role, const std::vector<SimulatedDevice> &devices,
                             QSet<quint32> localAddresses, AnswerPacer &pacer, TrafficLog &log,
                             QObject *parent)
    : QObject(parent), m_role(role), m_devices(devices),
      m_localAddresses(std::move(localAddresses)), m_pacer(pacer), m_log(log)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &PortResponder::processPendingDatagrams);
}

bool PortResponder::Bind(const QHostAddress &address, quint16 port, QString &error)
{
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
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram(kMaxDatagramSize);
        if (!datagram.isValid())
            continue;
        m_log.Received(m_socket.localPort(), datagram);
        if (IsDiscoveryRequest(datagram.data()))
            AnswerDiscovery(datagram);
        // Device commands on the command port ("reset", "clrCfgBuf", the record write) are
        // recognised here once the devices carry them out.
    }
}

void PortResponder::AnswerDiscovery(const QNetworkDatagram &request)
{
    for (const SimulatedDevice *device :
         SelectAnswering(m_role, m_devices, request.destinationAddress())) {
        const quint32 ip = Ipv4Value(device->Ip());
        for (const Datagram &bytes : device->DiscoveryAnswer()) {
            QNetworkDatagram answer(QByteArray(reinterpret_cast<const char *>(bytes.data()),
                                               static_cast<qsizetype>(bytes.size())),
                                    request.senderAddress(),
                                    static_cast<quint16>(request.senderPort()));
            if (m_localAddresses.contains(ip))
                answer.setSender(QHostAddress(ip));
            m_pacer.Enqueue(&m_socket, std::move(answer));
        }
    }
}

} // namespace netvora
