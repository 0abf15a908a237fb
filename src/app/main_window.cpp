/*
 * Builds the main window: an Engine that is a child of the window, the panels on a scrolling
 * canvas, and one controller object for each area of behaviour. Each controller takes references
 * to the engine, the panels and controllers made before it, so the order of construction in
 * BuildControllers and BuildServiceTools matters. The RunState is shared with the rest of the
 * program. Its closingFlag is set by both close buttons and read by the constructor, so a window
 * created after closing began closes itself without initialising. closeEvent runs the closing step
 * only for a window that did initialise.
 */
#include "app/main_window.h"

#include "app/help_window.h"
#include "app/version.h"
#include "controllers/advanced/baud_command.h"
#include "controllers/advanced/details_listing.h"
#include "controllers/advanced/parameter_editor.h"
#include "controllers/advanced/raw_bytes.h"
#include "controllers/discovery/reception.h"
#include "controllers/discovery/search_cycle.h"
#include "controllers/discovery/search_target.h"
#include "controllers/discovery/update_commands.h"
#include "controllers/shell/closing_step.h"
#include "controllers/shell/run_modes.h"
#include "controllers/shell/tab_order.h"
#include "controllers/simple/device_selection.h"
#include "controllers/simple/field_rules.h"
#include "controllers/simple/network_settings.h"
#include "controllers/simple/save_workflow.h"
#include "controllers/simple/search_watch.h"
#include "controllers/simple/status_recovery.h"
#include "controllers/simple/toolbar.h"
#include "controllers/tools/backup.h"
#include "controllers/tools/ping.h"
#include "controllers/tools/serial_composer.h"
#include "controllers/tools/test_data.h"
#include "core/fleet/journal_file.h"
#include "engine/program_folder.h"
#include "engine/run_state.h"
#include "ui/advanced_panel.h"
#include "ui/controls.h"
#include "ui/simple_panels.h"
#include "ui/twips.h"
#include "ui/window_canvas.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace netvora {

