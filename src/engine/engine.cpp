#include "engine/engine.h"

#include "core/protocol/adapter.h"
#include "core/protocol/found_devices.h"
#include "core/record/record_decoder.h"
#include "engine/latin1.h"
#include "net/icmp_echo.h"
#include "net/lan_interfaces.h"
#include "net/wait_seconds.h"

#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>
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

constexpr double kCommandPause = 0.5;   // seconds between the clear and the record write
constexpr double kUpdatingStep = 0.5;   // seconds per step of the adapter update count-down
constexpr double kRestartingStep = 1.0; // seconds per step of the restart count-down
constexpr int kUpdatingFrom = 5;
constexpr int kRestartingFrom = 10;
constexpr const char *kSendingCommandText = "Sending command...";
constexpr const char *kReadyText = "Ready";

std::span<const std::uint8_t> BytesOf(const QByteArray &data)
{
    return {reinterpret_cast<const std::uint8_t *>(data.constData()),
            static_cast<std::size_t>(data.size())};
}

} // namespace

Engine::Engine(RunState &run, QObject *parent)
    : QObject(parent), m_run(run), m_transport(m_state.found, m_state.adapters)
{
    // The names let a test or a tool find the timers as the window's parts.
    m_cycleTimer.setObjectName("Timer1");
    m_cycleTimer.setInterval(kCycleIntervalMs);
    m_watchTimer.setObjectName("Timer3");
    m_watchTimer.setInterval(kWatchIntervalMs);
    m_cycleTimer.setParent(this);
    m_watchTimer.setParent(this);
    QStringList interfaceNames;
    for (const std::string &name : m_run.interfaceNames)
        interfaceNames << QString::fromStdString(name);
    m_transport.SetInterfaceNames(interfaceNames);
    connect(&m_cycleTimer, &QTimer::timeout, this, &Engine::cycleTick);
    connect(&m_watchTimer, &QTimer::timeout, this, &Engine::watchTickElapsed);

    connect(&m_transport.UDP8888(), &UdpEndpoint::datagramReceived, this,
            [this](const QByteArray &data, const QHostAddress &sender, quint16,
                   int interfaceIndex) { discoveryReplyReceived(data, sender, interfaceIndex); });
    connect(&m_transport.UDP8890(), &UdpEndpoint::datagramReceived, this,
            [this](const QByteArray &data) {
                if (IsAcknowledgement(BytesOf(data)))
                    emit acknowledged();
            });
    connect(&m_transport.UDPsck(), &UdpEndpoint::datagramReceived, this,
            [this](const QByteArray &data) { adapterAnswerReceived(data); });
    connect(&m_transport, &DeviceTransport::discoveryStarting, this, [this](CommandKind kind) {
        m_state.found.FoundCount = 0;
        m_state.listedMacs.clear();
        emit discoveryStarting(kind == CommandKind::DiscoverBroadcast);
    });
    connect(&m_transport, &DeviceTransport::preparationFailed, this, &Engine::preparationFailed);
}

// --- Reception -----------------------------------------------------------------------------------

void Engine::discoveryReplyReceived(const QByteArray &data, const QHostAddress &sender,
                                    int interfaceIndex)
{
    emit datagramArrived();
    // Where the device is: the interface (and sender) of the reply that completed its record,
    // or of its first reply until then. A copy heard on a second interface after that changes
    // nothing, so the device keeps one row and one interface.
    const ReplyResult result = StoreDiscoveryReply(m_state.found, m_state.adapters, BytesOf(data));
    if (result.kind == ReplyResultKind::Stored) {
        DeviceEntry &entry = m_state.found.entries[static_cast<std::size_t>(result.rowIndex)];
        if (!entry.located) {
            bool ipv4 = false;
            const quint32 address = sender.toIPv4Address(&ipv4);
            entry.senderAddress = ipv4 ? address : 0;
            entry.interfaceIndex = interfaceIndex;
            entry.located = RecordComplete(entry);
        }
    }
    switch (result.kind) {
    case ReplyResultKind::Ignored:
        return;
    case ReplyResultKind::Error:
        emit receptionFailed();
        return;
    case ReplyResultKind::Stored:
        if (result.newRow)
            m_state.listedMacs.push_back(result.macText);
        // A fragment 0 or short reply marks the record first-generation again.
        if (RecordComplete(m_state.found.entries[static_cast<std::size_t>(result.rowIndex)]))
            storeKeptAdapterAnswer(result.macText);
        if (result.newRow)
            emit deviceFound(Latin1(result.macText), deviceInterface(result.rowIndex));
        if (result.label21)
            emit shortReplyCounted(Latin1(*result.label21));
        return;
    }
}

