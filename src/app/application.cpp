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
    m_selectWindow = std::make_unique<DeviceSelectWindow>();
    connect(m_selectWindow.get(), &DeviceSelectWindow::startRequested, this,
            &Application::OpenMainWindow);

    const SettingsFile settings(ProgramFile(m_files.folder, kSettingsFileName).toStdString());
    const std::int16_t family = settings.ReadStartupAutoDeviceType();
    if (IsDeviceFamily(family)) {
        OpenMainWindow(family); // the start-up window is never shown
        return;
    }
    m_selectWindow->show();
}

void Application::OpenMainWindow(std::int16_t family)
{
    m_run.deviceFamily = family;
    if (!m_mainWindow)
        m_mainWindow = std::make_unique<MainWindow>(m_run, m_files);
    m_mainWindow->show();
    // The start-up window closes for good; it is never shown again during the run.
    m_selectWindow->close();
}

} // namespace netvora
