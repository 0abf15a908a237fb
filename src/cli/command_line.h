#pragma once
// What every subcommand of netvora-cli shares: the exit codes, where texts go, and the reading of
// the options common to the searching subcommands.

#include "engine/engine.h"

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

// Results go to stdout; messages and progress to stderr, prefixed with the program's name.
void PrintResult(const QString &text);
void PrintMessage(const QString &text);
// Progress is shown only when stderr is a terminal; each line replaces the last one.
void ShowProgress(const QString &text);
void EndProgress();

// A usage error of the subcommand (empty: the program itself): the message, a pointer to the
// help, and kExitUsage.
int UsageError(const QString &subcommand, const QString &message);

// How a search runs, read from the options before anything is sent.
struct SearchSettings
{
    Connection connection{"255.255.255.255", "8888", true};
    QStringList interfaceNames; // empty: every usable interface
    int rounds = 2;
    int quietMs = 300;     // milliseconds without a datagram before a complete search ends
    int timeoutMs = 10000; // milliseconds, the search's bound
    QString programFolder;
};

// The options of a subcommand that searches (discover, show) and their reading.
class SearchOptions
{
public:
    explicit SearchOptions(QCommandLineParser &parser);

    // The settings from the parsed options; on a refused value no value and `error` says why.
    std::optional<SearchSettings> Read(const QCommandLineParser &parser, QString *error) const;

private:
    QCommandLineOption m_target;
    QCommandLineOption m_interface;
    QCommandLineOption m_rounds;
    QCommandLineOption m_untilQuiet;
    QCommandLineOption m_timeout;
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

// The text broken into lines of at most `width` characters, between words.
QString Wrapped(const QString &text, int width = 79);

// The subcommand's help: its usage line and description, then the options Qt lists.
QString SubcommandHelp(const QCommandLineParser &parser, const QString &usage,
                       const QString &description);

} // namespace netvora::cli
