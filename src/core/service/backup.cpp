// Settings backup: file name proposal and checks, dump lines, and the one-piece write.

#include "core/service/backup.h"

#include "core/record/conversions.h"
#include "core/settings/ini_file.h"
#include "core/settings/whole_number.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace netvora {
namespace {

// Device names that Windows gives a file of this name (with any extension) instead of a file.
constexpr std::array<std::string_view, 22> kReservedNames = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
};

// A control character of ASCII, or one of U+0080..U+009F (0xC2 then 0x80..0x9F in UTF-8), at
// position i of the name.
bool IsControlCharacterAt(std::string_view name, std::size_t i)
{
    // A 0xC2 at the last position has no following byte, so it is not treated as a control
    // character.
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 32 || byte == 127)
        return true;
    if (byte != 0xC2 || i + 1 >= name.size())
        return false;
    const auto next = static_cast<unsigned char>(name[i + 1]);
    return next >= 0x80 && next <= 0x9F;
}

// Characters of a UTF-8 text: every byte that does not continue a character (10xxxxxx) starts
// one. A byte that is not UTF-8 counts as one character.
std::size_t CharacterCount(std::string_view text)
{
    // For example, "é" (0xC3 0xA9) counts once, because 0xA9 continues the character.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Only A to Z are folded to lower case; bytes beyond ASCII must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Windows looks at the part before the first "." with trailing spaces dropped.
bool IsReservedName(std::string_view name)
{
    // Without a ".", the whole name is the base. "com1 .txt" trims to "com1" and is reserved, but
    // leading spaces are kept, so " con" is not reserved.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    for (const auto reserved : kReservedNames) {
        if (EqualsIgnoringCase(base, reserved))
            return true;
    }
    return false;
}

BackupResult NotWritten(const std::string &path, std::string reason)
{
    // The reason goes into the user message and is also kept on its own, for callers that report
    // it separately.
    return {BackupStatus::NotWritten, path,
            std::string(kBackupNotWritten) + path + ": " + reason + ".", std::move(reason)};
}

} // namespace

std::string ProposedBackupName(std::string_view macText, const BackupDateTime &when)
{
    // Each field has a minimum width; a value wider than that, such as a five-digit year, prints
    // longer instead of being cut.
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", when.year, when.month, when.day,
                  when.hour, when.minute, when.second);
    std::string name = std::string(stamp) + std::string(kBackupNameInfix);
    // Only ":" is replaced; any other character of the MAC text is kept as it is.
    for (const char c : macText)
        name += c == ':' ? '-' : c;
    return name;
}

std::string BackupPrompt(std::string_view macText)
{
    return std::string(kBackupBoxPromptStart) + std::string(macText) +
           std::string(kBackupBoxPromptEnd);
}

