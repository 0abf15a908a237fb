/*
 * Handles three of the Simple 2 toolbar buttons: Command34[0] scans, Command34[1] refreshes the
 * fields and Command34[6] reveals the debug panel. Scan and Refresh first check the engine and are
 * refused while a cycle runs. Scan clears the device lists, resets the model filter and the search
 * target, and disables the toolbar and the Frame22 frame before starting the search. Debug works
 * in twips, growing the container and the window by the height of the Simple 1 panel.
 */
#include "controllers/simple/toolbar.h"

#include "controllers/discovery/search_cycle.h"
#include "controllers/discovery/search_target.h"
#include "controllers/simple_controls.h"
#include "engine/engine.h"
#include "ui/controls.h"
#include "ui/simple_panels.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace netvora {
namespace {

constexpr int kDebugWidth = 11100; // twips
constexpr int kDebugGap = 10;      // twips between the two panels

} // namespace

Toolbar::Toolbar(SimpleContainer &simple, Engine &engine, SearchTarget &target, SearchCycle &cycle,
                 QObject *parent)
    : QObject(parent), m_simple(simple), m_engine(engine), m_target(target), m_cycle(cycle)
{
    Simple2Panel &panel = *m_simple.Frame20;
    panel.Command34[0]->setToolTip("UDP Broadcast (255.255.255.255:8888)");
    panel.Command34[1]->setToolTip("Send request UDP protocol, Port 8890");
    panel.Command34[2]->setToolTip("Password authentication is requried for saving configuration.");
    connect(panel.Command34[0], &QPushButton::clicked, this, &Toolbar::scan);
    connect(panel.Command34[1], &QPushButton::clicked, this, &Toolbar::refresh);
    connect(panel.Command34[6], &QPushButton::clicked, this, &Toolbar::debug);
}

bool Toolbar::refuseWhileBusy(const QString &title)
{
    if (!m_engine.cycleRunning())
        return false;
    // The busy text is shown on the status line and in a critical box titled after the refused
    // action.
    m_simple.Frame20->Label54[1]->setText(kBusyText);
    ShowMessageBox(m_simple.window(), QMessageBox::Critical, title, kBusyText);
    return true;
}

void Toolbar::scan()
{
    Simple2Panel &panel = *m_simple.Frame20;
    if (refuseWhileBusy(panel.Command34[0]->text()))
        return;
    panel.Combo4->setEnabled(false);
    // The combos are cleared under a signal blocker, so their selection handling does not run on
    // the emptied lists.
    for (QComboBox *combo : {panel.Combo4, panel.Combo5, panel.Combo6}) {
        const QSignalBlocker blocker(combo);
        combo->clear();
    }
    panel.List7->clear();
    // Index 0 lets BuildModelList through every found device.
    m_simple.Frame19->Frame15->Combo1->setCurrentIndex(0);
    m_target.selectOption(0);
    SetSimpleToolbarEnabled(panel, false, false);
    panel.Frame22->setEnabled(false);
    // The search starts only after the controls are disabled, so nothing can be clicked while it
    // runs.
    m_cycle.search();
}

} // namespace netvora

namespace netvora {

void Toolbar::refresh()
{
    Simple2Panel &panel = *m_simple.Frame20;
    if (refuseWhileBusy("Refresh"))
        return;
    const auto &text6 = m_simple.Frame19->Text6;
    // Text6 entries 0, 1, 2, 9 and 10 are copied to Text12 entries 0, 1, 2, 6 and 7. The password
    // fields are emptied rather than restored.
    panel.Text12[0]->setText(text6[0]->text());
    panel.Text12[1]->setText(text6[1]->text());
    panel.Text12[2]->setText(text6[2]->text());
    panel.Text12[6]->setText(text6[9]->text());
    panel.Text12[7]->setText(text6[10]->text());
    for (int k : {8, 9, 10})
        panel.Text12[k]->clear();
}

void Toolbar::debug()
{
    // The Simple 1 panel appears below the simple setup panel; the window grows by its height.
    Simple1Panel &simple1 = *m_simple.Frame19;
    const TwipsRect simple2 = GeometryTwips(m_simple.Frame20);
    const int growth = GeometryTwips(&simple1).height;
    QWidget *window = m_simple.parentWidget(); // the window's content
    const TwipsRect frame12 = GeometryTwips(&m_simple);
    PlaceTwips(&m_simple, frame12.left, frame12.top, kDebugWidth, frame12.height + growth);
    ResizeTwips(window, kDebugWidth, GeometryTwips(window).height + growth);
    // For example, a Frame20 at top 0 with height 5000 places Simple 1 at top 5010.
    SetTopTwips(&simple1, simple2.top + simple2.height + kDebugGap);
    // Raised before it is shown, so it appears above the panels it overlaps.
    simple1.raise();
    simple1.show();
    m_simple.HoldShownPanels();
}

} // namespace netvora
