#pragma once
// What the simulated devices do with the tool's commands: "clrCfgBuf", the two-datagram record
// write and "reset" on the command port; the adapter query and update on the adapter port; and
// the restarts that follow a reset or an adapter update.
//
// A command is for the devices it is addressed to (destination address, as for discovery on the
// command port) whose identifier (SimulatedDevice::Identifier, record bytes 70..75) equals the
// one it carries: the tool sends commands to the broadcast address after a broadcast search,
// where every device receives them, so the identifier is what picks the device. An adapter update
// is for the adapter whose MAC address it carries. Restarting, silent or not yet switched-on
// devices ignore everything; a reset or an adapter update switches on the devices waiting for it.

#include "devsim/simulated_device.h"

#include <QNetworkDatagram>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <cstddef>
#include <memory>
#include <vector>

class QUdpSocket;

namespace netvora {

class AnswerPacer;
class TrafficLog;

inline constexpr int kDefaultRestartDelayMs = 3000;

class DeviceCommands : public QObject
{
    Q_OBJECT

public:
    // restartDelayMs: how long a device stays silent after a reset unless its own settings say.
    DeviceCommands(std::vector<SimulatedDevice> &devices, QSet<quint32> localAddresses,
                   AnswerPacer &pacer, TrafficLog &log, int restartDelayMs,
                   QObject *parent = nullptr);
    ~DeviceCommands() override;

    // A datagram on the command port that is not a discovery request.
    void HandleCommandDatagram(QUdpSocket &socket, const QNetworkDatagram &datagram);
    // A datagram on the adapter port.
    void HandleAdapterDatagram(QUdpSocket &socket, const QNetworkDatagram &datagram);

    // Ends the run's pending restarts without finishing them.
    void Stop();

private:
    void HandleRecordWrite(QUdpSocket &socket, const QNetworkDatagram &datagram, int number);
    void HandleAdapterUpdate(QUdpSocket &socket, const QNetworkDatagram &datagram);
    // The running devices a command with this identifier is for; notes the ignored ones.
    std::vector<std::size_t> Receivers(const QNetworkDatagram &datagram,
                                       const DeviceIdentifier &identifier, const QString &what);
    void BeginRestart(std::size_t index, const QString &why);
    void FinishRestart(std::size_t index);
    void Answer(QUdpSocket &socket, const QNetworkDatagram &request, const SimulatedDevice &device,
                const Datagram &bytes);
    void Note(const SimulatedDevice &device, const QString &text);

    std::vector<SimulatedDevice> &m_devices;
    QSet<quint32> m_localAddresses;
    AnswerPacer &m_pacer;
    TrafficLog &m_log;
    int m_restartDelayMs;
    std::vector<std::unique_ptr<QTimer>> m_restartTimers; // by device position, made when needed
};

} // namespace netvora
