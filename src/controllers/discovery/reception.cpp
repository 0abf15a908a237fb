/*
 * Turns the engine's discovery signals into changes of the windows. These are the advanced panel's
 * found list and reply count, the simple view's status label, and the acknowledgement label. Each
 * new device or new count first switches off repaints of the widget it changes and starts a
 * single-shot timer. When the timer fires, repaints come back for both widgets, so a burst of
 * replies paints once. A place conflict rewrites the device's tool tip from the engine's view of
 * that row.
 */
#include "controllers/discovery/reception.h"

#include "core/protocol/found_devices.h"
#include "engine/engine.h"
#include "engine/latin1.h"
#include "ui/advanced_panel.h"
#include "ui/controls.h"
#include "ui/simple_panels.h"

#include <QLabel>
#include <QListWidget>
#include <QTimer>

namespace netvora {
namespace {

constexpr int kRepaintPauseMs = 50;

} // namespace

Reception::Reception(Engine &engine, OnDemand<AdvancedPanel> &advanced, Simple2Panel &simple2,
                     QObject *parent)
    : QObject(parent), m_advanced(advanced), m_simple2(simple2), m_repaint(new QTimer(this))
{
    // The timer is single-shot and is started only when it is not already running (see
    // pauseRepaints). So a burst repaints 50 ms after its first change, not after its last.
    m_repaint->setSingleShot(true);
    m_repaint->setInterval(kRepaintPauseMs);
    connect(m_repaint, &QTimer::timeout, this, [this] {
        // Only what changed repaints: a burst of replies from devices already listed changes
        // the count, not the list.
        for (QWidget *widget : {static_cast<QWidget *>(m_advanced->Frame7->List1),
                                static_cast<QWidget *>(m_advanced->Frame7->Label21)}) {
            // Only widgets that were paused are switched back on; the other one is left untouched.
            if (!widget->updatesEnabled())
                widget->setUpdatesEnabled(true);
        }
    });
    connect(&engine, &Engine::discoveryStarting, this, [this](bool broadcast) {
        // Only a broadcast search resets the count, while the list is cleared for every search.
        if (broadcast)
            m_advanced->Frame7->Label21->setText("0");
        m_advanced->Frame7->List1->clear();
    });
    connect(&engine, &Engine::deviceFound, this,
            [this](const QString &mac, const QString &interfaceName) {
                pauseRepaints(m_advanced->Frame7->List1);
                // Passing the list as parent appends the item at the end, so rows follow the order
                // of arrival.
                auto *item = new QListWidgetItem(mac, m_advanced->Frame7->List1);
                // The details of where the device is, without changing the list's layout.
                if (!interfaceName.isEmpty())
                    item->setToolTip(
                        PlainToolTip(QStringLiteral("Interface: %1").arg(interfaceName)));
            });
    // The same MAC answering from another place: told in the device's tool tip (commands to it
    // are refused).
    connect(&engine, &Engine::placeConflict, this, [this, &engine](const QString &mac) {
        const QList<QListWidgetItem *> items =
            m_advanced->Frame7->List1->findItems(mac, Qt::MatchExactly);
        // The engine's rows number from 1, as the found list's row + 1 does; a MAC not listed
        // gives -1 + 1 = 0.
        const int row = int(engine.listedDevices().indexOf(mac)) + 1;
        const auto view = engine.viewOfRow(row);
        // Without the list item or the engine's view of the device, the tool tip stays as it was.
        if (items.isEmpty() || !view)
            return;
        QStringList places;
        for (const DeviceView::Place &place : view->elsewhere)
            places << QString("%1 on %2").arg(place.sender, place.interfaceName);
        QString tip;
        if (!view->interfaceName.isEmpty())
            tip = QStringLiteral("Interface: %1\n").arg(view->interfaceName);
        items.front()->setToolTip(
            PlainToolTip(tip + QString("Also answers from %1: two devices share this MAC address.")
                                   .arg(places.join(", "))));
    });
    connect(&engine, &Engine::shortReplyCounted, this, [this](const QString &count) {
        // A device heard again (a second copy of the request, a later round) repaints nothing.
        QLabel *label = m_advanced->Frame7->Label21;
        // An unchanged count returns before pausing, so it starts no timer.
        if (label->text() == count)
            return;
        pauseRepaints(label);
        label->setText(count);
    });
    connect(&engine, &Engine::receptionFailed, this, [this] {
        // The colour is set together with the text, so the error shows in red.
        SetForeColour(m_simple2.Label54[1], kColourRed);
        m_simple2.Label54[1]->setText(Latin1(kReceptionErrorText));
    });
    connect(&engine, &Engine::acknowledged, this,
            [this] { m_advanced->Frame1->Label11->setText(Latin1(kUpdateOkText)); });
}

void Reception::pauseRepaints(QWidget *changing)
{
    if (changing->updatesEnabled())
        changing->setUpdatesEnabled(false);
    if (!m_repaint->isActive())
        m_repaint->start();
}

} // namespace netvora
