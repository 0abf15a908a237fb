#pragma once
// The main window: assembles the panels and the controllers of every area of behaviour.

#include "core/settings/settings_file.h"
#include "engine/engine.h"
#include "engine/program_folder.h"
#include "ui/on_demand.h"

#include <QWidget>
#include <memory>

namespace netvora {

class AdvancedPanel;
class MiscPanel;
class RunModes;
class DetailsListing;
class DeviceSelection;
class Reception;
class SearchCycle;
class SearchTarget;
class SimpleContainer;
class StatusRecovery;
class TabOrder;
class Toolbar;
class NetworkSettings;
class SaveWorkflow;
class FieldRules;
class ParameterEditor;
class UpdateCommands;
class WindowCanvas;
struct RunState;

class MainWindow : public QWidget
{
    Q_OBJECT
public:
    MainWindow(RunState &runState, ProgramFiles files, QWidget *parent = nullptr);
    ~MainWindow() override;

    // False when the window was created after closing had begun and closed itself at once.
    bool IsInitialised() const { return m_initialised; }
    Engine &DeviceEngine() { return *m_engine; }
    // Builds the advanced and Simple 1 panels where no view, search or pick has needed them yet;
    // they show what the engine and the run mode hold, as if they had been built at start-up.
    void BuildViewPanels();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildControllers();
    void BuildServiceTools();
    void Initialise();
    void ShowPreparationFailure(const QString &message);

    RunState &m_run;
    Engine *m_engine; // a child of the window: it outlives the controllers below
    ProgramFiles m_files;
    RunModeSettings m_runMode; // read once at initialisation
    bool m_initialised = false;

    WindowCanvas *m_canvas;
    OnDemand<AdvancedPanel> Frame14; // built when a view or a search first needs it
    SimpleContainer *Frame12;
    OnDemand<MiscPanel> Frame17; // opened by "Misc." (Command26)

    std::unique_ptr<SearchTarget> m_searchTarget;
    std::unique_ptr<StatusRecovery> m_statusRecovery;
    std::unique_ptr<Reception> m_reception;
    std::unique_ptr<DetailsListing> m_details;
    std::unique_ptr<DeviceSelection> m_selection;
    std::unique_ptr<SearchCycle> m_searchCycle;
    std::unique_ptr<class SearchWatch> m_searchWatch;
    std::unique_ptr<Toolbar> m_toolbar;
    std::unique_ptr<UpdateCommands> m_updateCommands;
    std::unique_ptr<ParameterEditor> m_editor;
    std::unique_ptr<RunModes> m_runModes;
    std::unique_ptr<TabOrder> m_tabOrder;
    std::unique_ptr<NetworkSettings> m_networkSettings;
    std::unique_ptr<SaveWorkflow> m_saveWorkflow;
    std::unique_ptr<FieldRules> m_fieldRules;
    // Diagnostics and service tools.
    std::unique_ptr<class PingTool> m_ping;
    std::unique_ptr<class BaudCommand> m_baudCommand;
    std::unique_ptr<class RawBytes> m_rawBytes;
    std::unique_ptr<class TestData> m_testData;
    std::unique_ptr<class SettingsBackup> m_settingsBackup;
    std::unique_ptr<class SerialComposer> m_serialComposer;
};

} // namespace netvora
