/*
 * Chooses the program folder and builds paths inside it. ResolveProgramFolder gathers the
 * process's sources: the command-line value, the environment variable, the executable folder,
 * whether access reports it writable, install detection, XDG_CONFIG_HOME and home.
 * PrepareProgramFolder passes them to the pure ChooseProgramFolder and creates the per-user folder
 * when that fallback is taken. ProgramFile and ProgramFiles::find then resolve single files.
 */
#include "engine/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace netvora {

QString ChooseProgramFolder(const ProgramFolderSources &sources)
{
    QString folder = sources.commandLine;
    // An environment variable that is set but empty counts as unset.
    if (folder.isEmpty())
        folder = sources.environment;
    if (folder.isEmpty() && sources.executableFolderWritable && !sources.installed)
        folder = sources.executableFolder;
    if (folder.isEmpty()) {
        // A relative XDG_CONFIG_HOME is ignored: with "cfg" and home "/home/u", the folder is
        // "/home/u/.config/netvora".
        const QString configHome = QDir::isAbsolutePath(sources.xdgConfigHome)
                                       ? sources.xdgConfigHome
                                       : sources.home + "/.config";
        folder = configHome + "/netvora";
    }
    // A relative folder is resolved against the current working directory, and cleanPath removes
    // "." parts and any trailing separator.
    return QDir::cleanPath(QDir(folder).absolutePath());
}

QString ResolveProgramFolder(const QString &commandLineFolder)
{
    ProgramFolderSources sources;
    sources.commandLine = commandLineFolder;
    sources.environment = qEnvironmentVariable(kProgramFolderEnv);
    sources.executableFolder = QCoreApplication::applicationDirPath();
    sources.executableFolderWritable =
        ::access(QFile::encodeName(sources.executableFolder).constData(), W_OK) == 0;
    sources.installed = !InstalledDataFolder().isEmpty();
    sources.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    sources.home = QDir::homePath();
    return PrepareProgramFolder(sources);
}

QString PrepareProgramFolder(const ProgramFolderSources &sources)
{
    const QString folder = ChooseProgramFolder(sources);
    // Repeats ChooseProgramFolder's fall-through test, so only the per-user folder is ever created
    // here.
    if (sources.commandLine.isEmpty() && sources.environment.isEmpty() &&
        (!sources.executableFolderWritable || sources.installed) && !QFileInfo(folder).isDir()) {
        // The per-user folder, on the first start: private, as the journal and backups in it
        // tell what was written where.
        QDir().mkpath(QFileInfo(folder).path());
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    return folder;
}

QString ProgramFile(const QString &programFolder, const QString &fileName)
{
    return QDir::cleanPath(programFolder + '/' + fileName);
}

QString ProgramFiles::find(const QString &fileName) const
{
    const QString own = ProgramFile(folder, fileName);
    // Without a shared folder, or when the program folder has the file, the program folder's path
    // is used.
    if (sharedFolder.isEmpty() || QFileInfo::exists(own))
        return own;
    const QString shared = ProgramFile(sharedFolder, fileName);
    return QFileInfo::exists(shared) ? shared : own;
}

QString InstalledDataFolder()
{
    // The install's relative path from bin/ to share/netvora, so a moved prefix still finds it.
    const QString folder =
        ProgramFile(QCoreApplication::applicationDirPath(), QStringLiteral(NETVORA_DATA_FROM_BIN));
    // An empty result makes ResolveProgramFolder treat the program as not installed.
    return QFileInfo(folder).isDir() ? folder : QString();
}

} // namespace netvora
