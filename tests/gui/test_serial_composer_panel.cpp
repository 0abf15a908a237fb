// The serial-number composer: type, date and running number give the serial number and model
// code; "Apply" and "Cancel" both hand them to the "Serial No.:" field, "X" does not. The panel is
// opened with ".." before its fields are used.

#include "app/main_window.h"
#include "engine/run_state.h"
#include "support/tool_window.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace netvora;
using namespace netvora::test;

// init opens a LinkPuck-family tool window in advanced mode before each test, and cleanup closes
// it, so no test sees another's edits.
class TestSerialComposerPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaults();
    void compose_data();
    void compose();
    void handEditsWaitForAnAction();
    void todayButton();
    void openCopiesModel();
    void handOver_data();
    void handOver();
    void closeHandsNothingOver();

private:
    // Searches the whole tool window by object name and yields null when there is no such child,
    // which is how defaults can see that the composer does not exist yet.
    template <typename T> T *Find(const char *name) { return m_tool.Window().findChild<T *>(name); }
    QLineEdit *Field(const char *name) { return Find<QLineEdit>(name); }
    QComboBox *Types() { return Find<QComboBox>("Combo16"); }
    // click() runs the button's handler synchronously, so results can be checked on the next line.
    void Press(const char *name) { Find<QPushButton>(name)->click(); }
    // The composed serial is read from txSNO and the model code from Label47.
    QString Serial() { return Field("txSNO")->text(); }
    QString ModelCode() { return Find<QLabel>("Label47")->text(); }
    QWidget *Composer() { return Find<QWidget>("Frame18"); }
    // The same button both opens the panel and composes, which the "open" rows rely on.
    void OpenComposer() { Press("Command32"); } // ".."

    ToolWindow m_tool;
};

void TestSerialComposerPanel::init()
{
    m_tool.Open(kFamilyLinkPuck, "[RunMode]\nAdvancedMode=1\n");
}

void TestSerialComposerPanel::cleanup()
{
    m_tool.Close();
}

void TestSerialComposerPanel::defaults()
{
    // Before its first opening, the composer is either not yet created or hidden.
    QVERIFY(!Composer() || Composer()->isHidden());
    OpenComposer();
    QVERIFY(!Composer()->isHidden());
    QCOMPARE(Types()->count(), 4);
    QCOMPARE(Types()->currentText(), QString("4) LAN Module (Catx)"));
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    QCOMPARE(Field("Text9")->text(), today);
    QCOMPARE(Field("Text8")->text(), QString("0001"));
    QCOMPARE(ModelCode(), "LAN-" + today + "-0001"); // composed from the defaults on opening
    // Closed and opened again, it is the same panel with what it held.
    Field("Text8")->setText("0042");
    // Command31 is "X"; reopening must bring back 0042, and exactly one Frame18 must exist, so the
    // panel is reused rather than rebuilt.
    Press("Command31");
    OpenComposer();
    QCOMPARE(Field("Text8")->text(), QString("0042"));
    QCOMPARE(m_tool.Window().findChildren<QWidget *>("Frame18").size(), 1);
}

