// The parameter editor: a picked value row prepares the text field or the choice list, and
// "Apply (6)" (or Enter in the text field) encodes the value into the device's record or refuses
// it with a message.

#include "app/main_window.h"
#include "core/record/device_record.h"
#include "engine/run_state.h"
#include "net/device_transport.h"
#include "support/replies.h"
#include "support/tool_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace netvora;
using namespace netvora::test;

// Every test starts from the LinkPuck that init lists, so the value rows in List5 are numbered as
// that device lists them: 0 server name, 4 and 5 addresses, 7 MAC address, 9 link status, 12 baud,
// 13 data and stop bits, 17 and 24 16-bit numbers, 18 an 8-bit timeout, 27 maximum connection.
class TestParameterEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void editorForRow_data();
    void editorForRow();
    void applyStoresBytes_data();
    void applyStoresBytes();
    void applyRefuses_data();
    void applyRefuses();
    void enterAppliesAsApply_data();
    void enterAppliesAsApply();

private:
    // What an edit leaves behind: the value rows, the record and the status text.
    struct Edited
    {
        QStringList values;
        // The whole record as raw bytes, so two edits can be compared byte for byte after the
        // second has replaced the first.
        QByteArray record;
        QString status;
    };
    // On a freshly listed device: picks `row` (-1: none), types `value` and applies it with
    // "Apply (6)" or with Enter in the text field.
    Edited Edit(int row, const QString &value, bool enter);
    // Looks the control up by object name in the tool's window; a null result means the window
    // holds no control of that name and type.
    template <typename T> T *Find(const char *name) { return m_tool.Window().findChild<T *>(name); }
    // Reads entries[1], the entry that the single delivered device fills; it returns a reference,
    // so each call sees the record as it is at that moment.
    const DeviceRecord &Record() { return m_tool.State().found.entries[1].DeviceRecord; }
    // Selects a value row from code rather than by a click, so the editor must follow the
    // current-row change alone.
    void Pick(int row) { Find<QListWidget>("List5")->setCurrentRow(row); }

    ToolWindow m_tool;
};

// Runs before every test function and again inside Edit, each time giving a device whose server
// name, baud, data bits and stop bits are known.
void TestParameterEditor::init()
{
    m_tool.Open(kFamilyLinkPuck, "[RunMode]\nAdvancedMode=1\n");
    m_tool.ResetTables();
    QByteArray f0 = Fragment({0, 1, 2, 3, 4, 5}, 0, 1008);
    Put(f0, kServerNameOffset, "ABC");
    f0[kBaudRateOffset] = 6; // 9600
    f0[kDataBitsOffset] = 3;
    f0[kStopBitsOffset] = 2; // no text for this pair
    m_tool.Deliver(f0);
    // Selecting the device fills List5, the value rows every test picks from.
    Find<QListWidget>("List1")->setCurrentRow(0);
}

void TestParameterEditor::cleanup()
{
    m_tool.Close();
}

// choiceList says whether Combo3 rather than Text4 edits the row, editable whether Command6 is
// enabled, and ping whether Command5 shows.
void TestParameterEditor::editorForRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("choiceList");
    QTest::addColumn<QString>("editorText");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("ping");

    QTest::newRow("server name: free text") << 0 << false << "ABC" << true << false;
    QTest::newRow("MAC address: not editable")
        << 7 << false << "00:01:02:03:04:05" << false << false;
    QTest::newRow("IP address: with Ping") << 4 << false << "0.0.0.0" << true << true;
    QTest::newRow("baud: current item chosen") << 12 << true << "9600" << true << false;
    // Data bits 3 with stop bits 2 match no choice, so Combo3 has no current item and Text4 stays
    // empty.
    QTest::newRow("data/stop bits not in the list: nothing chosen")
        << 13 << true << "" << true << false;
    QTest::newRow("link status: list, not editable")
        << 9 << true << "0)10/Half Duplex" << false << false;
}

// Picking a row in List5 must move List4 to the same row, caption Label5 with List4's text and
// show exactly one of Combo3 and Text4.
void TestParameterEditor::editorForRow()
{
    QFETCH(int, row);
    QFETCH(bool, choiceList);
    QFETCH(QString, editorText);
    QFETCH(bool, editable);
    QFETCH(bool, ping);
    Pick(row);
    QCOMPARE(Find<QListWidget>("List4")->currentRow(), row);
    QCOMPARE(Find<QLabel>("Label5")->text(), Find<QListWidget>("List4")->item(row)->text());
    auto *combo = Find<QComboBox>("Combo3");
    auto *text = Find<QLineEdit>("Text4");
    QCOMPARE(combo->isVisible(), choiceList);
    QCOMPARE(text->isVisible(), !choiceList);
    QCOMPARE(text->text(), editorText);
    // An empty editor text stands for no chosen item, so a current item is expected exactly when
    // the text is not empty.
    if (choiceList)
        QCOMPARE(combo->currentIndex() >= 0, !editorText.isEmpty());
    QCOMPARE(Find<QPushButton>("Command6")->isEnabled(), editable);
    QCOMPARE(Find<QPushButton>("Command5")->isVisible(), ping);
}

