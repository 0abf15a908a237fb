#pragma once
// netvora-cli as a whole: the program's own options, then the subcommand named on the command
// line. main() only makes the application object and hands over.

#include <QCoreApplication>
#include <QStringList>

namespace netvora::cli {

// Reads the arguments (without the program's name): --help, --version and --program-folder
// before the subcommand, then runs the subcommand. The exit code.
int RunCommandLine(QStringList arguments);

// Names the application and runs its command line; the exit code.
int RunProgram(QCoreApplication &app);

} // namespace netvora::cli