void TestSerialComposerPanel::compose_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("action"); // "type" (pick the entry), "open" (".."), "advance" ("A")
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("modelCode");
    QTest::addColumn<QString>("numberAfter");

    // The serial is the type digit, then one character per date part computed as 48 plus the
    // value, then the number: 26 gives 74 'J', 12 gives 60 '<' and 8 gives '8', making "4J<80001".
    QTest::newRow("LAN module") << 1 << "20261208"
                                << "0001"
                                << "open"
                                << "4J<80001"
                                << "LAN-20261208-0001"
                                << "0001";
    QTest::newRow("unknown device, by picking the type") << 0 << "20261208"
                                                         << "0001"
                                                         << "type"
                                                         << "0J<80001"
                                                         << "Un-20261208-0001"
                                                         << "0001";
    // Type 3 gives digit 6 and prefix LPK; for 2026-01-02 the date characters are 'J', '1' and
    // '2'.
    QTest::newRow("LinkPuck") << 3 << "20260102"
                              << "0042"
                              << "type"
                              << "6J120042"
                              << "LPK-20260102-0042"
                              << "0042";
    // The number "7" is padded to 0007 in the serial and the model code, while the field itself
    // still reads "7".
    QTest::newRow("WIFI, 31 December") << 2 << "20261231"
                                       << "7"
                                       << "type"
                                       << "5J<O0007"
                                       << "WIFI-20261231-0007"
                                       << "7";
    // A date that is not eight characters contributes no date characters to the serial, yet the
    // model code keeps it as typed.
    QTest::newRow("seven-character date") << 1 << "2026128"
                                          << "0001"
                                          << "open"
                                          << "40001"
                                          << "LAN-2026128-0001"
                                          << "0001";
    // A letter in the date drops the date characters in the same way.
    QTest::newRow("date with a letter") << 1 << "2026120x"
                                        << "0001"
                                        << "open"
                                        << "40001"
                                        << "LAN-2026120x-0001"
                                        << "0001";
    // Only the last four digits, 2345, enter the serial and model code; the field keeps all five.
    QTest::newRow("five-digit number") << 1 << "20261208"
                                       << "12345"
                                       << "open"
                                       << "4J<82345"
                                       << "LAN-20261208-2345"
                                       << "12345";
    // 48 plus 99 is 147 (0x93), outside ASCII; 31 December gives '<' (60) and 'O' (48 plus 31 is
    // 79).
    QTest::newRow("year 99 gives an 8-bit character")
        << 1 << "19991231"
        << "0001"
        << "open" << QString("4") + QChar(0x93) + "<O0001"
        << "LAN-19991231-0001"
        << "0001";
    // "A" adds one to the number, 0009 to 0010, writes it back to the field and composes again.
    QTest::newRow("A advances") << 1 << "20261208"
                                << "0009"
                                << "advance"
                                << "4J<80010"
                                << "LAN-20261208-0010"
                                << "0010";
    // Adding one to 9999 wraps around to 0000.
    QTest::newRow("A wraps to 0000") << 1 << "20261208"
                                     << "9999"
                                     << "advance"
                                     << "4J<80000"
                                     << "LAN-20261208-0000"
                                     << "0000";
    // A number that does not parse leaves the serial with no number part, but the model code still
    // shows it.
    QTest::newRow("number not numeric") << 1 << "20261208"
                                        << "12a"
                                        << "open"
                                        << "4J<8"
                                        << "LAN-20261208-12a"
                                        << "12a";
    QTest::newRow("A keeps a number that is not numeric") << 1 << "20261208"
                                                          << "12a"
                                                          << "advance"
                                                          << "4J<8"
                                                          << "LAN-20261208-12a"
                                                          << "12a";
}

void TestSerialComposerPanel::compose()
{
    QFETCH(int, type);
    QFETCH(QString, date);
    QFETCH(QString, number);
    QFETCH(QString, action);
    QFETCH(QString, serial);
    QFETCH(QString, modelCode);
    QFETCH(QString, numberAfter);

    // The panel is opened first so that its fields exist before they are written.
    OpenComposer();
    Field("Text9")->setText(date);
    Field("Text8")->setText(number);
    if (action == "type") {
        Types()->setCurrentIndex(type == 1 ? 2 : 1); // away first, so picking is a change
        Types()->setCurrentIndex(type);
    } else {
        Types()->setCurrentIndex(type);
        // "open" presses "..", and "advance" presses "A" (Command29).
        Press(action == "open" ? "Command32" : "Command29");
    }
    QCOMPARE(Field("Text8")->text(), numberAfter);
    QCOMPARE(Serial(), serial);
    QCOMPARE(ModelCode(), modelCode);
}

