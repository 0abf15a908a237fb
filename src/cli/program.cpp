/*
 * Turns the command line into one subcommand run. RunProgram names the application and drops the
 * program's own path from the arguments. RunCommandLine then uses SubcommandPosition to find the
 * subcommand. Without one, only the program's own options (help, version, program folder) are
 * parsed here, and ProgramHelp builds the help text. With one, the name is taken out of the list
 * and everything else, including options written before it, goes to the matching entry of
 * Subcommands(). A run the subcommand calls done becomes the not-found status when the device
 * table overflowed.
 */
#include "cli/program.h"

#include "cli/command_line.h"
#include "cli/device_search.h"
#include "cli/interruption.h"
#include "cli/subcommands.h"
#include "cli/version.h"

#include <algorithm>

namespace netvora::cli {
namespace {

QString ProgramHelp(const QCommandLineParser &parser)
{
    QString subcommands;
    // Each name is padded to 12 columns so the summaries line up; a name of 12 characters or more
    // is not cut and pushes its summary to the right.
    for (const Subcommand &subcommand : Subcommands())
        subcommands +=
            QString("  %1%2\n").arg(QString(subcommand.name).leftJustified(12), subcommand.summary);
    QString options = parser.helpText();
    // Only the parser's text from "Options:" on is kept, dropping its own usage line; without
    // "Options:" indexOf gives -1, the max makes it 0, and the whole text stays.
    options = options.mid(std::max<qsizetype>(0, options.indexOf("Options:")));
    const QString about = Wrapped(
        "Finds LinkPuck adapters and KyraBox rack boxes on the local network and shows them, "
        "without a display. Results go to standard output, messages and progress to standard "
        "error.");
    // The placeholders are filled in number order, not text order: %1 takes the name, %2 the
    // subcommands, %3 the options and %4 the about text, so the description sits right under the
    // usage line.
    return QString("Usage: %1 [--program-folder DIR] SUBCOMMAND [options]\n\n%4\n\n"
                   "Subcommands (each has its own --help):\n%2\n%3\n"
                   "Exit status:\n"
                   "  0  done\n"
                   "  1  a device was not found, did not answer, did not come back or did\n"
                   "     not take the change (set and restore read every write back); also\n"
                   "     when more devices answered a search than --max-devices (default\n"
                   "     4096): the others are not listed (said on standard error); or when the\n"
                   "     tool was interrupted (SIGINT, SIGTERM, SIGHUP) while writing: the\n"
                   "     devices whose writes had begun are finished and named\n"
                   "  2  bad usage or a refused value; nothing was sent\n"
                   "  3  the environment: a port in use, no usable interface, no permission,\n"
                   "     a program folder named that does not exist\n")
        .arg(kProgramName, subcommands, options, about);
}

// The position of the subcommand: the first argument that is neither an option nor the value of
// one of the options that may come before it; -1 when there is none.
qsizetype SubcommandPosition(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // After "--" the next argument is the subcommand even when it starts with '-'; a trailing
        // "--" means there is none.
        if (argument == "--")
            return i + 1 < arguments.size() ? i + 1 : -1;
        // These two options take their value as the next argument, which is skipped so that in
        // "--interface eth0 discover" the subcommand is discover, not eth0; "--interface=eth0" is
        // a single argument starting with '-' and skips nothing.
        if (argument == "--program-folder" || argument == "--interface")
            ++i;
        else if (!argument.startsWith('-'))
            return i;
    }
    return -1;
}

} // namespace

int RunCommandLine(QStringList arguments)
{
    const qsizetype position = SubcommandPosition(arguments);
    if (position < 0) {
        QCommandLineParser parser;
        const CommonOptions common;
        const QCommandLineOption version({"v", "version"}, "Show the version and exit.");
        parser.addOption(common.help);
        parser.addOption(version);
        parser.addOption(common.programFolder);
        // QCommandLineParser::parse treats the first element as the program's name, so it is put
        // back in front.
        if (!parser.parse(QStringList{kProgramName} + arguments))
            return UsageError({}, parser.errorText());
        if (parser.isSet(common.help)) {
            PrintResult(ProgramHelp(parser));
            return kExitDone;
        }
        if (parser.isSet(version)) {
            PrintResult(QString("%1 %2\n").arg(kProgramName, netvora::kVersionString));
            return kExitDone;
        }
        return UsageError({}, "no subcommand given");
    }
    // takeAt removes the name, so the subcommand parses only the remaining arguments, including
    // any --program-folder given before it.
    const QString name = arguments.takeAt(position);
    for (const Subcommand &subcommand : Subcommands()) {
        if (name != subcommand.name)
            continue;
        const int code = subcommand.run(arguments);
        // Devices beyond the table were not heard: no search of this run saw the whole network.
        return code == kExitDone && TableOverflowed() ? kExitNotFound : code;
    }
    return UsageError({}, QString("unknown subcommand \"%1\"").arg(name));
}

int RunProgram(QCoreApplication &app)
{
    // A reader that went away (a closed pipe, a hung-up terminal) never ends the tool in the
    // middle of a write.
    IgnoreBrokenPipes();
    app.setApplicationName(kProgramName);
    app.setApplicationVersion(netvora::kVersionString);
    QStringList arguments = app.arguments();
    // app.arguments() starts with the program's own path, which RunCommandLine does not expect.
    arguments.removeFirst();
    return RunCommandLine(arguments);
}

} // namespace netvora::cli
