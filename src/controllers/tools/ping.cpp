#include "controllers/tools/ping.h"

#include "core/service/ping_texts.h"
#include "engine/run_state.h"
#include "net/icmp_echo.h"
#include "net/wait_seconds.h"
#include "ui/advanced_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace netvora {
namespace {

QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A progress text, with the reason when the echo could not even be sent.
QString WithDiagnostic(std::string_view text, const std::string &diagnostic)
{
    return diagnostic.empty() ? Text(text) : Text(text) + " - " + Text(diagnostic);
}

} // namespace

PingTool::PingTool(RunState &run, AdvancedPanel &advanced, QObject *parent)
    : QObject(parent), m_run(run), m_advanced(advanced)
{
    connect(m_advanced.Frame10->Command4, &QPushButton::clicked, this,
            &PingTool::RangeButtonClicked);
    connect(m_advanced.Frame1->Command5, &QPushButton::clicked, this, &PingTool::SinglePingClicked);
}

bool PingTool::Waited(double seconds)
{
    const QPointer<PingTool> alive(this);
    WaitSeconds(seconds);
    return !alive.isNull();
}

std::optional<std::uint32_t> PingTool::PingOneStatus(const QString &address)
{
    const std::string text = address.toStdString();
    m_advanced.Label1->setText(Text(PingOneStartText(text)));
    if (!Waited(kPingOneWaitSeconds) || m_run.closingFlag)
        return std::nullopt;
    const EchoReply reply = Ping(text);
    if (!Waited(kPingOneWaitSeconds) || m_run.closingFlag)
        return std::nullopt;
    m_advanced.Label1->setText(
        WithDiagnostic(PingOneDoneText(text, reply.status), reply.diagnostic));
    return reply.status;
}

bool PingTool::PingOne(const QString &address)
{
    return PingOneStatus(address) == kEchoSuccess;
}

void PingTool::PingRange(const QString &prefix, int first, int last)
{
    m_scanDiagnostic.clear();
    if (!Waited(kScanStartWaitSeconds) || m_run.closingFlag)
        return;
    const std::string prefixText = prefix.toStdString();
    MorePanel &more = *m_advanced.Frame10;
    for (int n = first; n <= last; ++n) {
        const std::string address = ScanAddress(prefixText, n);
        const EchoReply reply = Ping(address);
        (reply.status == kEchoSuccess ? more.List2 : more.List3)->addItem(Text(address));
        if (!reply.diagnostic.empty())
            m_scanDiagnostic = reply.diagnostic;
        if (!Waited(kScanStepWaitSeconds) || m_run.closingFlag)
            return;
        m_advanced.Label1->setText(
            WithDiagnostic(PingRangeStepText(address, reply.status), reply.diagnostic));
        if (m_scanStop)
            break;
    }
}

void PingTool::RangeButtonClicked()
{
    QPushButton *button = m_advanced.Frame10->Command4;
    if (m_scanRunning || button->text() != Text(kPingCaption)) {
        // The running scan ends after its current address. A click after "Stop" and before the
        // scan has noticed it must not start a second scan inside the first one's waits.
        m_scanStop = true;
        button->setText(Text(kPingCaption));
        return;
    }
    m_scanStop = false;
    button->setText(Text(kStopCaption));
    m_advanced.Label1->setText(Text(kScanningText));
    m_advanced.Frame10->List2->clear();
    m_advanced.Frame10->List3->clear();
    m_scanRunning = true;
    const QPointer<PingTool> alive(this);
    PingRange(Text(kScanPrefix), kScanFirst, kScanLast);
    if (!alive)
        return;
    m_scanRunning = false;
    m_advanced.Label1->setText(WithDiagnostic(kScanDoneText, m_scanDiagnostic));
    button->setText(Text(kPingCaption));
}

void PingTool::SinglePingClicked()
{
    if (m_singlePingRunning)
        return; // a click during the waits of the running ping
    ConfigurationPanel &panel = *m_advanced.Frame1;
    const QString address = panel.Text4->text();
    m_singlePingRunning = true;
    const QPointer<PingTool> alive(this);
    const std::optional<std::uint32_t> status = PingOneStatus(address);
    if (!alive)
        return;
    m_singlePingRunning = false;
    if (!status)
        return; // the window is closing
    if (*status != kEchoSuccess) {
        panel.Command6->setEnabled(true);
        return;
    }
    // An address that answers may only be applied when it is the device's own current one.
    const QListWidgetItem *current = panel.List5->currentItem();
    panel.Command6->setEnabled(current && current->text() == address);
}

} // namespace netvora
