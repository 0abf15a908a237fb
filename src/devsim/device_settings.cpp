// Reading the simulator's configuration file into device settings.

#include "devsim/device_settings.h"

#include "core/record/conversions.h"
#include "core/record/device_record.h"
#include "core/settings/ini_file.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>

namespace netvora {
namespace {

constexpr std::size_t kTextSize = kTextFieldSize;
constexpr std::size_t kCompanySize = kCompanyNameSize;
constexpr std::size_t kFirmwareSize = kFirmwareVersionSize;
constexpr std::size_t kCheckCodeSize = kCompactCheckCodeSize;
constexpr const char *kSimulatorSection = "Simulator";

// Strips spaces and tabs at both ends and a trailing carriage return, so files with CRLF line ends
// read like files with LF ends.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Lowers ASCII letters only and leaves every other byte as it is, independent of the locale.
std::string Lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

// Returns -1 for any character that is not a hex digit, which callers treat as a parse failure.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "a.b.c.d..." with exactly N decimal numbers 0..255.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> ParseDotted(const std::string &text)
{
    // Every part except the last must be followed by a dot, and the last part must not be. With
    // N=4, "1.2.3" fails at the third part because no dot follows it, and "1.2.3.4.5" fails at the
    // fourth part because a dot does follow it.
    std::array<std::uint8_t, N> out{};
    std::size_t pos = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const auto dot = text.find('.', pos);
        const bool last = i + 1 == N;
        if (last != (dot == std::string::npos))
            return std::nullopt;
        const std::string part = text.substr(pos, last ? std::string::npos : dot - pos);
        // At most three digits keeps stoi's result small. Leading zeros pass, so "010" reads as
        // 10.
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        const int value = std::stoi(part);
        if (value > 255)
            return std::nullopt;
        out[i] = static_cast<std::uint8_t>(value);
        // After the last part, dot is npos and pos wraps around, but the loop ends before pos is
        // used again.
        pos = dot + 1;
    }
    return out;
}

// The device number of a section named "Device<number>" (any letter case), or nothing.
std::optional<int> DeviceNumber(const std::string &section)
{
    // Names without a number, numbers with a leading zero and numbers outside
    // 1..kMaxSimulatedDevices are rejected. The leading-zero test also rejects the hex form
    // "Device0x5" that ParseNumber would otherwise accept, so "Device01" cannot stand for Device1.
    const std::string lower = Lower(section);
    if (lower.rfind("device", 0) != 0 || lower.size() == 6)
        return std::nullopt;
    const auto n = ParseNumber(lower.substr(6), 1, kMaxSimulatedDevices);
    if (!n || lower[6] == '0')
        return std::nullopt;
    return static_cast<int>(*n);
}

// --- Key rules -----------------------------------------------------------------------------------

// Applies one key's value to a device; returns a description of the problem, or nothing.
using ApplyValue = std::function<std::optional<std::string>(DeviceSettings &, const std::string &)>;

// The key is spelled as it appears in error messages and in the known-key list that CheckKeys
// compares case-insensitively.
struct KeyRule
{
    const char *key;
    ApplyValue apply;
};

// The parsed value is cast to the field's own type, so the range given must fit that type.
template <typename Field> ApplyValue Number(Field field, long lo, long hi)
{
    return [field, lo, hi](DeviceSettings &d, const std::string &v) -> std::optional<std::string> {
        const auto n = ParseNumber(v, lo, hi);
        if (!n)
            return "expects a number " + std::to_string(lo) + ".." + std::to_string(hi);
        auto &target = field(d);
        target = static_cast<std::remove_reference_t<decltype(target)>>(*n);
        return std::nullopt;
    };
}

template <typename Field> ApplyValue Byte(Field field)
{
    return Number(field, 0, 255);
}

template <typename Field> ApplyValue Word(Field field)
{
    return Number(field, 0, 65535);
}

// A text field; "<XX>" escapes put any byte into it (for example <00> inside a name).
template <typename Field> ApplyValue Text(Field field, std::size_t size)
{
    // Escapes are decoded before the length check, so the limit counts decoded bytes: "<00>"
    // counts as one byte.
    return [field, size](DeviceSettings &d, const std::string &v) -> std::optional<std::string> {
        std::string bytes = DecodeHexEscapes(v);
        if (bytes.size() > size)
            return "is longer than " + std::to_string(size) + " bytes";
        field(d) = std::move(bytes);
        return std::nullopt;
    };
}

template <typename Field> ApplyValue Ipv4(Field field)
{
    return [field](DeviceSettings &d, const std::string &v) -> std::optional<std::string> {
        const auto ip = ParseIpv4(v);
        if (!ip)
            return std::string("expects a dotted IPv4 address such as 192.168.1.2");
        field(d) = *ip;
        return std::nullopt;
    };
}

template <typename Field> ApplyValue Ipv6(Field field)
{
    return [field](DeviceSettings &d, const std::string &v) -> std::optional<std::string> {
        // IPv6 values are written as eight dotted decimal bytes, not in colon-separated hex.
        const auto bytes = ParseDotted<8>(v);
        if (!bytes)
            return std::string("expects eight dotted numbers 0..255 such as 254.128.0.0.0.0.0.1");
        field(d) = *bytes;
        return std::nullopt;
    };
}

template <typename Field> ApplyValue SixBytes(Field field)
{
    return [field](DeviceSettings &d, const std::string &v) -> std::optional<std::string> {
        const auto mac = ParseMacAddress(v);
        if (!mac)
            return std::string("expects six bytes as aa:bb:cc:dd:ee:ff or 12 hex digits");
        field(d) = *mac;
        return std::nullopt;
    };
}

// Yields a lambda that returns a reference to the member, so one rule template serves both
// top-level and nested fields such as port.tcpPort.
#define FIELD(expr)                                                                                \
    [](DeviceSettings & d) -> auto &                                                               \
    {                                                                                              \
        return d.expr;                                                                             \
    }

const std::vector<KeyRule> &DeviceKeyRules()
{
    // Built once on first use. The order here is the order in which ReadDevice applies values, and
    // ParseSimulatorConfig uses the key names to list the known keys.
    static const std::vector<KeyRule> rules = {
        {"MAC", SixBytes(FIELD(mac))},
        {"Reply",
         [](DeviceSettings &d, const std::string &v) -> std::optional<std::string> {
             const auto style = ParseReplyStyle(v);
             if (!style)
                 return std::string("expects fragments, short, fragment0, reverse or duplicate "
                                    "(combined with +, e.g. short+duplicate)");
             d.reply = *style;
             return std::nullopt;
         }},
        {"IP", Ipv4(FIELD(ip))},
        {"Netmask", Ipv4(FIELD(netmask))},
        {"Gateway", Ipv4(FIELD(gateway))},
        {"DHCP", Byte(FIELD(dhcp))},
        {"ServerName", Text(FIELD(serverName), kTextSize)},
        {"Password", Text(FIELD(password), kTextSize)},
        {"SerialNumber", Text(FIELD(serialNumber), kTextSize)},
        {"HardwareID", Text(FIELD(hardwareId), kTextSize)},
        {"Model", Text(FIELD(model), kTextSize)},
        {"Company", Text(FIELD(company), kCompanySize)},
        {"MakerSerial", Text(FIELD(makerSerial), kTextSize)},
        {"Firmware", Text(FIELD(firmware), kFirmwareSize)},
        {"FirmwareDate", Text(FIELD(firmwareDate), kTextSize)},
        {"LinkIn", Byte(FIELD(linkIn))},
        {"LinkOut", Byte(FIELD(linkOut))},
        {"PortStatus", Byte(FIELD(portStatus))},
        {"Port", Byte(FIELD(serialPortNumber))},
        {"Protocol", Byte(FIELD(protocol))},
        {"TcpPort", Word(FIELD(port.tcpPort))},
        {"ConnectionMode", Byte(FIELD(port.connectionMode))},
        {"Baud", Byte(FIELD(port.baudIndex))},
        {"DataBits", Number(FIELD(port.dataBits), 5, 8)},
        {"StopBits", Byte(FIELD(port.stopBits))},
        {"Parity", Byte(FIELD(port.parity))},
        {"Flow", Byte(FIELD(port.flowControl))},
        {"RemoteIP", Ipv4(FIELD(port.remoteIp))},
        {"SerialTimeout", Word(FIELD(port.serialTimeout))},
        {"AliveTimeout", Byte(FIELD(port.aliveTimeout))},
        {"PortMode", Byte(FIELD(port.portMode))},
        {"Delimiter1", Byte(FIELD(port.delimiter1))},
        {"Delimiter2", Byte(FIELD(port.delimiter2))},
        {"ForceTransmit", Word(FIELD(port.forceTransmit))},
        {"ConnectAt", Byte(FIELD(port.connectAt))},
        {"MaxConnections", Number(FIELD(port.maxConnections), 1, 256)},
        {"Identifier", SixBytes(FIELD(identifier))},
        {"CheckCode", Text(FIELD(checkCode), kCheckCodeSize)},
        {"IPv6", Ipv6(FIELD(ipv6))},
        {"IPv6Netmask", Ipv6(FIELD(ipv6Netmask))},
        {"IPv6Gateway", Ipv6(FIELD(ipv6Gateway))},
        {"FillUnused", Number(FIELD(fillUnused), 0, 1)},
        {"Generation", Number(FIELD(generation), 1, 2)},
        {"RestartDelay",
         [](DeviceSettings &d, const std::string &v) -> std::optional<std::string> {
             const auto ms = ParseSecondsAsMs(v, kMaxRestartDelayMs);
             if (!ms)
                 return std::string("expects seconds 0..3600 with at most three decimals");
             d.restartDelayMs = *ms;
             return std::nullopt;
         }},
        {"SilentAfterReset", Number(FIELD(silentAfterReset), 0, 1)},
        {"KeepsOldRecord", Number(FIELD(keepsOldRecord), 0, 1)},
        {"LostAnswers", Number(FIELD(lostAnswers), 0, 255)},
        {"LostParts",
         [](DeviceSettings &d, const std::string &v) -> std::optional<std::string> {
             // Earlier contents are dropped and positions are read between commas. "0,2" gives 0
             // then 2, and the loop ends when start passes the end. An empty value or a trailing
             // comma leaves an empty part, which fails. Repeats such as "1,1" are kept twice.
             d.lostParts.clear();
             std::size_t start = 0;
             while (start <= v.size()) {
                 const std::size_t comma = std::min(v.find(',', start), v.size());
                 const auto part = ParseNumber(v.substr(start, comma - start), 0, 2);
                 if (!part)
                     return std::string("expects positions 0..2 separated by commas, e.g. 0,2");
                 d.lostParts.push_back(static_cast<int>(*part));
                 start = comma + 1;
             }
             return std::nullopt;
         }},
        {"SilentUntilResetOf",
         [](DeviceSettings &d, const std::string &v) -> std::optional<std::string> {
             // Only the form is checked here. Whether the section exists and is not the device's
             // own is checked after all sections are read, and the value is stored as written
             // until then.
             if (!DeviceNumber(v))
                 return std::string("expects the section of another device, such as Device1");
             d.silentUntilResetOf = v;
             return std::nullopt;
         }},
    };
    return rules;
}

#undef FIELD

// Allowed keys of [Simulator]; CheckKeys compares them case-insensitively.
const std::vector<std::string> kSimulatorKeys = {"Bind",        "DiscoveryPort", "CommandPort",
                                                 "AdapterPort", "BaudPort",      "Pace",
                                                 "Timeout",     "Generate",      "RestartDelay"};

// --- File structure ------------------------------------------------------------------------------

// The sections of the file with their key names (lower case), in file order. IniDocument answers
// the values; this only finds what is there, so that typing mistakes are reported, not ignored.
struct SectionOutline
{
    std::string name;
    int line = 0;
    std::vector<std::pair<std::string, int>> keys; // lower-case name, line number
};

// Reads line by line, counting from 1, and skips blank lines and lines starting with ; or #. The
// loop runs while pos <= size, so a last line without a newline is still read; pos = size + 1 then
// ends the loop. Empty content yields no sections and no error.
std::optional<std::vector<SectionOutline>> Outline(const std::string &content, std::string &error)
{
    std::vector<SectionOutline> sections;
    std::size_t pos = 0;
    int lineNumber = 0;
    while (pos <= content.size()) {
        const auto nl = content.find('\n', pos);
        const std::string_view raw =
            std::string_view(content).substr(pos, nl == std::string::npos ? nl : nl - pos);
        pos = nl == std::string::npos ? content.size() + 1 : nl + 1;
        ++lineNumber;
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            if (close == std::string_view::npos) {
                error = "line " + std::to_string(lineNumber) + ": section name without ]";
                return std::nullopt;
            }
            // Anything after the closing bracket is ignored, and the name inside the brackets is
            // trimmed.
            sections.push_back({std::string(Trim(line.substr(1, close - 1))), lineNumber, {}});
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) {
            error = "line " + std::to_string(lineNumber) + ": expected key=value or [section]";
            return std::nullopt;
        }
        if (sections.empty()) {
            error = "line " + std::to_string(lineNumber) + ": key outside any section";
            return std::nullopt;
        }
        // Only the lower-cased key name and its line are kept; the values are read later through
        // IniDocument.
        sections.back().keys.emplace_back(Lower(Trim(line.substr(0, eq))), lineNumber);
    }
    return sections;
}