// Each row pairs the typed value with the exact bytes expected at its field's offset; the server
// name row expects the text followed by zero bytes up to 16.
void TestParameterEditor::applyStoresBytes_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("server name") << 0 << "Hall-2" << kServerNameOffset
                                 << QByteArray("Hall-2\0\0\0\0\0\0\0\0\0\0", 16);
    QTest::newRow("IP address") << 4 << "192.168.1.77" << kIpAddressOffset
                                << QByteArray("\xC0\xA8\x01\x4D", 4);
    QTest::newRow("TCP port") << 24 << "4000" << kTcpUdpPortOffset << QByteArray("\xA0\x0F", 2);
    QTest::newRow("maximum connection")
        << 27 << "8" << kMaxConnectionsOffset << QByteArray("\x07", 1);
}

void TestParameterEditor::applyStoresBytes()
{
    QFETCH(int, row);
    QFETCH(QString, value);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    Pick(row);
    Find<QLineEdit>("Text4")->setText(value);
    QTest::mouseClick(Find<QPushButton>("Command6"), Qt::LeftButton);
    QCOMPARE(Find<QListWidget>("List5")->item(row)->text(), value);
    // Reading the record itself means a value that only reached the list row, and was never
    // encoded, fails here.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(Record().data()) + offset, bytes.size()),
             bytes);
    // Listed afresh, the device shows the value from its record.
    Find<QListWidget>("List1")->setCurrentRow(-1);
    // Row 0 is reselected after -1 so that the selection really changes and List5 is filled again
    // from the record.
    Find<QListWidget>("List1")->setCurrentRow(0);
    QCOMPARE(Find<QListWidget>("List5")->item(row)->text(), value);
}

// Rows 4 and 5 share the address message, rows 17 and 24 the 0 to 65535 one and row 18 the 0 to
// 255 one, so the wording follows the field's range, not the row.
void TestParameterEditor::applyRefuses_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");

    const QString address = "Enter an address of four numbers from 0 to 255, such as 192.168.1.10.";
    QTest::newRow("two dots") << 4 << "10.0.0" << address;
    QTest::newRow("part over 255") << 5 << "255.255.256.0" << address;
    QTest::newRow("port beyond 16 bits") << 24 << "65536"
                                         << "Enter a whole number from 0 to 65535.";
    QTest::newRow("negative timeout") << 18 << "-1"
                                      << "Enter a whole number from 0 to 255.";
    QTest::newRow("not a number") << 17 << "ten"
                                  << "Enter a whole number from 0 to 65535.";
    QTest::newRow("character beyond Latin-1")
        << 0 << QString::fromUtf8("Hall \u20AC")
        << "Use only characters of the Latin-1 character set.";
}

void TestParameterEditor::applyRefuses()
{
    QFETCH(int, row);
    QFETCH(QString, value);
    QFETCH(QString, message);
    // A copy taken before the edit; a refusal must leave every byte of it as it was.
    const DeviceRecord before = Record();
    Pick(row);
    const QString shown = Find<QListWidget>("List5")->item(row)->text();
    Find<QLineEdit>("Text4")->setText(value);
    QTest::mouseClick(Find<QPushButton>("Command6"), Qt::LeftButton);
    QCOMPARE(Find<QLabel>("Label1")->text(), message);
    QVERIFY(Record() == before);
    // The refused value must not reach the list row either: it still shows what it showed before
    // the edit.
    QCOMPARE(Find<QListWidget>("List5")->item(row)->text(), shown);
}

// Calls init itself, so the run by button and the run by Enter each start from the same fresh
// device and neither sees the other's edit.
TestParameterEditor::Edited TestParameterEditor::Edit(int row, const QString &value, bool enter)
{
    init();
    // With row -1 nothing is picked, and the typed text has no field to go to.
    if (row >= 0)
        Pick(row);
    auto *text = Find<QLineEdit>("Text4");
    text->setText(value);
    if (enter)
        QTest::keyClick(text, Qt::Key_Return);
    else
        QTest::mouseClick(Find<QPushButton>("Command6"), Qt::LeftButton);
    Edited edited;
    const auto *values = Find<QListWidget>("List5");
    for (int i = 0; i < values->count(); ++i)
        edited.values << values->item(i)->text();
    // Copies the whole record; the size is cast to qsizetype for the QByteArray constructor.
    edited.record = QByteArray(reinterpret_cast<const char *>(Record().data()),
                               static_cast<qsizetype>(Record().size()));
    edited.status = Find<QLabel>("Label1")->text();
    return edited;
}

// changes says whether the applied value should end up in its row; the refused port and the case
// with no row picked leave the rows as they were.
void TestParameterEditor::enterAppliesAsApply_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("changes");
    QTest::newRow("server name") << 0 << "Hall-2" << true;
    QTest::newRow("IP address") << 4 << "192.168.1.77" << true;
    QTest::newRow("port beyond 16 bits: refused") << 24 << "65536" << false;
    QTest::newRow("no row picked: nothing") << -1 << "Hall-3" << false;
}

void TestParameterEditor::enterAppliesAsApply()
{
    QFETCH(int, row);
    QFETCH(QString, value);
    QFETCH(bool, changes);
    const Edited byButton = Edit(row, value, false);
    // Both runs must agree on rows, record and status, so Enter does neither more nor less than
    // "Apply (6)", refusals included.
    const Edited byEnter = Edit(row, value, true);
    QCOMPARE(byEnter.values, byButton.values);
    QCOMPARE(byEnter.record, byButton.record);
    QCOMPARE(byEnter.status, byButton.status);
    // Skipped for row -1, which names no row to look at.
    if (row >= 0)
        QCOMPARE(byEnter.values[row] == value, changes);
}

QTEST_MAIN(TestParameterEditor)
#include "test_parameter_editor.moc"
