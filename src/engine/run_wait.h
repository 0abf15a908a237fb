#pragma once
// Waiting inside a sequence while events keep being handled.

#include "engine/run_state.h"

class QObject;

namespace netvora {

// Waits the seconds while clicks, ticks and datagrams are handled. False once the run is closing
// (a sequence then sends nothing more) or when owner went away meanwhile: the caller then returns
// at once without touching any member.
bool WaitWhileRunning(QObject *owner, const RunState &run, double seconds);

} // namespace netvora
