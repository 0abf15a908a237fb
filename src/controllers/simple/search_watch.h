#pragma once
// The simple view's watch of a cycle: each second its progress ("Searching (n)", "Updating..."),
// and at the end the device lists: the found devices of the chosen model, the devices of each
// family, the selection of the first device of the run's family.

#include "ui/on_demand.h"

#include <QObject>

namespace netvora {

class AdvancedPanel;
class DetailsListing;
class DeviceSelection;
class Engine;
class SimpleContainer;
enum class CycleMode;

class SearchWatch : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        Engine &engine;
        OnDemand<AdvancedPanel> &advanced;
        SimpleContainer &simple;
        DetailsListing &details;
        DeviceSelection &selection;
    };
    explicit SearchWatch(const Parts &parts, QObject *parent = nullptr);

    void BuildModelList();
    void BuildFamilyLists();

private:
    void tick(CycleMode mode, int counter);
    void ended(CycleMode mode);
    void clearFamilyLists();
    void enableToolbar(bool saveEnabled);

    Parts m_;
};

} // namespace netvora
