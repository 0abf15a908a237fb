// The windows' titles as a desktop shows them: exactly the tool's captions, with the tool's icon
// and under its desktop entry, as the program sets itself up.

#include "app/application.h"
#include "app/device_select_window.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "engine/run_state.h"
#include "support/modal_answerer.h"
#include "support/replies.h"
#include "support/shown_title.h"
#include "support/tool_window.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace netvora;
using namespace netvora::test;

class TestWindowTitles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windows_data();
    void windows();
    void boxes();
};

void TestWindowTitles::initTestCase()
{
    // As the program does before it opens a window.
    QCoreApplication::setApplicationName("netvora");
    IdentifyToDesktop();
    QCOMPARE(QGuiApplication::desktopFileName(), QString("io.netvora.Utility"));
}

void TestWindowTitles::windows_data()
{
    QTest::addColumn<bool>("help");           // the help window rather than the tool's start
    QTest::addColumn<QByteArray>("settings"); // no family chosen: the start-up window asks
    QTest::addColumn<QString>("title");
    QTest::newRow("start-up window") << false << QByteArray() << "KyraSolution Netvora utility";
    QTest::newRow("KyraBox, Simple 2 view")
        << false << QByteArray("[RunMode]\nStartupAutoDeviceType=2\n")
        << "Netvora utilities for KyraBox (Ver. Q313V1)";
    QTest::newRow("KyraBox, advanced view")
        << false << QByteArray("[RunMode]\nStartupAutoDeviceType=2\nAdvancedMode=1\n")
        << "Netvora utilities (Ver. Q313V1)";
    QTest::newRow("LinkPuck, Master EC box")
        << false << QByteArray("[RunMode]\nStartupAutoDeviceType=1\nKyraCoolMode=2\n")
        << "Netvora utilities for Master EC box (Ver. Q313V1)";
    QTest::newRow("help window") << true << QByteArray() << "Help";
}

void TestWindowTitles::windows()
{
    QFETCH(bool, help);
    QFETCH(QByteArray, settings);
    QFETCH(QString, title);
    QTemporaryDir dir;
    QFile file(dir.filePath("Setting.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(settings);
    file.close();
    Application tool(ProgramFiles{dir.path()});
    HelpWindow helpWindow(kFamilyKyraBox);
    QWidget *window = &helpWindow;
    if (help) {
        helpWindow.show();
    } else {
        tool.Start();
        window = tool.Main() ? static_cast<QWidget *>(tool.Main()) : tool.SelectWindow();
    }
    QVERIFY(window->isVisible());
    QCOMPARE(ShownTitle(*window), title);
    QVERIFY(!window->windowIcon().isNull());
}

// A confirmation under its own title, and a box with none of its own under the tool's.
void TestWindowTitles::boxes()
{
    ToolWindow tool;
    tool.Open(kFamilyKyraBox, "[RunMode]\nSkipPassword=0\n");
    tool.ResetTables();
    tool.Deliver(FamilyDeviceFragment(kFamilyKyraBox));
    tool.Window().findChild<QTimer *>("Timer3")->start();
    QTRY_VERIFY_WITH_TIMEOUT(tool.Find<QLabel>("Label54(1)")->text().startsWith("Found..."), 5000);
    ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(tool.Find<QPushButton>("Command34(2)"), Qt::LeftButton);
    QCOMPARE(answerer.boxes.size(), 2);
    QCOMPARE(answerer.boxes[0].shownTitle, QString("Setup KyraBox"));
    QCOMPARE(answerer.boxes[1].text, QString("Invalid configuration!"));
    QCOMPARE(answerer.boxes[1].shownTitle, QString("Netvora utility"));
}

QTEST_MAIN(TestWindowTitles)
#include "test_window_titles.moc"
