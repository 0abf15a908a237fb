#pragma once
// The service tools that reach devices by address rather than by the found list: one ping, and
// the scan of a range of addresses.

#include "engine/run_state.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace netvora {

class DeviceTools : public QObject
{
    Q_OBJECT
public:
    explicit DeviceTools(const RunState &run, QObject *parent = nullptr);

    // Pings one dotted address, with its progress in statusChanged. Nothing when the run began
    // closing meanwhile.
    std::optional<std::uint32_t> pingOne(const QString &address);
    // Pings prefix + n for n from first to last, telling each answer in scanResult, until
    // stopScan() or closing. The status then reads "Scanning...Done".
    void scan(const QString &prefix, int first, int last);
    // The running scan ends after its current address.
    void stopScan() { m_scanStop = true; }
    bool scanRunning() const { return m_scanRunning; }

signals:
    void statusChanged(const QString &text);
    void scanResult(const QString &address, bool answered);

private:
    bool wait(double seconds);
    // The scan's addresses; returns early when the run is closing or the tools went away.
    void scanAddresses(const std::string &prefix, int first, int last, std::string &diagnostic);

    const RunState &m_run;
    bool m_scanRunning = false;
    bool m_scanStop = false;
};

} // namespace netvora
