#pragma once
// What every subcommand of netvora-cli shares: the exit codes, where texts go, and the reading of
// the options common to the searching subcommands.

#include "engine/engine.h"
#include "engine/journal.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>

namespace netvora::cli {

// The exit codes, few and documented (netvora-cli --help).
enum ExitCode : int
{
    kExitDone = 0,
    kExitNotFound = 1,    // a device was not found or did not answer
    kExitUsage = 2,       // bad usage or a refused value; nothing was sent
    kExitEnvironment = 3, // a port in use, no usable interface, no permission
};

inline constexpr const char *kProgramName = "netvora-cli";

// A device's text (or any text from outside) as text output shows it: every control character
// (C0, DEL, C1) as \xHH and a backslash as \\, so that it can neither drive the terminal nor be
// mistaken for the tool's own text. JSON output needs none of this: it escapes by itself.
QString EscapedText(const QString &text);

// Results go to stdout; messages and progress to stderr, prefixed with the program's name. A
// control character other than a line break that reaches them anyway is shown as \xHH.
void PrintResult(const QString &text);
// Data on stdout exactly as given (a CSV table with its CRLF line ends and its cells as the devices
// hold them): for output that a program reads, not a terminal.
void PrintData(const QByteArray &bytes);
void PrintMessage(const QString &text);
// Progress is shown only when stderr is a terminal; each line replaces the last one.
void ShowProgress(const QString &text);
void EndProgress();

// Whether --show-secrets was given: a device's password is printed as it is; without it every
// value of a password slot prints as "(hidden)" (the journal never holds one).
bool SecretsShown();
// The value of the slot key as printed: "(hidden)" for a password unless secrets are shown.
QString Printed(const QString &key, const QString &value);

// A usage error of the subcommand (empty: the program itself): the message, a pointer to the
// help, and kExitUsage.
int UsageError(const QString &subcommand, const QString &message);

// How many devices a search of the command line lists unless --max-devices says otherwise: a
// flat segment of a plant (a /20) with room to spare. The window keeps its 255.
constexpr int kDefaultMaxDevices = 4096;

// How a search runs, read from the options before anything is sent.
struct SearchSettings
{
    Connection connection{"255.255.255.255", "8888", true};
    QStringList interfaceNames; // empty: every usable interface
    int rounds = 2;
    int quietMs = 300;     // milliseconds without a datagram before a complete search ends
    int timeoutMs = 10000; // milliseconds, the search's bound
    // The most devices a search lists (the table's rows); more answering is told and ends
    // the subcommand with exit status 1.
    int maxDevices = kDefaultMaxDevices;
    QString programFolder;
};

// The options of a subcommand that searches (discover, show) and their reading.
class SearchOptions
{
public:
    explicit SearchOptions(QCommandLineParser &parser);

    // The settings from the parsed options; on a refused value no value and `error` says why.
    std::optional<SearchSettings> read(const QCommandLineParser &parser, QString *error) const;

private:
    QCommandLineOption m_target;
    QCommandLineOption m_interface;
    QCommandLineOption m_rounds;
    QCommandLineOption m_untilQuiet;
    QCommandLineOption m_timeout;
    QCommandLineOption m_maxDevices;
};

// The options every subcommand has.
struct CommonOptions
{
    QCommandLineOption help{{"h", "help"}, "Show this help and exit."};
    QCommandLineOption programFolder{
        "program-folder",
        "Folder holding Setting.ini (default: $NETVORA_PROGRAM_FOLDER, else the executable's "
        "folder).",
        "dir"};
    QCommandLineOption json{"json", "Print a stable machine form (JSON, snake_case keys)."};
};

// One subcommand's command line: the options every subcommand has, the search options where it
// searches, its own options, its help and the reading of its arguments.
class Invocation
{
public:
    enum Feature
    {
        Plain = 0,
        Json = 1,      // --json
        Searches = 2,  // the search options and --program-folder
        Confirmed = 4, // --yes (a write asks on a terminal, and refuses without one)
        Folder = 8,    // --program-folder (implied by Searches)
        Secrets = 16,  // --show-secrets (it prints a device's parameters or changes)
    };
    Invocation(const char *name, const QString &usage, const QString &description, int features);

    QCommandLineParser &parser() { return m_parser; }
    const QCommandLineParser &parser() const { return m_parser; }
    void addPositional(const QString &name, const QString &description);
    void addOption(const QCommandLineOption &option) { m_parser.addOption(option); }

    // Parses the arguments (the subcommand's own, after its name). Nothing when the subcommand
    // goes on; else the exit code to end with: after --help kExitDone, after a usage error (an
    // unknown option, fewer than minPositional or more than maxPositional arguments, -1 for no
    // limit) kExitUsage, after a program folder named by --program-folder or
    // NETVORA_PROGRAM_FOLDER that is no folder kExitEnvironment. missing: what to say when
    // arguments are missing.
    std::optional<int> parse(const QStringList &arguments, int minPositional, int maxPositional,
                             const QString &missing = {});

    bool json() const { return m_parser.isSet(m_common.json); }
    bool yes() const { return m_parser.isSet(m_yes); }
    // The program folder: --program-folder, else as the window program finds it.
    QString programFolder() const;
    QStringList positional() const { return m_parser.positionalArguments(); }
    // The search settings of the parsed options; nothing after a refused value (told, with
    // *code set to kExitUsage).
    std::optional<SearchSettings> searchSettings(int *code) const;
    // A usage error of this subcommand (see UsageError).
    int usageError(const QString &message) const { return UsageError(m_name, message); }
    const char *name() const { return m_name; }

private:
    const char *m_name;
    QString m_usage;
    QString m_description;
    int m_features;
    QCommandLineParser m_parser;
    CommonOptions m_common;
    QCommandLineOption m_yes{"yes", "Write without asking (for scripts)."};
    QCommandLineOption m_showSecrets{
        "show-secrets", "Print the devices' passwords as they are (without it: \"(hidden)\")."};
    std::optional<SearchOptions> m_search;
};

// The journal of the program folder, as the command line writes it (source "cli").
Journal CliJournal(const QString &programFolder);

// Asks the person at the terminal to confirm (question on stderr, answer on stdin). Without a
// terminal on stdin and without --yes nothing may be written: kExitUsage after a message, as
// after "no". Nothing when the write may go ahead.
std::optional<int> Confirm(const Invocation &invocation, const QString &question);

// The text broken into lines of at most `width` characters, between words.
QString Wrapped(const QString &text, int width = 79);

// The subcommand's help: its usage line and description, then the options Qt lists.
QString SubcommandHelp(const QCommandLineParser &parser, const QString &usage,
                       const QString &description);

} // namespace netvora::cli
