#pragma once
// The device commands of the advanced command panel: "Update (7)" writes the edited record back
// and restarts the device, "Reset" restarts it, "Clear NDX" clears its configuration buffer.
// Update and Reset end with a new discovery, so the restarted device is found again.

#include <QObject>

class QTimer;

namespace netvora {

class AdvancedPanel;
class DeviceTransport;
class SearchCycle;
class SimpleContainer;
struct RunState;
struct ToolState;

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

private:
    // Sends one command of the kind to the selected device at the connection panel's address;
    // false when nothing was sent (no endpoint prepared, or no device to build it for).
    bool Send(std::int16_t kind, bool startCycle);
    // Waits while the window keeps running; false once the window is closing, which ends the
    // sequence (nothing more is sent from a closing window).
    bool Wait(double seconds);
    bool CountDown(const QString &text, int from, double secondsPerStep);

    Parts m_;
    bool m_running = false;
};

} // namespace netvora
