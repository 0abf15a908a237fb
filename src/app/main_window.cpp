#include "app/main_window.h"

#include "app/program_folder.h"
#include "controllers/advanced/details_listing.h"
#include "controllers/advanced/parameter_editor.h"
#include "controllers/discovery/reception.h"
#include "controllers/discovery/search_cycle.h"
#include "controllers/discovery/search_target.h"
#include "controllers/discovery/update_commands.h"
#include "controllers/shell/closing_step.h"
#include "controllers/simple/device_selection.h"
#include "controllers/simple/toolbar.h"
#include "net/device_transport.h"
#include "state/run_state.h"
#include "ui/advanced_panel.h"
#include "ui/simple_panels.h"
#include "ui/twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace netvora {
namespace {

constexpr int kTimer1IntervalMs = 300;
constexpr int kTimer3IntervalMs = 1000;
constexpr const char *kMessageTitle = "Netvora utility";

} // namespace

MainWindow::MainWindow(RunState &runState, const QString &programFolder, QWidget *parent)
    : QWidget(parent), m_run(runState), m_programFolder(programFolder)
{
    setObjectName("MainWindow");
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(kTimer1IntervalMs);
    Timer3 = new QTimer(this);
    Timer3->setObjectName("Timer3");
    Timer3->setInterval(kTimer3IntervalMs);
    Frame14 = new AdvancedPanel(this);
    Frame12 = new SimpleContainer(this);
    BuildControllers();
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
    m_transport = std::make_unique<DeviceTransport>(m_tool);
    connect(m_transport.get(), &DeviceTransport::preparationFailed, this,
            &MainWindow::ShowPreparationFailure);
    m_searchTarget = std::make_unique<SearchTarget>(*Frame14->Frame5, *Frame12->Frame19,
                                                    *Frame12->Frame20);
    m_reception =
        std::make_unique<Reception>(m_tool, *m_transport, *Frame14, *Frame12->Frame20);
    m_details = std::make_unique<DetailsListing>(m_tool, *Frame14);
    m_editor = std::make_unique<ParameterEditor>(m_tool, *Frame14);
    m_selection =
        std::make_unique<DeviceSelection>(m_run, m_tool, *Frame14, *Frame12, *m_details);
    m_searchCycle = std::make_unique<SearchCycle>(SearchCycle::Parts{
        m_run, m_tool, *m_transport, *Frame14, *Frame12, *Timer1, *Timer3, *m_searchTarget,
        *m_details, *m_selection});
    m_toolbar = std::make_unique<Toolbar>(*Frame12, *Timer1, *m_searchTarget, *m_searchCycle);
    m_updateCommands = std::make_unique<UpdateCommands>(UpdateCommands::Parts{
        m_run, m_tool, *m_transport, *Frame14, *Frame12, *Timer1, *m_searchCycle});

    connect(Frame14->Frame6->Command12, &QPushButton::clicked, this, [this] {
        m_run.closingFlag = true;
        close();
    });
    connect(Frame12->Frame20->Command34[4], &QPushButton::clicked, this, [this] {
        m_run.closingFlag = true;
        close();
    });
}

void MainWindow::Initialise()
{
    m_run.mainReadyFlag = true;
    QComboBox *mode = Frame14->Frame5->cmbSckMode;
    mode->clear();
    mode->addItems({"UDP", "TCP/IP"});
    mode->setCurrentIndex(0);
    m_tool.searchCounter = kSearchIdle;
    m_tool.noteTemplate.clear();
    m_run.versionText = kVersionText;
    m_searchTarget->Check1Clicked();
    RunModeSetUp();
    m_initialised = true;
}

void MainWindow::RunModeSetUp()
{
    const SettingsFile settings(ProgramFile(m_programFolder, kSettingsFileName).toStdString());
    m_tool.runMode = settings.ReadRunMode();
    m_viewMode = m_tool.runMode.advancedMode;

    Simple1Panel &simple1 = *Frame12->Frame19;
    simple1.Frame13->Combo2->clear();
    simple1.Frame13->Combo2->addItems({"Enable", "Disable"});
    Frame14->Frame7->Label21->clear();
    simple1.Label44->setText("Please select a mode, network and then click Search button.");
    Frame12->Frame20->Label54[1]->setText("Ready");

    const ModelSelection models = settings.ReadModelSelection();
    QComboBox *model = simple1.Frame15->Combo1;
    model->clear();
    model->addItem("Undefined Device");
    for (const std::string &text : models.models)
        model->addItem(QString::fromLatin1(text.c_str()));
    model->setEnabled(models.selectable);
    model->setCurrentIndex(models.defaultIndex);

    simple1.List6->clear();
    simple1.Frame13->hide();
    ViewLayout();
}

void MainWindow::ViewLayout()
{
    if (m_viewMode == "1") {
        Frame12->hide();
        Frame14->show();
        resize(Twips(12255), Twips(10350));
        return;
    }
    Frame14->hide();
    Frame12->show();
    const bool simple1 = m_viewMode == "2";
    Frame12->Frame19->setVisible(simple1);
    Frame12->Frame20->setVisible(!simple1);
    Frame12->Frame19->Command23->hide();
    Frame12->Frame19->Frame13->Command32->hide();
    if (!simple1)
        Frame12->Frame19->Frame15->Combo1->setCurrentIndex(0);
    resize(Twips(simple1 ? 11100 : 9540), Twips(7000));
}

void MainWindow::ShowPreparationFailure(const QString &message)
{
    QMessageBox::warning(this, kMessageTitle, message, QMessageBox::Ok);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_initialised)
        RunClosingStep(m_run, *Timer1, [this] { m_transport->CloseDatagramEndpoints(); },
                       m_programFolder);
    event->accept();
}

} // namespace netvora
