#include "controllers/discovery/update_commands.h"

#include "controllers/discovery/search_cycle.h"
#include "controllers/latin1.h"
#include "core/protocol/found_devices.h"
#include "net/device_transport.h"
#include "net/wait_seconds.h"
#include "state/run_state.h"
#include "state/tool_state.h"
#include "ui/advanced_panel.h"
#include "ui/controls.h"
#include "ui/simple_panels.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

namespace netvora {
namespace {

constexpr double kCommandPause = 0.5;  // seconds between the clear and the record write
constexpr double kUpdatingStep = 0.5;  // seconds per step of the adapter update count-down
constexpr double kRestartingStep = 1.0; // seconds per step of the restart count-down
constexpr int kUpdatingFrom = 5;
constexpr int kRestartingFrom = 10;
constexpr const char *kSendingCommandText = "Sending command...";

} // namespace

UpdateCommands::UpdateCommands(const Parts &parts, QObject *parent) : QObject(parent), m_(parts)
{
    CommandPanel &panel = *m_.advanced.Frame6;
    connect(panel.Command9, &QPushButton::clicked, this, &UpdateCommands::Update);
    connect(panel.Command3, &QPushButton::clicked, this, &UpdateCommands::Reset);
    connect(panel.Command8, &QPushButton::clicked, this, &UpdateCommands::Clear);
}

bool UpdateCommands::Send(std::int16_t kind, bool startCycle)
{
    // Each command starts the cycle watch afresh, so its endpoint is closed again when it ends.
    m_.state.searchCounter = 1;
    if (startCycle)
        m_.timer1.start();
    const ConnectionPanel &connection = *m_.advanced.Frame5;
    return m_.transport.SendDeviceCommand(connection.txtIPaddr->text(), kind,
                                          m_.state.found.SelectedDeviceIndex,
                                          connection.txtRemotePort->text()) == SendOutcome::Sent;
}

QString SelectedRowRefusal(const ToolState &state, const QListWidget &list1, CommandKind kind)
{
    const int index = state.found.SelectedDeviceIndex;
    const QListWidgetItem *listed = list1.item(index - 1);
    const std::string listedMac = listed ? ToLatin1(listed->text()) : std::string();
    return Latin1(RowRefusalText(
        CheckDeviceRow(state.found, state.adapters, index, listedMac, kind), listedMac));
}

QString UpdateCommands::Refusal(CommandKind kind) const
{
    return SelectedRowRefusal(m_.state, *m_.advanced.Frame7->List1, kind);
}

QString UpdateCommands::WriteRefusal() const
{
    const DeviceEntry *entry = UsableEntry(m_.state.found, m_.state.found.SelectedDeviceIndex);
    const bool adapter = entry && entry->RecordVersion == kAdapterVersion;
    return Refusal(adapter ? CommandKind::AdapterUpdate : CommandKind::WriteRecord);
}

bool UpdateCommands::Refused(CommandKind kind)
{
    const QString refusal = Refusal(kind);
    if (refusal.isEmpty())
        return false;
    m_.advanced.Label1->setText(refusal);
    return true;
}

bool UpdateCommands::Wait(double seconds)
{
    WaitSeconds(seconds);
    return !m_.run.closingFlag;
}

bool UpdateCommands::CountDown(const QString &text, int from, double secondsPerStep)
{
    for (int n = from; n >= 0; --n) {
        m_.advanced.Label1->setText(text + QString::number(n));
        if (!Wait(secondsPerStep))
            return false;
    }
    return true;
}

void UpdateCommands::Update()
{
    // The sequence waits while the window keeps running: a second press cannot start another.
    if (m_running)
        return;
    const DeviceEntry *entry = UsableEntry(m_.state.found, m_.state.found.SelectedDeviceIndex);
    const bool adapter = entry && entry->RecordVersion == kAdapterVersion;
    if (Refused(adapter ? CommandKind::AdapterUpdate : CommandKind::WriteRecord))
        return;
    m_running = true;
    const auto done = qScopeGuard([this] { m_running = false; });
    QWidget *commandPanel = m_.advanced.Frame6;
    m_.run.mainReadyFlag = false;

    if (adapter) {
        m_.timer1.stop();
        m_.advanced.Label1->setText(kSendingCommandText);
        commandPanel->setEnabled(false);
        if (!Wait(kCommandPause))
            return;
        Send(static_cast<std::int16_t>(CommandKind::AdapterUpdate), false);
        m_.advanced.Label1->setText("Ready...");
        commandPanel->setEnabled(false);
        if (!Wait(kCommandPause) || !CountDown("Updating...", kUpdatingFrom, kUpdatingStep))
            return;
    } else {
        m_.state.searchCounter = 1;
        m_.timer1.start();
        m_.advanced.Label1->setText(kSendingCommandText);
        commandPanel->setEnabled(false);
        Send(static_cast<std::int16_t>(CommandKind::ClearConfigBuffer), true);
        if (!Wait(kCommandPause))
            return;
        Send(static_cast<std::int16_t>(CommandKind::WriteRecord), true);
        Send(static_cast<std::int16_t>(CommandKind::ResetDevice), true); // at once, no wait
        commandPanel->setEnabled(false);
    }
    if (!CountDown("Restarting...", kRestartingFrom, kRestartingStep))
        return;

    m_.timer1.start();
    commandPanel->setEnabled(false);
    m_.cycle.EndCycleIfNotStarted(Send(static_cast<std::int16_t>(CommandKind::DiscoverBroadcast), true));
    Simple2Panel &simple2 = *m_.simple.Frame20;
    simple2.Label54[1]->setText("Ready");
    simple2.Command34[4]->setEnabled(true);
    m_.run.mainReadyFlag = true;
}

void UpdateCommands::Reset()
{
    if (m_running || Refused(CommandKind::ResetDevice))
        return;
    m_running = true;
    const auto done = qScopeGuard([this] { m_running = false; });
    QWidget *commandPanel = m_.advanced.Frame6;
    m_.advanced.Label1->setText(kSendingCommandText);
    commandPanel->setEnabled(false);
    Send(static_cast<std::int16_t>(CommandKind::ResetDevice), true);
    commandPanel->setEnabled(false);
    if (!CountDown("Restarting...", kRestartingFrom, kRestartingStep))
        return;
    commandPanel->setEnabled(false);
    const bool broadcast = m_.advanced.Frame5->Check1->isChecked();
    m_.cycle.EndCycleIfNotStarted(Send(static_cast<std::int16_t>(
        broadcast ? CommandKind::DiscoverBroadcast : CommandKind::DiscoverDirect), true));
}

void UpdateCommands::Clear()
{
    if (Refused(CommandKind::ClearConfigBuffer))
        return;
    m_.advanced.Label1->setText(kSendingCommandText);
    m_.advanced.Frame6->setEnabled(false);
    m_.cycle.EndCycleIfNotStarted(
        Send(static_cast<std::int16_t>(CommandKind::ClearConfigBuffer), true));
}

} // namespace netvora
