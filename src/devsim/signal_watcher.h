#pragma once
// Turns SIGTERM and SIGINT into a Qt signal on the event loop (the self-pipe way), so the
// simulator ends cleanly: log flushed, ready file removed.

#include <QObject>
#include <initializer_list>
#include <vector>

class QSocketNotifier;

namespace netvora {

class SignalWatcher : public QObject
{
    Q_OBJECT

public:
    // Only one watcher may exist at a time; it owns the process's handlers for these signals.
    explicit SignalWatcher(std::initializer_list<int> signalNumbers, QObject *parent = nullptr);
    ~SignalWatcher() override;

signals:
    void caught(int signalNumber);

private:
    static void Handle(int signalNumber);
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
    std::vector<int> m_signalNumbers;
};

} // namespace netvora
