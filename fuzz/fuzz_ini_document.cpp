// Fuzzes the INI reader and writer. On any file content: parsing keeps the file byte for byte,
// lookups ignore letter case and honour the read size, and a write reads back while every other
// key keeps its value, in the document and in the file text written from it. On files built from
// the input section by section: every lookup and write agrees with a plain model of the file
// (first matching section, first matching key in it, names without regard to case and spaces),
// also behind a UTF-8 byte-order mark.
//
// Input: one mode byte.
// Even: section, key and value of the write (each a one-byte length and the text), the read
// size (one signed byte), a probe count (one byte, at most 7) and that many section/key probes
// (short texts), then the rest as the file content.
// Odd: a section count (one byte, at most 5), then per section a name (one-byte length, then
// bytes that pick characters of a small alphabet), a layout byte and a key count (one byte, at
// most 5), and per key a name, a layout byte and a value (one-byte length, then the bytes); then
// the write: section and key picks (one byte each), a value, and a name for a new key.

#include "core/settings/ini_file.h"
#include "fuzz_support.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace netvora {
namespace {

using fuzz::InputReader;

std::string AsciiCase(std::string_view text, bool upper)
{
    std::string out(text);
    for (char &c : out) {
        if (upper && c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (!upper && c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool SameName(std::string_view a, std::string_view b)
{
    return AsciiCase(TrimBlanks(a), false) == AsciiCase(TrimBlanks(b), false);
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Names every INI file takes: letters, digits and a few marks, not only blanks.
bool PlainName(std::string_view text)
{
    const bool allowed = std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '.' || c == '-' || c == ' ';
    });
    return allowed && !TrimBlanks(text).empty();
}

struct Probe
{
    std::string section;
    std::string key;
    std::optional<std::string> before;
};

void CheckRead(const IniDocument &doc, std::string_view section, std::string_view key, int size)
{
    const std::optional<std::string> found = doc.Find(section, key);
    if (found) {
        NETVORA_FUZZ_CHECK(found->find('\n') == std::string::npos);
    }
    // Names match without regard to letter case.
    NETVORA_FUZZ_CHECK(doc.Find(AsciiCase(section, true), AsciiCase(key, false)) == found);
    std::string want = found.value_or(kIniMissingText);
    const int bufferSize = size <= 0 ? kIniDefaultBufferSize : size;
    if (want.size() > static_cast<std::size_t>(bufferSize - 1)) {
        want.resize(static_cast<std::size_t>(bufferSize - 1));
    }
    NETVORA_FUZZ_CHECK(doc.Read(section, key, size) == want);
}

// --- Files built section by section ---------------------------------------------------------

struct ModelKey
{
    std::string name;
    std::string value;
};

struct ModelSection
{
    std::string name;
    std::vector<ModelKey> keys;
};

// A name of letters, digits, "_" and inner spaces: a small alphabet, so that names repeat and
// differ in letter case only.
std::string NameFrom(InputReader &input)
{
    constexpr std::string_view alphabet = "aAbB01 _";
    std::string name;
    for (const std::uint8_t b : input.Take(input.Byte() % 9)) {
        name += alphabet[b % alphabet.size()];
    }
    name = std::string(TrimBlanks(name));
    return name.empty() ? "k" : name;
}

// Any bytes but line breaks.
std::string ValueFrom(InputReader &input)
{
    std::string value = input.ShortText();
    std::replace_if(
        value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }, '.');
    return value;
}

std::optional<std::string> ModelFind(const std::vector<ModelSection> &file,
                                     std::string_view section, std::string_view key)
{
    const auto inSection = std::find_if(
        file.begin(), file.end(), [&](const ModelSection &s) { return SameName(s.name, section); });
    if (inSection == file.end()) {
        return std::nullopt;
    }
    const auto found = std::find_if(inSection->keys.begin(), inSection->keys.end(),
                                    [&](const ModelKey &k) { return SameName(k.name, key); });
    return found == inSection->keys.end() ? std::nullopt : std::optional(found->value);
}

void ModelSet(std::vector<ModelSection> &file, const std::string &section, const std::string &key,
              const std::string &value)
{
    const auto inSection = std::find_if(
        file.begin(), file.end(), [&](const ModelSection &s) { return SameName(s.name, section); });
    if (inSection == file.end()) {
        file.push_back({section, {{key, value}}});
        return;
    }
    const auto found = std::find_if(inSection->keys.begin(), inSection->keys.end(),
                                    [&](const ModelKey &k) { return SameName(k.name, key); });
    if (found == inSection->keys.end()) {
        inSection->keys.push_back({key, value});
    } else {
        found->value = value;
    }
}

// Line breaks of either kind, optional spaces around names, blank and comment lines, and a
// byte-order mark that editors put at the start.
std::string Render(const std::vector<ModelSection> &file, const std::vector<std::uint8_t> &layout)
{
    std::string text;
    std::size_t line = 0;
    const auto end = [&](std::uint8_t flags) {
        text += (flags & 1) ? "\r\n" : "\n";
        if (flags & 4) {
            text += "\n";
        }
        if (flags & 8) {
            text += "; note\n";
        }
    };
    for (const ModelSection &section : file) {
        const std::uint8_t flags = layout[line++ % layout.size()];
        text += (flags & 2) ? " [ " + section.name + " ]  " : "[" + section.name + "]";
        end(flags);
        for (const ModelKey &key : section.keys) {
            const std::uint8_t keyFlags = layout[line++ % layout.size()];
            text += (keyFlags & 2) ? "  " + key.name + " \t=" : key.name + "=";
            text += key.value;
            end(keyFlags);
        }
    }
    // The last line may go without a break.
    if (!text.empty() && (layout.front() & 16) && text.back() == '\n') {
        text.pop_back();
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
    }
    if (layout.front() & 32) {
        text.insert(0, "\xEF\xBB\xBF");
    }
    return text;
}

void CheckAgainstModel(const IniDocument &doc, const std::vector<ModelSection> &file)
{
    for (const ModelSection &section : file) {
        for (const ModelKey &key : section.keys) {
            const auto want = ModelFind(file, section.name, key.name);
            NETVORA_FUZZ_CHECK(doc.Find(section.name, key.name) == want);
            NETVORA_FUZZ_CHECK(doc.Find(AsciiCase(section.name, true), " " + key.name) == want);
        }
        NETVORA_FUZZ_CHECK(!doc.Find(section.name, "missing").has_value());
    }
}

void CheckBuiltFile(InputReader &input)
{
    std::vector<ModelSection> file(input.Byte() % 6);
    std::vector<std::uint8_t> layout;
    for (ModelSection &section : file) {
        section.name = NameFrom(input);
        layout.push_back(input.Byte());
        section.keys.resize(input.Byte() % 6);
        for (ModelKey &key : section.keys) {
            key.name = NameFrom(input);
            layout.push_back(input.Byte());
            key.value = ValueFrom(input);
        }
    }
    if (layout.empty()) {
        layout.push_back(0);
    }
    const std::string content = Render(file, layout);
    IniDocument doc(content);
    NETVORA_FUZZ_CHECK(doc.Text() == content);
    CheckAgainstModel(doc, file);

    // A write into an existing or a new section, of an existing or a new key.
    const std::uint8_t sectionPick = input.Byte();
    const std::uint8_t keyPick = input.Byte();
    const std::string value = ValueFrom(input);
    const std::string newName = NameFrom(input);
    std::string section = newName;
    std::string key = newName;
    if (!file.empty() && sectionPick % 4 != 0) {
        const ModelSection &picked = file[sectionPick % file.size()];
        section = picked.name;
        if (!picked.keys.empty() && keyPick % 4 != 0) {
            key = picked.keys[keyPick % picked.keys.size()].name;
        }
    }
    NETVORA_FUZZ_CHECK(doc.Set(section, key, value));
    ModelSet(file, section, key, value);
    CheckAgainstModel(doc, file);
    CheckAgainstModel(IniDocument(doc.Text()), file);
}

// --- Any file content ------------------------------------------------------------------------

void CheckAnyFile(InputReader &input)
{
    const std::string section = input.ShortText();
    const std::string key = input.ShortText();
    const std::string value = input.ShortText();
    const int readSize = static_cast<std::int8_t>(input.Byte());
    std::vector<Probe> probes(input.Byte() % 8);
    for (Probe &probe : probes) {
        probe.section = input.ShortText();
        probe.key = input.ShortText();
    }
    const std::string content = InputReader::AsText(input.Rest());

    IniDocument doc(content);
    NETVORA_FUZZ_CHECK(doc.Text() == content);
    CheckRead(doc, section, key, readSize);
    for (Probe &probe : probes) {
        CheckRead(doc, probe.section, probe.key, readSize);
        probe.before = doc.Find(probe.section, probe.key);
    }

    const bool set = doc.Set(section, key, value);
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        section.find(']') != std::string::npos || key.find('=') != std::string::npos) {
        NETVORA_FUZZ_CHECK(!set);
    } else if (PlainName(section) && PlainName(key)) {
        NETVORA_FUZZ_CHECK(set);
    }
    if (!set) {
        NETVORA_FUZZ_CHECK(doc.Text() == content);
        return;
    }
    NETVORA_FUZZ_CHECK(doc.Find(section, key) == value);
    CheckRead(doc, section, key, readSize);
    for (const Probe &probe : probes) {
        if (!(SameName(probe.section, section) && SameName(probe.key, key))) {
            NETVORA_FUZZ_CHECK(doc.Find(probe.section, probe.key) == probe.before);
        }
    }
    // What is written to the file reads back the same.
    const std::string written = doc.Text();
    const IniDocument reread(written);
    NETVORA_FUZZ_CHECK(reread.Text() == written);
    NETVORA_FUZZ_CHECK(reread.Find(section, key) == value);
    // A second write of the same value changes nothing.
    IniDocument again(written);
    NETVORA_FUZZ_CHECK(again.Set(section, key, value));
    NETVORA_FUZZ_CHECK(again.Text() == written);
}

} // namespace
} // namespace netvora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    netvora::fuzz::InputReader input(data, size);
    if (input.Byte() & 1) {
        netvora::CheckBuiltFile(input);
    } else {
        netvora::CheckAnyFile(input);
    }
    return 0;
}
