#include "controllers/discovery/reception.h"

#include "controllers/latin1.h"
#include "core/protocol/found_devices.h"
#include "engine/engine.h"
#include "ui/advanced_panel.h"
#include "ui/controls.h"
#include "ui/simple_panels.h"

#include <QLabel>
#include <QListWidget>

namespace netvora {

Reception::Reception(Engine &engine, AdvancedPanel &advanced, Simple2Panel &simple2,
                     QObject *parent)
    : QObject(parent), m_advanced(advanced), m_simple2(simple2)
{
    connect(&engine, &Engine::discoveryStarting, this, [this](bool broadcast) {
        if (broadcast)
            m_advanced.Frame7->Label21->setText("0");
        m_advanced.Frame7->List1->clear();
    });
    connect(&engine, &Engine::deviceFound, this,
            [this](const QString &mac) { m_advanced.Frame7->List1->addItem(mac); });
    connect(&engine, &Engine::shortReplyCounted, m_advanced.Frame7->Label21, &QLabel::setText);
    connect(&engine, &Engine::receptionFailed, this, [this] {
        SetForeColour(m_simple2.Label54[1], kColourRed);
        m_simple2.Label54[1]->setText(Latin1(kReceptionErrorText));
    });
    connect(&engine, &Engine::acknowledged, this,
            [this] { m_advanced.Frame1->Label11->setText(Latin1(kUpdateOkText)); });
}

} // namespace netvora
