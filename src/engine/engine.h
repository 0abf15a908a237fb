#pragma once
// The engine: the one owner of the run's device state and of the cycles that drive the devices,
// without widgets. A façade over its parts, each owning its own state: the device table (this
// search's devices, the listed device and its edits), the search cycle (its tick, rounds and
// watch), the command sequence (update, reset, clear, the verified writes, the baud command) and
// the device tools (ping, scan). The windows and the command line hold the engine, give it the
// connection and their clicks, read its devices through const views, and show what its signals
// tell.

#include "core/devices/simple_setup.h"
#include "core/protocol/parameter_apply.h"
#include "engine/command_sequence.h"
#include "engine/device_cycle.h"
#include "engine/device_table.h"
#include "engine/device_tools.h"
#include "engine/journal.h"
#include "engine/run_state.h"
#include "engine/tool_state.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace netvora {

// What became of a network-settings update (the device settings panel's "Update").
struct SettingsUpdateResult
{
    enum class Outcome
    {
        Refused,  // nothing changed; message says why
        NoChange, // the panel equals the device's parameters; nothing sent
        Started,  // the record took the edits and the update cycle ran
    };
    Outcome outcome = Outcome::Refused;
    QString message;
};

class Engine : public QObject
{
    Q_OBJECT
public:
    explicit Engine(RunState &run, QObject *parent = nullptr);

    const RunState &run() const { return m_run; }
    const ToolState &state() const { return m_devices.state(); }
    const DeviceTable &devices() const { return m_devices; }

    void setConnection(const Connection &connection) { m_connection = connection; }
    const Connection &connection() const { return m_connection; }
    // The journal, and the source its lines name ("window", "cli"). update(), reset() and clear()
    // journal what they send with the result "sent"; a front end that verifies its writes
    // journals them itself through journal(). None: nothing is journaled. A journal that cannot
    // be written is told by journalFailed() and never stops the write.
    void setJournal(std::optional<Journal> journal, const QString &source = "window")
    {
        m_commands.setJournal(std::move(journal), source);
    }
    // The one writer of the journal, for both front ends: appends the entry with the journal's
    // source. Empty, or why it was not written (the write it records is not affected).
    QString journal(const JournalEntry &entry) const { return m_commands.journal(entry); }
    // Restricts searches to the named interfaces (empty: every usable interface).
    void setInterfaceNames(const QStringList &names) { m_transport.setInterfaceNames(names); }
    // How many rounds a search adds, inside its cycle, to catch lost replies: 0 none, 1 the
    // devices with an incomplete record are asked again, 2 (the default) and also a last
    // broadcast with the adapter query.
    void setSearchRounds(int rounds) { m_cycle.setSearchRounds(rounds); }
    int searchRounds() const { return m_cycle.searchRounds(); }
    // Whether a search sends the second-generation adapter query together with its first
    // discovery request (the window asks at its tenth tick only).
    void setAdapterQueryAtStart(bool atStart) { m_cycle.setAdapterQueryAtStart(atStart); }
    // Whether a record's kind follows the reply that filled it: a short reply lists as a compact
    // record even when its first byte is "P" (the window tells the kinds by that byte alone, so
    // a short reply whose check code begins with "P" lists as a segmented record there).
    void setKindByReply(bool byReply) { m_devices.setKindByReply(byReply); }
    // For a command line that waits for the answers on a segment of many devices: the rounds
    // follow the replies (DeviceCycle::setAdaptiveRounds), the replies are read on a thread as
    // they come (UdpEndpoint::setReadOnThread), a broadcast goes out once per interface
    // (DeviceTransport::setOneBroadcastCopy), and a search lists up to lastRow devices (the
    // window: 255).
    void setAdaptiveRounds(bool adaptive) { m_cycle.setAdaptiveRounds(adaptive); }
    DeviceCycle::RoundsSent adaptiveRoundsSent() const { return m_cycle.adaptiveRoundsSent(); }
    void setReadOnThread(bool onThread) { m_transport.setReadOnThread(onThread); }
    void setOneBroadcastCopy(bool one) { m_transport.setOneBroadcastCopy(one); }
    void setLastRow(int lastRow) { m_devices.setLastRow(lastRow); }
    int lastRow() const { return m_devices.lastRow(); }

    // --- This search's devices, read without selecting them -----------------------------------