void TestSerialComposerPanel::handEditsWaitForAnAction()
{
    OpenComposer();
    Field("Text9")->setText("20261208");
    Press("Command32");
    QCOMPARE(Serial(), QString("4J<80001"));
    Field("Text9")->setText("20270101");
    Field("Text8")->setText("0002");
    QCOMPARE(Serial(), QString("4J<80001"));
    QCOMPARE(ModelCode(), QString("LAN-20261208-0001"));
    // Picking the entry that is already chosen composes again.
    emit Types()->activated(Types()->currentIndex());
    QCOMPARE(Serial(), QString("4K110002"));
    QCOMPARE(ModelCode(), QString("LAN-20270101-0002"));
}

void TestSerialComposerPanel::todayButton()
{
    OpenComposer();
    Field("Text9")->setText("19990101");
    Field("Text8")->setText("0005");
    // Command30 sets today's date and composes again with the current number.
    Press("Command30");
    const QDate today = QDate::currentDate();
    QCOMPARE(Field("Text9")->text(), today.toString("yyyyMMdd"));
    // The same 48-plus formula the composer uses, so the test holds on any day.
    const QString expected = QString("4") + QChar(48 + today.year() % 100) +
                             QChar(48 + today.month()) + QChar(48 + today.day()) + "0005";
    QCOMPARE(Serial(), expected);
    QCOMPARE(ModelCode(), "LAN-" + today.toString("yyyyMMdd") + "-0005");
}

// The model field starts empty, and ".." copies the main window's model field (Text6(8)) into it
// while the panel stays open.
void TestSerialComposerPanel::openCopiesModel()
{
    OpenComposer();
    QCOMPARE(Field("Text7")->text(), QString());
    Field("Text6(8)")->setText("Kyra-820");
    Field("Text9")->setText("20260102");
    Field("Text8")->setText("0042");
    Types()->setCurrentIndex(3);
    Press("Command32");
    QVERIFY(!Composer()->isHidden());
    QCOMPARE(Field("Text7")->text(), QString("Kyra-820"));
    QCOMPARE(Serial(), QString("6J120042"));
    QCOMPARE(ModelCode(), QString("LPK-20260102-0042"));
}

void TestSerialComposerPanel::handOver_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Apply") << "Command33(0)";
    QTest::newRow("Cancel") << "Command33(1)";
}

void TestSerialComposerPanel::handOver()
{
    QFETCH(QString, button);

    OpenComposer();
    // A stale serial is put in first so the test can show it being replaced.
    Field("Text6(7)")->setText("OLD-SERIAL");
    Field("Text9")->setText("20261208");
    Field("Text8")->setText("0001");
    // Type 0 gives digit 0 and the model prefix "Un".
    Types()->setCurrentIndex(0);
    Press("Command32");
    QCOMPARE(Serial(), QString("0J<80001"));
    Press(qPrintable(button));
    QCOMPARE(Field("Text6(7)")->text(), QString("0J<80001"));
    // The model code travels as the serial field's tool tip.
    QCOMPARE(Field("Text6(7)")->toolTip(), QString("Un-20261208-0001"));
    QVERIFY(Composer()->isHidden());
}

void TestSerialComposerPanel::closeHandsNothingOver()
{
    // Both text and tool tip are preset so the test can show that "X" changes neither.
    Field("Text6(7)")->setText("OLD-SERIAL");
    Field("Text6(7)")->setToolTip("old code");
    Press("Command32");
    QVERIFY(!Composer()->isHidden());
    Press("Command31");
    QVERIFY(Composer()->isHidden());
    QCOMPARE(Field("Text6(7)")->text(), QString("OLD-SERIAL"));
    QCOMPARE(Field("Text6(7)")->toolTip(), QString("old code"));
}

QTEST_MAIN(TestSerialComposerPanel)
#include "test_serial_composer_panel.moc"
