#pragma once
// The cycle that drives the devices: its 300 ms tick ("Timer1") with the counter, the rounds of a
// search that ask again for lost replies, the adapter query at the tenth tick, the end after 20
// ticks, and the 1 s watch ("Timer3") of a cycle that a front end follows.

#include "net/device_transport.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <vector>

namespace netvora {

class DeviceTable;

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

class DeviceCycle : public QObject
{
    Q_OBJECT
public:
    DeviceCycle(DeviceTransport &transport, DeviceTable &devices, const Connection &connection,
                QObject *parent = nullptr);

    void setSearchRounds(int rounds) { m_searchRounds = rounds; }
    int searchRounds() const { return m_searchRounds; }
    void setAdapterQueryAtStart(bool atStart) { m_adapterQueryAtStart = atStart; }
    // Rounds that follow the replies instead of the clock: once the replies to a request have
    // been quiet for a moment, the search asks again at once (see nextRound). For the command
    // line, which waits for the answers; the window keeps its rounds at fixed ticks.
    void setAdaptiveRounds(bool adaptive) { m_adaptive = adaptive; }
    // What the rounds of the last search sent beyond the first request.
    struct RoundsSent
    {
        int broadcasts = 0;   // discovery requests sent again to the search's target
        int unicasts = 0;     // asks of a device at its own address
        int devicesAsked = 0; // devices asked at their own address at least once
        int mostAsks = 0;     // the most asks of one device
        quint32 dropped = 0;  // replies the PC's system dropped (its receive buffer was full)
    };
    RoundsSent adaptiveRoundsSent() const { return m_sent; }

    bool startSearch();
    void startWatch() { m_watchTimer.start(); }
    void setMode(CycleMode mode) { m_mode = mode; }
    CycleMode mode() const { return m_mode; }
    std::int16_t counter() const { return m_counter; }
    bool running() const { return m_cycleTimer.isActive(); }
    // Whether every round of the running search has been sent (true between searches): what
    // the devices answer after that is all the search will hear.
    bool searchRoundsSent() const;
    bool commandsReady() const { return m_commandsReady; }
    void setCommandsReady(bool ready);
    void endSearch();
    void stop();

    // A command of the kind starts the cycle afresh (its endpoint is closed again when the cycle
    // ends); withTimer: the tick runs too.
    void beginCommand(CommandKind kind, bool withTimer);
    // Restarts the tick of a command sequence at its first count.
    void restart();
    // The tick stops (an adapter update has no endpoint for the cycle to close).
    void pause() { m_cycleTimer.stop(); }
    // A cycle whose command was not sent ends now: no endpoint will ever end it.
    void endIfNotStarted(bool started);

signals:
    void statusChanged(const QString &text);
    void commandsReadyChanged(bool ready);
    void watchTick(CycleMode mode, int counter);
    void cycleEnded(CycleMode mode);
    void roundsSent(); // the search's last round has been sent

private:
    void tick();
    void watchTickElapsed();
    // Asks each device of this search whose record is incomplete again at its own address;
    // false when none was asked.
    bool askIncompleteAgain();
    void replyArrived();
    void checkQuiet();
    void nextRound();
    void roundsDone();
    void finish(const QString &doneText);
    int lastRoundTick() const; // the counter value of the search's last round
    SendOutcome sendToConnection(CommandKind kind);

    DeviceTransport &m_transport;
    DeviceTable &m_devices;
    const Connection &m_connection;
    QTimer m_cycleTimer;         // "Timer1", 300 ms
    QTimer m_watchTimer;         // "Timer3", 1000 ms
    std::int16_t m_counter = -1; // ticks of the running cycle, kSearchIdle between cycles
    CycleMode m_mode = CycleMode::Search;
    bool m_commandsReady = true;
    bool m_discoveryCycle = false; // the running cycle is a search (it has rounds)
    int m_searchRounds = 2;
    bool m_adapterQueryAtStart = false;

    // Adaptive rounds (see setAdaptiveRounds).
    bool m_adaptive = false;
    bool m_adaptiveDone = false;            // every round the search may send has been sent
    QTimer m_quietCheck;                    // looks for the end of a burst of replies
    QElapsedTimer m_sinceReply;             // since the last datagram (or request) of the search
    int m_foundAtBroadcast = 0;             // devices listed when the last broadcast left
    quint32 m_droppedAtBroadcast = 0;       // replies the system had dropped by then
    std::vector<std::uint8_t> m_askedAgain; // unicast re-asks per row
    RoundsSent m_sent;
};

} // namespace netvora
