/*
 * Runs the tool's commands on the device in the selected table row. For each command it checks
 * that the row may take it, sends it through the transport, records it in the journal, and shows a
 * count-down while the device restarts before discovering again. Its waits keep handling events,
 * so a second press could start again partway through. Hold guards stop that by setting a busy bit
 * for the whole sequence: kSequence for update, writeSelected and reset, and kBaudWait for
 * setBaud. Each send also restarts the cycle watch, and the sequence keeps turning commandsReady
 * off while it runs.
 */
#include "engine/command_sequence.h"

#include "engine/device_table.h"
#include "engine/latin1.h"
#include "engine/run_wait.h"
#include "engine/write_planner.h"
#include "net/lan_interfaces.h"

#include <QEventLoop>
#include <QTimer>

namespace netvora {
namespace {

constexpr double kCommandPause = 0.5;   // seconds between the clear and the record write
constexpr double kUpdatingStep = 0.5;   // seconds per step of the adapter update count-down
constexpr double kRestartingStep = 1.0; // seconds per step of the restart count-down
// The count-downs include zero: "Updating..." shows 5 to 0 in 6 half-second steps (3 s), and
// "Restarting..." shows 10 to 0 in 11 one-second steps (11 s).
constexpr int kUpdatingFrom = 5;
constexpr int kRestartingFrom = 10;
constexpr const char *kSendingCommandText = "Sending command...";

} // namespace

// The bit is set for as long as the Hold lives; the destructor clears only this bit, so a
// kBaudWait hold and a kSequence hold do not release each other.
CommandSequence::Hold::Hold(CommandSequence &owner, Busy what) : m_owner(&owner), m_what(what)
{
    owner.m_busy |= what;
}

CommandSequence::Hold::~Hold()
{
    if (m_owner)
        m_owner->m_busy &= ~static_cast<unsigned>(m_what);
}

// Returns nothing when the bit is already held. Otherwise the Hold is built in place inside the
// optional, so the bit is released exactly once, when the caller's optional goes out of scope on
// any return path.
std::optional<CommandSequence::Hold> CommandSequence::hold(Busy what)
{
    if (m_busy & what)
        return std::nullopt;
    return std::optional<Hold>(std::in_place, *this, what);
}

CommandSequence::CommandSequence(RunState &run, DeviceTransport &transport, DeviceTable &devices,
                                 DeviceCycle &cycle, const Connection &connection, QObject *parent)
    : QObject(parent), m_run(run), m_transport(transport), m_devices(devices), m_cycle(cycle),
      m_connection(connection)
{
}

// Every caller treats false as the signal to drop the rest of its sequence without sending further
// commands.
bool CommandSequence::wait(double seconds)
{
    return WaitWhileRunning(this, m_run, seconds);
}

bool CommandSequence::send(CommandKind kind, bool startCycle)
{
    // Each command starts the cycle watch afresh, so its endpoint is closed again when it ends.
    m_cycle.beginCommand(kind, startCycle);
    // True only when the transport reports Sent; the command goes to the connection's host and
    // port for the selected row.
    return m_transport.SendDeviceCommand(m_connection.host, kind, m_devices.selectedIndex(),
                                         m_connection.remotePort) == SendOutcome::Sent;
}

// With no usable entry in the selected row this is false, so the caller takes the record-write
// path, and refusal() then explains why nothing can be sent.
bool CommandSequence::adapterSelected() const
{
    const DeviceEntry *entry = UsableEntry(m_devices.found(), m_devices.selectedIndex());
    return entry && entry->RecordVersion == kAdapterVersion;
}

QString CommandSequence::refusal(CommandKind kind) const
{
    // Rows are numbered from 1 (row 1 is foundMacs()[0]); an index outside the list gives an empty
    // MAC. An empty result means the command may go; the two checks below apply only when a device
    // is in the row.
    const int index = m_devices.selectedIndex();
    const std::vector<std::string> &found = m_devices.foundMacs();
    const std::string rowMac = index >= 1 && index <= std::ssize(found)
                                   ? found[static_cast<std::size_t>(index - 1)]
                                   : std::string();
    const RowCheck check =
        CheckDeviceRow(m_devices.found(), m_devices.adapters(), index, rowMac, kind);
    // A command goes only to the device whose values the user sees: a rediscovery may have put
    // another one in the selected row.
    if (check != RowCheck::NoDevice && !m_devices.listedStillSelected())
        return Latin1(kListChangedText);
    // Two devices answer with this MAC address: a command would reach either or both.
    if (check != RowCheck::NoDevice && !m_devices.otherPlacesOf(index).empty())
        return QString("Not sent: %1 answers from two places; two devices share it.")
            .arg(Latin1(rowMac));
    return Latin1(RowRefusalText(check, rowMac));
}

QString CommandSequence::writeRefusal() const
{
    // Picks the same command kind that update() and writeSelected() would send, so the text
    // matches the refusal they would give.
    return refusal(adapterSelected() ? CommandKind::AdapterUpdate : CommandKind::WriteRecord);
}

bool CommandSequence::refused(CommandKind kind)
{
    const QString text = refusal(kind);
    if (text.isEmpty())
        return false;
    emit statusChanged(text);
    return true;
}

QString CommandSequence::journal(JournalEntry entry) const
{
    // Empty when there is no journal; otherwise append's text, which journalSent treats as an
    // error whenever it is not empty.
    if (!m_journal)
        return {};
    entry.source = m_journalSource;
    return m_journal->append(entry);
}

void CommandSequence::journalSent(CommandKind kind, const std::vector<SlotChange> &changes)
{
    // Does nothing without a journal or without a view of the row. Every kind other than reset and
    // clear, the adapter update included, is journalled as "write" with its changes.
    const int index = m_devices.selectedIndex();
    const auto device = m_devices.viewOfRow(index);
    if (!m_journal || !device)
        return;
    JournalEntry entry;
    entry.result = "sent";
    entry.mac = Latin1(device->handle.mac);
    entry.interfaceName = device->interfaceName;
    entry.ip = Latin1(device->ip);
    if (kind == CommandKind::ResetDevice || kind == CommandKind::ClearConfigBuffer) {
        entry.command = kind == CommandKind::ResetDevice ? "reset" : "clear";
    } else {
        entry.command = "write";
        entry.changes = changes;
        m_devices.rebase(index); // the next write's changes start from what this one sent
    }
    // An append error is reported instead of the exposure check; exposure is looked at only after
    // a successful append.
    if (const QString error = journal(entry); !error.isEmpty()) {
        qWarning("%s", qPrintable(error));
        emit journalFailed(error);
    } else if (const QString exposed = m_journal->exposure(); !exposed.isEmpty()) {
        qWarning("%s", qPrintable(exposed));
        emit journalExposed(exposed);
    }
}

bool CommandSequence::countDown(const QString &text, int from, double secondsPerStep)
{
    // Counts from `from` down to 0 inclusive, for from + 1 steps, and stops at the first wait that
    // fails.
    for (int n = from; n >= 0; --n) {
        emit statusChanged(text + QString::number(n));
        if (!wait(secondsPerStep))
            return false;
    }
    return true;
}

void CommandSequence::update()
{
    // The sequence waits while events keep being handled: a second press cannot start another.
    const auto held = hold(kSequence);
    if (!held)
        return;
    // The adapter path sends one update and counts "Updating..." before the restart count. The
    // record path sends clear, pauses, then sends the write and the reset. If any wait fails, the
    // sequence returns with mainReadyFlag still false and without emitting updateFinished.
    const bool adapter = adapterSelected();
    if (refused(adapter ? CommandKind::AdapterUpdate : CommandKind::WriteRecord))
        return;
    // The journal's changes: the record as the table holds it now, against what the device
    // listed when it was listed.
    std::vector<SlotChange> changes;
    // The changes are planned before anything is sent, and only when a journal exists.
    if (m_journal) {
        const auto device = m_devices.handleOf(m_devices.selectedIndex());
        if (const PlannedWrite plan = PlanWrite(m_devices, *device, {}, nullptr, {}))
            changes = plan->changes;
    }
    m_run.mainReadyFlag = false;

    if (adapter) {
        m_cycle.pause();
        emit statusChanged(kSendingCommandText);
        m_cycle.setCommandsReady(false);
        if (!wait(kCommandPause))
            return;
        send(CommandKind::AdapterUpdate, false);
        journalSent(CommandKind::AdapterUpdate, changes);
        emit statusChanged("Ready...");
        m_cycle.setCommandsReady(false);
        if (!wait(kCommandPause) || !countDown("Updating...", kUpdatingFrom, kUpdatingStep))
            return;
    } else {
        m_cycle.restart();
        emit statusChanged(kSendingCommandText);
        m_cycle.setCommandsReady(false);
        send(CommandKind::ClearConfigBuffer, true);
        if (!wait(kCommandPause))
            return;
        send(CommandKind::WriteRecord, true);
        send(CommandKind::ResetDevice, true); // at once, no wait
        journalSent(CommandKind::WriteRecord, changes);
        m_cycle.setCommandsReady(false);
    }
    if (!countDown("Restarting...", kRestartingFrom, kRestartingStep))
        return;

    m_cycle.restart();
    m_cycle.setCommandsReady(false);
    // endIfNotStarted is told whether the discovery request went out.
    m_cycle.endIfNotStarted(send(CommandKind::DiscoverBroadcast, true));
    m_run.mainReadyFlag = true;
    emit updateFinished();
}

// Returns whether the commands were sent, with a reason only when it refused. leaving() runs only
// after every check passes and before the first send.
WriteSent CommandSequence::writeSelected(bool withClear, const std::function<void()> &leaving)
{
    const auto held = hold(kSequence);
    if (!held)
        return {false, "another command is still running; nothing was sent"};
    const bool adapter = adapterSelected();
    if (const QString text =
            refusal(adapter ? CommandKind::AdapterUpdate : CommandKind::WriteRecord);
        !text.isEmpty())
        return {false, text};
    if (leaving)
        leaving();
    // The adapter path sends only the update, with no clear and no reset.
    if (adapter)
        return {send(CommandKind::AdapterUpdate, false), {}};
    if (withClear && (!send(CommandKind::ClearConfigBuffer, false) || !wait(kCommandPause)))
        return {false, {}};
    const bool written = send(CommandKind::WriteRecord, false);
    // The reset is sent first in this expression, so it goes out even when the write failed; the
    // result is true only when both were sent.
    return {send(CommandKind::ResetDevice, false) && written, {}};
}

WriteSent CommandSequence::sendCommand(CommandKind kind, const std::function<void()> &leaving)
{
    // Checks the busy bit but does not take it, and sends without a journal entry or a cycle
    // start.
    if (m_busy & kSequence)
        return {false, "another command is still running; nothing was sent"};
    if (const QString text = refusal(kind); !text.isEmpty())
        return {false, text};
    if (leaving)
        leaving();
    return {send(kind, false), {}};
}

void CommandSequence::reset()
{
    const auto held = hold(kSequence);
    if (!held || refused(CommandKind::ResetDevice))
        return;
    emit statusChanged(kSendingCommandText);
    m_cycle.setCommandsReady(false);
    send(CommandKind::ResetDevice, true);
    journalSent(CommandKind::ResetDevice, {});
    m_cycle.setCommandsReady(false);
    if (!countDown("Restarting...", kRestartingFrom, kRestartingStep))
        return;
    m_cycle.setCommandsReady(false);
    // Discovery goes out broadcast or direct as the connection is set.
    m_cycle.endIfNotStarted(
        send(m_connection.broadcast ? CommandKind::DiscoverBroadcast : CommandKind::DiscoverDirect,
             true));
}

void CommandSequence::clear()
{
    // Takes no hold; the journal entry is written only when the clear was actually sent.
    if (refused(CommandKind::ClearConfigBuffer))
        return;
    emit statusChanged(kSendingCommandText);
    m_cycle.setCommandsReady(false);
    const bool cleared = send(CommandKind::ClearConfigBuffer, true);
    if (cleared)
        journalSent(CommandKind::ClearConfigBuffer, {});
    m_cycle.endIfNotStarted(cleared);
}

// --- The baud command ----------------------------------------------------------------------------

QHostAddress CommandSequence::deviceInterfaceAddress() const
{
    const DeviceEntry *entry = UsableEntry(m_devices.found(), m_devices.selectedIndex());
    // A null address is returned when no entry is usable, when the entry has no interface index,
    // or when that interface is no longer listed among the usable ones.
    if (!entry || entry->interfaceIndex == 0)
        return {};
    for (const LanInterface &lan : UsableInterfaces()) {
        if (lan.index == entry->interfaceIndex)
            return lan.address;
    }
    return {};
}

void CommandSequence::setBaud()
{
    // The call waits for its connection while events keep being handled: a second call in that
    // time would close the stream under the first one, so it is ignored.
    const auto held = hold(kBaudWait);
    if (!held)
        return;
    TcpEndpoint &stream = m_transport.TCP5300Cmd();
    // Any stream from an earlier call is closed before the new connection is made.
    stream.close();
    // Slot 4 holds the address of the device listed last (empty before any listing, which then
    // fails to connect like any other unusable address).
    const QString host = Latin1(m_devices.listedTexts()[kIpAddressSlot]);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&stream, &TcpEndpoint::connected, &loop, &QEventLoop::quit);
    connect(&stream, &TcpEndpoint::failed, &loop, &QEventLoop::quit);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    stream.connectTo(host, kBaudCommandPort, deviceInterfaceAddress());
    // The local loop runs only if connectTo left the stream still connecting. It ends on
    // connected, failed, the time limit, or closeBaudStream quitting it through m_baudWait.
    if (stream.state() == StreamState::Connecting) {
        m_baudWait = &loop;
        limit.start(kBaudConnectLimitMs);
        loop.exec();
        m_baudWait = nullptr;
    }
    if (m_run.closingFlag) {
        stream.close(); // nothing is sent from a closing window
        return;
    }
    if (stream.state() == StreamState::Connecting)
        stream.close(); // the time limit ran out: the attempt is abandoned
    if (stream.state() != StreamState::Connected)
        return;
    emit statusChanged("Sending Setbuad command...");
    // The baud command is sent with an empty remote port string.
    m_transport.SendDeviceCommand(host, CommandKind::SetBaud, m_devices.selectedIndex(), QString());
}

void CommandSequence::closeBaudStream()
{
    m_transport.TCP5300Cmd().close();
    // Quitting the wait lets setBaud resume; it then finds the stream not connected and returns.
    if (m_baudWait)
        m_baudWait->quit();
}

} // namespace netvora