// Stops at the first problem. For a repeated key, the error names the line of the second
// occurrence.
bool CheckKeys(const SectionOutline &section, const std::vector<std::string> &known,
               std::string &error)
{
    std::map<std::string, int> seen;
    for (const auto &[key, line] : section.keys) {
        const bool isKnown = std::any_of(known.begin(), known.end(),
                                         [&](const std::string &k) { return Lower(k) == key; });
        if (!isKnown) {
            error = "[" + section.name + "] line " + std::to_string(line) + ": unknown key " + key;
            return false;
        }
        if (!seen.emplace(key, line).second) {
            error = "[" + section.name + "] line " + std::to_string(line) + ": key " + key +
                    " repeated";
            return false;
        }
    }
    return true;
}

std::optional<DeviceSettings> ReadDevice(const IniDocument &doc, const SectionOutline &section,
                                         int number, std::string &error)
{
    // Starts from the numbered defaults and keeps the section's spelling as the device name.
    DeviceSettings device = DefaultDeviceSettings(number);
    device.name = section.name;
    bool identifierGiven = false;
    bool checkCodeGiven = false;
    for (const auto &rule : DeviceKeyRules()) {
        const auto value = doc.Find(section.name, rule.key);
        if (!value)
            continue;
        const std::string text(Trim(*value));
        if (const auto problem = rule.apply(device, text)) {
            error = "[" + section.name + "] " + rule.key + "=" + text + ": " + *problem;
            return std::nullopt;
        }
        // Rules run in table order, so MAC is set before the defaults below derive Identifier and
        // CheckCode from the final values.
        identifierGiven |= std::string_view(rule.key) == "Identifier";
        checkCodeGiven |= std::string_view(rule.key) == "CheckCode";
    }
    if (!identifierGiven)
        device.identifier = device.mac;
    // The tool sorts short-reply devices into families by the check code, so by default it
    // carries the family prefix of the hardware ID.
    if (!checkCodeGiven)
        device.checkCode = device.hardwareId.substr(0, kCheckCodeSize);
    return device;
}

