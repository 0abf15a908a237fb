#include "app/application.h"

#include "app/device_select_window.h"
#include "app/main_window.h"
#include "core/settings/settings_file.h"
#include "engine/program_folder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

namespace netvora {
namespace {

// Built into the program (rendered at build time from data/icons/netvora.svg).
constexpr const char *kBuiltInIcon = ":/icons/netvora.png";

// The icon's renderings as the install puts them in the hicolor theme, found from share/netvora
// beside bin/ (a moved prefix, or one the icon theme does not search); else the built-in one.
QIcon InstalledIcon()
{
    QIcon icon;
    if (const QString data = InstalledDataFolder(); !data.isEmpty()) {
        const QDir hicolor(QFileInfo(data).dir().filePath("icons/hicolor"));
        for (const char *size : {"48x48", "256x256"}) {
            const QString file =
                hicolor.filePath(QStringLiteral("%1/apps/%2.png").arg(size, kIconName));
            if (QFileInfo::exists(file))
                icon.addFile(file);
        }
    }
    if (icon.isNull() && QFileInfo::exists(kBuiltInIcon))
        icon.addFile(kBuiltInIcon);
    return icon;
}

} // namespace

void IdentifyToDesktop()
{
    QGuiApplication::setDesktopFileName(kDesktopFileName);
    QApplication::setWindowIcon(QIcon::fromTheme(kIconName, InstalledIcon()));
}

Application::Application(ProgramFiles files, QObject *parent)
    : QObject(parent), m_files(std::move(files))
{
}

Application::~Application() = default;

void Application::UseInterfaces(const QStringList &names)
{
    m_run.interfaceNames.clear();
    for (const QString &name : names)
        m_run.interfaceNames.push_back(name.toStdString());
}

void Application::Start()
{
    m_run.closingFlag = false;
    m_run.deviceFamily = kFamilyNone;
    const SettingsFile settings(ProgramFile(m_files.folder, kSettingsFileName).toStdString());
    const std::int16_t family = settings.ReadStartupAutoDeviceType();
    if (IsDeviceFamily(family)) {
        // The start-up window would never be shown: it is not built at all.
        OpenMainWindow(family);
        return;
    }
    m_selectWindow = std::make_unique<DeviceSelectWindow>();
    connect(m_selectWindow.get(), &DeviceSelectWindow::startRequested, this,
            &Application::OpenMainWindow);
    m_selectWindow->show();
}

void Application::OpenMainWindow(std::int16_t family)
{
    m_run.deviceFamily = family;
    if (!m_mainWindow)
        m_mainWindow = std::make_unique<MainWindow>(m_run, m_files);
    m_mainWindow->show();
    // The start-up window closes for good; it is never shown again during the run.
    if (m_selectWindow)
        m_selectWindow->close();
}

} // namespace netvora
