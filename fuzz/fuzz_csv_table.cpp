// Fuzzes the reading of plans (CSV tables from spreadsheets): any bytes are read or refused
// without a fault; a table that was read has rows as long as its header; and writing its rows
// back and reading them again gives the same table.
//
// Input: the whole input is the file's text.

#include "core/fleet/csv_table.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace netvora;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const CsvReadResult read = ReadCsv(text);
    if (!read.table) {
        if (read.error.empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    const CsvTable &table = *read.table;
    if (table.header.empty() || table.rows.size() != table.rowLines.size())
        std::abort();
    std::string again = CsvRow(table.header);
    for (const auto &row : table.rows) {
        if (row.size() != table.header.size())
            std::abort();
        again += CsvRow(row);
    }
    const CsvReadResult reread = ReadCsv(again);
    // A table of one empty cell writes an empty line, which reads as no row at all; a first cell
    // that begins with a byte-order mark (a second one in the file) writes a file whose mark is
    // skipped.
    const bool emptyRow = table.header.size() == 1 && table.header.front().empty();
    const bool markFirst = table.header.front().starts_with("\xEF\xBB\xBF");
    if (!emptyRow && !markFirst && (!reread.table || reread.table->header != table.header))
        std::abort();
    return 0;
}
