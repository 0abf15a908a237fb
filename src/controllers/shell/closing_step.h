#pragma once
// The main window's closing step: it never refuses, and every failure in it is ignored.

#include <QString>
#include <functional>

class QTimer;

namespace netvora {

struct RunState;

// The restart program below the program folder, with the platform's separators.
QString RestartProgramPath(const QString &programFolder);

// Sets ClosingFlag, stops the search timer, closes the datagram endpoints and starts the restart
// program without waiting. The restart program is started at most once per run.
void RunClosingStep(RunState &state, QTimer &searchTimer, const std::function<void()> &closeEndpoints,
                    const QString &programFolder);

} // namespace netvora
