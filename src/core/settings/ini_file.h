#pragma once
// Private-profile INI files: "Setting.ini", the data sets and the backup files.
//
// The rules are those of the Windows private-profile services the files come from, which differ
// from QSettings and the usual INI libraries:
// - section and key names match without regard to (ASCII) letter case; the first match wins;
// - a missing file, section or key reads as the caller's default (the tool always passes "0");
// - "key=" reads as the empty text; the value is returned as written after "=" (callers trim
//   where a setting says so);
// - a read returns at most size - 1 characters (size 0 meaning 1000, so 999 characters);
// - a UTF-8 byte-order mark at the very start of the file is skipped when reading (editors save
//   one; the first section would otherwise be hidden behind it) and kept when writing;
// - a write creates the file, the section and the key as needed, replaces an existing value and
//   keeps every other line of the file byte for byte.
// Texts are byte strings (one char per byte, the 8-bit code page of the files).
// Files are read and replaced as safe_file.h describes.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace netvora {

constexpr int kIniDefaultBufferSize = 1000; // characters, including the terminator
constexpr const char *kIniMissingText = "0";
// Largest INI file read by ReadIniValue, WriteIniValue and the settings file: "Setting.ini" may
// list 32767 models. The data sets and the backups have bounds of their own.
constexpr std::uint64_t kIniFileMaxBytes = 64 * 1024 * 1024;

struct LoadedIni;

// One INI file held in memory. Reading it finds the section headers only; a section's lines are
// split, and its key names indexed, at the first lookup in it. So a lookup costs the same
// whatever the size of the file (a "Setting.ini" may list 32767 models), and a reader pays only
// for the sections it reads.
class IniDocument
{
public:
    IniDocument() = default;
    explicit IniDocument(std::string_view content);
    IniDocument(const IniDocument &other);
    IniDocument &operator=(const IniDocument &other);
    IniDocument(IniDocument &&) noexcept = default;
    IniDocument &operator=(IniDocument &&) noexcept = default;

    // Loads a file of at most maxBytes bytes (ReadWholeFile). A missing file gives an empty
    // document. A file that is there but refused gives no document and the reason: a reader
    // takes it as missing or tells the user, and a file about to be changed is then never
    // replaced by one holding only the new keys.
    static LoadedIni Load(const std::string &path, std::uint64_t maxBytes);

    // Writes the document to the file (ReplaceFile): a failed write leaves the old file as it
    // was. Nothing on success, else why the file was not written.
    std::optional<std::string> Save(const std::string &path) const;

    // The raw value of the key, or nothing when the section or the key is missing.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // The names of the sections, trimmed, in the order they first appear (a name repeated in
    // other letters counts once).
    std::vector<std::string> SectionNames() const;

    // The value as ReadIniValue gives it: "0" when missing, at most size - 1 characters.
    std::string Read(std::string_view section, std::string_view key, int size = 0) const;

    // Sets the key's value, creating the section and the key when missing.
    // Returns false (and changes nothing) for names or values that would break the file's
    // structure: line breaks anywhere, "=" or a leading "[" in a key, "]" in a section name,
    // an empty section or key name.
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    std::string Text() const;

private:
    // A line as a view into m_storage.
    struct Line
    {
        std::string_view text;   // without its line break
        std::string_view ending; // "\r\n", "\n" or "" (last line without a break)
    };
    // Names compared without regard to ASCII letter case, as the private-profile rules do.
    struct FoldedHash
    {
        std::size_t operator()(std::string_view name) const;
    };
    struct FoldedEqual
    {
        bool operator()(std::string_view a, std::string_view b) const;
    };
    // The lines from a section header up to the next header. The first block holds the lines
    // before any header; it has no header and no keys that a lookup can reach.
    struct Block
    {
        std::string_view source; // the block's text as read (empty for a section added by Set)
        // Split from source at the first use; lines[0] is the header (except in the first block).
        mutable std::optional<std::vector<Line>> lines;
        // Key name -> its first line in the block, by open addressing: each slot holds the
        // name's hash in its high half and the line + 1 in its low half (0: empty). Built at
        // the first lookup in the block.
        mutable std::optional<std::vector<std::uint64_t>> keys;
    };

    void Parse(std::string content);
    static std::vector<Line> &Lines(const Block &block);
    const Block *FindBlock(std::string_view section) const;
    static std::optional<std::size_t> FindKeyLine(const Block &block, std::string_view key);
    // Adds a key line to the block's index, unless its name is there (the first one wins).
    static void IndexKey(const Block &block, std::size_t line);
    static void BuildKeyIndex(const Block &block);
    Line *LastLine();
    std::string_view Keep(std::string text); // stores a text for good; a view of it

    // The file's text and every line written since. Lines are views into it: a deque keeps its
    // elements in place as it grows and when the document moves, and nothing is ever removed.
    std::deque<std::string> m_storage;
    std::string_view m_byteOrderMark; // the UTF-8 mark when the file starts with one
    std::string_view m_lineEnding;    // the break of the file's first line; new lines get it
    std::vector<Block> m_blocks = std::vector<Block>(1);
    // Trimmed section name (a view into m_storage) -> the first block with that name.
    std::unordered_map<std::string_view, std::size_t, FoldedHash, FoldedEqual> m_sections;
};

// A file loaded by IniDocument::Load.
struct LoadedIni
{
    std::optional<IniDocument> document; // nothing when the file was refused
    std::string reason;                  // why it was refused; empty otherwise
};

// Reads one value: at most size - 1 characters (size 0 means 1000); "0" when the file,
// section or key is missing, and when the file is refused.
std::string ReadIniValue(std::string_view section, std::string_view key, const std::string &path,
                         int size = 0);

// Writes one value, keeping the rest of the file. Non-zero on success. The file is replaced
// atomically, so a failed write leaves the old file as it was; reason, when given, then says
// why.
int WriteIniValue(std::string_view section, std::string_view key, std::string_view value,
                  const std::string &path, std::string *reason = nullptr);

} // namespace netvora
