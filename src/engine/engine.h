#pragma once
// The engine: the one owner of the run's device state and of the cycles that drive the devices,
// without widgets. It holds the found-device and adapter tables and the parameter texts of the
// device listed last, receives the devices' datagrams, runs the search cycle (its 300 ms tick,
// the adapter query, the end after 20 ticks) and the 1 s watch of a cycle, and the update, reset
// and clear sequences with their restart wait and rediscovery. The windows (and any other front
// end) give it the connection and their clicks, and show what its signals tell.

#include "core/devices/simple_setup.h"
#include "core/protocol/parameter_apply.h"
#include "engine/journal.h"
#include "engine/run_state.h"
#include "engine/tool_state.h"
#include "net/device_transport.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class QEventLoop;

namespace netvora {

// Where commands go: the connection's address text, its port field and the broadcast choice.
struct Connection
{
    QString host;
    QString remotePort;
    bool broadcast = true;
};

// What the watched cycle is for: a search, or the record update that the network settings
// started (its end then reads "Update...Done").
enum class CycleMode
{
    Search,
    Update,
};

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

// How long the baud command waits for the device to take the connection before giving up
// silently, as after a refused connection. The system's own limit is minutes.
inline constexpr int kBaudConnectLimitMs = 5000; // milliseconds

class Engine : public QObject
{
    Q_OBJECT
public:
    explicit Engine(RunState &run, QObject *parent = nullptr);

    RunState &run() { return m_run; }
    ToolState &state() { return m_state; }
    const ToolState &state() const { return m_state; }
    DeviceTransport &transport() { return m_transport; }

    void setConnection(const Connection &connection) { m_connection = connection; }
    // Where update(), reset() and clear() journal what they send (source "window", result
    // "sent"); none: nothing is journaled. A journal that cannot be written is told by
    // journalFailed() and never stops the write.
    void setJournal(std::optional<Journal> journal) { m_journal = std::move(journal); }
    // Restricts searches to the named interfaces (empty: every usable interface).
    void setInterfaceNames(const QStringList &names) { m_transport.SetInterfaceNames(names); }
    // How many rounds a search adds, inside its cycle, to catch lost replies: 0 none, 1 the
    // devices with an incomplete record are asked again, 2 (the default) and also a last
    // broadcast with the adapter query.
    void setSearchRounds(int rounds) { m_searchRounds = rounds; }
    int searchRounds() const { return m_searchRounds; }
    // Whether a search sends the second-generation adapter query together with its first
    // discovery request (the window asks at its tenth tick only).
    void setAdapterQueryAtStart(bool atStart) { m_adapterQueryAtStart = atStart; }
    // Whether a record's kind follows the reply that filled it: a short reply lists as a compact
    // record even when its first byte is "P" (the window tells the kinds by that byte alone, so
    // a short reply whose check code begins with "P" lists as a segmented record there).
    void setKindByReply(bool byReply) { m_kindByReply = byReply; }
    // Whether every device of this search has its whole record.
    bool recordsComplete() const;
    // The name of the interface the device of row index answered on ("" when unknown).
    QString deviceInterface(int index) const;
    const Connection &connection() const { return m_connection; }

    // The MAC texts in the order the devices of this search were first heard from (the found
    // list; position k is table row k + 1).
    QStringList listedDevices() const;

    // --- The search cycle --------------------------------------------------------------------

    // Starts a search of the connection's target: the tables are reset, the discovery request
    // leaves and the cycle ticks. False when nothing could be sent; the cycle has then ended.
    bool startSearch();
    // Starts the 1 s watch of the cycle for a front end that follows it (the simple view).
    void startWatch();
    void setCycleMode(CycleMode mode) { m_mode = mode; }
    CycleMode cycleMode() const { return m_mode; }
    // The cycle's tick count, or kSearchIdle between cycles.
    int counter() const { return m_state.searchCounter; }
    // The cycle timer runs: a search or command cycle has not ended yet.
    bool cycleRunning() const { return m_cycleTimer.isActive(); }
    // Whether the commands may be used: false from the start of a cycle or sequence until its
    // end. The window's command panel shows it.
    bool commandsReady() const { return m_commandsReady; }
    // Ends the running search at once, as its last tick does (endpoints closed, counter idle,
    // commands ready), for a front end that has heard enough. Nothing when no cycle runs.
    void endSearch();
    // Closing: no more cycles, every datagram endpoint closed.
    void stop();

    // --- Commands to the selected device -----------------------------------------------------

    void update(); // writes the edited record back (or the adapter's), restarts and rediscovers
    void reset();  // restarts the device and rediscovers
    void clear();  // clears the device's configuration buffer

    // --- The same writes for a front end that verifies them itself --------------------------

    // One datagram a write would send: where to (address, port, interface) and its bytes.
    struct PlannedDatagram
    {
        QString what; // "clear", "record write 1/2", "record write 2/2", "reset", "adapter update"
        Destination destination;
        quint16 port = 0;
        std::vector<std::uint8_t> bytes;
    };
    // The datagrams writeSelected() would send for the selected device, in order; empty when
    // the write would be refused.
    std::vector<PlannedDatagram> plannedWrite() const;
    // Sends the selected device's record as update() does (the clear, half a second, the write
    // and at once the reset; a second-generation adapter its adapter update), without the
    // restart count-down and the rediscovery. False when refused (statusChanged says why) or
    // nothing could be sent.
    // withClear false: without the clear and its half second (the caller sent the clears of
    // several devices and waited once).
    bool writeSelected(bool withClear = true);
    // Sends one reset or clear to the selected device at once, without the window's sequence.
    bool sendCommand(CommandKind kind);

