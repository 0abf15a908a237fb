#pragma once
// The commands to the selected device: the update (clear, record write and reset, or the
// adapter update), the reset and the clear, each with its restart count-down and rediscovery,
// the same writes without them for a front end that verifies them itself, and the baud command.
// One guard keeps a second sequence from starting while one waits.

#include "engine/device_cycle.h"
#include "engine/journal.h"
#include "engine/run_state.h"
#include "engine/write_plan.h"
#include "net/device_transport.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QEventLoop;

namespace netvora {

class DeviceTable;

// How long the baud command waits for the device to take the connection before giving up
// silently, as after a refused connection. The system's own limit is minutes.
inline constexpr int kBaudConnectLimitMs = 5000; // milliseconds

// What became of a write that a front end sends and verifies itself: sent, or why not (empty
// when the system could not send it).
struct WriteSent
{
    bool sent = false;
    QString refusal;
};

class CommandSequence : public QObject
{
    Q_OBJECT
public:
    CommandSequence(RunState &run, DeviceTransport &transport, DeviceTable &devices,
                    DeviceCycle &cycle, const Connection &connection, QObject *parent = nullptr);

    // Where the sends are journaled, and the source their lines name ("window", "cli").
    void setJournal(std::optional<Journal> journal, const QString &source)
    {
        m_journal = std::move(journal);
        m_journalSource = source;
    }
    // Appends an entry (stamped with the source); empty, or why it was not written.
    QString journal(JournalEntry entry) const;

    void update();
    void reset();
    void clear();

    // leaving (when given) runs once the checks passed, right before the first datagram leaves:
    // a front end journals there what is about to be sent.
    WriteSent writeSelected(bool withClear, const std::function<void()> &leaving = {});
    WriteSent sendCommand(CommandKind kind, const std::function<void()> &leaving = {});
    QString refusal(CommandKind kind) const;
    QString writeRefusal() const;

    void setBaud();
    void closeBaudStream();

    bool wait(double seconds);

signals:
    void statusChanged(const QString &text);
    void updateFinished();
    void journalFailed(const QString &message);
    void journalExposed(const QString &message);

private:
    // What waits while events keep being handled: a command sequence, the baud command's
    // connection. A second of the same kind may not start meanwhile.
    enum Busy : unsigned
    {
        kSequence = 1,
        kBaudWait = 2,
    };
    // Holds what for its scope (nothing happens when the sequence went away meanwhile).
    class Hold
    {
    public:
        Hold(CommandSequence &owner, Busy what);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        QPointer<CommandSequence> m_owner;
        Busy m_what;
    };
    // The guard of the kind, or none while one of that kind is held.
    std::optional<Hold> hold(Busy what);

    bool send(CommandKind kind, bool startCycle);
    bool refused(CommandKind kind);
    bool countDown(const QString &text, int from, double secondsPerStep);
    void journalSent(CommandKind kind, const std::vector<SlotChange> &changes);
    bool adapterSelected() const;
    // The address of the interface the selected device answered on (null when unknown).
    QHostAddress deviceInterfaceAddress() const;

    RunState &m_run;
    DeviceTransport &m_transport;
    DeviceTable &m_devices;
    DeviceCycle &m_cycle;
    const Connection &m_connection;
    std::optional<Journal> m_journal;
    QString m_journalSource;
    unsigned m_busy = 0;              // Busy bits
    QEventLoop *m_baudWait = nullptr; // set while setBaud() waits for its connection
};

} // namespace netvora
