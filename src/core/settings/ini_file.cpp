#include "core/settings/ini_file.h"

#include "core/settings/safe_file.h"

namespace netvora {
namespace {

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
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool NamesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

// "[name]" (spaces around the brackets and the name allowed) gives the name.
std::optional<std::string_view> SectionName(std::string_view line)
{
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

bool HasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

IniDocument::IniDocument(std::string_view content)
{
    std::size_t pos = 0;
    while (pos < content.size()) {
        const auto nl = content.find('\n', pos);
        Line line;
        if (nl == std::string_view::npos) {
            line.text = std::string(content.substr(pos));
            pos = content.size();
        } else {
            line.text = std::string(content.substr(pos, nl - pos));
            line.ending = "\n";
            pos = nl + 1;
        }
        if (!line.ending.empty() && !line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            line.ending = "\r\n";
        }
        m_lines.push_back(std::move(line));
    }
}

LoadedIni IniDocument::Load(const std::string &path, std::uint64_t maxBytes)
{
    FileRead file = ReadWholeFile(path, maxBytes);
    if (file.Missing())
        return {IniDocument(), {}};
    if (!file.content)
        return {std::nullopt, std::move(file.reason)};
    return {IniDocument(*file.content), {}};
}

std::optional<std::string> IniDocument::Save(const std::string &path) const
{
    return ReplaceFile(path, Text());
}

std::optional<std::size_t> IniDocument::FindSectionLine(std::string_view section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const auto name = SectionName(m_lines[i].text);
        if (name && NamesEqual(*name, Trim(section)))
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> IniDocument::FindKeyLine(std::size_t sectionLine,
                                                    std::string_view key) const
{
    for (std::size_t i = sectionLine + 1; i < m_lines.size(); ++i) {
        const std::string_view text = m_lines[i].text;
        if (SectionName(text))
            break;
        const auto eq = text.find('=');
        if (eq != std::string_view::npos && NamesEqual(Trim(text.substr(0, eq)), Trim(key)))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const
{
    const auto sectionLine = FindSectionLine(section);
    if (!sectionLine)
        return std::nullopt;
    const auto keyLine = FindKeyLine(*sectionLine, key);
    if (!keyLine)
        return std::nullopt;
    const std::string &text = m_lines[*keyLine].text;
    return text.substr(text.find('=') + 1);
}

std::string IniDocument::Read(std::string_view section, std::string_view key, int size) const
{
    if (size <= 0)
        size = kIniDefaultBufferSize;
    std::string value = Find(section, key).value_or(kIniMissingText);
    if (value.size() > static_cast<std::size_t>(size - 1))
        value.resize(static_cast<std::size_t>(size - 1));
    return value;
}

std::string IniDocument::NewLineEnding() const
{
    // Follow the file's own style; new files get the Windows line break the format comes with.
    for (const auto &line : m_lines) {
        if (!line.ending.empty())
            return line.ending;
    }
    return "\r\n";
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value)
{
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) ||
        HasLineBreak(value) || section.find(']') != std::string_view::npos ||
        key.find('=') != std::string_view::npos || key.front() == '[')
        return false;

    const std::string keyLineText = std::string(key) + "=" + std::string(value);
    const std::string ending = NewLineEnding();
    // A last line without a break gets one before anything is added after it.
    auto closeLastLine = [&] {
        if (!m_lines.empty() && m_lines.back().ending.empty())
            m_lines.back().ending = ending;
    };

    const auto sectionLine = FindSectionLine(section);
    if (!sectionLine) {
        closeLastLine();
        m_lines.push_back({"[" + std::string(section) + "]", ending});
        m_lines.push_back({keyLineText, ending});
        return true;
    }
    if (const auto keyLine = FindKeyLine(*sectionLine, key)) {
        // Keep the key's own spelling and spacing before "=".
        std::string &text = m_lines[*keyLine].text;
        text = text.substr(0, text.find('=') + 1) + std::string(value);
        return true;
    }
    // Append after the last non-blank line of the section.
    std::size_t insertAt = *sectionLine + 1;
    for (std::size_t i = *sectionLine + 1; i < m_lines.size() && !SectionName(m_lines[i].text);
         ++i) {
        if (!Trim(m_lines[i].text).empty())
            insertAt = i + 1;
    }
    if (insertAt == m_lines.size())
        closeLastLine();
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), {keyLineText, ending});
    return true;
}

std::string IniDocument::Text() const
{
    std::string out;
    for (const auto &line : m_lines)
        out += line.text + line.ending;
    return out;
}

std::string ReadIniValue(std::string_view section, std::string_view key, const std::string &path,
                         int size)
{
    return IniDocument::Load(path, kIniFileMaxBytes)
        .document.value_or(IniDocument())
        .Read(section, key, size);
}

int WriteIniValue(std::string_view section, std::string_view key, std::string_view value,
                  const std::string &path, std::string *reason)
{
    std::string failure;
    LoadedIni loaded = IniDocument::Load(path, kIniFileMaxBytes);
    if (!loaded.document)
        failure = std::move(loaded.reason);
    else if (!loaded.document->Set(section, key, value))
        failure = "the section, key or value cannot be written to an INI file";
    else if (auto error = loaded.document->Save(path))
        failure = std::move(*error);
    else
        return 1;
    if (reason)
        *reason = std::move(failure);
    return 0;
}

} // namespace netvora