    // Why a command of the kind may not be sent from the selected row (it holds another device
    // than the one listed for it, or replies of this search were lost); empty when it may.
    QString refusal(CommandKind kind) const;
    // The same for the record write that update() would send.
    QString writeRefusal() const;

    // --- The listed device ---------------------------------------------------------------------

    // Selects the device of table row index (1..) and decodes its record into the parameter
    // texts: 33 rows for a segmented record, 11 for a compact one (listedRows). Gives the kind.
    RecordKind listDevice(int index);

    // --- Edits of the listed device's parameters ---------------------------------------------

    // One parameter of the selected device, as the editor's Apply sets it. Nothing changes
    // when the text is refused (the result says why).
    ApplyResult applyParameter(int slot, std::string_view text);
    // Every edit to the selected device, or none: the record, the adapter entry and the listed
    // texts change only when every edit is accepted.
    std::optional<SlotEditRefusal> applyParameters(std::span<const ParameterEdit> edits);

    // A backed-up record for the selected device: the record takes the backup's bytes but keeps
    // the device's own MAC address and identifier; a second-generation adapter, whose update
    // carries only its adapter record, takes the backup's values of those parameters (as edits).
    // The listed texts are the new record's. Nothing changes on a refusal.
    std::optional<SlotEditRefusal> restoreRecord(const DeviceRecord &backup);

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
    void setBaud();
    // Closes the stream and ends a connection wait (the window is closing).
    void closeBaudStream();

    // --- Ping ---------------------------------------------------------------------------------

    // Pings one dotted address, with its progress in statusChanged. Nothing when the run began
    // closing meanwhile.
    std::optional<std::uint32_t> pingOne(const QString &address);
    // Pings prefix + n for n from first to last, telling each answer in scanResult, until
    // stopScan() or closing. The status then reads "Scanning...Done".
    void scan(const QString &prefix, int first, int last);
    // The running scan ends after its current address.
    void stopScan() { m_scanStop = true; }
    bool scanRunning() const { return m_scanRunning; }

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
    void datagramArrived(); // any datagram on the discovery or the adapter endpoint
    void acknowledged();    // a device acknowledged a record write
    void watchTick(CycleMode mode, int counter);    // each second while a watched cycle runs
    void cycleEnded(CycleMode mode);                // the watched cycle has ended
    void updateFinished();                          // an update sequence sent its rediscovery
    void preparationFailed(const QString &message); // an endpoint could not be prepared
    void scanResult(const QString &address, bool answered); // one address of a scan
    // A listed parameter took a new text (a slot without a record field, such as the MAC
    // address, only shows it).
    void parameterEdited(int slot, const QString &text);
    void settingsUpdateStarting();              // a network-settings update begins
    void journalFailed(const QString &message); // a write was not journaled (see setJournal)

private:
    void cycleTick();
    void watchTickElapsed();
    void discoveryReplyReceived(const QByteArray &data, const QHostAddress &sender,
                                int interfaceIndex);
    void askIncompleteAgain();
    // The last tick's work: the cycle's endpoints closed, the counter idle, the done text
    // shown (when not empty), commands ready.
    void finishCycle(const QString &doneText);
    // The address of the interface the selected device answered on (null when unknown).
    QHostAddress deviceInterfaceAddress() const;
    void adapterAnswerReceived(const QByteArray &data);
    // Stores again the adapter answer kept for the device (its record is complete).
    void storeKeptAdapterAnswer(const std::string &mac);
    void setCommandsReady(bool ready);
    // Sends one command of the kind to the selected device; false when nothing was sent.
    bool send(CommandKind kind, bool startCycle);
    // A command's cycle: if nothing was sent, no endpoint ends it, so it ends now.
    void endCycleIfNotStarted(bool started);
    bool refused(CommandKind kind);
    bool countDown(const QString &text, int from, double secondsPerStep);
    // Journals a command sent to the selected device (a write with its changes since the device
    // was listed).
    void journalSent(CommandKind kind);
    // The listed texts of the record of row index, and whether it is compact.
    bool decodeRow(int index, ParameterTexts &texts) const;
    // The scan's addresses; returns early when the run is closing or the engine went away.
    void scanAddresses(const std::string &prefix, int first, int last, std::string &diagnostic);

    RunState &m_run;
    ToolState m_state;
    DeviceTransport m_transport;
    Connection m_connection;
    QTimer m_cycleTimer; // "Timer1", 300 ms
    QTimer m_watchTimer; // "Timer3", 1000 ms
    CycleMode m_mode = CycleMode::Search;
    bool m_commandsReady = true;
    bool m_sequenceRunning = false;
    bool m_scanRunning = false;
    QEventLoop *m_baudWait = nullptr; // set while setBaud() waits for its connection
    bool m_scanStop = false;
    bool m_discoveryCycle = false; // the running cycle is a search (it has rounds)
    int m_searchRounds = 2;
    bool m_adapterQueryAtStart = false;
    bool m_kindByReply = false;
    // With the adapter query at the start: this search's last adapter answer per MAC text (at
    // most 255 devices).
    std::map<std::string, QByteArray> m_adapterAnswers;
    std::optional<Journal> m_journal;
    // What the device of m_baseIndex listed when it was first listed (since the search or its
    // last write): the "old" values of the journal's changes.
    ParameterTexts m_baseTexts;
    int m_baseIndex = 0;
};

} // namespace netvora
