/*
 * Thin readers of engine.state(); FoundEntry indexes found.entries directly, so the caller must
 * keep row inside the table.
 */
#include "cli/engine_reads.h"

namespace netvora::cli {

const ParameterTexts &ListedTexts(const Engine &engine)
{
    return engine.state().parameterTexts;
}

int ListedRowCount(const Engine &engine)
{
    return engine.state().listedRowCount;
}

const DeviceEntry &FoundEntry(const Engine &engine, int row)
{
    return engine.state().found.entries[static_cast<std::size_t>(row)];
}

} // namespace netvora::cli
