// The simple view's save step: Save and OK with their checks, messages and confirmations, for
// both families. Nothing here reaches the device: the paths end before a record would be sent
// (a refusal, Cancel, "No change is made" or "Invalid network settings"); the sending path is
// covered by the system test on the test LAN.

#include "app/main_window.h"
#include "core/record/device_record.h"
#include "engine/run_state.h"
#include "net/device_transport.h"
#include "support/modal_answerer.h"
#include "support/replies.h"
#include "support/tool_window.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace netvora;
using namespace netvora::test;

namespace {

constexpr const char *kDevicePassword = kFamilyDevicePassword;

} // namespace

// Each private slot is a Qt Test case, and the _data slots feed their namesakes row by row;
// cleanup runs after every row, so each row opens a fresh window through Open and shares nothing
// with the one before it.
class TestSaveWorkflow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void linkPuckSave_data();
    void linkPuckSave();
    void kyraBoxSave_data();
    void kyraBoxSave();
    void cancelChangesNothing();
    void okAsksForTheDevice();
    void confirmationFieldRule();
    void confirmationRuleOnlyBetweenFields_data();
    void confirmationRuleOnlyBetweenFields();
    void refusalGivesWay_data();
    void refusalGivesWay();

private:
    // Opens the tool for one family with the given INI text and waits until the watch reports a
    // device, so every case starts with one device listed and the status line reading "Found...".
    void Open(int family, const QByteArray &settings);
    // Looks a control up by its object name in the tool's window; the names are used exactly as
    // the window gives them.
    template <typename T> T *Find(const char *name)
    {
        return FindControl<T>(m_tool.Window(), name);
    }
    // Returns the Text12 text field with the given index; the cases below rely on index 8 taking
    // the LinkPuck password, index 3 the KyraBox super user password and index 0 the address.
    QLineEdit *Field(int index)
    {
        return Find<QLineEdit>(qPrintable(QString("Text12(%1)").arg(index)));
    }
    // The status line; the cases compare it with box texts and with the "Found..." search result
    // it falls back to.
    QString Status() { return Find<QLabel>("Label54(1)")->text(); }

    ToolWindow m_tool;
};

void TestSaveWorkflow::Open(int family, const QByteArray &settings)
{
    // The family is passed on as a 16-bit value, and the settings arrive as INI text such as
    // "[RunMode]\nSkipPassword=1\n".
    m_tool.Open(static_cast<std::int16_t>(family), settings);
    // A search result, as the watch finds it at the end of a cycle.
    m_tool.ResetTables();
    m_tool.Deliver(FamilyDeviceFragment(family));
    // Starting the timer runs a watch cycle, and the wait polls for up to 5000 ms until the status
    // line reports what was found.
    m_tool.Window().findChild<QTimer *>("Timer3")->start();
    QTRY_VERIFY_WITH_TIMEOUT(Status().startsWith("Found..."), 5000);
}

void TestSaveWorkflow::cleanup()
{
    m_tool.Close();
}

void TestSaveWorkflow::linkPuckSave_data()
{
    // Each row types a password and a name, puts the same new password in both new-password
    // fields, and expects exactly one critical box whose text also stays on the status line.
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<QString>("boxText");

    // The two-character name is never reported, because the password check comes first and refuses
    // "wrong".
    QTest::newRow("wrong password before any length check")
        << "wrong"
        << "ab"
        << ""
        << "Password Authentication"
        << "Please enter the password for authentication!";
    QTest::newRow("3-character name") << kDevicePassword << "abc"
                                      << ""
                                      << "Invalid Input"
                                      << "<Name>, <Location> requires a minimum 4 characters.";
    // Twenty characters draw the disallowed-character message rather than a length message.
    QTest::newRow("20-character name")
        << kDevicePassword << "abcdefghijklmnopqrst"
        << ""
        << "Invalid Input"
        << "( # ),( ' ),( \" ),( ; ),( & ),( \\ ) and Space characters are not allowed for "
           "<Name>, <Location>.";
    QTest::newRow("name with a space")
        << kDevicePassword << "Unit 0001"
        << ""
        << "Invalid Input"
        << "( # ),( ' ),( \" ),( ; ),( & ),( \\ ) and Space characters are not allowed for "
           "<Name>, <Location>.";
    // The name is valid, so the new-password check is reached, and 7 characters fall one short of
    // the minimum of 8.
    QTest::newRow("7-character new password")
        << kDevicePassword << "Unit-0001"
        << "abcdefg"
        << "Invalid Input"
        << "<New password> and <Confirm new password> requires a minimum 8 characters.";
}