void Engine::adapterAnswerReceived(const QByteArray &data)
{
    emit datagramArrived();
    StoreAdapterAnswer(m_state.adapters, m_state.found, m_state.listedMacs, BytesOf(data));
    if (!m_adapterQueryAtStart || !m_discoveryCycle)
        return;
    // Asked together with the discovery request, an adapter can answer before its device's
    // record is whole; a fragment 0 arriving later would take the answer's mark away. The
    // answer is kept and stored again once the record is complete.
    const std::span<const std::uint8_t> bytes = BytesOf(data);
    if (bytes.size() < kAdapterRecordSize || bytes[kAdapterWordOffset] != kAdapterAnswerTag)
        return;
    const std::string mac =
        MacTextFromBytes(bytes.subspan(kAdapterRecordMacOffset).first<kMacSize>());
    if (m_adapterAnswers.count(mac) || std::ssize(m_adapterAnswers) < kLastFoundIndex)
        m_adapterAnswers[mac] = data;
}

void Engine::storeKeptAdapterAnswer(const std::string &mac)
{
    const auto kept = m_adapterAnswers.find(mac);
    if (kept != m_adapterAnswers.end())
        StoreAdapterAnswer(m_state.adapters, m_state.found, m_state.listedMacs,
                           BytesOf(kept->second));
}

// --- The search cycle ----------------------------------------------------------------------------

QStringList Engine::listedDevices() const
{
    QStringList listed;
    for (const std::string &mac : m_state.listedMacs)
        listed << Latin1(mac);
    return listed;
}

void Engine::setCommandsReady(bool ready)
{
    m_commandsReady = ready;
    emit commandsReadyChanged(ready);
}

bool Engine::startSearch()
{
    m_cycleTimer.start();
    setCommandsReady(false);
    m_state.listedMacs.clear();
    m_state.searchCounter = 1;
    m_discoveryCycle = true;
    m_adapterAnswers.clear();
    m_baseIndex = 0;
    ResetFoundTables(m_state.found, m_state.adapters);
    const std::int16_t kind = static_cast<std::int16_t>(
        m_connection.broadcast ? CommandKind::DiscoverBroadcast : CommandKind::DiscoverDirect);
    const SendOutcome outcome = m_transport.SendDeviceCommand(
        m_connection.host, kind, m_state.found.SelectedDeviceIndex, m_connection.remotePort);
    if (outcome == SendOutcome::Sent && m_adapterQueryAtStart)
        m_transport.SendDeviceCommand(m_connection.host,
                                      static_cast<std::int16_t>(CommandKind::AdapterQuery),
                                      m_state.found.SelectedDeviceIndex, m_connection.remotePort);
    endCycleIfNotStarted(outcome == SendOutcome::Sent);
    return outcome == SendOutcome::Sent;
}

void Engine::startWatch()
{
    m_watchTimer.start();
}

void Engine::endCycleIfNotStarted(bool started)
{
    if (started)
        return;
    // Nothing was sent, so no endpoint will ever end this cycle: end it now, and the watch sees
    // the end on its next tick.
    m_state.searchCounter = kSearchIdle;
    m_cycleTimer.stop();
    emit statusChanged(kReadyText);
    setCommandsReady(true);
}

