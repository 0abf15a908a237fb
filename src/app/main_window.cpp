#include "app/main_window.h"

#include "controllers/shell/closing_step.h"
#include "state/run_state.h"
#include "ui/twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>

namespace netvora {
namespace {

constexpr int kTimer1IntervalMs = 300;
constexpr int kTimer3IntervalMs = 1000;

} // namespace

MainWindow::MainWindow(RunState &runState, const QString &programFolder, QWidget *parent)
    : QWidget(parent), m_run(runState), m_programFolder(programFolder)
{
    setObjectName("MainWindow");
    BuildControls();
    if (m_run.closingFlag) {
        // Closing has begun: a main window that comes into existence again goes away at once,
        // without initialising.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    Initialise();
}

void MainWindow::BuildControls()
{
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(kTimer1IntervalMs);
    Timer3 = new QTimer(this);
    Timer3->setObjectName("Timer3");
    Timer3->setInterval(kTimer3IntervalMs);

    Frame14 = new QGroupBox(this);
    Frame14->setObjectName("Frame14");
    PlaceTwips(Frame14, 120, 120, 12225, 9765);

    Frame5 = new QGroupBox("Connection", Frame14);
    Frame5->setObjectName("Frame5");
    PlaceTwips(Frame5, 120, 120, 3000, 900);
    cmbSckMode = new QComboBox(Frame5);
    cmbSckMode->setObjectName("cmbSckMode");
    PlaceTwips(cmbSckMode, 120, 360, 1500, 315);

    Frame6 = new QGroupBox("Command Panel", Frame14);
    Frame6->setObjectName("Frame6");
    PlaceTwips(Frame6, 120, 8280, 11985, 1335);
    Command12 = new QPushButton("Close", Frame6);
    Command12->setObjectName("Command12");
    PlaceTwips(Command12, 10560, 360, 1215, 375);
    connect(Command12, &QPushButton::clicked, this, [this] {
        m_run.closingFlag = true;
        close();
    });

    resize(Twips(12255), Twips(10350));
}

void MainWindow::Initialise()
{
    m_run.mainReadyFlag = true;
    cmbSckMode->clear();
    cmbSckMode->addItems({"UDP", "TCP/IP"});
    cmbSckMode->setCurrentIndex(0);
    m_tool.searchCounter = kSearchIdle;
    m_tool.noteTemplate.clear();
    m_run.versionText = kVersionText;
    m_initialised = true;
}

void MainWindow::CloseEndpoints()
{
    // The datagram endpoints join here as they are built.
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_initialised)
        RunClosingStep(m_run, *Timer1, [this] { CloseEndpoints(); }, m_programFolder);
    event->accept();
}

} // namespace netvora
