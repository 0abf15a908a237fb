// Starting, running and stopping the device simulator.

#include "devsim/device_simulator.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkInterface>
#include <QSaveFile>
#include <algorithm>

namespace netvora {
namespace {

// The IPv4 addresses answers may be sent from: this host's own, when bound to all of them.
QSet<quint32> AnswerSourceAddresses(const QHostAddress &bind)
{
    // Returns an empty set unless the bind address is exactly 0.0.0.0. With one specific bind
    // address, no other source address is offered to the responders.
    QSet<quint32> addresses;
    if (bind != QHostAddress(QHostAddress::AnyIPv4))
        return addresses;
    // The host's interface addresses are walked once, at start. An address for which toIPv4Address
    // reports no IPv4 value is skipped, so the set holds IPv4 values only.
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        bool isIpv4 = false;
        const quint32 value = address.toIPv4Address(&isIpv4);
        if (isIpv4)
            addresses.insert(value);
    }
    return addresses;
}

} // namespace

// The integer part comes from dividing by 100, and any nonzero fraction is padded to two digits
// and stripped of trailing zeros. For example, 1050 gives "10" + ".50" and then "10.5", and 5
// gives "0" + ".05". The chop loop never reaches the dot, because a nonzero fraction always keeps
// one nonzero digit.
QString PercentText(int hundredths)
{
    QString text = QString::number(hundredths / 100);
    if (const int fraction = hundredths % 100; fraction != 0) {
        text += '.' + QString::number(fraction).rightJustified(2, '0');
        while (text.endsWith('0'))
            text.chop(1);
    }
    return text;
}

// m_pacer is built from m_options.pace after m_options was moved in. That works only because
// m_options and m_log are declared before m_pacer.
DeviceSimulator::DeviceSimulator(std::vector<DeviceSettings> devices, SimulatorOptions options,
                                 QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_pacer(m_log, m_options.pace)
{
    // Drops and jitter take the same seed, so one --seed value replays both.
    m_pacer.SetDrops(m_options.dropHundredths, m_options.seed);
    m_pacer.SetJitter(m_options.replyJitterMs, m_options.seed);
    // Reserved and filled once here. The responders created in Start keep references into this
    // vector, so it must not grow afterwards.
    m_devices.reserve(devices.size());
    for (auto &settings : devices)
        m_devices.emplace_back(std::move(settings));
    // Single-shot, so the time limit fires once and is forwarded as the timedOut signal.
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &DeviceSimulator::timedOut);
}

DeviceSimulator::~DeviceSimulator()
{
    // Stop also runs on a simulator that never started, or that was already stopped; each of its
    // steps checks what exists first.
    Stop(QStringLiteral("ended"));
}