void Engine::cycleTick()
{
    std::int16_t &counter = m_state.searchCounter;
    const bool discoveryOpen = m_transport.UDP8888().State() == kEndpointOpen;
    if (!discoveryOpen && m_transport.UDP8890().State() != kEndpointOpen) {
        emit statusChanged(kReadyText);
        return;
    }
    if (counter == kSearchIdle) {
        setCommandsReady(true);
        return;
    }
    // A broadcast search (remote port 8888) reads "Sending...", a direct one "Searching...".
    const bool sending = !discoveryOpen || m_transport.UDP8888().RemotePort() == kDiscoveryPort;
    const QString progress = sending ? "Sending..." : "Searching...";
    emit statusChanged(progress + QString::number(counter));
    ++counter;
    if (m_discoveryCycle && counter == kAskAgainTick && m_searchRounds >= 1)
        askIncompleteAgain();
    if (m_discoveryCycle && counter == kLastRoundTick && m_searchRounds >= 2) {
        m_transport.RepeatDiscovery();
        m_transport.RepeatAdapterQuery(m_connection.host);
    }
    if (counter == kAdapterQueryTick) {
        m_transport.SendDeviceCommand(m_connection.host,
                                      static_cast<std::int16_t>(CommandKind::AdapterQuery),
                                      m_state.found.SelectedDeviceIndex, m_connection.remotePort);
    } else if (counter >= kCycleEndTick) {
        finishCycle(progress + "Done");
    }
}

void Engine::finishCycle(const QString &doneText)
{
    // Closing an endpoint that is not open changes nothing.
    m_transport.CloseDatagramEndpoints();
    m_state.searchCounter = kSearchIdle;
    if (!doneText.isEmpty())
        emit statusChanged(doneText);
    setCommandsReady(true);
    m_cycleTimer.stop();
}

void Engine::endSearch()
{
    if (m_cycleTimer.isActive() && m_discoveryCycle)
        finishCycle({});
}

void Engine::askIncompleteAgain()
{
    for (int index = 1; index <= m_state.found.FoundCount; ++index) {
        const DeviceEntry &entry = m_state.found.entries[static_cast<std::size_t>(index)];
        if (!RecordComplete(entry))
            m_transport.AskDeviceAgain(index);
    }
}

bool Engine::recordsComplete() const
{
    for (int index = 1; index <= m_state.found.FoundCount; ++index) {
        if (!RecordComplete(m_state.found.entries[static_cast<std::size_t>(index)]))
            return false;
    }
    return true;
}

QHostAddress Engine::deviceInterfaceAddress() const
{
    const DeviceEntry *entry = UsableEntry(m_state.found, m_state.found.SelectedDeviceIndex);
    if (!entry || entry->interfaceIndex == 0)
        return {};
    for (const LanInterface &lan : UsableInterfaces()) {
        if (lan.index == entry->interfaceIndex)
            return lan.address;
    }
    return {};
}

QString Engine::deviceInterface(int index) const
{
    const DeviceEntry *entry = UsableEntry(m_state.found, index);
    return entry ? InterfaceName(entry->interfaceIndex) : QString();
}

void Engine::watchTickElapsed()
{
    const CycleMode mode = m_mode;
    if (m_state.searchCounter != kSearchIdle)
        emit watchTick(mode, m_state.searchCounter);
    if (!m_commandsReady)
        return;
    // The cycle has ended.
    m_mode = CycleMode::Search;
    m_watchTimer.stop();
    emit cycleEnded(mode);
}

void Engine::stop()
{
    m_cycleTimer.stop();
    m_transport.CloseDatagramEndpoints();
}

// --- Commands ---------------------------------------------------------------------------------

bool Engine::wait(double seconds)
{
    const QPointer<Engine> alive(this);
    WaitSeconds(seconds);
    return alive && !m_run.closingFlag;
}

// --- Ping ----------------------------------------------------------------------------------------

namespace {

// A progress text, with the reason when the echo could not even be sent.
QString WithDiagnostic(std::string_view text, const std::string &diagnostic)
{
    return diagnostic.empty() ? Latin1(text) : Latin1(text) + " - " + Latin1(diagnostic);
}

} // namespace

std::optional<std::uint32_t> Engine::pingOne(const QString &address)
{
    const std::string text = address.toStdString();
    emit statusChanged(Latin1(PingOneStartText(text)));
    if (!wait(kPingOneWaitSeconds))
        return std::nullopt;
    const EchoReply reply = Ping(text);
    if (!wait(kPingOneWaitSeconds))
        return std::nullopt;
    emit statusChanged(WithDiagnostic(PingOneDoneText(text, reply.status), reply.diagnostic));
    return reply.status;
}

