#include "app/application.h"

#include "app/device_select_window.h"
#include "app/main_window.h"
#include "core/settings/settings_file.h"
#include "engine/program_folder.h"

namespace netvora {

Application::Application(ProgramFiles files, QObject *parent)
    : QObject(parent), m_files(std::move(files))
{
}

Application::~Application() = default;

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
