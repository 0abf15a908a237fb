#pragma once
// The device commands of the advanced command panel: "Update (7)" writes the edited record back
// and restarts the device, "Reset" restarts it, "Clear NDX" clears its configuration buffer.
// Update and Reset end with a new discovery, so the restarted device is found again.

#include "core/protocol/packets.h"

#include <QObject>
#include <QString>

class QListWidget;
class QTimer;

namespace netvora {

class AdvancedPanel;
class DeviceTransport;
class SearchCycle;
class SimpleContainer;
struct RunState;
struct ToolState;

// Why a command of the kind may not be sent from the selected device's row (its row holds another
// device than the one list1 shows for it, or replies of this search were lost); empty when it
// may.
QString SelectedRowRefusal(const ToolState &state, const QListWidget &list1, CommandKind kind);

class UpdateCommands : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        RunState &run;
        ToolState &state;
        DeviceTransport &transport;
        AdvancedPanel &advanced;
        SimpleContainer &simple;
        QTimer &timer1;
        SearchCycle &cycle;
    };
    explicit UpdateCommands(const Parts &parts, QObject *parent = nullptr);

    void Update(); // "Update (7)", also the last step of the network settings' Update
    void Reset();  // "Reset"
    void Clear();  // "Clear NDX"

    // Why the selected device's record may not be written now (its row holds another device
    // than the one listed, or replies of this search were lost); empty when it may.
    QString WriteRefusal() const;

private:
    // Sends one command of the kind to the selected device at the connection panel's address;
    // false when nothing was sent (no endpoint prepared, or no device to build it for).
    bool Send(std::int16_t kind, bool startCycle);
    // Waits while the window keeps running; false once the window is closing, which ends the
    // sequence (nothing more is sent from a closing window).
    bool Wait(double seconds);
    bool CountDown(const QString &text, int from, double secondsPerStep);
    // Why a command of the kind may not be sent from the selected row; empty when it may.
    QString Refusal(CommandKind kind) const;
    // Refuses the command when Refusal gives a reason: shown in the status label, nothing sent.
    bool Refused(CommandKind kind);

    Parts m_;
    bool m_running = false;
};

} // namespace netvora