void TestSaveWorkflow::linkPuckSave()
{
    QFETCH(QString, password);
    QFETCH(QString, name);
    QFETCH(QString, newPassword);
    QFETCH(QString, boxTitle);
    QFETCH(QString, boxText);
    // With SkipPassword=1 the pick asks for no password, so the fields can be typed straight away.
    Open(kFamilyLinkPuck, "[RunMode]\nSkipPassword=1\n");
    Field(8)->setText(password);
    Field(6)->setText(name);
    Field(9)->setText(newPassword);
    // Both new-password fields get the same value, so a confirmation mismatch cannot be the reason
    // for the refusal.
    Field(10)->setText(newPassword);
    // Records every box that opens while it lives, so the case can count them and read their
    // title, text and icon.
    ModalAnswerer answerer;
    QTest::mouseClick(Find<QPushButton>("Command34(2)"), Qt::LeftButton);
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, boxTitle);
    QCOMPARE(answerer.boxes[0].text, boxText);
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(Status(), boxText);
    // The save button staying enabled shows that the refusal stopped the step before anything was
    // started.
    QVERIFY(Find<QPushButton>("Command34(2)")->isEnabled()); // nothing started
}

void TestSaveWorkflow::kyraBoxSave_data()
{
    // Each row sets the super user password and the address, answers Ok to the confirmation, then
    // checks for at most one further box and reads the final status.
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("superPassword");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("plainBox"); // empty: no box after the confirmation
    QTest::addColumn<QString>("status");

    QTest::newRow("nothing changed")
        << QByteArray("[RunMode]\nSkipPassword=1\n") << kDevicePassword << "192.168.1.5"
        << ""
        << "No change is made";
    QTest::newRow("broadcast address refused")
        << QByteArray("[RunMode]\nSkipPassword=1\n") << kDevicePassword << "192.168.1.255"
        << ""
        << "Invalid network settings";
    QTest::newRow("loopback refused")
        << QByteArray("[RunMode]\nSkipPassword=1\n") << kDevicePassword << "127.0.0.1"
        << ""
        << "Invalid network settings";
    // These rows fail on the password; ShowPassword chooses which text the box shows, and the
    // status line falls back to the search result.
    QTest::newRow("wrong super user password, details hidden")
        << QByteArray("[RunMode]\nShowPassword=0\n") << "nope"
        << "192.168.1.5"
        << "Invalid configuration!"
        << "Found...1 KyraBox(s)";
    QTest::newRow("wrong super user password, details shown")
        << QByteArray("[RunMode]\nShowPassword=1\n") << "nope"
        << "192.168.1.5"
        << "Please enter password authentication for the setup device!"
        << "Found...1 KyraBox(s)";
}

void TestSaveWorkflow::kyraBoxSave()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, superPassword);
    QFETCH(QString, ip);
    QFETCH(QString, plainBox);
    QFETCH(QString, status);
    Open(kFamilyKyraBox, settings);
    // The ShowPassword rows lack SkipPassword, so the pick left the fields empty; typing them here
    // gives both kinds of row the same starting values.
    if (settings.contains("ShowPassword")) {
        // Without SkipPassword the selection asked for the password; fill the fields by hand.
        Field(0)->setText("192.168.1.5");
        Field(1)->setText("255.255.255.0");
        Field(2)->setText("192.168.1.1");
        Field(7)->setText("Room-12");
    }
    Field(3)->setText(superPassword);
    Field(0)->setText(ip);
    // Answering Ok lets the save step go on past the confirmation to the checks behind it.
    ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(Find<QPushButton>("Command34(2)"), Qt::LeftButton);
    // Only the confirmation is certain at this point; the exact count depends on the row and is
    // checked below.
    QVERIFY(answerer.boxes.size() >= 1);
    QCOMPARE(answerer.boxes[0].title, QString("Setup KyraBox"));
    QCOMPARE(answerer.boxes[0].text, QString("Are you sure to setup the KyraBox?"));
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::NoIcon); // a confirmation carries no icon
    if (plainBox.isEmpty()) {
        QCOMPARE(answerer.boxes.size(), 1);
    } else {
        QCOMPARE(answerer.boxes.size(), 2);
        QCOMPARE(answerer.boxes[1].text, plainBox);
        QCOMPARE(answerer.boxes[1].icon, QMessageBox::NoIcon);
    }
    QCOMPARE(Status(), status);
    // Only the network refusal sets the status line's foreColour to 255; every other outcome
    // leaves it at 0.
    QCOMPARE(Find<QLabel>("Label54(1)")->property("foreColour").toInt(),
             status == "Invalid network settings" ? 255 : 0);
    // The save step copied the (empty) "Password" into both new-password fields.
    QCOMPARE(Field(4)->text(), QString());
    QCOMPARE(Field(5)->text(), QString());
    // Command34(0) being enabled shows the save step released the view whichever way it ended.
    QVERIFY(Find<QPushButton>("Command34(0)")->isEnabled()); // the view is usable again
}

