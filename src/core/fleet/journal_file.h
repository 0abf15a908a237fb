#pragma once
// The change journal's file: JSON lines, appended. Every writer holds the file's advisory lock
// (flock) while it appends; each line reaches the file with one write() on a descriptor opened
// for appending and is flushed to the disk, so lines of two programs writing at once never mix
// and a crash loses at most the line being written. A line the disk took only part of (a full
// disk) is cut off again, and a file whose last line was cut before (a crash, another program)
// gets a line break first, so a damaged tail never swallows the next line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace netvora {

inline constexpr std::string_view kJournalFileName = "journal.jsonl";
inline constexpr std::uint64_t kJournalMaxBytes = 64 * 1024 * 1024; // bytes read back

// Appends the line (a line break is added) under the file's lock; a new journal is its owner's
// alone (mode 0600), an existing one keeps its mode. Nothing on success; else why
// not, and the file is as it was.
std::optional<std::string> AppendJournalLine(const std::string &path, std::string_view line);

struct JournalLines
{
    std::vector<std::string> lines; // without their line breaks; empty lines left out
    std::vector<int> numbers;       // each line's number in the file (from 1)
    std::string reason;             // why the file was not read (empty: read, or missing)
};

// Reads the journal's lines (a missing journal has none).
JournalLines ReadJournalLines(const std::string &path);

} // namespace netvora
