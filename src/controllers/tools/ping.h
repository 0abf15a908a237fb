#pragma once
// The advanced view's pings: the address range scan of "FreeIP" (Command4 "Ping"/"Stop") and
// the single ping beside the parameter editor (Command5), which decides whether "Apply (6)" may
// set the typed address.

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace netvora {

class AdvancedPanel;
struct RunState;

class PingTool : public QObject
{
    Q_OBJECT
public:
    PingTool(RunState &run, AdvancedPanel &advanced, QObject *parent = nullptr);

    // Pings one dotted address with progress in the status label; true when it answered.
    bool PingOne(const QString &address);
    // Pings prefix + n for n from first to last, sorting the addresses into the answered and
    // the silent list, until ScanStop is set or the window closes.
    void PingRange(const QString &prefix, int first, int last);

    // The scan's stop flag: set by "Stop", the running scan ends after its current address.
    bool ScanStop() const { return m_scanStop; }
    bool ScanRunning() const { return m_scanRunning; }

private:
    void RangeButtonClicked();
    void SinglePingClicked();
    // PingOne; nothing when it was cut short because the window is closing.
    std::optional<std::uint32_t> PingOneStatus(const QString &address);
    // Waits while window events go on. False when this tool was destroyed meanwhile: the caller
    // then returns at once without touching any member.
    bool Waited(double seconds);

    RunState &m_run;
    AdvancedPanel &m_advanced;
    bool m_scanStop = false;
    bool m_scanRunning = false;
    bool m_singlePingRunning = false;
    std::string m_scanDiagnostic; // why echoes of the last scan could not be sent
};

} // namespace netvora