// Cancel on the confirmation must leave the fields as typed: field 4 keeps "before" and field 9
// stays empty, whereas after Ok the save step overwrote the new-password fields.
void TestSaveWorkflow::cancelChangesNothing()
{
    Open(kFamilyLinkPuck, "[RunMode]\nSkipPassword=1\n");
    Field(8)->setText(kDevicePassword);
    Field(4)->setText("before");
    ModalAnswerer answerer(QMessageBox::Cancel);
    QTest::mouseClick(Find<QPushButton>("Command34(2)"), Qt::LeftButton);
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, QString("Setup LinkPuck"));
    QCOMPARE(answerer.boxes[0].text, QString("Are you sure to setup the LinkPuck?"));
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::NoIcon);
    QCOMPARE(Field(4)->text(), QString("before"));
    QCOMPARE(Field(9)->text(), QString());
}

void TestSaveWorkflow::okAsksForTheDevice()
{
    Open(kFamilyKyraBox, "[RunMode]\nSkipPassword=1\n");
    ModalAnswerer answerer(QMessageBox::Cancel);
    // click() fires the button's action without needing the button to be shown on screen, which a
    // mouse click at a position would need.
    Find<QPushButton>("Command34(3)")->click(); // "OK" is hidden; its action still exists
    QCOMPARE(answerer.boxes.size(), 1);
    // OK asks with a generic title and text, not the family's own wording.
    QCOMPARE(answerer.boxes[0].title, QString("Setup Device"));
    QCOMPARE(answerer.boxes[0].text, QString("Are you sure to setup the device?"));
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::NoIcon);
}

void TestSaveWorkflow::confirmationFieldRule()
{
    Open(kFamilyKyraBox, "[RunMode]\nShowPassword=1\n");
    // Focus changes turn into focus events only while the window is active, so the case waits for
    // activation before moving focus.
    m_tool.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_tool.Window()));
    Field(4)->setText("newpass1");
    Field(5)->setFocus();
    Field(5)->setText("newpass2");
    ModalAnswerer answerer;
    // Leaving field 5 while it differs from field 4 ("newpass2" against "newpass1") triggers the
    // rule.
    Field(0)->setFocus(); // leaving the confirmation field
    QTRY_COMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].text, QString("Invalid confirm password!"));
    QCOMPARE(Find<QLabel>("Label53(5)")->property("foreColour").toInt(), 255);
    // The box took the activation, so the window is made active again before its focus is checked.
    QTRY_COMPARE(m_tool.Window().focusWidget(), Field(5)); // kept in the field
    m_tool.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_tool.Window()));
    QVERIFY(Field(5)->hasFocus());
    // Once the texts match, leaving the field clears the red mark and raises no second box.
    Field(5)->setText("newpass1");
    Field(0)->setFocus();
    QTRY_VERIFY(Field(0)->hasFocus());
    QCOMPARE(Find<QLabel>("Label53(5)")->property("foreColour").toInt(), 0);
    QCOMPARE(answerer.boxes.size(), 1);
}

// The confirmation rule is about the user moving to another field of the window: the focus
// leaving for another application, a context menu or a box raises nothing.
void TestSaveWorkflow::confirmationRuleOnlyBetweenFields_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("toOtherWindow");
    QTest::addColumn<int>("boxes");
    // The first three rows deliver a focus-out whose reason is not a move between fields, and each
    // must raise no box; only the tab row moves focus for real inside the window.
    QTest::newRow("another application") << int(Qt::ActiveWindowFocusReason) << false << 0;
    QTest::newRow("context menu") << int(Qt::PopupFocusReason) << false << 0;
    QTest::newRow("another window of the tool") << int(Qt::OtherFocusReason) << true << 0;
    QTest::newRow("tab to the next field") << int(Qt::TabFocusReason) << false << 1;
}

void TestSaveWorkflow::confirmationRuleOnlyBetweenFields()
{
    QFETCH(int, reason);
    QFETCH(bool, toOtherWindow);
    QFETCH(int, boxes);
    Open(kFamilyKyraBox, "[RunMode]\nShowPassword=1\n");
    m_tool.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_tool.Window()));
    Field(4)->setText("newpass1");
    Field(5)->setFocus();
    Field(5)->setText("newpass2");
    // A second top-level window that lives for this row only; activating it takes the focus away
    // from the tool window.
    QWidget other;
    QLineEdit otherField(&other);
    ModalAnswerer answerer;
    if (toOtherWindow) {
        otherField.setFocus();
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    } else if (reason == Qt::TabFocusReason) {
        Field(0)->setFocus(Qt::TabFocusReason);
    } else {
        // The focus-out is sent straight to field 5 with the row's reason, without moving the real
        // focus, so only the reason can decide whether a box appears.
        QFocusEvent out(QEvent::FocusOut, static_cast<Qt::FocusReason>(reason));
        QApplication::sendEvent(Field(5), &out);
    }
    // A box that never appears cannot be waited for with QTRY, so a fixed 100 ms pause gives it
    // time before the count is checked.
    QTest::qWait(100);
    QCOMPARE(int(answerer.boxes.size()), boxes);
}

