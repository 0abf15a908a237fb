/*
 * Builds the engine's parts and wires them: the transport works on the device table's found and
 * adapter tables, the cycle and the command sequence share that transport, the table and the
 * connection, and the endpoints' datagrams are fed into the table. Almost every part signal is
 * relayed as the engine's own signal of the same meaning. Writes are planned against the
 * destination of the device's current row, and a send first commits the plan to the table, then
 * writes the selected device. A settings update validates, diffs the fields against the listed
 * texts, applies the edits all or none, then runs the update cycle.
 */
#include "engine/engine.h"

#include "engine/latin1.h"
#include "engine/run_wait.h"
#include "engine/write_planner.h"

#include <algorithm>

namespace netvora {

// m_devices is declared before m_transport, so its state exists when the transport is given
// references to its tables; reordering those members would hand the transport tables that are not
// built yet.
Engine::Engine(RunState &run, QObject *parent)
    : QObject(parent), m_run(run), m_transport(m_devices.state().found, m_devices.state().adapters),
      m_cycle(m_transport, m_devices, m_connection),
      m_commands(run, m_transport, m_devices, m_cycle, m_connection), m_tools(run)
{
    // The parts are the engine's children, so a test or a tool finds the endpoints and timers
    // by their names.
    for (QObject *part : std::initializer_list<QObject *>{&m_devices, &m_transport, &m_cycle,
                                                          &m_commands, &m_tools})
        part->setParent(this);
    // The run's interface names become the initial search restriction; setInterfaceNames can
    // replace them later.
    QStringList interfaceNames;
    for (const std::string &name : m_run.interfaceNames)
        interfaceNames << QString::fromStdString(name);
    m_transport.setInterfaceNames(interfaceNames);

    connect(
        &m_transport.UDP8888(), &UdpEndpoint::datagramReceived, &m_devices,
        [this](const QByteArray &data, const QHostAddress &sender, quint16, int interfaceIndex) {
            m_devices.receiveDiscoveryReply(data, sender, interfaceIndex);
        });
    // Datagrams on this endpoint only matter as acknowledgements; anything else is dropped.
    connect(&m_transport.UDP8890(), &UdpEndpoint::datagramReceived, this,
            [this](const QByteArray &data) {
                const std::span<const std::uint8_t> bytes(
                    reinterpret_cast<const std::uint8_t *>(data.constData()),
                    static_cast<std::size_t>(data.size()));
                if (IsAcknowledgement(bytes))
                    emit acknowledged();
            });
    connect(&m_transport.UDPsck(), &UdpEndpoint::datagramReceived, &m_devices,
            [this](const QByteArray &data) { m_devices.receiveAdapterAnswer(data); });
    // The found list is restarted before the signal leaves, so listeners see an empty list; the
    // flag is true only for a broadcast discovery.
    connect(&m_transport, &DeviceTransport::discoveryStarting, this, [this](CommandKind kind) {
        m_devices.startList();
        emit discoveryStarting(kind == CommandKind::DiscoverBroadcast);
    });
    connect(&m_transport, &DeviceTransport::preparationFailed, this, &Engine::preparationFailed);

    connect(&m_devices, &DeviceTable::datagramArrived, this, &Engine::datagramArrived);
    connect(&m_devices, &DeviceTable::deviceFound, this, &Engine::deviceFound);
    connect(&m_devices, &DeviceTable::shortReplyCounted, this, &Engine::shortReplyCounted);
    connect(&m_devices, &DeviceTable::receptionFailed, this, &Engine::receptionFailed);
    connect(&m_devices, &DeviceTable::parameterEdited, this, &Engine::parameterEdited);
    connect(&m_devices, &DeviceTable::recordChanged, this, &Engine::recordChanged);
    connect(&m_devices, &DeviceTable::placeConflict, this, &Engine::placeConflict);

    connect(&m_cycle, &DeviceCycle::statusChanged, this, &Engine::statusChanged);
    connect(&m_cycle, &DeviceCycle::commandsReadyChanged, this, &Engine::commandsReadyChanged);
    connect(&m_cycle, &DeviceCycle::watchTick, this, &Engine::watchTick);
    connect(&m_cycle, &DeviceCycle::cycleEnded, this, &Engine::cycleEnded);
    connect(&m_cycle, &DeviceCycle::roundsSent, this, &Engine::searchRoundsSent);

    connect(&m_commands, &CommandSequence::statusChanged, this, &Engine::statusChanged);
    connect(&m_commands, &CommandSequence::updateFinished, this, &Engine::updateFinished);
    connect(&m_commands, &CommandSequence::journalFailed, this, &Engine::journalFailed);
    connect(&m_commands, &CommandSequence::journalExposed, this, &Engine::journalExposed);

    connect(&m_tools, &DeviceTools::statusChanged, this, &Engine::statusChanged);
    connect(&m_tools, &DeviceTools::scanResult, this, &Engine::scanResult);
}

bool Engine::wait(double seconds)
{
    return WaitWhileRunning(this, m_run, seconds);
}

PlannedWrite Engine::planWrite(const DeviceHandle &device,
                               std::span<const ParameterEdit> edits) const
{
    const Destination destination =
        m_transport.deviceDestination(m_connection.host, m_devices.rowOf(device));
    // A null backup makes this a plan of edits only; planRestore passes no edits and the backup
    // instead.
    return PlanWrite(m_devices, device, edits, nullptr, destination);
}

PlannedWrite Engine::planRestore(const DeviceHandle &device, const DeviceRecord &backup) const
{
    const Destination destination =
        m_transport.deviceDestination(m_connection.host, m_devices.rowOf(device));
    return PlanWrite(m_devices, device, {}, &backup, destination);
}

WriteSent Engine::send(const WritePlan &plan, bool withClear, const std::function<void()> &leaving)
{
    // commit fails when the device no longer sits at the plan's row; nothing is sent then.
    if (!m_devices.commit(plan))
        return {false, Latin1(plan.device.mac) +
                           " is no longer where it was found; search again. Nothing was sent"};
    return m_commands.writeSelected(withClear, leaving);
}

SettingsUpdateResult Engine::updateNetworkSettings(const DeviceSettingsFields &fields)
{
    using Outcome = SettingsUpdateResult::Outcome;
    // Every early return below leaves the cycle in Search mode; only a started update switches to
    // Update.
    m_cycle.setMode(CycleMode::Search);
    if (!ValidateNetworkSettings(fields.ipAddress, fields.subnet, fields.gateway))
        return {Outcome::Refused, Latin1(kInvalidNetworkSettingsMessage)};
    // Only the listed rows are compared, clamped to the slot count: a compact record with 11
    // listed rows compares the first 11 texts.
    const std::span<const std::string> listed(
        m_devices.listedTexts().data(),
        static_cast<std::size_t>(std::clamp(m_devices.listedRowCount(), 0, kParameterSlotCount)));
    const std::vector<ParameterEdit> edits = PlanParameterEdits(fields, listed);
    if (edits.empty())
        return {Outcome::NoChange, Latin1(kNoChangeMessage)};
    // A record that is not wholly this device's own (a lost reply) is not written back.
    if (const QString text = m_commands.writeRefusal(); !text.isEmpty())
        return {Outcome::Refused, text};
    // applyParameters changes nothing when it refuses, so a refused edit leaves the record as it
    // was.
    if (const auto refused = applyParameters(edits))
        return {Outcome::Refused, Latin1(NetworkSettingsRefusalText(*refused))};

    m_cycle.setMode(CycleMode::Update);
    emit settingsUpdateStarting();
    // The watch is started before update() so its ticks and the cycleEnded of the Update mode
    // reach the front end.
    startWatch();
    update(); // the update cycle's watch tells its end (cycleEnded with CycleMode::Update)
    return {Outcome::Started, Latin1(kUpdatingMessage)};
}

} // namespace netvora
