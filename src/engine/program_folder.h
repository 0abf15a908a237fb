#pragma once
// The program folder: where "Setting.ini", the data sets, logos, backups and "Restart" live.

#include <QString>

namespace netvora {

constexpr const char *kProgramFolderEnv = "NETVORA_PROGRAM_FOLDER";
constexpr const char *kProgramFolderOption = "program-folder";

// The folder given on the command line wins, then the environment variable, then the folder of
// the executable. The result is an absolute path without a trailing separator.
QString ResolveProgramFolder(const QString &commandLineFolder);

// A file of the program folder, e.g. ProgramFile(folder, "Setting.ini").
QString ProgramFile(const QString &programFolder, const QString &fileName);

} // namespace netvora
