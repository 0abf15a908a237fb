#pragma once
// What the devices' datagrams change in the windows: the found-device list and the count of
// short replies, the reception error in the simple view's status line, and the record-write
// acknowledgement.

#include "ui/on_demand.h"

#include <QObject>

class QTimer;
class QWidget;

namespace netvora {

class AdvancedPanel;
class Engine;
class Simple2Panel;

class Reception : public QObject
{
    Q_OBJECT
public:
    Reception(Engine &engine, OnDemand<AdvancedPanel> &advanced, Simple2Panel &simple2,
              QObject *parent = nullptr);

private:
    // Replies of a search come in bursts: the found list and its count are repainted once per
    // kRepaintPauseMs of a burst instead of once per reply (their texts change at once).
    void pauseRepaints(QWidget *changing);

    OnDemand<AdvancedPanel> &m_advanced;
    Simple2Panel &m_simple2;
    QTimer *m_repaint;
};

} // namespace netvora
