#pragma once
// The search buttons: "Search" (the simple view's, watched each second) and "Search (1)" start
// the engine's search cycle; the advanced view shows its progress and enables the command panel
// when it ends.

#include "ui/on_demand.h"

#include <QObject>
#include <QString>
#include <optional>

namespace netvora {

class AdvancedPanel;
class Engine;
class SearchTarget;
class SimpleContainer;

class SearchCycle : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        Engine &engine;
        OnDemand<AdvancedPanel> &advanced;
        SimpleContainer &simple;
        SearchTarget &target;
    };
    explicit SearchCycle(const Parts &parts, QObject *parent = nullptr);

    void search();    // "Search" (Command10), also run by "Scan"
    void searchOne(); // "Search (1)" (Command1)

private:
    Parts m_;
    // What the engine last told, for the advanced panel built after it.
    std::optional<QString> m_status;
    std::optional<bool> m_commandsReady;
};

} // namespace netvora