void Engine::scan(const QString &prefix, int first, int last)
{
    if (m_scanRunning)
        return;
    const QPointer<Engine> alive(this);
    m_scanRunning = true;
    m_scanStop = false;
    emit statusChanged(Latin1(kScanningText));
    std::string diagnostic; // why echoes of this scan could not be sent
    scanAddresses(prefix.toStdString(), first, last, diagnostic);
    if (!alive)
        return;
    m_scanRunning = false;
    emit statusChanged(WithDiagnostic(kScanDoneText, diagnostic));
}

void Engine::scanAddresses(const std::string &prefix, int first, int last, std::string &diagnostic)
{
    if (!wait(kScanStartWaitSeconds))
        return;
    for (int n = first; n <= last; ++n) {
        const std::string address = ScanAddress(prefix, n);
        const EchoReply reply = Ping(address);
        emit scanResult(QString::fromStdString(address), reply.status == kEchoSuccess);
        if (!reply.diagnostic.empty())
            diagnostic = reply.diagnostic;
        if (!wait(kScanStepWaitSeconds))
            return;
        emit statusChanged(
            WithDiagnostic(PingRangeStepText(address, reply.status), reply.diagnostic));
        if (m_scanStop)
            break;
    }
}

bool Engine::send(CommandKind kind, bool startCycle)
{
    m_discoveryCycle =
        kind == CommandKind::DiscoverBroadcast || kind == CommandKind::DiscoverDirect;
    // Each command starts the cycle watch afresh, so its endpoint is closed again when it ends.
    m_state.searchCounter = 1;
    if (startCycle)
        m_cycleTimer.start();
    return m_transport.SendDeviceCommand(m_connection.host, static_cast<std::int16_t>(kind),
                                         m_state.found.SelectedDeviceIndex,
                                         m_connection.remotePort) == SendOutcome::Sent;
}

QString Engine::refusal(CommandKind kind) const
{
    const int index = m_state.found.SelectedDeviceIndex;
    const std::string listedMac = index >= 1 && index <= std::ssize(m_state.listedMacs)
                                      ? m_state.listedMacs[static_cast<std::size_t>(index - 1)]
                                      : std::string();
    return Latin1(RowRefusalText(
        CheckDeviceRow(m_state.found, m_state.adapters, index, listedMac, kind), listedMac));
}

QString Engine::writeRefusal() const
{
    const DeviceEntry *entry = UsableEntry(m_state.found, m_state.found.SelectedDeviceIndex);
    const bool adapter = entry && entry->RecordVersion == kAdapterVersion;
    return refusal(adapter ? CommandKind::AdapterUpdate : CommandKind::WriteRecord);
}

bool Engine::refused(CommandKind kind)
{
    const QString text = refusal(kind);
    if (text.isEmpty())
        return false;
    emit statusChanged(text);
    return true;
}

bool Engine::decodeRow(int index, ParameterTexts &texts) const
{
    const DeviceEntry *entry = UsableEntry(m_state.found, index);
    texts.fill({});
    if (!entry)
        return false;
    if (RecordKindOf(entry->DeviceRecord) == RecordKind::SegmentedRecord) {
        DecodeSegmentedRecord(entry->DeviceRecord, texts);
        return false;
    }
    DecodeCompactRecord(entry->DeviceRecord, texts);
    return true;
}

void Engine::journalSent(CommandKind kind)
{
    const int index = m_state.found.SelectedDeviceIndex;
    const DeviceEntry *entry = UsableEntry(m_state.found, index);
    if (!m_journal || !entry)
        return;
    JournalEntry journal;
    journal.source = "window";
    journal.result = "sent";
    journal.mac = Latin1(entry->MacText);
    journal.interfaceName = InterfaceName(entry->interfaceIndex);
    ParameterTexts now;
    const bool compact = decodeRow(index, now);
    journal.ip = Latin1(now[compact ? kCompactIpv4AddressSlot : kIpAddressSlot]);
    if (kind == CommandKind::ResetDevice || kind == CommandKind::ClearConfigBuffer) {
        journal.command = kind == CommandKind::ResetDevice ? "reset" : "clear";
    } else {
        journal.command = "write";
        if (index == m_baseIndex)
            journal.changes = ChangesBetween(m_baseTexts, now, compact);
        m_baseTexts = now; // the next write's changes start from what this one sent
    }
    if (const QString error = m_journal->append(journal); !error.isEmpty()) {
        qWarning("%s", qPrintable(error));
        emit journalFailed(error);
    }
}