bool ReadSimulatorOptions(const IniDocument &doc, SimulatorFileOptions &options, std::string &error)
{
    // Each numeric key is optional; a present value must lie in lo..hi or the run stops with the
    // error set.
    auto number = [&](const char *key, long lo, long hi, std::optional<int> &target) {
        const auto value = doc.Find(kSimulatorSection, key);
        if (!value)
            return true;
        const std::string text(Trim(*value));
        const auto n = ParseNumber(text, lo, hi);
        if (!n) {
            error = std::string("[Simulator] ") + key + "=" + text + ": expects a number " +
                    std::to_string(lo) + ".." + std::to_string(hi);
            return false;
        }
        target = static_cast<int>(*n);
        return true;
    };
    if (const auto bind = doc.Find(kSimulatorSection, "Bind"))
        options.bind = std::string(Trim(*bind));
    if (const auto delay = doc.Find(kSimulatorSection, "RestartDelay")) {
        const std::string text(Trim(*delay));
        options.restartDelayMs = ParseSecondsAsMs(text, kMaxRestartDelayMs);
        if (!options.restartDelayMs) {
            error = "[Simulator] RestartDelay=" + text +
                    ": expects seconds 0..3600 with at most three decimals";
            return false;
        }
    }
    // The && chain stops at the first bad key, leaving the error for that key only. Port 0 is
    // accepted.
    return number("DiscoveryPort", 0, 65535, options.discoveryPort) &&
           number("CommandPort", 0, 65535, options.commandPort) &&
           number("AdapterPort", 0, 65535, options.adapterPort) &&
           number("BaudPort", 0, 65535, options.baudPort) &&
           number("Pace", 0, kMaxPace, options.pace) &&
           number("Timeout", 1, kMaxTimeoutSeconds, options.timeout) &&
           number("Generate", 0, kMaxSimulatedDevices, options.generate);
}

} // namespace