    // How many devices this search has listed.
    int deviceCount() const { return m_devices.count(); }
    // Whether every device of this search has its whole record.
    bool recordsComplete() const { return m_devices.recordsComplete(); }
    // The name of the interface the device of row index answered on ("" when unknown).
    QString deviceInterface(int index) const { return m_devices.deviceInterface(index); }
    // The MAC texts in the order the devices of this search were first heard from (the found
    // list; position k is table row k + 1).
    QStringList listedDevices() const { return m_devices.listedDevices(); }
    std::optional<DeviceHandle> handleOf(int index) const { return m_devices.handleOf(index); }
    std::optional<DeviceView> view(const DeviceHandle &device) const
    {
        return m_devices.view(device);
    }
    std::optional<DeviceView> viewOfRow(int index) const { return m_devices.viewOfRow(index); }
    std::vector<std::string> conflictsOf(const DeviceHandle &device) const
    {
        return m_devices.conflictsOf(device);
    }

    // --- The search cycle --------------------------------------------------------------------

    // Starts a search of the connection's target: the tables are reset, the discovery request
    // leaves and the cycle ticks. False when nothing could be sent; the cycle has then ended.
    bool startSearch() { return m_cycle.startSearch(); }
    // Sends the running search's request to one more host (a device's own address): a look for
    // several devices at once. False when nothing was sent (no search runs).
    bool askAt(const QString &host) { return m_transport.askAt(host); }
    // Starts the 1 s watch of the cycle for a front end that follows it (the simple view).
    void startWatch() { m_cycle.startWatch(); }
    void setCycleMode(CycleMode mode) { m_cycle.setMode(mode); }
    CycleMode cycleMode() const { return m_cycle.mode(); }
    // The cycle's tick count, or kSearchIdle between cycles.
    int counter() const { return m_cycle.counter(); }
    // The cycle timer runs: a search or command cycle has not ended yet.
    bool cycleRunning() const { return m_cycle.running(); }
    // Whether the running search has sent all its rounds (true between searches): a choice that
    // needs every device of the segment (a name that must be unique, a free address) waits for
    // this, and for the quiet after it.
    bool roundsSent() const { return m_cycle.searchRoundsSent(); }
    // Whether the commands may be used: false from the start of a cycle or sequence until its
    // end. The window's command panel shows it.
    bool commandsReady() const { return m_cycle.commandsReady(); }
    // Ends the running search at once, as its last tick does (endpoints closed, counter idle,
    // commands ready), for a front end that has heard enough. Nothing when no cycle runs.
    void endSearch() { m_cycle.endSearch(); }
    // The tables start afresh as at the start of a search, without sending anything (for a
    // front end that hands the engine replies itself).
    void resetDevices() { m_devices.reset(); }
    // Closing: no more cycles, every datagram endpoint closed.
    void stop() { m_cycle.stop(); }

    // --- Commands to the selected device -----------------------------------------------------

    void update() { m_commands.update(); } // writes the edited record back, restarts, rediscovers
    void reset() { m_commands.reset(); }   // restarts the device and rediscovers
    void clear() { m_commands.clear(); }   // clears the device's configuration buffer

    // --- The same writes for a front end that verifies them itself --------------------------

    // A write of the device with the edits, planned as a value before anything is sent: the
    // record it gets, what it lists afterwards, the changes and the datagrams; or why not (the
    // device is not in this search, its record is not wholly its own, a value is refused).
    // Nothing of the engine changes.
    PlannedWrite planWrite(const DeviceHandle &device, std::span<const ParameterEdit> edits) const;
    // The same for a backed-up record. The device's own backup (its MAC address): the record
    // takes the backup's bytes but keeps the device's MAC address and identifier. Another
    // device's backup: only the values the editor changes, as edits, without the hardware ID and
    // maker serial; refused unless both are of one known family. A second-generation adapter,
    // whose update carries only its adapter record, takes the backup's values of those
    // parameters (as edits).
    PlannedWrite planRestore(const DeviceHandle &device, const DeviceRecord &backup) const;
    // Sends a planned write as update() does, without the restart count-down and the
    // rediscovery: the device takes the plan's record (it is selected and listed with it), then
    // the clear, half a second, the write and at once the reset (a second-generation adapter:
    // its adapter update). withClear false: without the clear and its half second (the caller
    // sent the clears of several devices and waited once). Not sent when refused (the refusal
    // says why), when the device is no longer where the plan found it, or when nothing could be
    // sent. leaving (when given) runs right before the first datagram leaves, once nothing
    // refuses the write: where a front end journals it.
    WriteSent send(const WritePlan &plan, bool withClear = true,
                   const std::function<void()> &leaving = {});

    // Sends one reset or clear to the selected device at once, without the window's sequence.
    // Not sent when refused (the refusal says why) or nothing could be sent. leaving: as send's.
    WriteSent sendCommand(CommandKind kind, const std::function<void()> &leaving = {})
    {
        return m_commands.sendCommand(kind, leaving);
    }

    // --- The listed device ---------------------------------------------------------------------

