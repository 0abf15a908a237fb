#pragma once
// Where a search goes: the "Broadcast Search" check box, the three target options of the search
// panel and the address check that runs when a search starts.

#include <QObject>

namespace netvora {

class ConnectionPanel;
class Simple1Panel;
class Simple2Panel;

// The search panel's label Label44 carries the cycle mode in its tag: "1" update, "0" search.
constexpr const char *kCycleModeTag = "tag";
constexpr const char *kSearchMode = "0";
constexpr const char *kUpdateMode = "1";

class SearchTarget : public QObject
{
    Q_OBJECT
public:
    SearchTarget(ConnectionPanel &connection, Simple1Panel &simple1, Simple2Panel &simple2,
                 QObject *parent = nullptr);

    // The check box handler, as if the box had been clicked.
    void Check1Clicked();
    // Selects option i (0..2) and runs its handler, as a click would.
    void SelectOption(int index);
    // First step of a search: writes the connection fields for the chosen target. False, with
    // "Invalid IP address entry!" shown, when the typed address is not valid.
    bool ResolveSearchTarget();
    // Re-enables the simple view's device lists, toolbar and configuration panel.
    void EnableSimpleControls();

private:
    void OptionClicked(int index);
    void SetConnection(const QString &address, const QString &port, bool broadcast);

    ConnectionPanel &m_connection;
    Simple1Panel &m_simple1;
    Simple2Panel &m_simple2;
};

} // namespace netvora
