#include "engine/program_folder.h"

#include <QCoreApplication>
#include <QDir>

namespace netvora {

QString ResolveProgramFolder(const QString &commandLineFolder)
{
    QString folder = commandLineFolder;
    if (folder.isEmpty())
        folder = qEnvironmentVariable(kProgramFolderEnv);
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    return QDir::cleanPath(QDir(folder).absolutePath());
}

QString ProgramFile(const QString &programFolder, const QString &fileName)
{
    return QDir::cleanPath(programFolder + '/' + fileName);
}

} // namespace netvora
