/*
 * Wires the Misc panel's Command19 button to Engine::setBaud once that panel is built. It also
 * filters the window's events, so that closing the window closes the engine's baud stream.
 */
#include "controllers/advanced/baud_command.h"

#include "engine/engine.h"
#include "ui/advanced_panel.h"

#include <QEvent>
#include <QPushButton>
#include <QWidget>

namespace netvora {

BaudCommand::BaudCommand(Engine &engine, OnDemand<MiscPanel> &misc, QWidget &window,
                         QObject *parent)
    : QObject(parent), m_engine(engine), m_window(window)
{
    misc.WhenBuilt(this, [this](MiscPanel &panel) {
        connect(panel.Command19, &QPushButton::clicked, &m_engine, &Engine::setBaud);
    });
    m_window.installEventFilter(this);
}

bool BaudCommand::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::Close)
        m_engine.closeBaudStream();
    // The close event is still passed on to the base filter, which does not stop it, so the window
    // closes as usual.
    return QObject::eventFilter(watched, event);
}

} // namespace netvora
