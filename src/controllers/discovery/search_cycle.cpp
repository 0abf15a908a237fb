#include "controllers/discovery/search_cycle.h"

#include "controllers/advanced/details_listing.h"
#include "controllers/discovery/search_target.h"
#include "controllers/latin1.h"
#include "controllers/simple/device_selection.h"
#include "core/devices/device_families.h"
#include "net/device_transport.h"
#include "state/run_state.h"
#include "state/tool_state.h"
#include "ui/advanced_panel.h"
#include "ui/controls.h"
#include "ui/simple_panels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace netvora {
namespace {

constexpr std::int16_t kAdapterQueryTick = 10; // the counter value that sends the adapter query
constexpr std::int16_t kCycleEndTick = 20;     // the counter value that ends a cycle
constexpr int kModelRow = 29;                  // parameter-list row of the model number

QString FoundText(int count, const char *what)
{
    return QStringLiteral("Found...%1%2").arg(count).arg(QLatin1String(what));
}

void FillCombo(QComboBox *combo, const QStringList &items)
{
    // Filled without a selection, so that selecting an item afterwards runs its handling.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(-1);
}

QStringList Items(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

SearchCycle::SearchCycle(const Parts &parts, QObject *parent) : QObject(parent), m_(parts)
{
    connect(m_.simple.Frame19->Command10, &QPushButton::clicked, this, &SearchCycle::Search);
    connect(m_.advanced.Frame6->Command1, &QPushButton::clicked, this, &SearchCycle::SearchOne);
    connect(&m_.timer1, &QTimer::timeout, this, &SearchCycle::Timer1Tick);
    connect(&m_.timer3, &QTimer::timeout, this, &SearchCycle::Timer3Tick);
}

void SearchCycle::Search()
{
    if (!m_.target.ResolveSearchTarget())
        return;
    Simple1Panel &simple1 = *m_.simple.Frame19;
    simple1.Frame15->setEnabled(false);
    simple1.List6->clear();
    simple1.Command10->setEnabled(false);
    simple1.Frame13->hide();
    m_.timer3.start();
    SearchOne();
}

void SearchCycle::SearchOne()
{
    m_.timer1.start();
    m_.advanced.Frame6->setEnabled(false);
    m_.advanced.Frame1->hide();
    m_.advanced.Frame7->List1->clear();
    m_.state.searchCounter = 1;
    ResetFoundTables(m_.state.found, m_.state.adapters);
    const ConnectionPanel &connection = *m_.advanced.Frame5;
    const std::int16_t kind = connection.Check1->isChecked() ? 0 : 1;
    const SendOutcome outcome = m_.transport.SendDeviceCommand(
        connection.txtIPaddr->text(), kind, m_.state.found.SelectedDeviceIndex,
        connection.txtRemotePort->text());
    EndCycleIfNotStarted(outcome == SendOutcome::Sent);
}

void SearchCycle::EndCycleIfNotStarted(bool started)
{
    if (started)
        return;
    // Nothing was sent, so no endpoint will ever end this cycle: end it now, and the watch
    // re-enables the controls on its next tick.
    m_.state.searchCounter = kSearchIdle;
    m_.timer1.stop();
    m_.advanced.Label1->setText("Ready");
    m_.advanced.Frame6->setEnabled(true);
}

void SearchCycle::Timer1Tick()
{
    DeviceTransport &transport = m_.transport;
    std::int16_t &counter = m_.state.searchCounter;
    const bool discoveryOpen = transport.UDP8888().State() == kEndpointOpen;
    if (!discoveryOpen && transport.UDP8890().State() != kEndpointOpen) {
        m_.advanced.Label1->setText("Ready");
        return;
    }
    if (counter == kSearchIdle) {
        m_.advanced.Frame6->setEnabled(true);
        return;
    }
    // A broadcast search (remote port 8888) reads "Sending...", a direct one "Searching...".
    const bool sending = !discoveryOpen || transport.UDP8888().RemotePort() == kDiscoveryPort;
    const QString progress = sending ? "Sending..." : "Searching...";
    m_.advanced.Label1->setText(progress + QString::number(counter));
    ++counter;
    if (counter == kAdapterQueryTick) {
        const ConnectionPanel &connection = *m_.advanced.Frame5;
        transport.SendDeviceCommand(connection.txtIPaddr->text(),
                                    static_cast<std::int16_t>(CommandKind::AdapterQuery),
                                    m_.state.found.SelectedDeviceIndex,
                                    connection.txtRemotePort->text());
    } else if (counter >= kCycleEndTick) {
        if (discoveryOpen)
            transport.UDP8888().Close();
        transport.UDP8890().Close();
        transport.UDPsck().Close();
        counter = kSearchIdle;
        m_.advanced.Label1->setText(progress + "Done");
        m_.advanced.Frame6->setEnabled(true);
        m_.timer1.stop();
    }
}

void SearchCycle::Timer3Tick()
{
    Simple1Panel &simple1 = *m_.simple.Frame19;
    Simple2Panel &simple2 = *m_.simple.Frame20;
    const bool updateMode = simple1.Label44->property(kCycleModeTag).toString() == kUpdateMode;
    const std::int16_t counter = m_.state.searchCounter;
    if (counter != kSearchIdle) {
        const QString n = QString::number(counter);
        if (updateMode) {
            simple1.Frame13->Command21->setText("Updating (" + n + ")");
            simple1.Label44->setText("Updating..." + n);
        } else {
            simple1.Command10->setText("Searching (" + n + ")");
            simple1.Label44->setText("Searching..." + n);
        }
        simple1.Label46->setText(simple1.Label44->text());
        SetForeColour(simple2.Label54[1], kColourBlack);
        simple2.Label54[1]->setText(simple1.Label44->text());
    }
    if (!m_.advanced.Frame6->isEnabled())
        return;

    // The cycle has ended.
    simple1.Frame15->setEnabled(true);
    simple1.Command10->setEnabled(true);
    if (updateMode) {
        simple1.Frame13->Command21->setText("Update");
        simple1.Label44->setText("Update...Done");
        simple1.Label46->setText(simple1.Label44->text());
        SetForeColour(simple2.Label54[1], kColourBlack);
        simple2.Label54[1]->setText(simple1.Label44->text());
        simple1.Frame16->setVisible(simple1.List6->count() == 0);
    } else {
        BuildModelList();
        simple1.Command10->setText("Search");
        simple1.Label44->setText(FoundText(simple1.List6->count(), " device(s)"));
        simple1.Label46->setText(simple1.Label44->text());
        if (simple1.List6->count() > 0) {
            simple1.Frame16->hide();
            m_.selection.SelectDevice(0);
        } else {
            simple1.Frame16->show();
        }
    }
    simple1.Label44->setProperty(kCycleModeTag, kSearchMode);
    for (QWidget *w : std::initializer_list<QWidget *>{simple1.Frame15, simple1.Command10,
                                                       simple1.Frame13->Command21, simple1.List6,
                                                       simple1.Frame13})
        w->setEnabled(true);
    BuildFamilyLists();
    m_.timer3.stop();
}

void SearchCycle::BuildModelList()
{
    Simple1Panel &simple1 = *m_.simple.Frame19;
    const QListWidget *list1 = m_.advanced.Frame7->List1;
    if (list1->count() == 0) {
        simple1.Label44->setText(FoundText(0, " device(s)"));
        return;
    }
    const QComboBox *model = simple1.Frame15->Combo1;
    for (int i = 0; i < list1->count(); ++i) {
        m_.details.SelectRow(i); // lists the device, so row 29 holds its model number
        const QListWidgetItem *modelItem = m_.advanced.Frame1->List5->item(kModelRow);
        const QString modelNumber = modelItem ? modelItem->text() : QString();
        if (model->currentIndex() <= 0 || model->currentText().contains(modelNumber))
            simple1.List6->addItem(list1->item(i)->text());
    }
    if (simple1.List6->count() > 0) {
        simple1.Label44->setText(FoundText(simple1.List6->count(), " device(s)"));
        SetForeColour(m_.simple.Frame20->Label54[1], kColourBlack);
    }
}

void SearchCycle::ClearFamilyLists()
{
    Simple2Panel &panel = *m_.simple.Frame20;
    for (QComboBox *combo : {panel.Combo4, panel.Combo5, panel.Combo6}) {
        FillCombo(combo, {});
        combo->setEnabled(false);
    }
    panel.List7->clear();
    panel.List7->setEnabled(false);
}

void SearchCycle::EnableToolbar(bool saveEnabled)
{
    Simple2Panel &panel = *m_.simple.Frame20;
    panel.Command34[2]->setEnabled(saveEnabled);
    for (int i : {1, 0, 3, 4, 5})
        panel.Command34[i]->setEnabled(true);
}

void SearchCycle::BuildFamilyLists()
{
    Simple1Panel &simple1 = *m_.simple.Frame19;
    Simple2Panel &panel = *m_.simple.Frame20;
    const std::int16_t family = m_.run.deviceFamily;

    auto showNoFamilyDevice = [&] {
        ClearFamilyLists();
        panel.Frame22->setEnabled(true);
        for (int k : {0, 1, 2, 6, 7, 8, 9, 10})
            panel.Text12[k]->clear();
        panel.Option2[1]->setChecked(true);
        EnableToolbar(false);
    };

    if (simple1.List6->count() == 0) {
        ClearFamilyLists();
        panel.Frame22->setEnabled(true);
        EnableToolbar(false);
    } else {
        QStringList all;
        QStringList linkPucks;
        QStringList kyraBoxes;
        for (int i = 0; i < simple1.List6->count(); ++i) {
            const QString mac = simple1.List6->item(i)->text();
            all << mac;
            m_.selection.SelectDevice(i); // refreshes the parameter texts for this device
            if (mac != Latin1(m_.state.parameterTexts[kMacAddressSlot]))
                continue;
            switch (FamilyOfHardwareId(m_.state.parameterTexts[kHardwareIdSlot])) {
            case HardwareFamily::LinkPuck:
                linkPucks << mac;
                break;
            case HardwareFamily::KyraBox:
                kyraBoxes << mac;
                break;
            case HardwareFamily::None:
                break;
            }
        }
        panel.List7->clear();
        FillCombo(panel.Combo4, all);
        FillCombo(panel.Combo5, linkPucks);
        FillCombo(panel.Combo6, kyraBoxes);

        if (linkPucks.isEmpty() && kyraBoxes.isEmpty()) {
            showNoFamilyDevice();
        } else {
            panel.Frame22->setEnabled(true);
            QComboBox *familyCombo = family == kFamilyLinkPuck  ? panel.Combo5
                                     : family == kFamilyKyraBox ? panel.Combo6
                                                                : nullptr;
            if (familyCombo && familyCombo->count() > 0) {
                m_.selection.SelectInCombo(familyCombo, 0);
                for (QWidget *w : std::initializer_list<QWidget *>{panel.Combo4, panel.Combo5,
                                                                   panel.Combo6, panel.List7})
                    w->setEnabled(true);
                EnableToolbar(true);
            } else if (familyCombo) {
                showNoFamilyDevice();
            }
        }
    }

    QLabel *status = panel.Label54[1];
    if (family == kFamilyLinkPuck || family == kFamilyKyraBox) {
        QComboBox *familyCombo = family == kFamilyLinkPuck ? panel.Combo5 : panel.Combo6;
        SetForeColour(status, kColourBlack);
        status->setText(
            FoundText(familyCombo->count(), family == kFamilyLinkPuck ? " LinkPuck(s)" : " KyraBox(s)"));
        {
            const QSignalBlocker blocker(panel.List7);
            panel.List7->clear();
            panel.Text12[11]->clear();
            panel.List7->addItems(Items(familyCombo));
        }
        if (panel.List7->count() > 0) {
            panel.List7->setCurrentRow(familyCombo->currentIndex());
            panel.Text12[11]->setText(panel.List7->item(0)->text());
        }
        if (family == kFamilyLinkPuck) {
            for (int k : {8, 9, 10})
                panel.Text12[k]->clear();
        }
    } else {
        SetForeColour(status, ForeColour(simple1.Label44));
        status->setText(simple1.Label44->text());
    }
    panel.Command34[4]->setEnabled(m_.run.mainReadyFlag);
}

} // namespace netvora