bool Engine::countDown(const QString &text, int from, double secondsPerStep)
{
    for (int n = from; n >= 0; --n) {
        emit statusChanged(text + QString::number(n));
        if (!wait(secondsPerStep))
            return false;
    }
    return true;
}

void Engine::update()
{
    // The sequence waits while events keep being handled: a second press cannot start another.
    if (m_sequenceRunning)
        return;
    const DeviceEntry *entry = UsableEntry(m_state.found, m_state.found.SelectedDeviceIndex);
    const bool adapter = entry && entry->RecordVersion == kAdapterVersion;
    if (refused(adapter ? CommandKind::AdapterUpdate : CommandKind::WriteRecord))
        return;
    m_sequenceRunning = true;
    const auto done = qScopeGuard([this, alive = QPointer<Engine>(this)] {
        if (alive)
            m_sequenceRunning = false;
    });
    m_run.mainReadyFlag = false;

    if (adapter) {
        m_cycleTimer.stop();
        emit statusChanged(kSendingCommandText);
        setCommandsReady(false);
        if (!wait(kCommandPause))
            return;
        send(CommandKind::AdapterUpdate, false);
        journalSent(CommandKind::AdapterUpdate);
        emit statusChanged("Ready...");
        setCommandsReady(false);
        if (!wait(kCommandPause) || !countDown("Updating...", kUpdatingFrom, kUpdatingStep))
            return;
    } else {
        m_state.searchCounter = 1;
        m_cycleTimer.start();
        emit statusChanged(kSendingCommandText);
        setCommandsReady(false);
        send(CommandKind::ClearConfigBuffer, true);
        if (!wait(kCommandPause))
            return;
        send(CommandKind::WriteRecord, true);
        send(CommandKind::ResetDevice, true); // at once, no wait
        journalSent(CommandKind::WriteRecord);
        setCommandsReady(false);
    }
    if (!countDown("Restarting...", kRestartingFrom, kRestartingStep))
        return;

    m_cycleTimer.start();
    setCommandsReady(false);
    endCycleIfNotStarted(send(CommandKind::DiscoverBroadcast, true));
    m_run.mainReadyFlag = true;
    emit updateFinished();
}

std::vector<Engine::PlannedDatagram> Engine::plannedWrite() const
{
    if (!writeRefusal().isEmpty())
        return {};
    const int index = m_state.found.SelectedDeviceIndex;
    const Destination destination = m_transport.DeviceDestination(m_connection.host, index);
    const DeviceEntry *entry = UsableEntry(m_state.found, index);
    if (entry && entry->RecordVersion == kAdapterVersion) {
        const AdapterRecord &record =
            m_state.adapters.entries[static_cast<std::size_t>(index)].AdapterRecord;
        return {{"adapter update", destination, kAdapterPort,
                 std::vector<std::uint8_t>(record.begin(), record.end())}};
    }
    std::vector<PlannedDatagram> planned;
    const auto add = [&](CommandKind kind, const QStringList &names) {
        const auto datagrams = BuildEntryCommand(m_state.found, kind, index);
        if (!datagrams)
            return;
        for (std::size_t k = 0; k < datagrams->size(); ++k)
            planned.push_back({names.value(static_cast<qsizetype>(k)), destination,
                               CommandKindDetails(kind).remotePort, (*datagrams)[k]});
    };
    add(CommandKind::ClearConfigBuffer, {"clear"});
    add(CommandKind::WriteRecord, {"record write 1/2", "record write 2/2"});
    add(CommandKind::ResetDevice, {"reset"});
    return planned;
}

bool Engine::writeSelected(bool withClear)
{
    if (m_sequenceRunning)
        return false;
    const DeviceEntry *entry = UsableEntry(m_state.found, m_state.found.SelectedDeviceIndex);
    const bool adapter = entry && entry->RecordVersion == kAdapterVersion;
    if (refused(adapter ? CommandKind::AdapterUpdate : CommandKind::WriteRecord))
        return false;
    if (adapter)
        return send(CommandKind::AdapterUpdate, false);
    m_sequenceRunning = true;
    const auto done = qScopeGuard([this, alive = QPointer<Engine>(this)] {
        if (alive)
            m_sequenceRunning = false;
    });
    if (withClear && (!send(CommandKind::ClearConfigBuffer, false) || !wait(kCommandPause)))
        return false;
    const bool written = send(CommandKind::WriteRecord, false);
    return send(CommandKind::ResetDevice, false) && written;
}

