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
    connect(m_.simple.Frame19->Command10, &QPushButton::clicked, this, &SearchCycle::search);
    connect(m_.advanced->Frame6->Command1, &QPushButton::clicked, this, &SearchCycle::searchOne);
    connect(&m_.engine, &Engine::statusChanged, m_.advanced->Label1, &QLabel::setText);
    connect(&m_.engine, &Engine::commandsReadyChanged, m_.advanced->Frame6, &QWidget::setEnabled);
}

void SearchCycle::search()
{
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
    m_.advanced->Frame1->hide();
    m_.advanced->Frame7->List1->clear();
    m_.engine.startSearch();
}

} // namespace netvora
