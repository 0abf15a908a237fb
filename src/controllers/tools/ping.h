#pragma once
// The advanced view's pings: the address range scan of "FreeIP" (Command4 "Ping"/"Stop") and
// the single ping beside the parameter editor (Command5), which decides whether "Apply (6)" may
// set the typed address. The engine pings; the view keeps its lists and captions.

#include "ui/on_demand.h"

#include <QObject>

namespace netvora {

class AdvancedPanel;
class Engine;

class PingTool : public QObject
{
    Q_OBJECT
public:
    PingTool(Engine &engine, OnDemand<AdvancedPanel> &advanced, QObject *parent = nullptr);

private:
    void RangeButtonClicked();
    void SinglePingClicked();

    Engine &m_engine;
    OnDemand<AdvancedPanel> &m_advanced;
    bool m_singlePingRunning = false;
};

} // namespace netvora