bool Engine::sendCommand(CommandKind kind)
{
    if (m_sequenceRunning || refused(kind))
        return false;
    return send(kind, false);
}

void Engine::reset()
{
    if (m_sequenceRunning || refused(CommandKind::ResetDevice))
        return;
    m_sequenceRunning = true;
    const auto done = qScopeGuard([this, alive = QPointer<Engine>(this)] {
        if (alive)
            m_sequenceRunning = false;
    });
    emit statusChanged(kSendingCommandText);
    setCommandsReady(false);
    send(CommandKind::ResetDevice, true);
    journalSent(CommandKind::ResetDevice);
    setCommandsReady(false);
    if (!countDown("Restarting...", kRestartingFrom, kRestartingStep))
        return;
    setCommandsReady(false);
    endCycleIfNotStarted(
        send(m_connection.broadcast ? CommandKind::DiscoverBroadcast : CommandKind::DiscoverDirect,
             true));
}

void Engine::clear()
{
    if (refused(CommandKind::ClearConfigBuffer))
        return;
    emit statusChanged(kSendingCommandText);
    setCommandsReady(false);
    const bool cleared = send(CommandKind::ClearConfigBuffer, true);
    if (cleared)
        journalSent(CommandKind::ClearConfigBuffer);
    endCycleIfNotStarted(cleared);
}

// --- The listed device --------------------------------------------------------------------------

RecordKind Engine::listDevice(int index)
{
    index = std::clamp(index, 1, kLastFoundIndex);
    m_state.found.SelectedDeviceIndex = static_cast<std::int16_t>(index);
    if (index != m_baseIndex) {
        m_baseIndex = index;
        decodeRow(index, m_baseTexts);
    }
    DeviceEntry &entry = m_state.found.entries[static_cast<std::size_t>(index)];
    DeviceRecord &record = entry.DeviceRecord;
    const bool shortReply = m_kindByReply && (entry.arrived & kShortReplyArrived);
    if (!shortReply && RecordKindOf(record) == RecordKind::SegmentedRecord) {
        DecodeSegmentedRecord(record, m_state.parameterTexts);
        m_state.listedRows = kParameterSlotCount;
        return RecordKind::SegmentedRecord;
    }
    // Nothing left over from an earlier segmented record of this row may show once a short
    // reply holds it. A row still waiting for its fragment 0 lists as compact too, but keeps
    // the fragments that came: they are the device's own and a later fragment 0 completes them.
    constexpr std::uint8_t kFragments = kFragment0Arrived | kFragment1Arrived | kFragment2Arrived;
    if ((entry.arrived & kShortReplyArrived) || !(entry.arrived & kFragments)) {
        ClearBeyondCompactRecord(record);
        entry.arrived &= static_cast<std::uint8_t>(~kFragments);
    }
    DecodeCompactRecord(record, m_state.parameterTexts);
    m_state.listedRows = kCompactSlotCount;
    return RecordKind::CompactRecord;
}

// --- Edits of the listed device's parameters -----------------------------------------------------

ApplyResult Engine::applyParameter(int slot, std::string_view text)
{
    const ApplyResult result =
        ApplyParameter(m_state.found, m_state.adapters, m_state.parameterTexts, slot, text,
                       m_state.found.SelectedDeviceIndex);
    if (result.ok)
        emit parameterEdited(slot, Latin1(text));
    return result;
}

std::optional<SlotEditRefusal> Engine::applyParameters(std::span<const ParameterEdit> edits)
{
    const auto refused =
        ApplyParametersWhole(m_state.found, m_state.adapters, m_state.parameterTexts,
                             m_state.listedRows, edits, m_state.found.SelectedDeviceIndex);
    if (refused)
        return refused;
    for (const ParameterEdit &edit : edits)
        emit parameterEdited(edit.position, Latin1(edit.text));
    return std::nullopt;
}

