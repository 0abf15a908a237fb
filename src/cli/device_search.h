#pragma once
// One search of netvora-cli: the engine searches as the window does, but ends as soon as it has
// heard enough (the caller's condition holds and no datagram came for a while), at the end of
// its cycle, or at the time limit, whichever comes first.

#include "cli/command_line.h"
#include "engine/engine.h"

#include <QObject>
#include <QString>
#include <functional>

namespace netvora::cli {

class DeviceSearch : public QObject
{
    Q_OBJECT
public:
    // enough: asked once the network was quiet for the settings' time; true ends the search.
    DeviceSearch(Engine &engine, const SearchSettings &settings, std::function<bool()> enough);

    // Runs the search to its end. kExitDone when it ran (whatever it found), kExitEnvironment
    // with `error` when nothing could be sent (see SearchEnvironmentProblem, or a port in use).
    int Run(QString *error);

private:
    void QuietElapsed();

    Engine &m_engine;
    SearchSettings m_settings;
    std::function<bool()> m_enough;
};

// Whether the PC can search the settings' target at all; empty when it can, else why not (no
// usable interface, or the loopback-only test mode and a target beyond loopback).
QString SearchEnvironmentProblem(const SearchSettings &settings);

} // namespace netvora::cli
