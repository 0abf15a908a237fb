#pragma once
// The main window's closing step: it never refuses, and every failure in it is ignored.

#include <QString>
#include <functional>

namespace netvora {

struct RunState;

// The restart program below the program folder, with the platform's separators.
QString RestartProgramPath(const QString &programFolder);

// Sets ClosingFlag, stops the search cycle and closes the datagram endpoints (stopEngine), and
// starts the restart program without waiting. The restart program is started at most once per
// run.
void RunClosingStep(RunState &state, const std::function<void()> &stopEngine,
                    const QString &programFolder);

} // namespace netvora
