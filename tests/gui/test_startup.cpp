// Start-up in temporary program folders: the family choice, the main window's initialisation and
// its closing step with the restart program.

#include "app/application.h"
#include "app/device_select_window.h"
#include "app/main_window.h"
#include "app/version.h"
#include "support/tool_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace netvora;
using netvora::test::FindControl;

namespace {

// Counts how often the start-up window is shown.
class ShowCounter : public QObject
{
public:
    // Reset to 0 by init before each test function and data row, so a check sees only the start-up
    // windows shown by its own Application.
    int shows = 0;

protected:
    // Installed on qApp, so it sees every object's events. It matches the start-up window by
    // object name alone, and it returns false so the Show event still reaches the window.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == "DeviceSelectWindow")
            ++shows;
        return false;
    }
};

// Writes the bytes as Setting.ini in the temporary program folder. A QVERIFY inside a void helper
// records the failure and returns from the helper only, so the calling test goes on.
void WriteSettings(const QTemporaryDir &dir, const QByteArray &content)
{
    QFile file(dir.filePath("Setting.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A restart program that appends one line to "mark" in the program folder per start.
QString InstallRestartProgram(const QTemporaryDir &dir)
{
    // The mkdir result is not checked; if the folder is missing, the open below fails and the
    // empty return reports it.
    QDir(dir.path()).mkdir("Restart");
    const QString mark = dir.filePath("mark");
    QFile script(dir.filePath("Restart/KillKXS.exe"));
    // An empty result means nothing was installed; closingStartsRestartProgramOnce checks for it
    // with isEmpty.
    if (!script.open(QIODevice::WriteOnly))
        return {};
    // This is a shell script despite the .exe name. Each run appends "started" and a newline, so
    // the mark file's line count equals the number of starts. The mark path is single-quoted for
    // the shell.
    script.write(("#!/bin/sh\necho started >> '" + mark + "'\n").toUtf8());
    script.close();
    // Owner execute permission lets the file run directly; without it no start would be recorded.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return mark;
}

// Counts newline bytes. A missing or unreadable mark file reads as 0, the same as a program that
// never started.
int LineCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().count('\n');
}

} // namespace

// Each test function makes its own QTemporaryDir as the program folder, so settings files and
// restart programs never carry over between rows. m_counter watches windows across the whole
// application.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void autoDeviceType_data();
    void autoDeviceType();
    void startWithChoice_data();
    void startWithChoice();
    void enterStarts_data();
    void enterStarts();
    void versionLine();
    void mainWindowInitialisation();
    void panelsBuiltLaterShowEarlierState();
    void closingStartsRestartProgramOnce_data();
    void closingStartsRestartProgramOnce();
    void closingWithoutRestartProgram();
    void mainWindowAfterClosingClosesItself();
    void garbageSettingsFileGivesDefaults();

private:
    ShowCounter m_counter;
};

void TestStartup::init()
{
    m_counter.shows = 0;
    // The filter is removed again in cleanup, so a counter from one test never watches windows of
    // the next.
    qApp->installEventFilter(&m_counter);
}

void TestStartup::cleanup()
{
    qApp->removeEventFilter(&m_counter);
}

void TestStartup::autoDeviceType_data()
{
    QTest::addColumn<QByteArray>("settings");
    // Non-zero values are the family number that tool.Run().deviceFamily must hold after Start.
    QTest::addColumn<int>("family"); // 0: the start-up window asks

    QTest::newRow("1: LinkPuck directly")
        << QByteArray("[RunMode]\nStartupAutoDeviceType=1\n") << 1;
    // Spaces around the value are accepted, so " 2 " still picks KyraBox directly.
    QTest::newRow("' 2 ': KyraBox directly")
        << QByteArray("[RunMode]\nStartupAutoDeviceType= 2 \n") << 2;
    QTest::newRow("0 asks") << QByteArray("[RunMode]\nStartupAutoDeviceType=0\n") << 0;
    // Only 1 and 2 start a family directly; any other integer asks.
    QTest::newRow("3 asks") << QByteArray("[RunMode]\nStartupAutoDeviceType=3\n") << 0;
    QTest::newRow("-1 asks") << QByteArray("[RunMode]\nStartupAutoDeviceType=-1\n") << 0;
    QTest::newRow("not a number asks") << QByteArray("[RunMode]\nStartupAutoDeviceType=two\n") << 0;
    // A decimal form is not accepted, even though it equals 1.
    QTest::newRow("1.0 asks") << QByteArray("[RunMode]\nStartupAutoDeviceType=1.0\n") << 0;
    // An empty array means no Setting.ini is written at all.
    QTest::newRow("no settings file asks") << QByteArray() << 0;
}

