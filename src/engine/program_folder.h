#pragma once
// The program folder: where "Setting.ini", the data sets, logos, backups, the journal and
// "Restart" live.

#include <QString>

namespace netvora {

constexpr const char *kProgramFolderEnv = "NETVORA_PROGRAM_FOLDER";
constexpr const char *kProgramFolderOption = "program-folder";

// Where the program folder can come from, in the order they count.
struct ProgramFolderSources
{
    QString commandLine; // --program-folder
    QString environment; // NETVORA_PROGRAM_FOLDER
    QString executableFolder;
    bool executableFolderWritable = true;
    QString xdgConfigHome;  // $XDG_CONFIG_HOME (used when absolute)
    QString home;           // $HOME
    bool installed = false; // share/netvora lies beside the executable's bin/ folder
};

// The folder given on the command line wins, then the environment variable, then the folder of
// the executable whenever it is writable and not installed (a checkout or an unpacked copy), else
// the per-user folder "netvora" in $XDG_CONFIG_HOME (default ~/.config), as for an installed
// program: so root running an installed /usr/bin/netvora-cli never writes its journal or
// backups into bin/. The result is an absolute path without a trailing separator.
QString ChooseProgramFolder(const ProgramFolderSources &sources);

// ChooseProgramFolder, and the per-user folder made when it is chosen and missing: private
// (mode 0700, whatever the umask), as its journal, snapshots and backups tell which device was
// given which address and password. A folder that exists keeps its mode.
QString PrepareProgramFolder(const ProgramFolderSources &sources);

// PrepareProgramFolder for this process: the window and the command line start with it.
QString ResolveProgramFolder(const QString &commandLineFolder);

// A file of the program folder, e.g. ProgramFile(folder, "Setting.ini").
QString ProgramFile(const QString &programFolder, const QString &fileName);

// The folders the window reads its files from: the program folder, and for an installed program
// the shipped examples of share/netvora, which stand in for a missing logo or data set (the
// example Setting.ini there is only to be copied: it is never read).
struct ProgramFiles
{
    explicit ProgramFiles(QString programFolder, QString shared = {})
        : folder(std::move(programFolder)), sharedFolder(std::move(shared))
    {
    }

    QString folder;
    QString sharedFolder; // empty: none (a checkout, or a test)

    // A logo or data set: the program folder's file when it exists, else the shared folder's
    // when that exists, else the program folder's path (a file that is missing, as before).
    QString find(const QString &fileName) const;
};

// share/netvora beside this executable's bin/ folder when it exists, else empty.
QString InstalledDataFolder();

} // namespace netvora
