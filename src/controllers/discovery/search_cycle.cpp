/*
 * Starts searches from both views and mirrors the engine's status text and command readiness into
 * the advanced panel. That panel is built on demand, so the last status and readiness are kept in
 * optionals and applied when it is built. search first resolves the target from the simple view's
 * options, disables the simple controls and starts the engine's watch. It then runs searchOne,
 * which hides the details, clears the found list and starts the engine's search.
 */
#include "controllers/discovery/search_cycle.h"

#include "controllers/discovery/search_target.h"
#include "engine/engine.h"
#include "ui/advanced_panel.h"
#include "ui/simple_panels.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace netvora {

SearchCycle::SearchCycle(const Parts &parts, QObject *parent) : QObject(parent), m_(parts)
{
    m_.simple.Frame19.WhenBuilt(this, [this](Simple1Panel &simple1) {
        connect(simple1.Command10, &QPushButton::clicked, this, &SearchCycle::search);
    });
    // The status line and the command panel follow the engine; where the panel is not built yet,
    // it is given the last of them when it is.
    connect(&m_.engine, &Engine::statusChanged, this, [this](const QString &text) {
        m_status = text;
        if (AdvancedPanel *panel = m_.advanced.Built())
            panel->Label1->setText(text);
    });
    connect(&m_.engine, &Engine::commandsReadyChanged, this, [this](bool ready) {
        m_commandsReady = ready;
        if (AdvancedPanel *panel = m_.advanced.Built())
            panel->Frame6->setEnabled(ready);
    });
    m_.advanced.WhenBuilt(this, [this](AdvancedPanel &panel) {
        connect(panel.Frame6->Command1, &QPushButton::clicked, this, &SearchCycle::searchOne);
        // Nothing received yet leaves the label and the panel as they were built.
        if (m_status)
            panel.Label1->setText(*m_status);
        if (m_commandsReady)
            panel.Frame6->setEnabled(*m_commandsReady);
    });
}

void SearchCycle::search()
{
    // A refused entry stops here; ResolveSearchTarget has already shown the error and re-enabled
    // the controls.
    if (!m_.target.ResolveSearchTarget())
        return;
    Simple1Panel &simple1 = *m_.simple.Frame19;
    simple1.Frame15->setEnabled(false);
    simple1.List6->clear();
    simple1.Command10->setEnabled(false);
    simple1.Frame13->hide();
    m_.engine.startWatch();
    searchOne();
}

void SearchCycle::searchOne()
{
    // The details are hidden with the list cleared, so they never describe a device that is no
    // longer listed.
    m_.advanced->Frame1->hide();
    m_.advanced->Frame7->List1->clear();
    m_.engine.startSearch();
}

} // namespace netvora
