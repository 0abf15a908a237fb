/*
 * Once the advanced panel is built, its Frame6 buttons Command9, Command3 and Command8 call the
 * engine's update, reset and clear; when an update finishes, the Simple 2 status reads "Ready" and
 * Command34[4] is enabled again.
 */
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
    // The engine is captured by reference, so it must still exist whenever the panel gets built.
    advanced.WhenBuilt(this, [&engine](AdvancedPanel &panel) {
        connect(panel.Frame6->Command9, &QPushButton::clicked, &engine, &Engine::update);
        connect(panel.Frame6->Command3, &QPushButton::clicked, &engine, &Engine::reset);
        connect(panel.Frame6->Command8, &QPushButton::clicked, &engine, &Engine::clear);
    });
    Simple2Panel &simple2 = *simple.Frame20;
    connect(&engine, &Engine::updateFinished, this, [&simple2] {
        simple2.Label54[1]->setText("Ready");
        simple2.Command34[4]->setEnabled(true);
    });
}

} // namespace netvora