void TestStartup::autoDeviceType()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, family);
    QTemporaryDir dir;
    if (!settings.isEmpty())
        WriteSettings(dir, settings);

    Application tool(ProgramFiles{dir.path()});
    tool.Start();
    // Direct start: the main window opens at once and the start-up window is never shown.
    if (family != 0) {
        QCOMPARE(int(tool.Run().deviceFamily), family);
        QVERIFY(tool.Main());
        QVERIFY(tool.Main()->isVisible());
        // Zero shows proves the select window did not appear even briefly before the main window.
        QCOMPARE(m_counter.shows, 0);
        // The select window may not be created at all, or may exist hidden; either passes.
        QVERIFY(!tool.SelectWindow() || !tool.SelectWindow()->isVisible());
        tool.Main()->close();
        return;
    }
    // Asking case: the family stays 0 and no main window exists until a choice is made.
    QCOMPARE(int(tool.Run().deviceFamily), 0);
    QVERIFY(!tool.Main());
    DeviceSelectWindow *window = tool.SelectWindow();
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QString("KyraSolution Netvora utility"));
    // KyraBox (Option1(1)) is preselected, which is why the unchanged row in startWithChoice_data
    // expects family 2.
    QVERIFY(window->findChild<QRadioButton *>("Option1(1)")->isChecked());
    QVERIFY(!window->findChild<QRadioButton *>("Option1(0)")->isChecked());
    window->close();
}

void TestStartup::startWithChoice_data()
{
    QTest::addColumn<QString>("option"); // empty: leave the preselection
    QTest::addColumn<int>("family");
    QTest::newRow("unchanged gives KyraBox") << QString() << 2;
    // Each non-empty row first clicks LinkPuck and then the named option. Here the second click
    // hits an already checked button, which stays checked.
    QTest::newRow("LinkPuck") << QString("Option1(0)") << 1;
    QTest::newRow("LinkPuck then KyraBox") << QString("Option1(1)") << 2;
}

void TestStartup::startWithChoice()
{
    QFETCH(QString, option);
    QFETCH(int, family);
    QTemporaryDir dir;
    Application tool(ProgramFiles{dir.path()});
    tool.Start();
    DeviceSelectWindow *window = tool.SelectWindow();
    // Click on the option's indicator, at its left end.
    auto clickOption = [window](const QString &name) {
        auto *button = window->findChild<QRadioButton *>(name);
        // The click lands 6 pixels in from the left, halfway down; for a 20-pixel-high button that
        // is the point (6, 10).
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    };
    if (!option.isEmpty()) {
        // Clicking LinkPuck first makes the next click a real change of choice: in the
        // LinkPuck-then-KyraBox row the family goes from 1 back to 2.
        clickOption("Option1(0)");
        clickOption(option);
    }
    // Command11 starts the chosen family. It must hide the select window and show the main window.
    QTest::mouseClick(window->findChild<QPushButton *>("Command11"), Qt::LeftButton);
    QCOMPARE(int(tool.Run().deviceFamily), family);
    QVERIFY(tool.Main() && tool.Main()->isVisible());
    QVERIFY(!window->isVisible());
    tool.Main()->close();
}

// Enter on the chosen option presses "Start".
void TestStartup::enterStarts_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("family");
    QTest::newRow("KyraBox, Return") << QString("Option1(1)") << int(Qt::Key_Return) << 2;
    QTest::newRow("LinkPuck, Return") << QString("Option1(0)") << int(Qt::Key_Return) << 1;
    QTest::newRow("LinkPuck, keypad Enter") << QString("Option1(0)") << int(Qt::Key_Enter) << 1;
}

void TestStartup::enterStarts()
{
    QFETCH(QString, option);
    QFETCH(int, key);
    QFETCH(int, family);
    QTemporaryDir dir;
    Application tool(ProgramFiles{dir.path()});
    tool.Start();
    DeviceSelectWindow *window = tool.SelectWindow();
    auto *button = window->findChild<QRadioButton *>(option);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    QVERIFY(button->isChecked());
    // The key goes to the checked radio button, not to a push button, so Enter must start while
    // the option has focus. Return and the keypad's Enter are separate rows.
    QTest::keyClick(button, static_cast<Qt::Key>(key));
    QVERIFY(tool.Main() && tool.Main()->isVisible());
    QCOMPARE(int(tool.Run().deviceFamily), family);
    QVERIFY(!window->isVisible());
    tool.Main()->close();
}

