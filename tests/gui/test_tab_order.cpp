// Tab walks the main window's controls in the order they are read, in every view of both
// families: rows from top to bottom, left to right, a panel whole where it stands; hidden and
// disabled controls and the window's scroll area are passed over.

#include "app/main_window.h"
#include "engine/run_state.h"
#include "support/replies.h"
#include "support/tool_window.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace netvora;
using namespace netvora::test;

class TestTabOrder : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void cycle_data();
    void cycle();

private:
    ToolWindow m_tool;
};

void TestTabOrder::cleanup()
{
    m_tool.Close();
}

void TestTabOrder::cycle_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("viewButton"); // pressed after the search; empty: none
    QTest::addColumn<QStringList>("order");  // the whole cycle, from its first control

    const QStringList advancedCommands = {"Command1", "Command9", "Command3", "Command8"};
    const QStringList connection = {"txtIPaddr", "txtRemotePort", "cmbSckMode", "Check1"};
    const QStringList configuration = {"List4", "List5", "Text4", "Command6"};
    // The command panel's two rows, full and reduced (which moves "Close", "Fill LinkPuck" and
    // "Fill Upgrade" into the gaps).
    const QStringList fullPanel =
        advancedCommands + QStringList{"Command13", "Command24", "Command35", "Command12",
                                       "Command7",  "Command36", "Command38", "Command20",
                                       "Command37", "Command28"};
    const QStringList reducedPanel =
        advancedCommands + QStringList{"Command12", "Command20", "Command28"};
    // The search target (its options are one stop; the model list is disabled), "Search" and the
    // found-device list below it, then the device settings panel "MAC" beside them.
    const QStringList simple1 = {"Option1(0)", "Text6(4)", "Text6(5)", "Command10", "List6",
                                 "Text6(0)",   "Text6(1)", "Text6(2)", "Text6(3)",  "Text6(6)",
                                 "Text6(7)",   "Text6(8)", "Text6(9)", "Text6(10)", "Combo2",
                                 "Command21",  "Command22"};
    // The device list, "Configuration" down to "Save", then "Scan" and "Close" below the line.
    const QStringList kyraBox = {"List7",        "Text12(11)",  "Text11",    "Option2(0)",
                                 "Text12(0)",    "Text12(1)",   "Text12(2)", "Command34(2)",
                                 "Command34(0)", "Command34(4)"};
    const QStringList linkPuck = {"List7",        "Text12(11)",   "Text11",      "Text12(6)",
                                  "Text12(7)",    "Text12(8)",    "Text12(9)",   "Text12(10)",
                                  "Option2(0)",   "Text12(0)",    "Text12(1)",   "Text12(2)",
                                  "Command34(2)", "Command34(0)", "Command34(4)"};
    const QStringList authentication = {"Text12(3)", "Text12(4)", "Text12(5)"};
    // Without ShowPassword 1, "Authentication" shows for a device that asks for its password.
    const QStringList &passwordAsked = authentication;
    const QByteArray advanced = "[RunMode]\nAdvancedMode=1\nAdvLPKMode=1\nShowPassword=1\n";

    QTest::newRow("LinkPuck, advanced view")
        << 1 << QByteArray("[RunMode]\nAdvancedMode=1\nAdvLPKMode=1\n") << QString()
        << connection + QStringList{"List1"} + configuration + fullPanel;
    QTest::newRow("KyraBox, advanced view, reduced command panel")
        << 2 << QByteArray("[RunMode]\nAdvancedMode=1\nShowPassword=1\n") << QString()
        << connection + QStringList{"List1"} + configuration + reducedPanel;
    QTest::newRow("KyraBox, advanced view, \"More\" open")
        << 2 << advanced << QString("Command13")
        << connection + QStringList{"List1", "Command14", "Command16", "Command4",
                                    "List2", "List3",     "Text4",     "Command6"} +
               fullPanel;
    QTest::newRow("LinkPuck, Simple 1 view")
        << 1 << QByteArray("[RunMode]\nAdvancedMode=2\n") << QString() << simple1;
    QTest::newRow("KyraBox, Simple 1 view, ShowPassword 1")
        << 2 << QByteArray("[RunMode]\nAdvancedMode=2\nShowPassword=1\n") << QString() << simple1;
    QTest::newRow("LinkPuck, Simple 2 view")
        << 1 << QByteArray() << QString() << linkPuck + passwordAsked;
    QTest::newRow("LinkPuck, Simple 2 view, ShowPassword 1")
        << 1 << QByteArray("[RunMode]\nShowPassword=1\n") << QString() << linkPuck + authentication;
    QTest::newRow("KyraBox, Simple 2 view")
        << 2 << QByteArray() << QString() << kyraBox + passwordAsked;
    QTest::newRow("KyraBox, Simple 2 view, ShowPassword 1")
        << 2 << QByteArray("[RunMode]\nShowPassword=1\n") << QString() << kyraBox + authentication;
    QTest::newRow("KyraBox, advanced view switched to Simple 2")
        << 2 << advanced << QString("Command35") << kyraBox + authentication;
    QTest::newRow("LinkPuck, advanced view switched to Simple 1")
        << 1 << advanced << QString("Command24") << simple1;
}

void TestTabOrder::cycle()
{
    QFETCH(int, family);
    QFETCH(QByteArray, settings);
    QFETCH(QString, viewButton);
    QFETCH(QStringList, order);
    m_tool.Open(static_cast<std::int16_t>(family), settings);
    // A search result: the view's lists and buttons are in use.
    m_tool.ResetTables();
    m_tool.Deliver(FamilyDeviceFragment(family));
    m_tool.Window().findChild<QTimer *>("Timer3")->start();
    QTRY_VERIFY_WITH_TIMEOUT(m_tool.Find<QLabel>("Label54(1)")->text().startsWith("Found..."),
                             5000);
    if (!viewButton.isEmpty())
        m_tool.Find<QPushButton>(qPrintable(viewButton))->click();
    QCoreApplication::processEvents(); // as the window does before the next key press
    m_tool.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_tool.Window()));

    // From the first control round to it again; a cycle that misses it ends after as many stops
    // as a whole one has, and one more.
    QWidget *first = m_tool.Find<QWidget>(qPrintable(order.first()));
    first->setFocus(Qt::TabFocusReason);
    QStringList walked;
    for (QWidget *focus = first; focus && walked.size() <= order.size();
         focus = QApplication::focusWidget()) {
        if (focus == first && !walked.isEmpty())
            break;
        walked << (focus->objectName().isEmpty() ? focus->metaObject()->className()
                                                 : focus->objectName());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(walked, order);
}

QTEST_MAIN(TestTabOrder)
#include "test_tab_order.moc"
