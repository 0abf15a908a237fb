#pragma once
// The device commands of the advanced command panel: "Update (7)" writes the edited record back
// and restarts the device, "Reset" restarts it, "Clear NDX" clears its configuration buffer. The
// engine runs them; when an update has sent its rediscovery the simple view is ready again.

#include "ui/on_demand.h"

#include <QObject>

namespace netvora {

class AdvancedPanel;
class Engine;
class SimpleContainer;

class UpdateCommands : public QObject
{
    Q_OBJECT
public:
    UpdateCommands(Engine &engine, OnDemand<AdvancedPanel> &advanced, SimpleContainer &simple,
                   QObject *parent = nullptr);
};

} // namespace netvora
