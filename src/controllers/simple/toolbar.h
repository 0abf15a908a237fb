#pragma once
// The simple view's toolbar (Command34): "Scan" starts a broadcast search of every network.

#include <QObject>

class QTimer;

namespace netvora {

class SearchCycle;
class SearchTarget;
class SimpleContainer;

constexpr const char *kBusyText = "Please wait for application ready and then try again!";

class Toolbar : public QObject
{
    Q_OBJECT
public:
    Toolbar(SimpleContainer &simple, QTimer &timer1, SearchTarget &target, SearchCycle &cycle,
            QObject *parent = nullptr);

    void Scan();

private:
    // True (and the user told so) while a search or update runs.
    bool RefuseWhileBusy(const QString &title);

    SimpleContainer &m_simple;
    QTimer &m_timer1;
    SearchTarget &m_target;
    SearchCycle &m_cycle;
};

} // namespace netvora
