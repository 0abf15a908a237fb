#pragma once
// The simple view's toolbar (Command34): "Scan" searches every network, "Refresh" restores the
// fields of the device last loaded, "DEBUG" reveals the Simple 1 panel below the simple setup
// panel. "Save" and "OK" belong to the save step; "Help" and "Close" to the window.

#include <QObject>

namespace netvora {

class Engine;
class SearchCycle;
class SearchTarget;
class SimpleContainer;

constexpr const char *kBusyText = "Please wait for application ready and then try again!";

class Toolbar : public QObject
{
    Q_OBJECT
public:
    Toolbar(SimpleContainer &simple, Engine &engine, SearchTarget &target, SearchCycle &cycle,
            QObject *parent = nullptr);

    void scan();
    void refresh();
    void debug();

private:
    // True (and the user told so) while a search or update runs.
    bool refuseWhileBusy(const QString &title);

    SimpleContainer &m_simple;
    Engine &m_engine;
    SearchTarget &m_target;
    SearchCycle &m_cycle;
};

} // namespace netvora
