/*
 * Reads and writes comma-separated tables. ReadCsv first bounds the size, drops a leading
 * byte-order mark and runs IsUtf8 over the rest. It then walks the bytes with a small state
 * machine that builds cells and records and notes the line each record starts on. Only once the
 * whole text has parsed is the first record taken as the header and each later record checked
 * against its length. CsvRow goes the other way, quoting a cell only when it must.
 */
#include "core/fleet/csv_table.h"

namespace netvora {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

} // namespace

// Decodes one character at a time. The lead byte gives the length (2, 3 or 4) and its payload
// bits, and each continuation byte must match 10xxxxxx and adds six bits. A stray continuation
// byte, or any lead byte not of those forms, fails at once.
bool IsUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        int length = 0;
        std::uint32_t code = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        }
        if ((byte & 0xE0) == 0xC0) {
            length = 2;
            code = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            code = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            code = byte & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails here rather than reading past it, e.g. a
        // three-byte lead on the last byte but one.
        if (i + static_cast<std::size_t>(length) > text.size())
            return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by length: a value below the least that needs that many bytes is an overlong
        // form. For example, 0xC0 0x80 decodes to 0, which is below 0x80, and is refused.
        const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

CsvReadResult ReadCsv(std::string_view text)
{
    // The limit is checked on the raw text, mark included; the message divides it down, so 4 *
    // 1024 * 1024 reads "larger than 4 MiB".
    if (text.size() > kCsvMaxBytes)
        return {std::nullopt, 0,
                "larger than " + std::to_string(kCsvMaxBytes / 1024 / 1024) + " MiB"};
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    if (!IsUtf8(text))
        return {std::nullopt, 0, "not UTF-8 text"};

    std::vector<std::vector<std::string>> records;
    std::vector<int> lines;
    std::vector<std::string> record;
    std::string cell;
    // line counts line feeds seen so far, including those inside quoted cells; recordLine keeps
    // where the current record began, which the row-length error reports.
    int line = 1;
    int recordLine = 1;
    bool quoted = false;      // inside a quoted cell
    int quoteLine = 0;        // where the quoted cell began
    bool wasQuoted = false;   // the cell began with a quote (and it has closed)
    bool cellStarted = false; // anything of the cell (or of the record) has been read
    const auto endCell = [&] {
        record.push_back(std::move(cell));
        cell.clear();
        wasQuoted = false;
    };
    // A line holding only "" has set cellStarted, so it stays a record of one empty cell, while a
    // truly empty line is dropped.
    const auto endRecord = [&] {
        endCell();
        // An empty line is no record.
        if (!(record.size() == 1 && record.front().empty() && !cellStarted)) {
            records.push_back(std::move(record));
            lines.push_back(recordLine);
        }
        record.clear();
        cellStarted = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                // Inside quotes a doubled quote is one literal quote, and i skips the second one;
                // a single quote closes the cell.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    quoted = false;
                    wasQuoted = true;
                }
            } else {
                if (c == '\n')
                    ++line;
                cell += c;
            }
            continue;
        }
        if (c == ',') {
            endCell();
            cellStarted = true;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue; // the LF ends the record
        } else if (c == '\n') {
            endRecord();
            ++line;
            recordLine = line;
        } else if (c == '"') {
            // A quote opens a cell only at its start: ab"c fails here, and so does a second quote
            // after a closed one.
            if (!cell.empty() || wasQuoted)
                return {std::nullopt, line, "a quote inside a cell that does not begin with one"};
            quoted = true;
            quoteLine = line;
            cellStarted = true;
        } else {
            // For example "a"b, or "a" followed by a space before the comma.
            if (wasQuoted)
                return {std::nullopt, line, "text after the closing quote of a cell"};
            cell += c;
            cellStarted = true;
        }
    }
    if (quoted)
        return {std::nullopt, quoteLine, "a quoted cell is not closed"};
    // Flushes a last record that lacks its line break; an empty text gives no records and so the
    // "no header row" error.
    if (cellStarted || !cell.empty() || !record.empty())
        endRecord();
    if (records.empty())
        return {std::nullopt, 1, "no header row"};

    CsvTable table;
    table.header = std::move(records.front());
    for (std::size_t r = 1; r < records.size(); ++r) {
        // lines[r] is the line the short or long record began on, not the line where it ended.
        if (records[r].size() != table.header.size())
            return {std::nullopt, lines[r],
                    std::to_string(records[r].size()) + " cells where the header has " +
                        std::to_string(table.header.size())};
        table.rows.push_back(std::move(records[r]));
        table.rowLines.push_back(lines[r]);
    }
    return {std::move(table), 0, {}};
}

std::string CsvRow(const std::vector<std::string> &cells)
{
    std::string row;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const std::string &cell = cells[k];
        // For example a"b is written as "a""b", and a cell with a trailing space is wrapped in
        // quotes.
        const bool quote = cell.find_first_of(",\"\r\n") != std::string::npos ||
                           (!cell.empty() && (cell.front() == ' ' || cell.back() == ' '));
        if (k > 0)
            row += ',';
        if (!quote) {
            row += cell;
            continue;
        }
        row += '"';
        for (const char c : cell) {
            if (c == '"')
                row += '"';
            row += c;
        }
        row += '"';
    }
    // An empty cell list gives just CRLF, which ReadCsv reads as an empty line and skips.
    return row + "\r\n";
}

} // namespace netvora
