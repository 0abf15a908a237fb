#pragma once
// "SetBaud" of the Misc. panel: the engine connects the baud command stream TCP5300Cmd to the
// listed device's address on port 5300 and, once connected, sends it the setbaud packet. The
// connection stays open until the next click (which closes it first), the device closes it, or
// the window closes.

#include "ui/on_demand.h"

#include <QObject>

class QWidget;

namespace netvora {

class Engine;
class MiscPanel;

class BaudCommand : public QObject
{
    Q_OBJECT
public:
    // window: its closing ends a connection wait and closes the stream.
    BaudCommand(Engine &engine, OnDemand<MiscPanel> &misc, QWidget &window,
                QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Engine &m_engine;
    QWidget &m_window;
};

} // namespace netvora