std::string NumberDigits(int number)
{
    std::string digits = std::to_string(number);
    // Pads to at least four digits: 7 gives "0007" and 12345 stays "12345".
    return std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
}

DeviceSettings DefaultDeviceSettings(int number)
{
    const std::string digits = NumberDigits(number);
    const int index = number - 1;
    DeviceSettings d;
    d.name = "Device" + std::to_string(number);
    // Locally administered addresses ("C" for configured), unique per device number.
    d.mac = {0x02,
             0x4E,
             0x43,
             0x00,
             static_cast<std::uint8_t>((number >> 8) & 0xFF),
             static_cast<std::uint8_t>(number & 0xFF)};
    d.ip = {192, 168, static_cast<std::uint8_t>(1 + index / 253),
            static_cast<std::uint8_t>(2 + index % 253)};
    d.serverName = "NV-DEV-" + digits;
    d.serialNumber = "SN2024" + digits;
    d.hardwareId = "PCB-5501-A1";
    d.model = "LP-100";
    d.company = "Netvora Labs";
    d.makerSerial = "T2024-" + digits;
    d.firmware = "1.2.3";
    d.firmwareDate = "2024/05/14";
    d.identifier = d.mac;
    d.checkCode = d.hardwareId.substr(0, kCheckCodeSize);
    return d;
}

