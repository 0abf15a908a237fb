#pragma once
// The tool's start-up: the family choice (asked or taken from the settings file) and the hand-over
// to the main window, which lives until the tool ends.

#include "engine/program_folder.h"
#include "engine/run_state.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace netvora {

// The name of the installed desktop entry (io.netvora.Utility.desktop) and of the icon.
constexpr const char *kDesktopFileName = "io.netvora.Utility";
constexpr const char *kIconName = "netvora";

// Tells the desktop which installed entry the tool's windows belong to and gives them the tool's
// icon: the icon theme's, else the renderings installed beside share/netvora. The window titles
// stay exactly the tool's captions: no application display name is set, which the platform would
// append to every title.
void IdentifyToDesktop();

class DeviceSelectWindow;
class MainWindow;

class Application : public QObject
{
    Q_OBJECT
public:
    explicit Application(ProgramFiles files, QObject *parent = nullptr);
    ~Application() override;

    // The start-up window's load step: opens the main window directly when "StartupAutoDeviceType"
    // names a family, otherwise shows the start-up window and waits for "Start".
    void Start();

    const RunState &Run() const { return m_run; }
    // The interfaces the searches go out of (none: every one); before Start().
    void UseInterfaces(const QStringList &names);
    const QString &ProgramFolder() const { return m_files.folder; }
    // The start-up window; null when the settings file chose the family and it was never built.
    DeviceSelectWindow *SelectWindow() const { return m_selectWindow.get(); }
    MainWindow *Main() const { return m_mainWindow.get(); }

    // Creates and shows the main window for the family (used by "Start" and the automatic start).
    void OpenMainWindow(std::int16_t family);

private:
    ProgramFiles m_files;
    RunState m_run;
    std::unique_ptr<DeviceSelectWindow> m_selectWindow;
    std::unique_ptr<MainWindow> m_mainWindow;
};

} // namespace netvora
