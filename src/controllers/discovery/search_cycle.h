#pragma once
// The search cycle: "Search" and "Search (1)", the timer that drives a cycle (Timer1, 300 ms)
// and the one that watches it (Timer3, 1000 ms), and the lists built when a search ends.

#include <QObject>

class QTimer;

namespace netvora {

class AdvancedPanel;
class DetailsListing;
class DeviceSelection;
class DeviceTransport;
class SearchTarget;
class SimpleContainer;
struct RunState;
struct ToolState;

class SearchCycle : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        RunState &run;
        ToolState &state;
        DeviceTransport &transport;
        AdvancedPanel &advanced;
        SimpleContainer &simple;
        QTimer &timer1;
        QTimer &timer3;
        SearchTarget &target;
        DetailsListing &details;
        DeviceSelection &selection;
    };
    explicit SearchCycle(const Parts &parts, QObject *parent = nullptr);

    void Search();     // "Search" (Command10), also run by "Scan"
    void SearchOne();  // "Search (1)" (Command1)
    void Timer1Tick();
    void Timer3Tick();
    void BuildModelList();
    void BuildFamilyLists();

    // Starts a command's cycle: the counter at 1 and Timer1 running. If the command's endpoint
    // could not be prepared, the cycle is ended at once so that nothing stays disabled.
    void EndCycleIfNotStarted(bool started);

private:
    void ClearFamilyLists();
    void EnableToolbar(bool saveEnabled);

    Parts m_;
};

} // namespace netvora