void TestStartup::versionLine()
{
    // Built alone, without an Application or program folder, so the label must already be set when
    // construction ends.
    DeviceSelectWindow window;
    const QString expected =
        QString("Rev. : %1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
    QCOMPARE(window.findChild<QLabel *>("Label1")->text(), expected);
    // This also checks the constants themselves: they must give three dot-separated numbers, as
    // 1.2.3 gives "Rev. : 1.2.3".
    QVERIFY(QRegularExpression(R"(^Rev\. : \d+\.\d+\.\d+$)").match(expected).hasMatch());
}

void TestStartup::mainWindowInitialisation()
{
    QTemporaryDir dir;
    RunState run;
    run.deviceFamily = kFamilyKyraBox;
    // MainWindow is built directly from a RunState, skipping the select window. run is declared
    // first, so it outlives the window that writes into it.
    MainWindow window(run, ProgramFiles{dir.path()});
    QVERIFY(window.IsInitialised());
    // Construction writes back into the caller's RunState: the ready flag and the version text
    // below.
    QVERIFY(run.mainReadyFlag);
    QCOMPARE(run.versionText, std::string("Q313V1"));
    QCOMPARE(int(window.DeviceEngine().counter()), -1);
    // The Simple 2 view at start-up builds neither the advanced panel nor the Simple 1 panel: they
    // are made when a view, a search or a pick first needs them, and then show the run's state.
    QVERIFY(!window.findChild<QWidget *>("Frame14"));
    QVERIFY(!window.findChild<QWidget *>("Frame19"));
    // Before any search the engine's connection host is the broadcast address.
    QCOMPARE(window.DeviceEngine().connection().host, QString("255.255.255.255"));
    auto *mode = FindControl<QComboBox>(window, "cmbSckMode");
    QCOMPARE(mode->count(), 2);
    QCOMPARE(mode->itemText(0), QString("UDP"));
    QCOMPARE(mode->itemText(1), QString("TCP/IP"));
    // UDP is the first mode and the one selected at start.
    QCOMPARE(mode->currentIndex(), 0);
}

void TestStartup::panelsBuiltLaterShowEarlierState()
{
    // The engine tells its status and the command panel's state while the Simple 2 view shows;
    // the advanced panel built afterwards shows the last of them, and the connection set since.
    QTemporaryDir dir;
    RunState run;
    run.deviceFamily = kFamilyLinkPuck;
    MainWindow window(run, ProgramFiles{dir.path()});
    Engine &engine = window.DeviceEngine();
    // Two statuses are sent, and only the last one, "Searching ...", must show later.
    emit engine.statusChanged("first");
    emit engine.statusChanged("Searching ...");
    emit engine.commandsReadyChanged(false);
    engine.setConnection({"192.168.1.77", "8890", false});
    // After all the signals the advanced panel still does not exist. What the checks below read
    // must therefore come from the values kept from the signals and the connection, not from
    // widgets updated at the time.
    QVERIFY(!window.findChild<QWidget *>("Frame14"));
    QCOMPARE(FindControl<QLabel>(window, "Label1")->text(), QString("Searching ..."));
    // Frame6 follows commandsReadyChanged, and the false sent earlier leaves it disabled.
    QVERIFY(!FindControl<QWidget>(window, "Frame6")->isEnabled());
    QCOMPARE(FindControl<QLineEdit>(window, "txtIPaddr")->text(), QString("192.168.1.77"));
    QCOMPARE(FindControl<QLineEdit>(window, "txtRemotePort")->text(), QString("8890"));
    // Check1 shows the false third member given to setConnection.
    QVERIFY(!FindControl<QCheckBox>(window, "Check1")->isChecked());
    // Once built, the panel follows at once; its edits are the connection.
    emit engine.commandsReadyChanged(true);
    QVERIFY(FindControl<QWidget>(window, "Frame6")->isEnabled());
    // A programmatic setText is enough to update the engine's connection, and the port set earlier
    // stays as it was.
    FindControl<QLineEdit>(window, "txtIPaddr")->setText("192.168.1.78");
    QCOMPARE(engine.connection().host, QString("192.168.1.78"));
    QCOMPARE(engine.connection().remotePort, QString("8890"));
}

void TestStartup::closingStartsRestartProgramOnce_data()
{
    QTest::addColumn<bool>("byCloseButton");
    QTest::newRow("close box") << false;
    QTest::newRow("Close button") << true;
}

void TestStartup::closingStartsRestartProgramOnce()
{
    QFETCH(bool, byCloseButton);
    QTemporaryDir dir;
    const QString mark = InstallRestartProgram(dir);
    QVERIFY(!mark.isEmpty());
    // Setting 2 starts KyraBox directly, so tool.Main() exists right after Start and no select
    // window needs a click.
    WriteSettings(dir, "[RunMode]\nStartupAutoDeviceType=2\n");
    Application tool(ProgramFiles{dir.path()});
    tool.Start();
    MainWindow *window = tool.Main();
    if (byCloseButton)
        QTest::mouseClick(FindControl<QPushButton>(*window, "Command12"), Qt::LeftButton);
    else
        window->close();
    QVERIFY(!window->isVisible());
    QVERIFY(tool.Run().closingFlag);
    // If this second close ran the restart program again, the count below would read 2.
    window->close(); // a second close request starts nothing more
    // The restart program runs as its own process, so the line is polled for up to 5000 ms instead
    // of checked at once.
    QTRY_COMPARE_WITH_TIMEOUT(LineCount(mark), 1, 5000);
    // A further 300 ms gives a late second start time to write; the count still being 1 shows
    // there was a single start.
    QTest::qWait(300);
    QCOMPARE(LineCount(mark), 1);
}

void TestStartup::closingWithoutRestartProgram()
{
    QTemporaryDir dir;
    // Family 1 starts LinkPuck directly, and this folder has no Restart program.
    WriteSettings(dir, "[RunMode]\nStartupAutoDeviceType=1\n");
    Application tool(ProgramFiles{dir.path()});
    tool.Start();
    // The close is accepted, and close() returns true, even with no restart program to run.
    QVERIFY(tool.Main()->close());
    QVERIFY(tool.Run().closingFlag);
    QVERIFY(!tool.Main()->isVisible());
}

void TestStartup::mainWindowAfterClosingClosesItself()
{
    QTemporaryDir dir;
    const QString mark = InstallRestartProgram(dir);
    RunState run;
    run.deviceFamily = kFamilyLinkPuck;
    // With closingFlag set before construction, the window skips its initialisation.
    run.closingFlag = true;
    MainWindow window(run, ProgramFiles{dir.path()});
    window.show();
    QVERIFY(!window.IsInitialised());
    QVERIFY(!run.mainReadyFlag);
    // Polls, for QTRY_VERIFY's default timeout, until the window hides itself after show.
    QTRY_VERIFY(!window.isVisible());
    QTest::qWait(300);
    QCOMPARE(LineCount(mark), 0); // a window that never initialised has nothing to close
}

void TestStartup::garbageSettingsFileGivesDefaults()
{
    QTemporaryDir dir;
    QByteArray garbage;
    // Builds a fixed 64 KiB (65536-byte) pattern of arbitrary bytes, the same on every run.
    for (int i = 0; i < 64 * 1024; ++i)
        garbage.append(static_cast<char>((i * 7919 + (i >> 3)) & 0xFF));
    garbage.replace('[', '\x01'); // no section can open, so every key reads as missing
    WriteSettings(dir, garbage);
    Application tool(ProgramFiles{dir.path()});
    tool.Start();
    QVERIFY(tool.SelectWindow()->isVisible()); // the family is asked, as without a file
    // Starts with the preselection, as in the unchanged row of startWithChoice.
    QTest::mouseClick(tool.SelectWindow()->findChild<QPushButton *>("Command11"), Qt::LeftButton);
    MainWindow *window = tool.Main();
    QVERIFY(window && window->isVisible());
    // KyraBox in the title follows from the preselected option, and the version text is the Q313V1
    // seen in mainWindowInitialisation.
    QCOMPARE(window->windowTitle(), QString("Netvora utilities for KyraBox (Ver. Q313V1)"));
    // Simple 2 is the view used when no AdvancedMode key is read.
    QVERIFY(window->findChild<QWidget *>("Frame20")->isVisibleTo(window)); // Simple 2 view
    QVERIFY(!window->findChild<QWidget *>("Frame24")->isVisibleTo(window));
    window->close();
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
