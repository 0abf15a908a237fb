#pragma once
// The whole simulator: the devices, their ports, the paced sender, the traffic log, the commands
// and restarts, the ready marker and the time limit.

#include "core/protocol/adapter.h"
#include "core/protocol/packets.h"
#include "devsim/answer_pacer.h"
#include "devsim/baud_port.h"
#include "devsim/device_commands.h"
#include "devsim/port_responder.h"
#include "devsim/simulated_device.h"
#include "devsim/traffic_log.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

namespace netvora {

// The ports are the tool's: kDiscoveryPort 8888 (broadcast discovery), kCommandPort 8890 (direct
// discovery and device commands), kAdapterPort 8880 (second-generation adapters).
inline constexpr int kDefaultPace = 2; // datagrams per millisecond
inline constexpr int kDefaultTimeoutSeconds = 300;

struct SimulatorOptions
{
    QHostAddress bind = QHostAddress(QHostAddress::LocalHost);
    quint16 discoveryPort = kDiscoveryPort; // 0 lets the system choose (see the ready file)
    quint16 commandPort = kCommandPort;
    quint16 adapterPort = kAdapterPort; // bound only when a device is a second-generation adapter
    // TCP port of the baud command (the devices' is kBaudCommandPort); not listened on unless
    // set, 0 lets the system choose.
    std::optional<quint16> baudPort;
    int pace = kDefaultPace;
    // Answers dropped on purpose, as a lossy network would, in hundredths of a percent
    // (0..kAllDropped), and the most an answer is held back (0..kMaxReplyJitterMs), so that
    // the answers of several devices interleave. Both are drawn from the seed.
    int dropHundredths = 0;
    int replyJitterMs = 0;
    quint32 seed = 1;
    int restartDelayMs = kDefaultRestartDelayMs;
    int timeoutSeconds = kDefaultTimeoutSeconds;
    QString logPath;   // empty: no log; "-": standard output
    QString readyPath; // empty: no ready marker
};

// A drop chance in hundredths of a percent as text: 1000 "10", 1050 "10.5", 5 "0.05".
QString PercentText(int hundredths);

class DeviceSimulator : public QObject
{
    Q_OBJECT

public:
    DeviceSimulator(std::vector<DeviceSettings> devices, SimulatorOptions options,
                    QObject *parent = nullptr);
    ~DeviceSimulator() override;

    // Opens the log, binds the ports, writes the ready marker and starts the time limit.
    bool Start(QString &error);
    // Sends the answers still waiting for their delay or their turn at once, stops pending
    // restarts and removes the ready marker. Safe to call more than once.
    void Stop(const QString &reason);

    const std::vector<SimulatedDevice> &Devices() const { return m_devices; }
    // The bound ports (0 before Start).
    quint16 DiscoveryPort() const { return m_discovery ? m_discovery->LocalPort() : 0; }
    quint16 CommandPort() const { return m_command ? m_command->LocalPort() : 0; }
    // 0 when no device is a second-generation adapter.
    quint16 AdapterPort() const { return m_adapter ? m_adapter->LocalPort() : 0; }
    // 0 when the baud command port is not listened on.
    quint16 BaudCommandPort() const { return m_baud ? m_baud->LocalPort() : 0; }

signals:
    void timedOut();

private:
    bool WriteReadyFile(QString &error);

    SimulatorOptions m_options;
    std::vector<SimulatedDevice> m_devices; // never resized: the responders refer to it
    TrafficLog m_log;
    AnswerPacer m_pacer;
    std::unique_ptr<DeviceCommands> m_commands;
    std::unique_ptr<PortResponder> m_discovery;
    std::unique_ptr<PortResponder> m_command;
    std::unique_ptr<PortResponder> m_adapter;
    std::unique_ptr<BaudPort> m_baud;
    QTimer m_timeout;
    bool m_readyWritten = false;
};

} // namespace netvora