std::vector<BackupLine> BackupLines(std::span<const std::uint8_t> bytes)
{
    std::vector<BackupLine> lines;
    for (std::size_t first = 0; first < bytes.size(); first += kBackupLineBytes) {
        char key[40];
        std::snprintf(key, sizeof key, "%03zu) Hx%08zX  ", lines.size() + 1, first);
        BackupLine line{key, {}};
        // The subspan length is capped by the bytes left, so the short last line reads no further
        // than the end.
        for (const auto byte :
             bytes.subspan(first, std::min<std::size_t>(kBackupLineBytes, bytes.size() - first)))
            line.value += ByteToHex(byte);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::optional<std::string_view> CheckBackupName(std::string_view name)
{
    // Checking for an empty name first also guarantees that name.front() below has a character to
    // read.
    if (TrimSpaces(name).empty())
        return kBackupNameEmpty;
    // Characters are checked before bytes, so a long ASCII name gets the 200-character message
    // rather than the file-system one.
    if (CharacterCount(name) > kBackupNameMaxLength)
        return kBackupNameTooLong;
    if (name.size() > kBackupNameMaxBytes)
        return kBackupNameTooLongForFiles;
    if (name.find_first_of("/\\") != std::string_view::npos)
        return kBackupNameHasSeparator;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (IsControlCharacterAt(name, i))
            return kBackupNameBadCharacter;
    }
    if (name.front() == '.')
        return kBackupNameLeadingDot;
    if (IsReservedName(name))
        return kBackupNameReserved;
    return std::nullopt;
}

std::string BackupFilePath(const std::string &folder, std::string_view name)
{
    return (std::filesystem::path(folder) / (std::string(name) + std::string(kBackupExtension)))
        .string();
}

BackupResult WriteBackup(const std::string &folder, std::string_view name, std::string_view macText,
                         const DeviceRecord &record)
{
    // The name is checked before any path is built, so a refused name returns an empty path.
    if (const auto refusal = CheckBackupName(name))
        return {BackupStatus::NameRefused, {}, std::string(*refusal), {}};
    const std::string path = BackupFilePath(folder, name);
    // An empty MAC text is reported as no selected device, before the file is even loaded.
    if (TrimSpaces(macText).empty())
        return {BackupStatus::NotWritten, path, std::string(kBackupNoDevice), {}};

    // Loading the existing file first is what lets the later save keep its other sections and
    // keys.
    LoadedIni loaded = IniDocument::Load(path, kBackupFileMaxBytes);
    if (!loaded.document)
        return NotWritten(path, std::move(loaded.reason));
    IniDocument &document = *loaded.document;
    // Through &&, no further Set is tried after one fails. The "Bytes" value is the record's
    // highest index, kRecordSize - 1.
    bool complete = document.Set(kBackupSection, kBackupMacKey, macText) &&
                    document.Set(kBackupSection, kBackupBytesKey, std::to_string(kRecordSize - 1));
    // Each dump line becomes one key in the section named by the MAC text.
    for (const auto &line : BackupLines(record))
        complete = complete && document.Set(macText, line.key, line.value);
    // Nothing is saved when any key was refused, so a partly filled document never reaches the
    // disk.
    if (!complete)
        return NotWritten(path, "the device's address cannot name a section of the file");
    // Replaces the file in one step: a failure leaves the old file (or no file) as it was.
    if (auto error = document.Save(path))
        return NotWritten(path, std::move(*error));
    return {BackupStatus::Written, path, {}, {}};
}

namespace {

// Accepts digits in either letter case. For example, 'B' and '0' give 11 * 16 + 0 = 176.
std::optional<std::uint8_t> HexByte(char high, char low)
{
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    const int h = digit(high);
    const int l = digit(low);
    if (h < 0 || l < 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(h * 16 + l);
}

BackupReadResult NotRead(std::string reason)
{
    return {std::nullopt, std::move(reason)};
}

} // namespace

std::vector<std::string> BackupDevices(const std::string &path)
{
    const LoadedIni loaded = IniDocument::Load(path, kBackupFileMaxBytes);
    std::vector<std::string> devices;
    if (!loaded.document)
        return devices;
    for (std::string &name : loaded.document->SectionNames()) {
        // The NDX section is skipped in any letter case; every other section name is listed.
        if (!EqualsIgnoringCase(name, kBackupSection))
            devices.push_back(std::move(name));
    }
    return devices;
}

BackupReadResult ReadBackup(const std::string &path, std::string_view macText)
{
    std::error_code error;
    // The error_code form reports a missing file as "no such file" without throwing, before Load
    // can give its own reason.
    if (!std::filesystem::exists(path, error))
        return NotRead("no such file");
    LoadedIni loaded = IniDocument::Load(path, kBackupFileMaxBytes);
    if (!loaded.document)
        return NotRead(std::move(loaded.reason));
    const IniDocument &document = *loaded.document;
    const auto mac = document.Find(kBackupSection, kBackupMacKey);
    if (!mac || TrimSpaces(*mac).empty())
        return NotRead("no [NDX] MAC key: not a settings backup");
    const auto bytes = document.Find(kBackupSection, kBackupBytesKey);
    const std::string expectedBytes = std::to_string(kRecordSize - 1);
    // The trimmed text must equal the number exactly, so "03000" is refused even though its value
    // matches.
    if (!bytes || TrimSpaces(*bytes) != expectedBytes)
        return NotRead("[NDX] Bytes is not " + expectedBytes + " (the record's highest index)");
    BackupContent content;
    // Without macText, the MAC of [NDX] names the section to read. With it, the caller's text is
    // used, after a case-insensitive check that such a section exists.
    content.macText = macText.empty() ? std::string(TrimSpaces(*mac)) : std::string(macText);
    if (!macText.empty()) {
        const std::vector<std::string> sections = document.SectionNames();
        if (std::none_of(sections.begin(), sections.end(), [&](const std::string &name) {
                return EqualsIgnoringCase(name, macText);
            }))
            return NotRead("holds no record of " + content.macText);
    }
    std::size_t offset = 0;
    // The dump lines of the still-zero record give the keys to look up and each line's digit
    // count; their values are not otherwise used.
    for (const BackupLine &line : BackupLines(content.record)) {
        const auto value = document.Find(content.macText, line.key);
        const std::string shown = std::string(TrimSpaces(line.key));
        if (!value)
            return NotRead("line \"" + shown + "\" of [" + content.macText + "] is missing");
        const std::string_view hex = TrimSpaces(*value);
        // Requiring each line's exact digit count means the lines together fill exactly the
        // record's bytes, so offset never runs past the end.
        if (hex.size() != line.value.size())
            return NotRead("line \"" + shown + "\" of [" + content.macText + "] has " +
                           std::to_string(hex.size()) + " digits instead of " +
                           std::to_string(line.value.size()));
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            const auto byte = HexByte(hex[i], hex[i + 1]);
            if (!byte)
                return NotRead("line \"" + shown + "\" of [" + content.macText +
                               "] holds a character that is no hexadecimal digit");
            // The offset runs on across lines in file-key order, matching the layout that
            // BackupLines wrote.
            content.record[offset++] = *byte;
        }
    }
    return {std::move(content), {}};
}

} // namespace netvora
