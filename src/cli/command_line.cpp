/*
 * Holds the command-line plumbing shared by the subcommands. Invocation builds a
 * QCommandLineParser whose options depend on feature bits. It then parses, answers --help, checks
 * the number of positional arguments and checks a named program folder. SearchOptions adds the
 * search options and turns their values into SearchSettings, checking the target, the ranges and
 * the interfaces. All text for a terminal goes through a filter that escapes control characters. A
 * progress line on stderr is overwritten in place and cleared before any message. Two process-wide
 * flags hold whether a progress line is showing and whether --show-secrets was given.
 */
#include "cli/command_line.h"

#include "cli/version.h"
#include "core/fleet/journal_file.h"
#include "core/record/record_decoder.h"
#include "core/settings/settings_file.h"
#include "core/validation/address.h"
#include "engine/latin1.h"
#include "engine/program_folder.h"
#include "net/lan_interfaces.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstdio>
#include <unistd.h>

namespace netvora::cli {
namespace {

// This matches the 0, 1 or 2 that the --rounds help text offers.
constexpr int kMaxRounds = 2;
constexpr int kMaxQuietMs = 60000;          // milliseconds
constexpr double kMaxTimeoutSeconds = 3600; // seconds
constexpr const char *kBroadcastPortText = "8888";
constexpr const char *kDirectPortText = "8890";

bool StderrIsTerminal()
{
    // The static local means isatty is asked once per process.
    static const bool terminal = isatty(fileno(stderr)) == 1;
    return terminal;
}

// This flag is true while an unfinished progress line, with no line break, sits on stderr.
bool g_progressShown = false;
// --show-secrets of the one subcommand this process runs.
bool g_secretsShown = false;

// The text is trimmed, so " 5 " is accepted. toInt refuses "3.5" and values that overflow int.
// Both bounds are inclusive.
std::optional<int> WholeNumber(const QString &text, int low, int high)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// A search target as the window's search panel takes it: a network broadcast address searches
// as "specified network" (port 8888), one device's address as "specified address" (port 8890).
// An address ending in 0 names a network: its broadcast address is searched (the broadcast of
// the interface on that network, else the same address ending in 255), as a datagram to the
// network's own address reaches no device. Nothing for an address that no device can be
// searched at (0.0.0.0, a multicast group); *why then says so.
std::optional<Connection> TargetConnection(const QString &target, QString *why)
{
    const std::string text = target.toStdString();
    // Device mode is tried first, and network mode only when device mode fails. The result,
    // device, later decides the port.
    const bool device = ValidateSearchAddress(text, SearchAddressMode::Device);
    if (!device && !ValidateSearchAddress(text, SearchAddressMode::Network))
        return std::nullopt;
    const QHostAddress address(target);
    if (address == QHostAddress(QHostAddress::AnyIPv4)) {
        *why = "is this PC's any-address, where no device can be searched";
        return std::nullopt;
    }
    if (address.isMulticast()) {
        *why = "is a multicast group, where no device answers a search";
        return std::nullopt;
    }
    const std::vector<LanInterface> interfaces = UsableInterfaces();
    if (const auto quad = ParseDottedQuad(text); quad && (*quad)[kDottedQuadParts - 1] == 0) {
        for (const LanInterface &lan : interfaces) {
            if (lan.holds(address) && lan.prefixLength < 31 &&
                QHostAddress(address.toIPv4Address() & ~(0xFFFFFFFFu >> lan.prefixLength)) ==
                    address)
                return Connection{lan.broadcast.toString(), kBroadcastPortText, true};
        }
        return Connection{QHostAddress(address.toIPv4Address() | 0xFFu).toString(),
                          kBroadcastPortText, true};
    }
    // An address counts as a network when it failed the device check, or when it equals any usable
    // interface's broadcast address.
    bool network = !device;
    // A subnet's broadcast address can end in 1..254 too ("192.168.1.127" of a /25).
    for (const LanInterface &lan : interfaces)
        network = network || lan.broadcast == address;
    if (network)
        return Connection{target, kBroadcastPortText, true};
    // Only a device address reaches here: it gets port 8890 and the broadcast flag false.
    return Connection{target, kDirectPortText, false};
}

} // namespace

namespace {

bool IsControl(QChar c)
{
    const char16_t u = c.unicode();
    // This covers the C0 controls (below 0x20), DEL (0x7F) and the C1 range 0x80..0x9F.
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

QString Hex(QChar c)
{
    // The code is zero-padded to two hex digits: a tab becomes "\x09". Only code units up to 0x9F
    // reach here, so two digits are always enough.
    return QString("\\x%1").arg(int(c.unicode()), 2, 16, QChar('0'));
}

// The last guard before a terminal: no control character but the line break passes.
QByteArray TerminalBytes(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += IsControl(c) && c != QChar('\n') ? Hex(c) : QString(c);
    return out.toLocal8Bit();
}

} // namespace

// Backslashes are doubled so that escaped output can be told apart from literal text. A tab
// becomes "\x09", while a literal "\x09" in the input becomes "\\x09". Unlike TerminalBytes, line
// breaks are escaped too.
QString EscapedText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QChar('\\'))
            out += "\\\\";
        else if (IsControl(c))
            out += Hex(c);
        else
            out += c;
    }
    return out;
}