std::optional<SimulatorConfig> ParseSimulatorConfig(const std::string &content, std::string &error)
{
    // The whole structure and every key name are checked before any value is read, so a typing
    // mistake is reported even in a section whose values would also fail.
    const auto outline = Outline(content, error);
    if (!outline)
        return std::nullopt;
    const IniDocument doc(content);

    SimulatorConfig config;
    std::map<int, const SectionOutline *> deviceSections;
    bool simulatorSeen = false;
    for (const auto &section : *outline) {
        // The section name is compared case-insensitively, so [simulator] counts as [Simulator].
        if (Lower(section.name) == Lower(kSimulatorSection)) {
            if (simulatorSeen) {
                error = "line " + std::to_string(section.line) + ": [Simulator] repeated";
                return std::nullopt;
            }
            simulatorSeen = true;
            if (!CheckKeys(section, kSimulatorKeys, error))
                return std::nullopt;
            continue;
        }
        const auto number = DeviceNumber(section.name);
        if (!number) {
            error = "line " + std::to_string(section.line) + ": unknown section [" + section.name +
                    "] (expected [Simulator] or [Device1], [Device2], ...)";
            return std::nullopt;
        }
        // Numbers are keys, so [device1] and [Device1] collide as a repeated section.
        if (!deviceSections.emplace(*number, &section).second) {
            error = "line " + std::to_string(section.line) + ": [" + section.name + "] repeated";
            return std::nullopt;
        }
        std::vector<std::string> known;
        for (const auto &rule : DeviceKeyRules())
            known.emplace_back(rule.key);
        if (!CheckKeys(section, known, error))
            return std::nullopt;
    }
    if (!ReadSimulatorOptions(doc, config.options, error))
        return std::nullopt;
    // The map is ordered by number, so devices come out in ascending number, not in file order.
    for (const auto &[number, section] : deviceSections) {
        auto device = ReadDevice(doc, *section, number, error);
        if (!device)
            return std::nullopt;
        config.devices.push_back(std::move(*device));
    }
    // A device waiting for another's reset names it as its section is written.
    for (DeviceSettings &device : config.devices) {
        if (device.silentUntilResetOf.empty())
            continue;
        // Dereferencing is sound because the rule already accepted only values that DeviceNumber
        // parses.
        const auto other = deviceSections.find(*DeviceNumber(device.silentUntilResetOf));
        if (other == deviceSections.end() || other->second->name == device.name) {
            error = "[" + device.name + "] SilentUntilResetOf=" + device.silentUntilResetOf +
                    (other == deviceSections.end() ? ": no such device section"
                                                   : ": names the device's own section");
            return std::nullopt;
        }
        // Stores the target's section name as written, which is what BeginRestart compares against
        // the resetting device's name.
        device.silentUntilResetOf = other->second->name;
    }
    return config;
}

