#include "engine/device_cycle.h"

#include "engine/device_table.h"

namespace netvora {
namespace {

constexpr int kCycleIntervalMs = 300;
constexpr int kWatchIntervalMs = 1000;
constexpr std::int16_t kAdapterQueryTick = 10; // the counter value that sends the adapter query
constexpr std::int16_t kCycleEndTick = 20;     // the counter value that ends a cycle
// Rounds of a search, inside its cycle: the devices whose record is still incomplete are asked
// again by unicast, then a last broadcast (and adapter query) catches devices whose every reply
// was lost.
constexpr std::int16_t kAskAgainTick = 6;   // 1.5 s after the request
constexpr std::int16_t kLastRoundTick = 14; // 3.9 s after the request
constexpr const char *kReadyText = "Ready";

} // namespace

DeviceCycle::DeviceCycle(DeviceTransport &transport, DeviceTable &devices,
                         const Connection &connection, QObject *parent)
    : QObject(parent), m_transport(transport), m_devices(devices), m_connection(connection)
{
    static_assert(kSearchIdle == -1);
    // The names let a test or a tool find the timers as the window's parts.
    m_cycleTimer.setObjectName("Timer1");
    m_cycleTimer.setInterval(kCycleIntervalMs);
    m_watchTimer.setObjectName("Timer3");
    m_watchTimer.setInterval(kWatchIntervalMs);
    m_cycleTimer.setParent(this);
    m_watchTimer.setParent(this);
    connect(&m_cycleTimer, &QTimer::timeout, this, &DeviceCycle::tick);
    connect(&m_watchTimer, &QTimer::timeout, this, &DeviceCycle::watchTickElapsed);
}

SendOutcome DeviceCycle::sendToConnection(CommandKind kind)
{
    return m_transport.SendDeviceCommand(
        m_connection.host, kind, m_devices.found().SelectedDeviceIndex, m_connection.remotePort);
}

void DeviceCycle::setCommandsReady(bool ready)
{
    m_commandsReady = ready;
    emit commandsReadyChanged(ready);
}

bool DeviceCycle::startSearch()
{
    m_cycleTimer.start();
    setCommandsReady(false);
    m_counter = 1;
    m_discoveryCycle = true;
    m_devices.reset();
    const SendOutcome outcome = sendToConnection(
        m_connection.broadcast ? CommandKind::DiscoverBroadcast : CommandKind::DiscoverDirect);
    if (outcome == SendOutcome::Sent && m_adapterQueryAtStart)
        sendToConnection(CommandKind::AdapterQuery);
    endIfNotStarted(outcome == SendOutcome::Sent);
    return outcome == SendOutcome::Sent;
}

void DeviceCycle::endIfNotStarted(bool started)
{
    if (started)
        return;
    // Nothing was sent, so no endpoint will ever end this cycle: end it now, and the watch sees
    // the end on its next tick.
    m_counter = kSearchIdle;
    m_cycleTimer.stop();
    emit statusChanged(kReadyText);
    setCommandsReady(true);
}

void DeviceCycle::beginCommand(CommandKind kind, bool withTimer)
{
    m_discoveryCycle =
        kind == CommandKind::DiscoverBroadcast || kind == CommandKind::DiscoverDirect;
    m_counter = 1;
    if (withTimer)
        m_cycleTimer.start();
}

void DeviceCycle::restart()
{
    m_counter = 1;
    m_cycleTimer.start();
}

void DeviceCycle::tick()
{
    const bool discoveryOpen = m_transport.UDP8888().state() == kEndpointOpen;
    if (!discoveryOpen && m_transport.UDP8890().state() != kEndpointOpen) {
        emit statusChanged(kReadyText);
        return;
    }
    if (m_counter == kSearchIdle) {
        setCommandsReady(true);
        return;
    }
    // A broadcast search (remote port 8888) reads "Sending...", a direct one "Searching...".
    const bool sending = !discoveryOpen || m_transport.UDP8888().remotePort() == kDiscoveryPort;
    const QString progress = sending ? "Sending..." : "Searching...";
    emit statusChanged(progress + QString::number(m_counter));
    ++m_counter;
    if (m_discoveryCycle && m_counter == kAskAgainTick && m_searchRounds >= 1)
        askIncompleteAgain();
    if (m_discoveryCycle && m_counter == kLastRoundTick && m_searchRounds >= 2) {
        m_transport.repeatDiscovery();
        m_transport.repeatAdapterQuery(m_connection.host);
    }
    if (m_discoveryCycle && m_counter == lastRoundTick())
        emit roundsSent();
    if (m_counter == kAdapterQueryTick)
        sendToConnection(CommandKind::AdapterQuery);
    else if (m_counter >= kCycleEndTick)
        finish(progress + "Done");
}

int DeviceCycle::lastRoundTick() const
{
    return m_searchRounds >= 2 ? kLastRoundTick : m_searchRounds == 1 ? kAskAgainTick : 1;
}

bool DeviceCycle::searchRoundsSent() const
{
    return !m_discoveryCycle || m_counter == kSearchIdle || m_counter >= lastRoundTick();
}

void DeviceCycle::finish(const QString &doneText)
{
    // Closing an endpoint that is not open changes nothing.
    m_transport.closeDatagramEndpoints();
    m_counter = kSearchIdle;
    if (!doneText.isEmpty())
        emit statusChanged(doneText);
    setCommandsReady(true);
    m_cycleTimer.stop();
}

void DeviceCycle::endSearch()
{
    if (m_cycleTimer.isActive() && m_discoveryCycle)
        finish({});
}

void DeviceCycle::askIncompleteAgain()
{
    const FoundDeviceTable &found = m_devices.found();
    for (int index = 1; index <= found.FoundCount; ++index) {
        if (!RecordComplete(found.entries[static_cast<std::size_t>(index)]))
            m_transport.askDeviceAgain(index);
    }
}

void DeviceCycle::watchTickElapsed()
{
    const CycleMode mode = m_mode;
    if (m_counter != kSearchIdle)
        emit watchTick(mode, m_counter);
    if (!m_commandsReady)
        return;
    // The cycle has ended.
    m_mode = CycleMode::Search;
    m_watchTimer.stop();
    emit cycleEnded(mode);
}

void DeviceCycle::stop()
{
    m_cycleTimer.stop();
    m_transport.closeDatagramEndpoints();
}

} // namespace netvora
