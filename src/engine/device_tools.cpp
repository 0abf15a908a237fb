/*
 * Pings one address or a range of addresses, reporting progress through statusChanged and each
 * scanned address's answer through scanResult. Every step waits through WaitWhileRunning with the
 * shared run state, so a run that begins closing ends the tool midway. A scan refuses to start
 * while one is running, and stopScan only sets a flag that the loop checks after each address.
 */
#include "engine/device_tools.h"

#include "core/service/ping_texts.h"
#include "engine/latin1.h"
#include "engine/run_wait.h"
#include "net/icmp_echo.h"

#include <QPointer>

namespace netvora {
namespace {

// A progress text, with the reason when the echo could not even be sent.
QString WithDiagnostic(std::string_view text, const std::string &diagnostic)
{
    // With an empty diagnostic only the text is shown; otherwise the reason follows it after " -
    // ".
    return diagnostic.empty() ? Latin1(text) : Latin1(text) + " - " + Latin1(diagnostic);
}

} // namespace

DeviceTools::DeviceTools(const RunState &run, QObject *parent) : QObject(parent), m_run(run) {}

bool DeviceTools::wait(double seconds)
{
    return WaitWhileRunning(this, m_run, seconds);
}

std::optional<std::uint32_t> DeviceTools::pingOne(const QString &address)
{
    const std::string text = address.toStdString();
    emit statusChanged(Latin1(PingOneStartText(text)));
    // The wait before the ping lets the start text be handled; a failed wait here or after the
    // ping returns nothing and emits no final status.
    if (!wait(kPingOneWaitSeconds))
        return std::nullopt;
    const EchoReply reply = Ping(text);
    if (!wait(kPingOneWaitSeconds))
        return std::nullopt;
    emit statusChanged(WithDiagnostic(PingOneDoneText(text, reply.status), reply.diagnostic));
    return reply.status;
}

void DeviceTools::scan(const QString &prefix, int first, int last)
{
    if (m_scanRunning)
        return;
    // The scan's waits handle events, during which the tools may be destroyed; checking alive
    // before writing m_scanRunning keeps a deleted object from being touched.
    const QPointer<DeviceTools> alive(this);
    m_scanRunning = true;
    m_scanStop = false;
    emit statusChanged(Latin1(kScanningText));
    // Holds the last non-empty diagnostic of any address, so the final status names one reason
    // even when later echoes went out.
    std::string diagnostic; // why echoes of this scan could not be sent
    scanAddresses(prefix.toStdString(), first, last, diagnostic);
    if (!alive)
        return;
    m_scanRunning = false;
    emit statusChanged(WithDiagnostic(kScanDoneText, diagnostic));
}

void DeviceTools::scanAddresses(const std::string &prefix, int first, int last,
                                std::string &diagnostic)
{
    if (!wait(kScanStartWaitSeconds))
        return;
    // With first greater than last no address is pinged, but the start wait still runs.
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
        // The stop flag is checked only after the status line, so the current address is fully
        // reported before the loop breaks.
        if (m_scanStop)
            break;
    }
}

} // namespace netvora
