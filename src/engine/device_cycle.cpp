#include "engine/device_cycle.h"

#include "engine/device_table.h"

#include <algorithm>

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
// Adaptive rounds: the replies to one request come as a burst (every device answers within
// milliseconds, the wire spreads them); this long without a datagram ends the burst.
constexpr int kBurstQuietMs = 40;
constexpr int kQuietCheckMs = 10;
// At most this many unicast re-asks per device, and broadcasts in all (the first request
// included): every broadcast is answered by every device, so another one goes out only while
// the last one still found devices.
constexpr int kMostReasks = 2;
constexpr int kMostBroadcasts = 4;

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
    m_quietCheck.setParent(this);
    m_quietCheck.setInterval(kQuietCheckMs);
    connect(&m_quietCheck, &QTimer::timeout, this, &DeviceCycle::checkQuiet);
    connect(&m_devices, &DeviceTable::datagramArrived, this, &DeviceCycle::replyArrived);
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
    m_sent = {};
    m_askedAgain.assign(static_cast<std::size_t>(m_devices.lastRow()) + 1, 0);
    m_adaptiveDone = m_searchRounds == 0;
    if (m_adaptive && outcome == SendOutcome::Sent) {
        m_foundAtBroadcast = 0;
        m_droppedAtBroadcast = 0;
        m_sinceReply.start();
        if (!m_adaptiveDone)
            m_quietCheck.start();
    }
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
    const bool fixedRounds = m_discoveryCycle && !m_adaptive;
    if (fixedRounds && m_counter == kAskAgainTick && m_searchRounds >= 1)
        askIncompleteAgain();
    if (fixedRounds && m_counter == kLastRoundTick && m_searchRounds >= 2) {
        m_transport.repeatDiscovery();
        m_transport.repeatAdapterQuery(m_connection.host);
    }
    if (fixedRounds && m_counter == lastRoundTick())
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
    if (!m_discoveryCycle || m_counter == kSearchIdle)
        return true;
    return m_adaptive ? m_adaptiveDone : m_counter >= lastRoundTick();
}

void DeviceCycle::finish(const QString &doneText)
{
    // Closing an endpoint that is not open changes nothing.
    m_transport.closeDatagramEndpoints();
    m_quietCheck.stop();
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

bool DeviceCycle::askIncompleteAgain()
{
    // A device is asked at most kMostReasks times in a search (the window's fixed rounds ask
    // once).
    bool asked = false;
    const FoundDeviceTable &table = m_devices.found();
    const int last = std::min<int>(table.FoundCount, static_cast<int>(m_askedAgain.size()) - 1);
    for (int index = 1; index <= last; ++index) {
        std::uint8_t &times = m_askedAgain[static_cast<std::size_t>(index)];
        if (times >= kMostReasks || RecordComplete(table.entries[static_cast<std::size_t>(index)]))
            continue;
        ++times;
        if (m_transport.askDeviceAgain(index)) {
            ++m_sent.unicasts;
            m_sent.devicesAsked += times == 1 ? 1 : 0;
            m_sent.mostAsks = std::max<int>(m_sent.mostAsks, times);
            asked = true;
        }
    }
    return asked;
}

void DeviceCycle::replyArrived()
{
    if (m_quietCheck.isActive())
        m_sinceReply.start();
}

void DeviceCycle::checkQuiet()
{
    if (!m_discoveryCycle || m_counter == kSearchIdle) {
        m_quietCheck.stop();
        return;
    }
    if (m_sinceReply.elapsed() >= kBurstQuietMs)
        nextRound();
}

void DeviceCycle::nextRound()
{
    m_sinceReply.start();
    // Devices that lost every reply are only heard by another broadcast: one confirming
    // broadcast after the first burst, and another while the last one found new devices. A
    // broadcast that found devices tells of loss on the segment: the next one goes as both
    // copies, two chances for each device still unheard. Replies that the PC's own system
    // dropped while the last broadcast was answered (its receive buffer overflowed) count as
    // found too: whoever sent them may be unheard, and the same overflow can hit the same
    // devices in every burst; that broadcast goes as one copy, not to overflow it again.
    const int found = m_devices.count();
    const quint32 dropped = m_transport.droppedReplies();
    m_sent.dropped = dropped;
    const bool foundNew = m_sent.broadcasts > 0 && found > m_foundAtBroadcast;
    const bool broadcastFound =
        m_sent.broadcasts == 0 || foundNew || dropped > m_droppedAtBroadcast;
    if (m_searchRounds >= 2 && broadcastFound && m_sent.broadcasts + 1 < kMostBroadcasts) {
        m_foundAtBroadcast = found;
        m_droppedAtBroadcast = dropped;
        if (m_transport.repeatDiscovery(foundNew)) {
            m_transport.repeatAdapterQuery(m_connection.host);
            ++m_sent.broadcasts;
            return;
        }
    }
    // A device whose record is still incomplete is asked again at its own address.
    if (!askIncompleteAgain())
        roundsDone();
}

void DeviceCycle::roundsDone()
{
    m_quietCheck.stop();
    m_adaptiveDone = true;
    emit roundsSent();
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
