#pragma once
// Where a search goes: the "Broadcast Search" check box, the three target options of the search
// panel and the address check that runs when a search starts.

#include "ui/on_demand.h"

#include <QObject>
#include <functional>

namespace netvora {

class AdvancedPanel;
class ConnectionPanel;
class Engine;
struct Connection;
class Simple1Panel;
class Simple2Panel;

class SearchTarget : public QObject
{
    Q_OBJECT
public:
    // The engine holds the connection its commands are sent to; the connection panel, once
    // built, shows it, and every change of its address, port field or broadcast box is given to
    // the engine.
    SearchTarget(Engine &engine, OnDemand<AdvancedPanel> &advanced, OnDemand<Simple1Panel> &simple1,
                 Simple2Panel &simple2, QObject *parent = nullptr);

    // The check box handler, as if the box had been clicked.
    void Check1Clicked();
    // Selects option i (0..2) and runs its handler, as a click would.
    void selectOption(int index);
    // First step of a search: writes the connection fields for the chosen target. False, with
    // "Invalid IP address entry!" shown, when the typed address is not valid.
    bool ResolveSearchTarget();
    // Re-enables the simple view's device lists, toolbar and configuration panel.
    void EnableSimpleControls();

private:
    void optionClicked(int index);
    void setConnection(const QString &address, const QString &port, bool broadcast);
    // Once the connection panel is built: shows the connection and takes the user's edits.
    void wireConnectionPanel(ConnectionPanel &panel);
    // Applies the user's edit of the connection panel to the engine's connection; false while the
    // panel is being shown the engine's connection.
    bool editConnection(const std::function<void(Connection &)> &edit);
    // Shows the engine's connection in the connection panel, where it is built.
    void showConnection();
    // Selects the first socket mode (and enables the connection fields), where the panel is built.
    void resetSocketMode(bool enableFields);

    Engine &m_engine;
    OnDemand<AdvancedPanel> &m_advanced;
    OnDemand<Simple1Panel> &m_simple1;
    Simple2Panel &m_simple2;
    bool m_showing = false; // the panel is being given the engine's connection
};

} // namespace netvora