    // Selects the device of table row index (1..) and decodes its record into the parameter
    // texts: 33 rows for a segmented record, 11 for a compact one (listedRowCount). Gives the kind.
    RecordKind listDevice(int index) { return m_devices.listDevice(index); }

    // --- Changes to the listed device ----------------------------------------------------------

    // One parameter of the selected device, as the editor's Apply sets it. Nothing changes
    // when the text is refused (the result says why).
    ApplyResult applyParameter(int slot, std::string_view text)
    {
        return m_devices.applyParameter(slot, text);
    }
    // Every edit to the selected device, or none: the record, the adapter entry and the listed
    // texts change only when every edit is accepted.
    std::optional<SlotEditRefusal> applyParameters(std::span<const ParameterEdit> edits)
    {
        return m_devices.applyParameters(edits);
    }
    // Bytes of a device's record replaced by hand (the raw bytes tool); false when the device is
    // not in this search or the bytes do not lie inside the record.
    bool setRecordBytes(const DeviceHandle &device, int offset, std::span<const std::uint8_t> bytes)
    {
        return m_devices.setRecordBytes(device, offset, bytes);
    }

    // The device settings panel's Update: compares the fields with the listed parameters,
    // applies the changed ones (all or none) and, when there were any, runs the update cycle
    // (cycle mode Update, watched) that writes the record, restarts the device and finds it
    // again. settingsUpdateStarting() comes before the cycle's first wait. The result of a
    // started update comes once its sequence ended; the caller must not rely on anything but
    // the result then (the run may have closed meanwhile).
    SettingsUpdateResult updateNetworkSettings(const DeviceSettingsFields &fields);

    // --- The baud command -----------------------------------------------------------------------

    // "SetBaud": connects the baud command stream to the address of the device listed last, on
    // the baud command port, waiting while events keep being handled (at most
    // kBaudConnectLimitMs), and once connected sends it the setbaud packet. A second call while
    // one waits is ignored. The connection stays open until the next call, the device closes it,
    // or closeBaudStream().
    void setBaud() { m_commands.setBaud(); }
    // Closes the stream and ends a connection wait (the window is closing).
    void closeBaudStream() { m_commands.closeBaudStream(); }

    // --- Ping ---------------------------------------------------------------------------------

    std::optional<std::uint32_t> pingOne(const QString &address)
    {
        return m_tools.pingOne(address);
    }
    void scan(const QString &prefix, int first, int last) { m_tools.scan(prefix, first, last); }
    void stopScan() { m_tools.stopScan(); }
    bool scanRunning() const { return m_tools.scanRunning(); }

    // Waits while events keep being handled. False once the run is closing, which ends a
    // sequence (nothing more is sent), or when the engine itself went away meanwhile: the caller
    // then returns at once without touching any member.
    bool wait(double seconds);

signals:
    void statusChanged(const QString &text); // the progress and outcome of cycles and commands
    void commandsReadyChanged(bool ready);   // see commandsReady()
    void discoveryStarting(bool broadcast);  // the found list starts afresh
    // A device's first reply in this search, and the interface it came in on ("" unknown).
    void deviceFound(const QString &mac, const QString &interfaceName);
    void shortReplyCounted(const QString &count); // after a short reply: its row index + 1
    void receptionFailed(); // a datagram too short for its format, a full table
    // The device's MAC address answered from a second place: two devices share it (see
    // DeviceView::elsewhere); commands to it are refused.
    void placeConflict(const QString &mac);
    void datagramArrived(); // any datagram on the discovery or the adapter endpoint
    void acknowledged();    // a device acknowledged a record write
    void watchTick(CycleMode mode, int counter); // each second while a watched cycle runs
    void cycleEnded(CycleMode mode);             // the watched cycle has ended
    void searchRoundsSent(); // the search's last round has been sent (see roundsSent())
    void updateFinished();   // an update sequence sent its rediscovery
    void preparationFailed(const QString &message);         // an endpoint could not be prepared
    void scanResult(const QString &address, bool answered); // one address of a scan
    // A listed parameter took a new text (a slot without a record field, such as the MAC
    // address, only shows it).
    void parameterEdited(int slot, const QString &text);
    void recordChanged(int row);                // record bytes changed by hand
    void settingsUpdateStarting();              // a network-settings update begins
    void journalFailed(const QString &message); // a write was not journaled (see setJournal)
    // A write was journaled in a journal others than its owner may read (its mode is left).
    void journalExposed(const QString &message);

private:
    RunState &m_run;
    Connection m_connection;
    DeviceTable m_devices;
    DeviceTransport m_transport;
    DeviceCycle m_cycle;
    CommandSequence m_commands;
    DeviceTools m_tools;
};

} // namespace netvora
