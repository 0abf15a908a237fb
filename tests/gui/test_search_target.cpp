// The search target: options, the "Broadcast Search" check box and the address check at search
// time. Nothing is sent here: the address check runs on the panels alone.

#include "app/main_window.h"
#include "controllers/discovery/search_target.h"
#include "engine/engine.h"
#include "engine/run_state.h"
#include "support/tool_window.h"
#include "ui/advanced_panel.h"
#include "ui/simple_panels.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace netvora;
using netvora::test::FindControl;

class TestSearchTarget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void initialState();
    void uncheckingByHand();
    void searchWithTarget_data();
    void searchWithTarget();

private:
    // Looks the control up by name in the window that init builds, so it is only usable between
    // init and cleanup.
    template <typename T> T *Find(const char *name) { return FindControl<T>(*m_window, name); }

    // The program-files directory handed to every MainWindow; it lives as long as the test object,
    // so all test functions share it.
    QTemporaryDir m_dir;
    RunState m_run;
    std::unique_ptr<MainWindow> m_window;
};

void TestSearchTarget::init()
{
    // Cleared before each test so that a previous test's run state cannot leak in; the device
    // family must be set before the window is built from it.
    m_run = RunState{};
    m_run.deviceFamily = kFamilyKyraBox;
    m_window = std::make_unique<MainWindow>(m_run, ProgramFiles{m_dir.path()});
}

void TestSearchTarget::cleanup()
{
    // Destroys the window before the next init builds a fresh one.
    m_window.reset();
}

void TestSearchTarget::initialState()
{
    // The check box handler ran once at initialisation, with the box ticked.
    QVERIFY(Find<QCheckBox>("Check1")->isChecked());
    // The ticked box gives the all-ones broadcast address and port 8888.
    QCOMPARE(Find<QLineEdit>("txtIPaddr")->text(), QString("255.255.255.255"));
    QCOMPARE(Find<QLineEdit>("txtRemotePort")->text(), QString("8888"));
}

void TestSearchTarget::uncheckingByHand()
{
    // The click lands inside the box near its top-left corner, so the box toggles as a person's
    // click would and its handler runs, rather than the state being set from code.
    QTest::mouseClick(Find<QCheckBox>("Check1"), Qt::LeftButton, {}, QPoint(6, 6));
    QVERIFY(!Find<QCheckBox>("Check1")->isChecked());
    // Unticked, the handler fills in a single device address with port 8890.
    QCOMPARE(Find<QLineEdit>("txtIPaddr")->text(), QString("192.168.1.250"));
    QCOMPARE(Find<QLineEdit>("txtRemotePort")->text(), QString("8890"));
}

void TestSearchTarget::searchWithTarget_data()
{
    // option picks the radio button, typed goes into that option's field, valid is what
    // ResolveSearchTarget must return, and the last three columns are what the connection panel
    // and engine must then hold.
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("broadcast");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");

    // Option 0 reads no field, so typed stays empty and the target is the all-ones broadcast on
    // 8888.
    QTest::newRow("any network") << 0 << "" << true << true << "255.255.255.255"
                                 << "8888";
    QTest::newRow("network broadcast") << 1 << "192.168.1.255" << true << true << "192.168.1.255"
                                       << "8888";
    QTest::newRow("device") << 2 << "192.168.1.254" << true << false << "192.168.1.254"
                            << "8890";
    // Refused rows leave address and port empty because the test returns before reading them.
    QTest::newRow("device address .255 refused") << 2 << "192.168.1.255" << false << false << ""
                                                 << "";
    QTest::newRow("device address .0 refused") << 2 << "192.168.1.0" << false << false << ""
                                               << "";
    QTest::newRow("three parts") << 1 << "192.168.1" << false << false << ""
                                 << "";
    QTest::newRow("five parts") << 2 << "192.168.1.1.1" << false << false << ""
                                << "";
    QTest::newRow("part over 255") << 1 << "192.168.1.256" << false << false << ""
                                   << "";
    QTest::newRow("negative part") << 2 << "192.168.-1.5" << false << false << ""
                                   << "";
    QTest::newRow("empty part") << 1 << "192..1.255" << false << false << ""
                                << "";
    QTest::newRow("spaces are not digits") << 2 << " 192.168.1.5" << false << false << ""
                                           << "";
    // The address is accepted and kept exactly as typed, leading zeros and all, not rewritten to
    // 192.168.1.10.
    QTest::newRow("leading zeros read in decimal")
        << 2 << "192.168.001.010" << true << false << "192.168.001.010"
        << "8890";
}

void TestSearchTarget::searchWithTarget()
{
    QFETCH(int, option);
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(bool, broadcast);
    QFETCH(QString, address);
    QFETCH(QString, port);

    QWidget window;
    // The panels are built standalone under a plain widget, with no MainWindow, so only the
    // address check and the engine are exercised.
    OnDemand<AdvancedPanel> advanced(&window);
    OnDemand<Simple1Panel> simple1Panel(&window);
    Simple2Panel simple2(&window);
    RunState run;
    Engine engine(run);
    // Starting in Update mode lets the final check prove that a successful resolve switched the
    // engine to Search.
    engine.setCycleMode(CycleMode::Update);
    SearchTarget target(engine, advanced, simple1Panel, simple2);
    window.show();
    Simple1Panel &simple1 = *simple1Panel;
    simple1.show();

    QRadioButton *radio = simple1.Frame15->Option1[option];
    // The x offset of 6 puts the click on the button's indicator, and the y offset is the button's
    // vertical middle.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    // Option 1 uses the field at index 4 and option 2 the one at index 5; option 0 writes nothing.
    if (option > 0)
        simple1.Text6[option == 1 ? 4 : 5]->setText(typed);
    // The option handler copied the field as it was when clicked; the search reads it afresh.
    QCOMPARE(target.ResolveSearchTarget(), valid);

    QLabel *status = simple2.Label54[1];
    if (!valid) {
        QCOMPARE(simple1.Label44->text(), QString("Invalid IP address entry!"));
        QCOMPARE(simple1.Label46->text(), QString("Invalid IP address entry!"));
        QCOMPARE(status->text(), QString("Invalid IP address entry!"));
        // A failed check also sets the status label's colour property, compared here to 255.
        QCOMPARE(status->property("foreColour").toInt(), 255);
        QVERIFY(simple2.Command34[0]->isEnabled()); // ready for a new attempt
        return;
    }
    // Reached only for valid rows; the connection fields sit in the advanced panel's Frame5.
    const ConnectionPanel &connection = *advanced->Frame5;
    QCOMPARE(connection.Check1->isChecked(), broadcast);
    QCOMPARE(connection.txtIPaddr->text(), address);
    QCOMPARE(connection.txtRemotePort->text(), port);
    QCOMPARE(engine.cycleMode(), CycleMode::Search);
    // The engine sends its commands where the connection panel says.
    QCOMPARE(engine.connection().host, address);
    QCOMPARE(engine.connection().remotePort, port);
    QCOMPARE(engine.connection().broadcast, broadcast);
}

QTEST_MAIN(TestSearchTarget)
#include "test_search_target.moc"
