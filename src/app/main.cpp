// Netvora utility: configures LinkPuck adapters and KyraBox rack boxes on the local network.

#include "app/application.h"
#include "app/program_folder.h"
#include "app/version.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("netvora");
    QApplication::setApplicationDisplayName("Netvora utility");
    QApplication::setApplicationVersion(netvora::kVersionString);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Netvora utility: finds LinkPuck adapters and KyraBox rack boxes on the local network and "
        "configures them.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption folderOption(
        netvora::kProgramFolderOption,
        QStringLiteral("Folder holding Setting.ini, data sets, logos, backups and Restart/ "
                       "(default: $%1, else the executable's folder).")
            .arg(netvora::kProgramFolderEnv),
        "folder");
    parser.addOption(folderOption);
    parser.process(app);

    netvora::Application tool(netvora::ResolveProgramFolder(parser.value(folderOption)));
    tool.Start();
    return QApplication::exec();
}
