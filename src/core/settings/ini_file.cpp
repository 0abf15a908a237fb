/*
 * Keeps an INI file as text views so that values can be read or changed and the file written back
 * unchanged apart from the edit. Parse only splits the text into blocks at section header lines,
 * and each block keeps its raw source. A block is cut into lines the first time Lines is called,
 * and it gets a key index on its first key lookup: an open-addressing table of hash and line
 * number. Find and Read go from the section map to the block to the key index, while Set edits the
 * line list in place and keeps the index in step. Text joins untouched sources and edited lines in
 * order. Every text a view points into is held in m_storage through Keep, and ReadIniValue and
 * WriteIniValue do one Load with a lookup or with Set and Save per call.
 */
#include "core/settings/ini_file.h"

#include "core/settings/safe_file.h"

#include <algorithm>

namespace netvora {
namespace {

// Only space and tab are blanks; carriage returns are split off as line endings before any
// trimming.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

char AsciiLower(char c)
{
    // Folding covers A-Z only, so other bytes, UTF-8 ones included, must match exactly.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// "[name]" (spaces around the brackets and the name allowed) gives the name.
std::optional<std::string_view> SectionName(std::string_view line)
{
    line = Trim(line);
    // Text after the first "]" is ignored, so "[Default] ; note" names "Default".
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    // The first "]" closes the name: "[a]b]" names "a", and "[]" gives an empty name.
    return Trim(line.substr(1, close - 1));
}

bool HasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// The key name of a line inside a section ("name=value"), trimmed, or nothing.
std::optional<std::string_view> KeyName(std::string_view line)
{
    // The first "=" splits the line, so "a=b=c" has key "a" and value "b=c".
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return Trim(line.substr(0, eq));
}

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLf = "\n";
constexpr std::uint64_t kLineMask = 0xFFFFFFFFu; // the low half of a key slot: line + 1

} // namespace

std::size_t IniDocument::FoldedHash::operator()(std::string_view name) const
{
    // Lowercasing each byte before hashing makes names that differ only in ASCII case hash alike,
    // matching FoldedEqual.
    std::size_t hash = 14695981039346656037ull; // FNV-1a
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(AsciiLower(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

bool IniDocument::FoldedEqual::operator()(std::string_view a, std::string_view b) const
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

IniDocument::IniDocument(std::string_view content)
{
    Parse(std::string(content));
}

// A copy is read from the text: its lines are views into its own storage.
IniDocument::IniDocument(const IniDocument &other) : IniDocument(other.Text()) {}

IniDocument &IniDocument::operator=(const IniDocument &other)
{
    // Assignment rebuilds from text, as the copy constructor does, so no view points into the
    // other document's storage.
    if (this != &other)
        *this = IniDocument(other.Text());
    return *this;
}

std::string_view IniDocument::Keep(std::string text)
{
    // The returned view points into the string now held in m_storage, not into the moved-from
    // argument.
    return m_storage.emplace_back(std::move(text));
}

void IniDocument::Parse(std::string content)
{
    std::string_view text = Keep(std::move(content));
    if (text.starts_with(kUtf8ByteOrderMark)) {
        // Editors save one; the private-profile services would take it as part of the first
        // line and so hide the first section. It is kept for writing.
        m_byteOrderMark = text.substr(0, kUtf8ByteOrderMark.size());
        text.remove_prefix(kUtf8ByteOrderMark.size());
    }
    // The ending is taken from the first line break only: "a\r\nb\n" is treated as CRLF
    // throughout.
    if (const auto nl = text.find('\n'); nl != std::string_view::npos)
        m_lineEnding = nl > 0 && text[nl - 1] == '\r' ? kCrLf : kLf;

    // A header is a line whose first character after blanks is "[": only those lines are looked
    // at now.
    std::size_t blockStart = 0;
    std::size_t open = text.find('[');
    while (open != std::string_view::npos) {
        // Walks back to the start of the "[" line to check that only blanks precede it.
        const std::size_t previous =
            open == 0 ? std::string_view::npos : text.rfind('\n', open - 1);
        const std::size_t lineStart = previous == std::string_view::npos ? 0 : previous + 1;
        const std::size_t next = text.find('\n', open); // no other "[" of this line counts
        std::size_t lineEnd = next == std::string_view::npos ? text.size() : next;
        if (next != std::string_view::npos && text[lineEnd - 1] == '\r')
            --lineEnd;
        // "x=[a]" has text before its "[" and is no header; "  [a]" is one.
        const auto name = Trim(text.substr(lineStart, open - lineStart)).empty()
                              ? SectionName(text.substr(lineStart, lineEnd - lineStart))
                              : std::nullopt;
        if (name) {
            // Text from the previous header line, or from the start, up to this line becomes the
            // previous block's source.
            m_blocks.back().source = text.substr(blockStart, lineStart - blockStart);
            blockStart = lineStart;
            m_sections.try_emplace(*name, m_blocks.size()); // the first one wins
            // A repeated header still opens its own block, so its lines are written back with Text
            // though lookups never reach them.
            m_blocks.emplace_back();
        }
        // The search resumes after this line's break, which skips any later "[" on the same line.
        open = next == std::string_view::npos ? next : text.find('[', next);
    }
    // The last block runs to the end of the text.
    m_blocks.back().source = text.substr(blockStart);
}

std::vector<IniDocument::Line> &IniDocument::Lines(const Block &block)
{
    // Lines are cut once and cached; later edits change this vector and leave source as it was.
    if (block.lines)
        return *block.lines;
    std::vector<Line> &lines = block.lines.emplace();
    std::string_view text = block.source;
    // One line per break plus a possible last line without one.
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    while (!text.empty()) {
        const auto nl = text.find('\n');
        if (nl == std::string_view::npos) {
            // A last line without a break keeps an empty ending, which Set's closeLastLine fills
            // before appending.
            lines.push_back({text, {}});
            break;
        }
        const std::size_t end = nl > 0 && text[nl - 1] == '\r' ? nl - 1 : nl;
        // "a=1\r\n" gives text "a=1" and ending "\r\n"; a bare "\n" line keeps "\n" as its ending.
        lines.push_back({text.substr(0, end), text.substr(end, nl + 1 - end)});
        text.remove_prefix(nl + 1);
    }
    return lines;
}

LoadedIni IniDocument::Load(const std::string &path, std::uint64_t maxBytes)
{
    FileRead file = ReadWholeFile(path, maxBytes);
    // A missing file reads as an empty document, so reads give defaults and a write creates the
    // file; only a present but unusable file gives no document.
    if (file.Missing())
        return {IniDocument(), {}};
    if (!file.content)
        return {std::nullopt, std::move(file.reason)};
    IniDocument document;
    document.Parse(std::move(*file.content));
    return {std::move(document), {}};
}

std::optional<std::string> IniDocument::Save(const std::string &path) const
{
    return ReplaceFile(path, Text());
}

const IniDocument::Block *IniDocument::FindBlock(std::string_view section) const
{
    // The name is trimmed as header names are, so " Default " finds "[Default]".
    const auto found = m_sections.find(Trim(section));
    return found == m_sections.end() ? nullptr : &m_blocks[found->second];
}

void IniDocument::BuildKeyIndex(const Block &block)
{
    const std::vector<Line> &lines = Lines(block);
    // The size is a power of two, at least 16 and at least twice the line count, so hash & (size -
    // 1) acts as a modulo and at most half the slots fill: 20 lines give 64.
    std::size_t size = 16;
    while (size < 2 * lines.size())
        size *= 2;
    block.keys.emplace(size, 0);
    for (std::size_t i = 1; i < lines.size(); ++i)
        IndexKey(block, i);
}

void IniDocument::IndexKey(const Block &block, std::size_t line)
{
    const std::vector<Line> &lines = *block.lines;
    // Lines without "=", such as comments and blank lines, get no slot.
    const auto name = KeyName(lines[line].text);
    if (!name)
        return;
    std::vector<std::uint64_t> &slots = *block.keys;
    // Set can grow the line list past half the table; the rebuild covers every line, the new one
    // included.
    if (2 * lines.size() > slots.size()) {
        // At most half the slots are in use: a larger index is built afresh.
        BuildKeyIndex(block);
        return;
    }
    // The hash is cut to 32 bits to fit the slot's high half beside the line number in the low
    // half.
    const std::uint64_t hash = static_cast<std::uint32_t>(FoldedHash()(*name));
    for (std::size_t i = hash & (slots.size() - 1);; i = (i + 1) & (slots.size() - 1)) {
        if (slots[i] == 0) {
            // The stored line is one more than its index, so a zero slot always means empty.
            slots[i] = (hash << 32) | (line + 1);
            return;
        }
        if ((slots[i] >> 32) == hash &&
            FoldedEqual()(*KeyName(lines[(slots[i] & kLineMask) - 1].text), *name))
            return;
    }
}

std::optional<std::size_t> IniDocument::FindKeyLine(const Block &block, std::string_view key)
{
    if (!block.keys)
        BuildKeyIndex(block);
    const std::vector<Line> &lines = *block.lines;
    const std::vector<std::uint64_t> &slots = *block.keys;
    key = Trim(key);
    const std::uint64_t hash = static_cast<std::uint32_t>(FoldedHash()(key));
    // Linear probing stops at the first empty slot; with at most half the slots used, one always
    // exists.
    for (std::size_t i = hash & (slots.size() - 1); slots[i] != 0;
         i = (i + 1) & (slots.size() - 1)) {
        const std::size_t line = (slots[i] & kLineMask) - 1;
        // Hashes are compared first and FoldedEqual settles a match, so "KEY" finds "key".
        if ((slots[i] >> 32) == hash && FoldedEqual()(*KeyName(lines[line].text), key))
            return line;
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const
{
    const Block *block = FindBlock(section);
    if (!block)
        return std::nullopt;
    const auto line = FindKeyLine(*block, key);
    if (!line)
        return std::nullopt;
    const std::string_view text = (*block->lines)[*line].text;
    // The value is everything after the first "=", untrimmed: "a = 1 " gives " 1 ".
    return std::string(text.substr(text.find('=') + 1));
}

std::vector<std::string> IniDocument::SectionNames() const
{
    std::vector<std::pair<std::size_t, std::string>> byBlock;
    for (const auto &[name, block] : m_sections)
        byBlock.emplace_back(block, std::string(name));
    std::sort(byBlock.begin(), byBlock.end());
    std::vector<std::string> names;
    for (auto &[block, name] : byBlock)
        names.push_back(std::move(name));
    return names;
}

std::string IniDocument::Read(std::string_view section, std::string_view key, int size) const
{
    if (size <= 0)
        size = kIniDefaultBufferSize;
    std::string value = Find(section, key).value_or(kIniMissingText);
    // size counts a terminating byte, so at most size - 1 characters come back: size 4 cuts
    // "12345" to "123".
    if (value.size() > static_cast<std::size_t>(size - 1))
        value.resize(static_cast<std::size_t>(size - 1));
    return value;
}

IniDocument::Line *IniDocument::LastLine()
{
    // Walks back past blocks with no lines, cutting each block into lines on the way.
    for (auto block = m_blocks.rbegin(); block != m_blocks.rend(); ++block) {
        std::vector<Line> &lines = Lines(*block);
        if (!lines.empty())
            return &lines.back();
    }
    return nullptr;
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value)
{
    section = Trim(section);
    key = Trim(key);
    // Rejects what would not read back as the same section and key: "]" would end the header
    // early, "=" would split the key, a leading "[" would make the line a header, and a line break
    // would start a new line.
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) ||
        HasLineBreak(value) || section.find(']') != std::string_view::npos ||
        key.find('=') != std::string_view::npos || key.front() == '[')
        return false;

    // New lines follow the file's own style; a new file gets the Windows line break the format
    // comes with.
    if (m_lineEnding.empty())
        m_lineEnding = kCrLf;
    const std::string_view ending = m_lineEnding;
    // A last line without a break gets one before anything is added after it.
    auto closeLastLine = [&] {
        Line *last = LastLine();
        if (last && last->ending.empty())
            last->ending = ending;
    };
    auto newKeyLine = [&] { return Keep(std::string(key) + "=" + std::string(value)); };

    const auto foundSection = m_sections.find(section);
    if (foundSection == m_sections.end()) {
        closeLastLine();
        const std::string_view header = Keep("[" + std::string(section) + "]");
        // The map key is a view into the kept header text just past "[", so it does not depend on
        // the caller's section argument.
        m_sections.emplace(header.substr(1, section.size()), m_blocks.size());
        Block &block = m_blocks.emplace_back();
        // A new section goes at the end of the file, its header and key line both using the file's
        // line ending.
        block.lines.emplace(std::vector<Line>{{header, ending}, {newKeyLine(), ending}});
        return true;
    }
    Block &block = m_blocks[foundSection->second];
    std::vector<Line> &lines = Lines(block);
    if (const auto foundKey = FindKeyLine(block, key)) {
        // Keep the key's own spelling and spacing before "=".
        Line &line = lines[*foundKey];
        // Only the text after "=" is replaced: "  Name = old" with value "new" becomes "  Name
        // =new".
        line.text =
            Keep(std::string(line.text.substr(0, line.text.find('=') + 1)) + std::string(value));
        return true;
    }
    // Append after the last non-blank line of the section. Only blank lines follow it, so no
    // key line of the block moves.
    std::size_t insertAt = 1;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (!Trim(lines[i].text).empty())
            insertAt = i + 1;
    }
    // Only a line added at the very end of the file can follow a line that lacks a break.
    if (insertAt == lines.size() && &block == &m_blocks.back())
        closeLastLine();
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), {newKeyLine(), ending});
    // IndexKey runs after the insert so that it stores the new line's number.
    IndexKey(block, insertAt);
    return true;
}

std::string IniDocument::Text() const
{
    // A first pass sums the sizes so the output is allocated once.
    std::size_t size = m_byteOrderMark.size();
    for (const Block &block : m_blocks) {
        // A block never cut into lines is copied from its source unchanged.
        if (!block.lines) {
            size += block.source.size();
            continue;
        }
        for (const Line &line : *block.lines)
            size += line.text.size() + line.ending.size();
    }
    std::string out;
    out.reserve(size);
    out += m_byteOrderMark;
    for (const Block &block : m_blocks) {
        if (!block.lines) {
            out += block.source;
            continue;
        }
        for (const Line &line : *block.lines) {
            out += line.text;
            out += line.ending;
        }
    }
    return out;
}

std::string ReadIniValue(std::string_view section, std::string_view key, const std::string &path,
                         int size)
{
    // An unusable file reads as an empty document, so every key gives the missing text, as for a
    // missing file.
    return IniDocument::Load(path, kIniFileMaxBytes)
        .document.value_or(IniDocument())
        .Read(section, key, size);
}

int WriteIniValue(std::string_view section, std::string_view key, std::string_view value,
                  const std::string &path, std::string *reason)
{
    std::string failure;
    // Each write loads the whole file, changes it in memory and replaces it.
    LoadedIni loaded = IniDocument::Load(path, kIniFileMaxBytes);
    if (!loaded.document)
        failure = std::move(loaded.reason);
    else if (!loaded.document->Set(section, key, value))
        failure = "the section, key or value cannot be written to an INI file";
    else if (auto error = loaded.document->Save(path))
        failure = std::move(*error);
    else
        return 1;
    // reason may be null; the result is 1 on success and 0 on any failure.
    if (reason)
        *reason = std::move(failure);
    return 0;
}

} // namespace netvora
