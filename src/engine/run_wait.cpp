/*
 * The QPointer, taken before waiting, turns null if events handled during WaitSeconds delete
 * owner.
 */
#include "engine/run_wait.h"

#include "net/wait_seconds.h"

#include <QObject>
#include <QPointer>

namespace netvora {

bool WaitWhileRunning(QObject *owner, const RunState &run, double seconds)
{
    const QPointer<QObject> alive(owner);
    WaitSeconds(seconds);
    return alive && !run.closingFlag;
}

} // namespace netvora
