#include "controllers/tools/ping.h"

#include "core/service/ping_texts.h"
#include "engine/engine.h"
#include "engine/latin1.h"
#include "ui/advanced_panel.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace netvora {

PingTool::PingTool(Engine &engine, OnDemand<AdvancedPanel> &advanced, QObject *parent)
    : QObject(parent), m_engine(engine), m_advanced(advanced)
{
    m_advanced.WhenBuilt(this, [this](AdvancedPanel &advanced) {
        advanced.Frame10.WhenBuilt(this, [this](MorePanel &more) {
            connect(more.Command4, &QPushButton::clicked, this, &PingTool::RangeButtonClicked);
        });
        connect(advanced.Frame1->Command5, &QPushButton::clicked, this,
                &PingTool::SinglePingClicked);
    });
    connect(&m_engine, &Engine::scanResult, this, [this](const QString &address, bool answered) {
        MorePanel &more = m_advanced->Frame10.Get();
        (answered ? more.List2 : more.List3)->addItem(address);
    });
}

void PingTool::RangeButtonClicked()
{
    MorePanel &more = m_advanced->Frame10.Get();
    QPushButton *button = more.Command4;
    if (m_engine.scanRunning() || button->text() != Latin1(kPingCaption)) {
        // The running scan ends after its current address. A click after "Stop" and before the
        // scan has noticed it must not start a second scan inside the first one's waits.
        m_engine.stopScan();
        button->setText(Latin1(kPingCaption));
        return;
    }
    button->setText(Latin1(kStopCaption));
    more.List2->clear();
    more.List3->clear();
    const QPointer<PingTool> alive(this);
    m_engine.scan(Latin1(kScanPrefix), kScanFirst, kScanLast);
    if (!alive)
        return;
    button->setText(Latin1(kPingCaption));
}

void PingTool::SinglePingClicked()
{
    if (m_singlePingRunning)
        return; // a click during the waits of the running ping
    ConfigurationPanel &panel = *m_advanced->Frame1;
    const QString address = panel.Text4->text();
    m_singlePingRunning = true;
    const QPointer<PingTool> alive(this);
    const std::optional<std::uint32_t> status = m_engine.pingOne(address);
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
    const ToolState &state = m_engine.state();
    const int row = panel.List5->currentRow();
    panel.Command6->setEnabled(row >= 0 && row < state.listedRowCount &&
                               Latin1(state.parameterTexts[static_cast<std::size_t>(row)]) ==
                                   address);
}

} // namespace netvora
