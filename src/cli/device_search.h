#pragma once
// One search of netvora-cli: the engine searches as the window does, but ends as soon as it has
// heard enough (the caller's condition holds and no datagram came for a while), at the end of
// its cycle, or at the time limit, whichever comes first.

#include "cli/command_line.h"
#include "cli/device_report.h"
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
    int run(QString *error);
    // Hosts that the search's request also goes to, each by unicast, once it has left.
    void alsoAsk(const QStringList &hosts) { m_alsoAsk = hosts; }

private:
    void quietElapsed();

    Engine &m_engine;
    SearchSettings m_settings;
    std::function<bool()> m_enough;
    QStringList m_alsoAsk;
};

// Whether a search of this run heard more devices than the engine's table holds (255 rows):
// those beyond it were not listed. The first search that overflows tells it on stderr; the
// subcommand then ends with kExitNotFound even when it did what it could.
bool TableOverflowed();

// The transport's message for an endpoint it could not bind, with the port and why it may be
// held (another search or write); other messages as they are.
QString EndpointFailure(const QString &failure);

// Searches every device until the search's rounds were all sent and the network was quiet after
// them, so that every device of the segment that can be heard was heard (a check against every
// device sees them all); the devices found, or nothing after a message (*code holds the exit
// code).
std::optional<std::vector<DeviceSummary>>
SearchAllDevices(Engine &engine, const SearchSettings &settings, int *code);

// The devices that the last discover listed, for the shell's completion of DEVICE arguments: one
// MAC address per line in "netvora/discovered" of $XDG_CACHE_HOME (default ~/.cache). A discover
// that found nothing (a wrong target, a cable out) keeps the devices known before. A cache that
// cannot be written is skipped without a word: it only saves typing.
void RememberDiscovered(const std::vector<DeviceSummary> &devices);

struct FindScope
{
    bool needComplete = true; // a device whose record stayed incomplete is refused
    // The search runs through its last round even for a MAC address, so that every device of
    // the segment is known afterwards (to check an address against them).
    bool wholeSearch = false;
};

// The one device that the user named (a MAC address in any common form, an IP address or a
// name: see ReadDeviceSelector), searched for with the settings and listed in the engine. When
// it did not answer, when several answer to the name, or (with needComplete) when its record
// stayed incomplete: no device, after a message, and *code holds the exit code.
std::optional<DeviceSummary> FindDevice(Engine &engine, const SearchSettings &settings,
                                        const QString &wanted, int *code, FindScope scope = {});

// Whether the PC can search the settings' target at all; empty when it can, else why not (no
// usable interface, or the loopback-only test mode and a target beyond loopback).
QString SearchEnvironmentProblem(const SearchSettings &settings);

} // namespace netvora::cli
