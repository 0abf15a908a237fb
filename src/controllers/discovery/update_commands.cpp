#include "controllers/discovery/update_commands.h"

#include "engine/engine.h"
#include "ui/advanced_panel.h"
#include "ui/simple_panels.h"

#include <QLabel>
#include <QPushButton>

namespace netvora {

UpdateCommands::UpdateCommands(Engine &engine, OnDemand<AdvancedPanel> &advanced,
                               SimpleContainer &simple, QObject *parent)
    : QObject(parent)
{
    CommandPanel &panel = *advanced->Frame6;
    connect(panel.Command9, &QPushButton::clicked, &engine, &Engine::update);
    connect(panel.Command3, &QPushButton::clicked, &engine, &Engine::reset);
    connect(panel.Command8, &QPushButton::clicked, &engine, &Engine::clear);
    Simple2Panel &simple2 = *simple.Frame20;
    connect(&engine, &Engine::updateFinished, this, [&simple2] {
        simple2.Label54[1]->setText("Ready");
        simple2.Command34[4]->setEnabled(true);
    });
}

} // namespace netvora