std::optional<ReplyStyle> ParseReplyStyle(const std::string &text)
{
    // Tokens are split at + or comma, trimmed and lower-cased. At most one form and one duplicate
    // are allowed, and without a form the default of ReplyStyle stays. "short+duplicate" gives
    // ShortReply with duplicate; "short+fragments", "duplicate+duplicate" and an empty text all
    // fail.
    ReplyStyle style;
    bool formGiven = false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const auto plus = text.find_first_of("+,", pos);
        const std::string token = Lower(Trim(
            std::string_view(text).substr(pos, plus == std::string::npos ? plus : plus - pos)));
        pos = plus == std::string::npos ? text.size() + 1 : plus + 1;
        std::optional<AnswerForm> form;
        if (token == "fragments")
            form = AnswerForm::Fragments;
        else if (token == "short")
            form = AnswerForm::ShortReply;
        else if (token == "fragment0")
            form = AnswerForm::Fragment0Only;
        else if (token == "reverse")
            form = AnswerForm::ReversedFragments;
        else if (token == "duplicate" && !style.duplicate)
            style.duplicate = true;
        else
            return std::nullopt;
        if (form) {
            if (formGiven)
                return std::nullopt;
            formGiven = true;
            style.form = *form;
        }
    }
    return style;
}

std::string ReplyStyleText(const ReplyStyle &style)
{
    std::string text;
    switch (style.form) {
    case AnswerForm::Fragments:
        text = "fragments";
        break;
    case AnswerForm::ShortReply:
        text = "short";
        break;
    case AnswerForm::Fragment0Only:
        text = "fragment0";
        break;
    case AnswerForm::ReversedFragments:
        text = "reverse";
        break;
    }
    return style.duplicate ? text + "+duplicate" : text;
}

std::optional<MacAddress> ParseMacAddress(const std::string &text)
{
    std::string digits;
    // A 17-character text must have a separator at positions 2, 5, 8, 11 and 14, each one the same
    // as the first and either ':' or '-', so "aa:bb-cc:dd:ee:ff" fails. Any other length is read
    // as bare hex and must be exactly 12 digits.
    const bool separated = text.size() == 17;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (separated && i % 3 == 2) {
            if (text[i] != text[2] || (text[i] != ':' && text[i] != '-'))
                return std::nullopt;
            continue;
        }
        digits += text[i];
    }
    if (digits.size() != 12)
        return std::nullopt;
    MacAddress mac{};
    for (std::size_t i = 0; i < mac.size(); ++i) {
        const int hi = HexValue(digits[2 * i]);
        const int lo = HexValue(digits[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        mac[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return mac;
}

std::string MacText(const MacAddress &mac)
{
    std::string text;
    // Bytes are joined with colons, each one written by ByteToHex.
    for (std::size_t i = 0; i < mac.size(); ++i) {
        if (i > 0)
            text += ':';
        text += ByteToHex(mac[i]);
    }
    return text;
}

std::optional<Ipv4Bytes> ParseIpv4(const std::string &text)
{
    return ParseDotted<4>(text);
}

std::string Ipv4Text(const Ipv4Bytes &ip)
{
    return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
           std::to_string(ip[3]);
}

// Accepts decimal or 0x-prefixed hex, and the whole text must be consumed. "0x1F" in 0..255 gives
// 31. "0x" alone reads as decimal and fails on the x. from_chars would take a leading minus, so it
// is rejected explicitly. An empty text fails.
std::optional<long> ParseNumber(const std::string &text, long lo, long hi)
{
    int base = 10;
    std::string_view digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    long value = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
        digits.front() == '-' || value < lo || value > hi)
        return std::nullopt;
    return value;
}

std::optional<int> ParseSecondsAsMs(const std::string &text, int maxMs)
{
    // Up to three decimals, padded to milliseconds: "1.5" gives 1500, "0.25" gives 250 and "2"
    // gives 2000. "1." and ".5" fail, as does a fourth decimal or a result above maxMs.
    const auto point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    const auto isDigits = [](const std::string &s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (whole.empty() || whole.size() > 9 || !isDigits(whole) || fraction.size() > 3 ||
        !isDigits(fraction) || (point != std::string::npos && fraction.empty()))
        return std::nullopt;
    const long ms = std::stol(whole) * 1000 + std::stol((fraction + "000").substr(0, 3));
    if (ms > maxMs)
        return std::nullopt;
    return static_cast<int>(ms);
}

} // namespace netvora
