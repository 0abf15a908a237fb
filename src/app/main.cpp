// Netvora utility: configures LinkPuck adapters and KyraBox rack boxes on the local network.

#include "app/application.h"
#include "app/version.h"
#include "core/settings/settings_file.h"
#include "engine/program_folder.h"
#include "net/lan_interfaces.h"
#include "ui/controls.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QMessageBox>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Options that print and exit: they need no display, so they work over SSH and in scripts.
bool PrintsOnly(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        for (const char *option :
             {"-h", "--help", "--help-all", "-v", "--version", "--list-interfaces"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

void PrintError(const QString &text)
{
    std::fprintf(stderr, "netvora: %s\n", qPrintable(text));
}

} // namespace

int main(int argc, char *argv[])
{
    std::unique_ptr<QCoreApplication> app;
    if (PrintsOnly(argc, argv))
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName("netvora");
    QCoreApplication::setApplicationVersion(netvora::kVersionString);
    if (qobject_cast<QApplication *>(app.get()))
        netvora::IdentifyToDesktop();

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
    const QCommandLineOption interfaceOption(
        "interface",
        "Search only on this network interface; repeat the option for several. Default: the "
        "[Network] Interfaces key of Setting.ini, else every interface that is up and has an "
        "IPv4 address.",
        "name");
    const QCommandLineOption listOption(
        "list-interfaces",
        "Print the interfaces a search can use (name, address/prefix, broadcast address) and "
        "exit.");
    parser.addOption(folderOption);
    parser.addOption(interfaceOption);
    parser.addOption(listOption);
    parser.process(*app);

    if (parser.isSet(listOption)) {
        const QString listing = netvora::InterfaceListing();
        if (listing.isEmpty())
            PrintError("no interface is up with an IPv4 address");
        std::fputs(qPrintable(listing), stdout);
        return 0;
    }

    const QString folder = netvora::ResolveProgramFolder(parser.value(folderOption));
    // The interfaces to search on: the command line's, else the settings file's.
    QStringList names;
    for (const QString &value : parser.values(interfaceOption))
        names << netvora::InterfaceNamesFromText(value);
    QString source = "--interface";
    const bool fromCommandLine = !names.isEmpty();
    if (!fromCommandLine) {
        const netvora::SettingsFile settings(
            QFile::encodeName(netvora::ProgramFile(folder, netvora::kSettingsFileName))
                .toStdString());
        names = netvora::InterfaceNamesFromText(
            QString::fromLocal8Bit(settings.ReadSearchInterfaces()));
        source = "Setting.ini [Network] Interfaces";
    }
    if (!names.isEmpty()) {
        QString error;
        if (netvora::ChosenInterfaces(names, &error).empty()) {
            const QString text =
                QStringLiteral("%1: %2 (netvora --list-interfaces lists the usable ones)")
                    .arg(source, error);
            PrintError(text);
            // Started from the desktop's menu nobody reads the terminal: the settings file's
            // mistake is shown in a box too.
            if (!fromCommandLine)
                netvora::ShowMessageBox(nullptr, QMessageBox::Critical, netvora::kToolTitle, text);
            return 2;
        }
    }

    netvora::Application tool(netvora::ProgramFiles(folder, netvora::InstalledDataFolder()));
    tool.UseInterfaces(names);
    tool.Start();
    return QCoreApplication::exec();
}