// A refusal or request on the status line gives way to the status text it replaced once the user
// has done what it asks: edited the field it names, or typed the password and picked the device
// again. An edit of another field leaves it.
void TestSaveWorkflow::refusalGivesWay_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("field"); // the mistake typed there before Save; -1: the device picked
    QTest::addColumn<QString>("mistake");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("otherField");
    QTest::addColumn<int>("fixedField"); // edited; -1: the password typed, the device picked again

    // Field 7 is unrelated to the refusal, so typing there must leave the refusal and its colour
    // in place; field 0 is the one that carries the mistake.
    QTest::newRow("KyraBox, broadcast address: the address edited")
        << int(kFamilyKyraBox) << QByteArray("[RunMode]\nSkipPassword=1\n") << 0 << "192.168.1.255"
        << "Invalid network settings" << 7 << 0;
    QTest::newRow("LinkPuck, wrong password: the password edited")
        << int(kFamilyLinkPuck) << QByteArray("[RunMode]\nSkipPassword=1\n") << 8 << "wrong"
        << "Please enter the password for authentication!" << 6 << 8;
    QTest::newRow("LinkPuck, 3-character name: the name edited")
        << int(kFamilyLinkPuck) << QByteArray("[RunMode]\nSkipPassword=1\n") << 6 << "abc"
        << "<Name>, <Location> requires a minimum 4 characters." << 0 << 6;
    QTest::newRow("LinkPuck, invalid gateway: the gateway edited")
        << int(kFamilyLinkPuck) << QByteArray("[RunMode]\nSkipPassword=1\n") << 2 << "10.0.0"
        << "Invalid gateway address." << 1 << 2;
    QTest::newRow("KyraBox, password request: typed and the device picked again")
        << int(kFamilyKyraBox) << QByteArray("[RunMode]\nShowPassword=1\n") << -1 << ""
        << "Please enter password authentication to query a device!" << 3 << -1;
}

void TestSaveWorkflow::refusalGivesWay()
{
    QFETCH(int, family);
    QFETCH(QByteArray, settings);
    QFETCH(int, field);
    QFETCH(QString, mistake);
    QFETCH(QString, refusal);
    QFETCH(int, otherField);
    QFETCH(int, fixedField);
    Open(family, settings);
    const QString before = Status();
    QVERIFY(before.startsWith("Found..."));
    // The list holds the one found device; pickListed clicks the centre of its first item, the
    // same way a user picks it.
    auto *list = Find<QListWidget>("List7");
    auto pickListed = [list] {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(0)).center());
    };
    // Ok gets the save step past the confirmation, so the row's mistake is what decides the
    // outcome.
    ModalAnswerer answerer(QMessageBox::Ok);
    if (field >= 0) {
        // The right password is typed first, so only the row's mistake can fail; the
        // wrong-password row then overwrites field 8 itself.
        Field(8)->setText(kDevicePassword);
        Field(field)->setText(mistake);
        QTest::mouseClick(Find<QPushButton>("Command34(2)"), Qt::LeftButton);
    } else {
        // With ShowPassword and the super user password field left empty, picking the device is
        // what raises the password request.
        pickListed();
    }
    QCOMPARE(Status(), refusal);
    // The colour is kept so the unrelated edit below can be shown to leave it unchanged.
    const int colour = Find<QLabel>("Label54(1)")->property("foreColour").toInt();

    // keyClicks sends real keystrokes rather than setting text, so the edit reaches the window the
    // way a user's typing does.
    QTest::keyClicks(Field(otherField), "7");
    QCOMPARE(Status(), refusal);
    QCOMPARE(Find<QLabel>("Label54(1)")->property("foreColour").toInt(), colour);

    if (fixedField >= 0) {
        // A single Backspace counts as editing the named field; its content need not become valid
        // for the refusal to give way.
        QTest::keyClick(Field(fixedField), Qt::Key_Backspace);
    } else {
        // The password is typed fresh and the device picked again, the two actions the request
        // asks for.
        Field(3)->clear();
        QTest::keyClicks(Field(3), kDevicePassword);
        pickListed();
        QCOMPARE(Field(0)->text(), QString("192.168.1.5")); // the pick filled the fields
    }
    // The status text captured before the mistake comes back, with foreColour reset to 0.
    QCOMPARE(Status(), before);
    QCOMPARE(Find<QLabel>("Label54(1)")->property("foreColour").toInt(), 0);
}

// QTEST_MAIN creates the application object the widgets need and runs every slot; the moc include
// is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSaveWorkflow)
#include "test_save_workflow.moc"