void PrintResult(const QString &text)
{
    // PrintResult filters the text, but PrintData writes the bytes raw and with an explicit size,
    // so zero bytes and control bytes pass through unchanged.
    std::fputs(TerminalBytes(text).constData(), stdout);
    std::fflush(stdout);
}

void PrintData(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void PrintMessage(const QString &text)
{
    // Clearing the progress line first makes each message start on an empty line.
    EndProgress();
    std::fprintf(stderr, "%s: %s\n", kProgramName, TerminalBytes(text).constData());
}

void ShowProgress(const QString &text)
{
    if (!StderrIsTerminal())
        return;
    // "\r\033[K" returns to the start of the line and erases it. No line break is written, so the
    // next progress text overwrites this one. Nothing is written when stderr is not a terminal, so
    // logs get no escape sequences.
    std::fprintf(stderr, "\r\033[K%s: %s", kProgramName, TerminalBytes(text).constData());
    std::fflush(stderr);
    g_progressShown = true;
}

void EndProgress()
{
    if (!g_progressShown)
        return;
    std::fputs("\r\033[K", stderr);
    g_progressShown = false;
}

int UsageError(const QString &subcommand, const QString &message)
{
    const QString help = subcommand.isEmpty()
                             ? QString("%1 --help").arg(kProgramName)
                             : QString("%1 %2 --help").arg(kProgramName, subcommand);
    PrintMessage(QString("%1 (see %2)").arg(message, help));
    return kExitUsage;
}

SearchOptions::SearchOptions(QCommandLineParser &parser)
    : m_target("target",
               "Search this address instead of 255.255.255.255: a network's broadcast address "
               "(\"192.168.1.255\"; \"192.168.1.0\" searches that network's broadcast "
               "address) or one device's address (\"192.168.1.20\"). 0.0.0.0 and multicast "
               "addresses are refused.",
               "address"),
      m_interface("interface",
                  "Search only on this network interface; repeat the option for several. "
                  "Default: the [Network] Interfaces key of Setting.ini, else every interface "
                  "that is up and has an IPv4 address.",
                  "name"),
      m_rounds("rounds",
               "Rounds inside the search that ask again, as soon as the replies have gone quiet, "
               "where replies were lost: 0 none; 1 each device whose record is incomplete, at "
               "its own address (at most twice); 2 also one confirming broadcast after the first "
               "replies, and another while the last one still found devices (default).",
               "n", "2"),
      m_untilQuiet("until-quiet",
                   "Once the search has what it needs (every record, or the device's, "
                   "complete), end after this many milliseconds without a datagram (default "
                   "300).",
                   "ms", "300"),
      m_timeout("timeout", "End the search after at most this many seconds (default 10).",
                "seconds", "10"),
      m_maxDevices("max-devices",
                   QString("List at most this many devices (1..%1, default %2); when more "
                           "answer, the others are left out, said on standard error, and the "
                           "subcommand ends with exit status 1.")
                       .arg(kMostFoundRows)
                       .arg(kDefaultMaxDevices),
                   "n", QString::number(kDefaultMaxDevices))
{
    parser.addOption(m_target);
    parser.addOption(m_interface);
    parser.addOption(m_rounds);
    parser.addOption(m_untilQuiet);
    parser.addOption(m_timeout);
    parser.addOption(m_maxDevices);
}

std::optional<SearchSettings> SearchOptions::read(const QCommandLineParser &parser,
                                                  QString *error) const
{
    SearchSettings settings;
    settings.programFolder = ResolveProgramFolder(
        parser.isSet("program-folder") ? parser.value("program-folder") : QString());
    if (parser.isSet(m_target)) {
        QString why = "is no IPv4 address";
        // why is preset because TargetConnection leaves it untouched when the text fails both
        // address checks.
        const auto connection = TargetConnection(parser.value(m_target).trimmed(), &why);
        if (!connection) {
            *error = QString("--target \"%1\" %2").arg(parser.value(m_target), why);
            return std::nullopt;
        }
        settings.connection = *connection;
    }
    // A whole-number option in lo..hi; on a refused value *error says "--NAME "VALUE" is not ...".
    const auto whole = [&parser, error](const QCommandLineOption &option, int lo, int hi,
                                        const QString &expected) {
        // The error names the option by its first name, so "--rounds "5" is not 0, 1 or 2".
        const auto number = WholeNumber(parser.value(option), lo, hi);
        if (!number)
            *error = QString("--%1 \"%2\" is not %3")
                         .arg(option.names().constFirst(), parser.value(option), expected);
        return number;
    };
    const auto rounds = whole(m_rounds, 0, kMaxRounds, "0, 1 or 2");
    if (!rounds)
        return std::nullopt;
    settings.rounds = *rounds;
    const auto quiet = whole(m_untilQuiet, 0, kMaxQuietMs,
                             QString("a whole number of milliseconds 0..%1").arg(kMaxQuietMs));
    if (!quiet)
        return std::nullopt;
    settings.quietMs = *quiet;
    bool ok = false;
    // Fractions are accepted. !(seconds > 0) also refuses NaN. Example: 0.0004 s is 0.4 ms, which
    // the cast turns into 0, and std::max raises it to 1 ms. The upper limit of 3600 s gives
    // 3,600,000 ms, which fits in an int.
    const double seconds = parser.value(m_timeout).trimmed().toDouble(&ok);
    if (!ok || !(seconds > 0) || seconds > kMaxTimeoutSeconds) {
        *error = QString("--timeout \"%1\" is not a number of seconds above 0 and up to %2")
                     .arg(parser.value(m_timeout))
                     .arg(kMaxTimeoutSeconds);
        return std::nullopt;
    }
    settings.timeoutMs = std::max(1, static_cast<int>(seconds * 1000));
    const auto maxDevices =
        whole(m_maxDevices, 1, kMostFoundRows, QString("a whole number 1..%1").arg(kMostFoundRows));
    if (!maxDevices)
        return std::nullopt;
    settings.maxDevices = *maxDevices;

    // The interfaces: the command line's, else the settings file's, each one checked.
    QString source = "--interface";
    // Each --interface value may yield several names, and repeated options add to the list.
    for (const QString &value : parser.values(m_interface))
        settings.interfaceNames << InterfaceNamesFromText(value);
    // The file is read only when --interface is absent. An --interface given with no names is
    // refused, whereas the window's main() falls back to the file in that case.
    if (!parser.isSet(m_interface)) {
        const SettingsFile file(
            QFile::encodeName(ProgramFile(settings.programFolder, kSettingsFileName))
                .toStdString());
        settings.interfaceNames =
            InterfaceNamesFromText(QString::fromLocal8Bit(file.ReadSearchInterfaces()));
        source = "Setting.ini [Network] Interfaces";
    } else if (settings.interfaceNames.isEmpty()) {
        *error = "--interface needs a name";
        return std::nullopt;
    }
    if (!settings.interfaceNames.isEmpty()) {
        QString why;
        // When not one of the names is usable, the settings are refused with the reason and the
        // listing hint.
        if (ChosenInterfaces(settings.interfaceNames, &why).empty()) {
            *error = QString("%1: %2 (%3 interfaces lists the usable ones)")
                         .arg(source, why, kProgramName);
            return std::nullopt;
        }
    }
    return settings;
}

bool SecretsShown()
{
    return g_secretsShown;
}

QString Printed(const QString &key, const QString &value)
{
    // A value under a secret key is replaced by kHiddenText unless this subcommand was given
    // --show-secrets.
    return SecretsShown() || !IsSecretKey(key.toStdString()) ? value : Latin1(kHiddenText);
}

Invocation::Invocation(const char *name, const QString &usage, const QString &description,
                       int features)
    : m_name(name), m_usage(usage), m_description(description), m_features(features)
{
    // The feature bits choose the options. Folder without Searches adds --program-folder but none
    // of the search options.
    m_parser.addOption(m_common.help);
    if (features & Json)
        m_parser.addOption(m_common.json);
    if (features & (Searches | Folder))
        m_parser.addOption(m_common.programFolder);
    if (features & Searches)
        m_search.emplace(m_parser);
    if (features & Confirmed)
        m_parser.addOption(m_yes);
    if (features & Secrets)
        m_parser.addOption(m_showSecrets);
}

void Invocation::addPositional(const QString &name, const QString &description)
{
    m_parser.addPositionalArgument(name, description);
}

std::optional<int> Invocation::parse(const QStringList &arguments, int minPositional,
                                     int maxPositional, const QString &missing)
{
    // QCommandLineParser::parse takes the first element as the program name, so the name is put in
    // front of the arguments.
    if (!m_parser.parse(QStringList{kProgramName} + arguments))
        return usageError(m_parser.errorText());
    // --help is answered before the positional checks, so it works even when required arguments
    // are missing.
    if (m_parser.isSet(m_common.help)) {
        PrintResult(SubcommandHelp(m_parser, m_usage, m_description));
        return kExitDone;
    }
    // The flag is set here, before any output, so every later Printed call sees it.
    g_secretsShown = (m_features & Secrets) && m_parser.isSet(m_showSecrets);
    const QStringList given = m_parser.positionalArguments();
    // given[maxPositional] is the first argument beyond the allowed number.
    if (maxPositional >= 0 && given.size() > maxPositional)
        return usageError(QString("unexpected argument \"%1\"").arg(given[maxPositional]));
    if (given.size() < minPositional)
        return usageError(missing.isEmpty() ? QString("missing arguments") : missing);
    if (m_features & (Searches | Folder)) {
        // A folder the user named must be there: a mistyped path would otherwise send writes
        // whose journal has nowhere to go.
        const bool option = m_parser.isSet(m_common.programFolder);
        const QString named = option ? m_parser.value(m_common.programFolder)
                                     : qEnvironmentVariable(kProgramFolderEnv);
        // An empty name means that neither the option nor the environment variable named a folder,
        // so the default folder is used without this check.
        if (!named.isEmpty() && !QFileInfo(named).isDir()) {
            PrintMessage(
                QString("the program folder \"%1\" (%2) is no folder; nothing was sent")
                    .arg(named, option ? QString("--program-folder") : QString(kProgramFolderEnv)));
            return kExitEnvironment;
        }
    }
    return std::nullopt;
}

QString Invocation::programFolder() const
{
    return ResolveProgramFolder(m_parser.isSet(m_common.programFolder)
                                    ? m_parser.value(m_common.programFolder)
                                    : QString());
}

std::optional<SearchSettings> Invocation::searchSettings(int *code) const
{
    QString error;
    std::optional<SearchSettings> settings =
        m_search ? m_search->read(m_parser, &error) : std::optional<SearchSettings>();
    // A subcommand built without Searches has no m_search, so it gets this usage error.
    if (!settings)
        *code = usageError(error.isEmpty() ? QString("this subcommand does not search") : error);
    return settings;
}

Journal CliJournal(const QString &programFolder)
{
    return Journal(ProgramFile(programFolder, QString::fromLatin1(kJournalFileName.data(),
                                                                  kJournalFileName.size())),
                   kVersionString);
}

std::optional<int> Confirm(const Invocation &invocation, const QString &question)
{
    if (invocation.yes())
        return std::nullopt;
    // Refusing here keeps a script with no terminal on stdin from blocking on a question nobody
    // can answer.
    if (isatty(fileno(stdin)) != 1) {
        PrintMessage("nothing written: standard input is no terminal to ask on; confirm with "
                     "--yes");
        return kExitUsage;
    }
    EndProgress();
    std::fprintf(stderr, "%s [y/N] ", TerminalBytes(question).constData());
    std::fflush(stderr);
    std::array<char, 64> answer{};
    // At most 63 characters are read. End of input makes read false, which counts as a refusal, as
    // does an empty answer. Only "y" or "yes", in any case, confirms.
    const bool read = std::fgets(answer.data(), static_cast<int>(answer.size()), stdin) != nullptr;
    const QString text = QString::fromLocal8Bit(answer.data()).trimmed().toLower();
    if (read && (text == "y" || text == "yes"))
        return std::nullopt;
    PrintMessage("nothing written");
    return kExitUsage;
}

QString Wrapped(const QString &text, int width)
{
    QString out;
    QString line;
    for (const QString &word : text.split(' ', Qt::SkipEmptyParts)) {
        // The wrap is greedy. A word longer than width stays whole on its own line. Example with
        // width 10: "aaa bbb ccc" needs 7 + 1 + 3 = 11 > 10, so it gives "aaa bbb" and then "ccc".
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            out += line + '\n';
            line.clear();
        }
        line += (line.isEmpty() ? "" : " ") + word;
    }
    return out + line;
}

QString SubcommandHelp(const QCommandLineParser &parser, const QString &usage,
                       const QString &description)
{
    // Qt's help begins with its own usage line and the description; the options follow.
    QString options = parser.helpText();
    // Everything before "Options:" is cut, so this function's own usage and description replace
    // Qt's. If the marker is missing, the whole text is kept.
    const qsizetype start = options.indexOf("Options:");
    options = start >= 0 ? options.mid(start) : options;
    const QString usageLines = Wrapped(QString("Usage: %1 %2").arg(kProgramName, usage));
    // Each continuation line of the wrapped usage is indented by four spaces.
    return QString("%1\n\n%2\n\n%3")
        .arg(QString(usageLines).replace('\n', "\n    "), Wrapped(description), options);
}

} // namespace netvora::cli
