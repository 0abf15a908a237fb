#pragma once
// Comma-separated tables as spreadsheets write them (RFC 4180): a header row, then one row per
// record; cells in double quotes may hold commas, quotes (doubled) and line breaks; lines end in
// CRLF or LF; a UTF-8 byte-order mark may come first. Written back with CRLF and quotes only
// where a cell needs them.
//
// Written here rather than taken from a library: the reader must refuse what a spreadsheet
// could silently get wrong (text that is not UTF-8, rows of another length, a quote in the middle
// of a cell) with the line it found it on, and the few lines of RFC 4180 do not justify a
// dependency.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace netvora {

inline constexpr std::uint64_t kCsvMaxBytes = 4 * 1024 * 1024; // bytes of a table read

struct CsvTable
{
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows; // each as long as the header
    std::vector<int> rowLines;                  // the line each row starts on (the header is 1)
};

struct CsvReadResult
{
    std::optional<CsvTable> table;
    int line = 0;      // where the error is (0: the whole text)
    std::string error; // empty when read
};

// Reads the text: a header row of at least one cell and any number of rows of the same length.
// Empty lines between rows are skipped; the last line may lack its line break.
CsvReadResult ReadCsv(std::string_view text);

// One row, cells quoted where they hold a comma, a quote, a line break or leading or trailing
// spaces; ends with CRLF.
std::string CsvRow(const std::vector<std::string> &cells);

// Whether the text is well-formed UTF-8 (no overlong forms, no surrogates, nothing beyond
// U+10FFFF).
bool IsUtf8(std::string_view text);

} // namespace netvora
