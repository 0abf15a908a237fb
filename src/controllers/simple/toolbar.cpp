#include "controllers/simple/toolbar.h"

#include "controllers/discovery/search_cycle.h"
#include "controllers/discovery/search_target.h"
#include "ui/controls.h"
#include "ui/simple_panels.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace netvora {

Toolbar::Toolbar(SimpleContainer &simple, QTimer &timer1, SearchTarget &target,
                 SearchCycle &cycle, QObject *parent)
    : QObject(parent), m_simple(simple), m_timer1(timer1), m_target(target), m_cycle(cycle)
{
    Simple2Panel &panel = *m_simple.Frame20;
    panel.Command34[0]->setToolTip("UDP Broadcast (255.255.255.255:8888)");
    panel.Command34[1]->setToolTip("Send request UDP protocol, Port 8890");
    panel.Command34[2]->setToolTip("Password authentication is requried for saving configuration.");
    connect(panel.Command34[0], &QPushButton::clicked, this, &Toolbar::Scan);
}

bool Toolbar::RefuseWhileBusy(const QString &title)
{
    if (!m_timer1.isActive())
        return false;
    m_simple.Frame20->Label54[1]->setText(kBusyText);
    QMessageBox::critical(m_simple.window(), title, kBusyText);
    return true;
}

void Toolbar::Scan()
{
    Simple2Panel &panel = *m_simple.Frame20;
    if (RefuseWhileBusy(panel.Command34[0]->text()))
        return;
    panel.Combo4->setEnabled(false);
    for (QComboBox *combo : {panel.Combo4, panel.Combo5, panel.Combo6}) {
        const QSignalBlocker blocker(combo);
        combo->clear();
    }
    panel.List7->clear();
    m_simple.Frame19->Frame15->Combo1->setCurrentIndex(0);
    m_target.SelectOption(0);
    for (int i : {2, 1, 0, 3, 4, 5})
        panel.Command34[i]->setEnabled(false);
    panel.Frame22->setEnabled(false);
    m_cycle.Search();
}

} // namespace netvora