std::optional<SlotEditRefusal> Engine::restoreRecord(const DeviceRecord &backup)
{
    const int index = m_state.found.SelectedDeviceIndex;
    if (!UsableEntry(m_state.found, index))
        return SlotEditRefusal{0, kNoDeviceMessage};
    DeviceEntry *entry = &m_state.found.entries[static_cast<std::size_t>(index)];
    if (entry->RecordVersion == kAdapterVersion) {
        ParameterTexts texts;
        DecodeSegmentedRecord(backup, texts);
        std::vector<ParameterEdit> edits;
        for (int slot = 0; slot < kParameterSlotCount; ++slot) {
            if (AdapterRecordHolds(slot))
                edits.push_back({slot, texts[static_cast<std::size_t>(slot)]});
        }
        if (const auto refused = applyParameters(edits))
            return refused;
    } else {
        DeviceRecord record = backup;
        const DeviceRecord &own = entry->DeviceRecord;
        std::copy_n(own.begin() + kMacAddressOffset, kMacSize, record.begin() + kMacAddressOffset);
        std::copy_n(own.begin() + kDeviceIdentifierOffset, kDeviceIdentifierSize,
                    record.begin() + kDeviceIdentifierOffset);
        entry->DeviceRecord = record;
    }
    listDevice(index);
    return std::nullopt;
}

SettingsUpdateResult Engine::updateNetworkSettings(const DeviceSettingsFields &fields)
{
    using Outcome = SettingsUpdateResult::Outcome;
    m_mode = CycleMode::Search;
    if (!ValidateNetworkSettings(fields.ipAddress, fields.subnet, fields.gateway))
        return {Outcome::Refused, Latin1(kInvalidNetworkSettingsMessage)};
    const std::span<const std::string> listed(
        m_state.parameterTexts.data(),
        static_cast<std::size_t>(std::clamp(m_state.listedRows, 0, kParameterSlotCount)));
    const std::vector<ParameterEdit> edits = PlanParameterEdits(fields, listed);
    if (edits.empty())
        return {Outcome::NoChange, Latin1(kNoChangeMessage)};
    // A record that is not wholly this device's own (a lost reply) is not written back.
    if (const QString text = writeRefusal(); !text.isEmpty())
        return {Outcome::Refused, text};
    if (const auto refused = applyParameters(edits))
        return {Outcome::Refused, Latin1(NetworkSettingsRefusalText(*refused))};

    m_mode = CycleMode::Update;
    emit settingsUpdateStarting();
    startWatch();
    update(); // the update cycle's watch tells its end (cycleEnded with CycleMode::Update)
    return {Outcome::Started, Latin1(kUpdatingMessage)};
}

// --- The baud command ----------------------------------------------------------------------------

void Engine::setBaud()
{
    // The call waits for its connection while events keep being handled: a second call in that
    // time would close the stream under the first one, so it is ignored.
    if (m_baudWait)
        return;
    TcpEndpoint &stream = m_transport.TCP5300Cmd();
    stream.Close();
    // Slot 4 holds the address of the device listed last (empty before any listing, which then
    // fails to connect like any other unusable address).
    const QString host = Latin1(m_state.parameterTexts[kIpAddressSlot]);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&stream, &TcpEndpoint::connected, &loop, &QEventLoop::quit);
    connect(&stream, &TcpEndpoint::failed, &loop, &QEventLoop::quit);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    stream.ConnectTo(host, kBaudCommandPort, deviceInterfaceAddress());
    if (stream.State() == StreamState::Connecting) {
        m_baudWait = &loop;
        limit.start(kBaudConnectLimitMs);
        loop.exec();
        m_baudWait = nullptr;
    }
    if (m_run.closingFlag) {
        stream.Close(); // nothing is sent from a closing window
        return;
    }
    if (stream.State() == StreamState::Connecting)
        stream.Close(); // the time limit ran out: the attempt is abandoned
    if (stream.State() != StreamState::Connected)
        return;
    emit statusChanged("Sending Setbuad command...");
    m_transport.SendDeviceCommand(host, static_cast<std::int16_t>(CommandKind::SetBaud),
                                  m_state.found.SelectedDeviceIndex, QString());
}

void Engine::closeBaudStream()
{
    m_transport.TCP5300Cmd().Close();
    if (m_baudWait)
        m_baudWait->quit();
}

} // namespace netvora