// Frame14 and Frame17 call m_canvas->Canvas() in their initialisers. That works only because
// m_canvas is declared before them in the header; reordering the members would read an
// uninitialised pointer.
MainWindow::MainWindow(RunState &runState, ProgramFiles files, QWidget *parent)
    : QWidget(parent), m_run(runState), m_engine(new Engine(runState, this)),
      m_files(std::move(files)),
      // The panels lie on a canvas that scrolls where the window would not fit the screen.
      m_canvas(new WindowCanvas(this, "MainCanvas")), Frame14(m_canvas->Canvas()),
      Frame17(m_canvas->Canvas())
{
    setObjectName("MainWindow");
    // The scroll area is no Tab stop: it scrolls to whichever control Tab reaches.
    m_canvas->setFocusPolicy(Qt::NoFocus);
    // Every write the window sends is journaled in the program folder; a journal that cannot be
    // written, or that others may read, is told on the status line and never stops the write.
    m_engine->setJournal(
        Journal(ProgramFile(m_files.folder,
                            QString::fromLatin1(kJournalFileName.data(), kJournalFileName.size())),
                kVersionString));
    // These are signal-to-signal connections: each journal warning is re-emitted as statusChanged
    // with the same text, so whatever listens to statusChanged also shows these warnings.
    connect(m_engine, &Engine::journalFailed, m_engine, &Engine::statusChanged);
    connect(m_engine, &Engine::journalExposed, m_engine, &Engine::statusChanged);
    Frame12 = new SimpleContainer(m_canvas->Canvas());
    // Frame12 has to exist before this call, because Frame14 is stacked relative to it.
    Frame14.StackUnder(Frame12);
    BuildControllers();
    // The flag is checked after the controllers are built, so even a window that closes at once
    // has all its connections. The queued close runs once the constructor has returned.
    // m_initialised stays false, so closeEvent skips the closing step.
    if (m_run.closingFlag) {
        // Closing has begun: a main window that comes into existence again goes away at once,
        // without initialising.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    Initialise();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildControllers()
{
    connect(m_engine, &Engine::preparationFailed, this, &MainWindow::ShowPreparationFailure);
    const ToolState &tool = m_engine->state();
    // Later controllers take references to earlier ones. SearchTarget, StatusRecovery,
    // DetailsListing and NetworkSettings must be built before the controllers that receive them.
    m_searchTarget =
        std::make_unique<SearchTarget>(*m_engine, Frame14, Frame12->Frame19, *Frame12->Frame20);
    m_reception = std::make_unique<Reception>(*m_engine, Frame14, *Frame12->Frame20);
    m_details = std::make_unique<DetailsListing>(*m_engine, Frame14);
    m_statusRecovery = std::make_unique<StatusRecovery>(*Frame12->Frame20);
    m_editor = std::make_unique<ParameterEditor>(*m_engine, Frame14);
    m_networkSettings = std::make_unique<NetworkSettings>(
        NetworkSettings::Parts{*m_engine, Frame14, *Frame12, *m_searchTarget, *m_statusRecovery,
                               ProgramFile(m_files.folder, kSettingsFileName)});
    // m_runMode is passed by reference, so the selection sees whatever is stored in it later, not
    // a copy taken now.
    m_selection = std::make_unique<DeviceSelection>(m_run, tool, m_runMode, Frame14, *Frame12,
                                                    *m_details, *m_networkSettings);
    connect(m_selection.get(), &DeviceSelection::passwordRequested, m_statusRecovery.get(),
            &StatusRecovery::passwordRequested);
    connect(m_selection.get(), &DeviceSelection::fieldsFilled, m_statusRecovery.get(),
            &StatusRecovery::fieldsFilled);
    m_searchCycle = std::make_unique<SearchCycle>(
        SearchCycle::Parts{*m_engine, Frame14, *Frame12, *m_searchTarget});
    m_searchWatch = std::make_unique<SearchWatch>(
        SearchWatch::Parts{*m_engine, Frame14, *Frame12, *m_details, *m_selection});
    m_toolbar = std::make_unique<Toolbar>(*Frame12, *m_engine, *m_searchTarget, *m_searchCycle);
    m_updateCommands = std::make_unique<UpdateCommands>(*m_engine, Frame14, *Frame12);

    m_saveWorkflow = std::make_unique<SaveWorkflow>(m_run, m_runMode, *Frame12, *m_networkSettings,
                                                    *m_statusRecovery);
    m_fieldRules = std::make_unique<FieldRules>(*Frame12->Frame20);
    m_runModes = std::make_unique<RunModes>(RunModes::Parts{m_run, m_runMode, *this,
                                                            *m_canvas->Canvas(), Frame14, *Frame12,
                                                            Frame17, *m_searchTarget, m_files});
    connect(m_selection.get(), &DeviceSelection::authenticationNeeded, m_runModes.get(),
            &RunModes::askForAuthentication);
    // Tab follows the controls as they are read, in every view.
    m_tabOrder = std::make_unique<TabOrder>(
        TabOrder::Parts{*m_canvas->Canvas(), Frame14, *Frame12, Frame17});
    connect(m_runModes.get(), &RunModes::viewLaidOut, m_tabOrder.get(), &TabOrder::arrange);
    // Each click builds a fresh modal help window for the current device family. It is destroyed
    // when exec() returns.
    connect(Frame12->Frame20->Command34[5], &QPushButton::clicked, this, [this] {
        HelpWindow help(m_run.deviceFamily, this);
        help.exec();
    });

    BuildServiceTools();

    // The advanced panel's close button exists only once the on-demand panel is built, so its
    // connection waits for that moment.
    Frame14.WhenBuilt(this, [this](AdvancedPanel &advanced) {
        connect(advanced.Frame6->Command12, &QPushButton::clicked, this, [this] {
            // The flag is set before close(), so any main window created after this point closes
            // itself at once (see the constructor).
            m_run.closingFlag = true;
            close();
        });
    });
    connect(Frame12->Frame20->Command34[4], &QPushButton::clicked, this, [this] {
        m_run.closingFlag = true;
        close();
    });
}

void MainWindow::BuildServiceTools()
{
    // Diagnostics and service tools: ping, baud command, raw bytes, test data, backup, composer.
    m_ping = std::make_unique<PingTool>(*m_engine, Frame14);
    const ToolState &tool = m_engine->state();
    m_baudCommand = std::make_unique<BaudCommand>(*m_engine, Frame17, *this);
    m_rawBytes = std::make_unique<RawBytes>(*m_engine, Frame14);
    m_testData = std::make_unique<TestData>(
        TestData::Parts{tool, Frame14, *Frame12->Frame20, *m_editor, m_files});
    m_settingsBackup = std::make_unique<SettingsBackup>(
        SettingsBackup::Parts{tool, Frame14, Frame17, *this, m_files.folder});
    // The backup's exposure warning goes to the status line in the same way as the journal's
    // warnings.
    connect(m_settingsBackup.get(), &SettingsBackup::exposed, m_engine, &Engine::statusChanged);
    m_serialComposer = std::make_unique<SerialComposer>(Frame12->Frame19);
}

// mainReadyFlag is set first and m_initialised last, so closeEvent runs the closing step only
// after the search target and the run modes have been set up.
void MainWindow::Initialise()
{
    m_run.mainReadyFlag = true;
    m_run.versionText = kVersionText;
    m_searchTarget->Check1Clicked();
    m_runModes->setUp();
    m_initialised = true;
}

void MainWindow::BuildViewPanels()
{
    // Get() forces each on-demand panel to be built now, if it has not been built yet.
    Frame14.Get();
    Frame12->Frame19.Get();
}

void MainWindow::ShowPreparationFailure(const QString &message)
{
    ShowMessageBox(this, QMessageBox::Warning, kToolTitle, message);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // engine stop is handed over as a callback, so RunClosingStep decides whether and when it
    // runs. The event is always accepted, so the window closes in either case.
    if (m_initialised)
        RunClosingStep(
            m_run, [this] { m_engine->stop(); }, m_files.folder);
    event->accept();
}

} // namespace netvora