bool DeviceSimulator::Start(QString &error)
{
    // A marker left by an earlier run must not announce this one before it is ready.
    if (!m_options.readyPath.isEmpty())
        QFile::remove(m_options.readyPath);
    // The log is opened first, so every later bind failure can be noted in it.
    if (!m_log.Open(m_options.logPath, error))
        return false;

    const QSet<quint32> sources = AnswerSourceAddresses(m_options.bind);
    // The commands object must exist before any responder whose handler lambda dereferences
    // m_commands.
    m_commands = std::make_unique<DeviceCommands>(m_devices, sources, m_pacer, m_log,
                                                  m_options.restartDelayMs);
    m_discovery =
        std::make_unique<PortResponder>(PortRole::Discovery, m_devices, sources, m_pacer, m_log);
    m_command =
        std::make_unique<PortResponder>(PortRole::Command, m_devices, sources, m_pacer, m_log);
    // Datagrams on the command port that the responder does not answer itself are handed to the
    // commands object.
    m_command->SetOtherDatagramHandler(
        [this](QUdpSocket &socket, const QNetworkDatagram &datagram) {
            m_commands->HandleCommandDatagram(socket, datagram);
        });
    // The first bind failure ends Start with the error both returned and logged, and no ready
    // marker is written.
    if (!m_discovery->Bind(m_options.bind, m_options.discoveryPort, error) ||
        !m_command->Bind(m_options.bind, m_options.commandPort, error)) {
        m_log.Note(error);
        return false;
    }
    // Only second-generation adapters listen on the adapter port; without them it stays free.
    if (std::any_of(m_devices.begin(), m_devices.end(),
                    [](const SimulatedDevice &d) { return d.IsSecondGeneration(); })) {
        m_adapter =
            std::make_unique<PortResponder>(PortRole::Adapter, m_devices, sources, m_pacer, m_log);
        m_adapter->SetOtherDatagramHandler(
            [this](QUdpSocket &socket, const QNetworkDatagram &datagram) {
                m_commands->HandleAdapterDatagram(socket, datagram);
            });
        if (!m_adapter->Bind(m_options.bind, m_options.adapterPort, error)) {
            m_log.Note(error);
            return false;
        }
    }
    // The baud port is listened on only when a port was given, which may be 0 to let the system
    // choose.
    if (m_options.baudPort) {
        m_baud = std::make_unique<BaudPort>(m_devices, m_log);
        if (!m_baud->Listen(m_options.bind, *m_options.baudPort, error)) {
            m_log.Note(error);
            return false;
        }
    }
    // Written only after every port is bound, so the marker reports the ports actually chosen when
    // 0 was given.
    if (!WriteReadyFile(error))
        return false;
    m_log.Note(QStringLiteral("ready: %1 devices on %2, discovery port %3, command port %4, "
                              "adapter port %5, baud port %6")
                   .arg(m_devices.size())
                   .arg(m_options.bind.toString())
                   .arg(m_discovery->LocalPort())
                   .arg(m_command->LocalPort())
                   .arg(AdapterPort())
                   .arg(BaudCommandPort()));
    if (m_options.dropHundredths > 0 || m_options.replyJitterMs > 0) {
        m_log.Note(QStringLiteral("answers dropped: %1 %, held back: 0..%2 ms, seed %3")
                       .arg(PercentText(m_options.dropHundredths))
                       .arg(m_options.replyJitterMs)
                       .arg(m_options.seed));
    }
    // The product stays within int: at most 86400 * 1000 = 86,400,000 ms.
    m_timeout.start(m_options.timeoutSeconds * 1000);
    return true;
}

bool DeviceSimulator::WriteReadyFile(QString &error)
{
    if (m_options.readyPath.isEmpty())
        return true;
    // Written whole and then renamed into place, so a reader never sees half of it.
    QSaveFile file(m_options.readyPath);
    const QByteArray content =
        "pid=" + QByteArray::number(QCoreApplication::applicationPid()) + "\n" +
        "discovery-port=" + QByteArray::number(m_discovery->LocalPort()) + "\n" +
        "command-port=" + QByteArray::number(m_command->LocalPort()) + "\n" +
        "adapter-port=" + QByteArray::number(AdapterPort()) + "\n" +
        "baud-port=" + QByteArray::number(BaudCommandPort()) + "\n" +
        "devices=" + QByteArray::number(static_cast<qulonglong>(m_devices.size())) + "\n";
    // A failed open, a short write or a failed commit leaves m_readyWritten false, so Stop will
    // not remove a marker it never placed.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        error = QStringLiteral("cannot write the ready file %1: %2")
                    .arg(m_options.readyPath, file.errorString());
        return false;
    }
    m_readyWritten = true;
    return true;
}

// The pacer is flushed first, so answers still held back are sent before pending restarts are
// stopped and the marker disappears. The "stopped" note is logged only when a ready marker had
// been written, so a run without --ready logs none.
void DeviceSimulator::Stop(const QString &reason)
{
    m_pacer.Flush();
    if (m_commands)
        m_commands->Stop();
    if (m_baud)
        m_baud->Close();
    m_timeout.stop();
    if (m_readyWritten) {
        QFile::remove(m_options.readyPath);
        m_readyWritten = false;
        m_log.Note(QStringLiteral("stopped: %1").arg(reason));
    }
}

} // namespace netvora
