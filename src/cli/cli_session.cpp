#include "cli/cli_session.h"

#include "cli/device_search.h"
#include "core/record/record_decoder.h"

namespace netvora::cli {

bool CliSession::readSettings()
{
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

std::optional<DeviceSummary> CliSession::find(const QString &wanted, bool needComplete)
{
    if (!readSettings())
        return std::nullopt;
    return FindDevice(engine(), *m_settings, wanted, &m_code, needComplete);
}

Engine &CliSession::engine()
{
    if (!m_engine)
        m_engine.emplace();
    return m_engine->engine;
}

void CliSession::journal(JournalEntry entry) const
{
    JournalEntryOf(m_invocation.programFolder(), std::move(entry));
}

const ParameterTexts &ListedTexts(const Engine &engine)
{
    return engine.state().parameterTexts;
}

int ListedRowCount(const Engine &engine)
{
    return engine.state().listedRows;
}

const DeviceEntry &FoundEntry(const Engine &engine, int row)
{
    return engine.state().found.entries[static_cast<std::size_t>(row)];
}

void ListRecordTexts(Engine &engine, const DeviceRecord &record)
{
    DecodeSegmentedRecord(record, engine.state().parameterTexts);
}

} // namespace netvora::cli
