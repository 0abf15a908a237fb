#pragma once
// One run of a subcommand that searches: the search settings read from its command line, the
// engine its searches run on, the devices found, and the journal of what it wrote. Also the one
// place where the command line reads the engine's device state.

#include "cli/command_line.h"
#include "cli/device_report.h"
#include "cli/device_search.h"
#include "engine/engine.h"
#include "engine/run_state.h"

#include <optional>
#include <vector>

namespace netvora::cli {

class CliSession
{
public:
    // The invocation must have parsed its arguments.
    explicit CliSession(const Invocation &invocation) : m_invocation(invocation) {}

    const Invocation &invocation() const { return m_invocation; }

    // Reads the search settings from the options, once. False after a refused value (told;
    // exitCode() is kExitUsage). The searches below read them first when this was not called.
    bool readSettings();
    // The settings read (readSettings() returned true).
    const SearchSettings &settings() const { return *m_settings; }

    // Searches every device until all records are complete and the network was quiet (see
    // SearchAllDevices); the devices found, or nothing after a message (exitCode() says why).
    std::optional<std::vector<DeviceSummary>> searchAll();
    // Searches for the one device the user named and lists it; nothing after a message (see
    // FindDevice).
    std::optional<DeviceSummary> find(const QString &wanted, FindScope scope = {});

    // The engine of this session's searches, made on first use.
    Engine &engine();
    // Ends the engine: the next search starts on a fresh one that knows nothing from before
    // (its endpoints closed, its tables empty).
    void closeEngine() { m_engine.reset(); }

    // The exit code of the last refusal or failed search (kExitDone when there was none).
    int exitCode() const { return m_code; }

    // A write's two journal lines, sharing its write_id: "sent" right before its first datagram
    // leaves (so a write that left is journaled whatever happens next), then its outcome once it
    // is known. A journal that cannot be written is told on stderr and changes nothing else;
    // status keeps "written", or why a line was not.
    struct JournaledWrite
    {
        JournalEntry entry;
        QString status;
    };
    // Journals the entry as sent, with a new write_id.
    JournaledWrite journalSent(JournalEntry entry);
    // Journals the outcome ("verified", "not_verified", "not_sent") of the write.
    void journalOutcome(JournaledWrite &write, const QString &result);

private:
    // Appends the entry (source "cli"); empty, or why it was not written (told).
    QString journal(const JournalEntry &entry);

    struct EngineRun
    {
        RunState run;
        Engine engine{run};
    };

    const Invocation &m_invocation;
    std::optional<SearchSettings> m_settings;
    std::optional<EngineRun> m_engine;
    int m_code = kExitDone;
    bool m_exposureTold = false; // a journal others may read was told
};

} // namespace netvora::cli
