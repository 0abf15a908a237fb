/*
 * Reads the search settings and builds the engine lazily, on first use. Both searches call
 * readSettings first, so a refused option ends the run before any engine exists. Every journal
 * line goes through journal(), which prints a failed write and, once per session, a journal others
 * may read.
 */
#include "cli/cli_session.h"

#include "cli/device_search.h"
#include "core/record/record_decoder.h"

namespace netvora::cli {

bool CliSession::readSettings()
{
    // After a refusal m_settings stays empty, so a later call parses and reports the options
    // again.
    if (!m_settings)
        m_settings = m_invocation.searchSettings(&m_code);
    return m_settings.has_value();
}

std::optional<std::vector<DeviceSummary>> CliSession::searchAll()
{
    if (!readSettings())
        return std::nullopt;
    return SearchAllDevices(engine(), *m_settings, &m_code);
}

std::optional<DeviceSummary> CliSession::find(const QString &wanted, FindScope scope)
{
    if (!readSettings())
        return std::nullopt;
    return FindDevice(engine(), *m_settings, wanted, &m_code, scope);
}

Engine &CliSession::engine()
{
    if (!m_engine) {
        // emplace builds the RunState before the Engine that refers to it. This relies on run
        // being declared before engine in EngineRun.
        m_engine.emplace();
        m_engine->engine.setJournal(CliJournal(m_invocation.programFolder()), "cli");
    }
    return m_engine->engine;
}

QString CliSession::journal(const JournalEntry &entry)
{
    // The engine's one journal writer, as the window's writes are journaled.
    const QString error = engine().journal(entry);
    if (!error.isEmpty()) {
        PrintMessage(error);
    } else if (!m_exposureTold) {
        // Told once a run: its older lines may hold passwords, and its mode is the user's.
        const QString exposed = CliJournal(m_invocation.programFolder()).exposure();
        // Exposure is checked only after a successful write. When exposure() returns nothing, the
        // check repeats on the next write.
        m_exposureTold = !exposed.isEmpty();
        if (m_exposureTold)
            PrintMessage(exposed);
    }
    return error;
}

CliSession::JournaledWrite CliSession::journalSent(JournalEntry entry)
{
    entry.writeId = NewWriteId();
    entry.result = "sent";
    const QString error = journal(entry);
    return {std::move(entry), error.isEmpty() ? QString("written") : error};
}

void CliSession::journalOutcome(JournaledWrite &write, const QString &result)
{
    write.entry.result = result;
    const QString error = journal(write.entry);
    // Only the first journal failure replaces "written"; a later failure leaves the earlier reason
    // in place.
    if (!error.isEmpty() && write.status == "written")
        write.status = error;
}

} // namespace netvora::cli
