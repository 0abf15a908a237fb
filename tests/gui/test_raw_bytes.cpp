// The raw byte panel: "View" shows a stretch of the selected device's record with escapes for
// bytes that are not printable, "Update" writes the edited characters back byte for byte, and
// fields that name no stretch of the record are refused without touching anything.

#include "app/main_window.h"
#include "controllers/advanced/parameter_editor.h"
#include "controllers/advanced/raw_bytes.h"
#include "core/record/device_record.h"
#include "engine/run_state.h"
#include "net/device_transport.h"
#include "support/replies.h"
#include "support/tool_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace netvora;
using namespace netvora::test;

namespace {

// Only the six MAC bytes given to Fragment; the record start row of view_data expects them at
// offsets 1 to 6, after a 'P' at offset 0.
constexpr Mac kMac = {0x02, 0x00, 0x5E, 0x12, 0x34, 0x56};

// Callers keep start plus size within the record; the copy takes size bytes from start exactly as
// they are.
QByteArray Stretch(const DeviceRecord &record, int start, int size)
{
    return QByteArray(reinterpret_cast<const char *>(record.data()) + start, size);
}

} // namespace

// Each test starts from init's single KyraBox device with the raw byte panel open, and uses
// offsets 156 onward for the two IDs, 300 for bytes at the printable edge, 1200 for all 256 byte
// values and 2990 to 3000 for the record's end.
class TestRawBytes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void view_data();
    void view();
    void viewThenUpdateKeepsRecord();
    void update_data();
    void update();
    void refusedFields_data();
    void refusedFields();
    void characterBeyondOneByte();
    void noSelectedDevice();
    void refusalGoesWithNextView();

private:
    template <typename T> T *Find(const char *name) { return m_tool.Window().findChild<T *>(name); }
    QLineEdit *Field(const char *name) { return Find<QLineEdit>(name); }
    QString Caption(const char *name) { return Find<QLabel>(name)->text(); }
    void Press(const char *name) { Find<QPushButton>(name)->click(); }
    // entries[1]: init checks that selecting List1's first row makes device index 1 the selected
    // one.
    const DeviceRecord &Record() { return m_tool.State().found.entries[1].DeviceRecord; }
    // Text1 takes the start offset and Text2 the byte count, both as typed text, so the tests can
    // give spaces, fractions, words and empty fields.
    void SetStretch(const QString &start, const QString &size)
    {
        Field("Text1")->setText(start);
        Field("Text2")->setText(size);
    }

    ToolWindow m_tool;
};

void TestRawBytes::init()
{
    m_tool.Open(kFamilyKyraBox, "[RunMode]\nAdvancedMode=1\n");
    m_tool.ResetTables();

    QByteArray f0 = Fragment(kMac, 0, 1008);
    Put(f0, kHardwareIdOffset, "HW-ID-0123456789"); // fills the 16 bytes: ...8, 9 at 156, 157
    Put(f0, kMakerSerialOffset, "MS 2026-1208");    // 12 characters, then zero bytes
    // Bytes on both sides of the printable range, read by the view and update rows at offset 300.
    Put(f0, 300, QByteArray("~\x7F !\xFF\x01", 6));
    m_tool.Deliver(f0);
    Find<QListWidget>("List1")->setCurrentRow(0);
    // Confirms that List1's first row maps to entries[1], the record Record() reads.
    QCOMPARE(int(m_tool.Window().DeviceEngine().state().found.SelectedDeviceIndex), 1);
    // The panel opens as a person opens it: "More..>", "Advance", then "Hide..<" (the "More" panel
    // lies over the configuration that holds it).
    QVERIFY(!Field("Text5"));
    Press("Command13");
    Press("Command16");
    Press("Command14");
    // Text5 exists only once the panel has been opened, which is why it was null before the three
    // clicks.
    QVERIFY(Field("Text5") && Field("Text5")->isVisible());
}

void TestRawBytes::cleanup()
{
    m_tool.Close();
}

// With the hardware ID ending at 157, the first row reads 156 to 170: '8' and '9', the 12 serial
// characters from 158 to 169 with their space escaped as <20>, and the zero byte at 170.
void TestRawBytes::view_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("escaped");
    QTest::addColumn<QByteArray>("plain");

    // The end of the hardware ID and the start of the maker's serial number.
    QTest::newRow("initial stretch 156..170")
        << "156"
        << "15"
        << "89MS<20>2026-1208<00>" << QByteArray("89MS 2026-1208\0", 15);
    QTest::newRow("zero bytes") << "2900"
                                << "4"
                                << "<00><00><00><00>" << QByteArray(4, '\0');
    QTest::newRow("printable range ends at 126, space escaped")
        << "300"
        << "6"
        << "~<7F><20>!<FF><01>" << QByteArray("~\x7F !\xFF\x01", 6);
    // Byte 0 is 'P' and bytes 1 to 6 are kMac; MAC bytes that are printable, such as 0x5E, appear
    // as characters and the others are escaped.
    QTest::newRow("record start") << "0"
                                  << "7"
                                  << "P<02><00>^<12>4V"
                                  << QByteArray("P\x02\x00\x5E\x12\x34\x56", 7);
    // 2990 plus 11 bytes ends at offset 3000, the last offset a stretch may reach; one byte more
    // is refused in refusedFields.
    QTest::newRow("ends at the last offset")
        << "2990"
        << "11" << QString("<00>").repeated(11) << QByteArray(11, '\0');
    // Spaces around the numbers are ignored, so the stretch is offsets 156 and 157.
    QTest::newRow("spaces around the numbers") << " 156 "
                                               << " 2 "
                                               << "89" << QByteArray("89");
}

void TestRawBytes::view()
{
    QFETCH(QString, start);
    QFETCH(QString, size);
    QFETCH(QString, escaped);
    QFETCH(QByteArray, plain);

    const DeviceRecord before = Record();
    SetStretch(start, size);
    Press("Command15");
    QCOMPARE(Field("Text3")->text(), escaped);
    QCOMPARE(Caption("Label1"), escaped);
    // Text5 carries the stretch as Latin-1 characters, one per byte, zero bytes included.
    QCOMPARE(Field("Text5")->text(), QString::fromLatin1(plain));
    QCOMPARE(Caption("Label41"), QString("Label41")); // "View" has no outcome of its own
    QVERIFY(Record() == before);
}

void TestRawBytes::viewThenUpdateKeepsRecord()
{
    // Every byte value, control characters and zero bytes included, goes through the plain field
    // and back unchanged.
    for (int k = 0; k < 256; ++k)
        SetRecordByte(m_tool.DeviceEngine(), 1, 1200 + k, static_cast<std::uint8_t>(k));
    // Copied after the 256 bytes at 1200 to 1455 have been set, so the check is that View and then
    // Update write every one of them back unchanged.
    const DeviceRecord before = Record();
    SetStretch("1200", "256");
    Press("Command15");
    Press("Command17");
    QCOMPARE(Caption("Label41"), QString("OK"));
    QVERIFY(Record() == before);
    // After the Update, Text3 again matches Label1, both showing the escaped stretch.
    QCOMPARE(Field("Text3")->text(), Caption("Label1"));
}

// The typed text must come to exactly size bytes, an upper-case <XX> escape counting as one byte
// and every other character as one, or Label41 says Error! and nothing is written; Text3 shows the
// typed text escaped in both cases.
void TestRawBytes::update_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("escaped");
    QTest::addColumn<QByteArray>("stored"); // the stretch afterwards; empty: unchanged

    QTest::newRow("ABC, size 3") << "156"
                                 << "3"
                                 << "ABC"
                                 << "OK"
                                 << "ABC" << QByteArray("ABC");
    // Three characters against four bytes: refused, though Text3 still shows the typed text.
    QTest::newRow("ABC, size 4") << "156"
                                 << "4"
                                 << "ABC"
                                 << "Error!"
                                 << "ABC" << QByteArray();
    QTest::newRow("ABC, size 2") << "156"
                                 << "2"
                                 << "ABC"
                                 << "Error!"
                                 << "ABC" << QByteArray();
    // '<41>' counts as one byte, stored as 'A'.
    QTest::newRow("escape is one byte") << "156"
                                        << "1"
                                        << "<41>"
                                        << "OK"
                                        << "<41>" << QByteArray("A");
    QTest::newRow("lower-case escape is four characters") << "156"
                                                          << "4"
                                                          << "<4a>"
                                                          << "OK"
                                                          << "<4a>" << QByteArray("<4a>");
    // The lower-case escape is four characters long, so it cannot fill a stretch of one byte.
    QTest::newRow("lower-case escape is not one byte") << "156"
                                                       << "1"
                                                       << "<4a>"
                                                       << "Error!"
                                                       << "<4a>" << QByteArray();
    // The typed space comes back in Text3 escaped as <20>, as View shows spaces.
    QTest::newRow("space and escapes") << "300"
                                       << "5"
                                       << "A B<0D><FF>"
                                       << "OK"
                                       << "A<20>B<0D><FF>" << QByteArray("A B\r\xFF");
    // é lies within Latin-1, so it goes in as one byte and Text3 shows it escaped.
    QTest::newRow("8-bit character") << "300"
                                     << "1" << QString(QChar(0xE9)) << "OK"
                                     << "<E9>" << QByteArray("\xE9");
    QTest::newRow("zero byte by escape") << "300"
                                         << "2"
                                         << "<00>Z"
                                         << "OK"
                                         << "<00>Z" << QByteArray("\0Z", 2);
    // 2999 and 3000, the last two offsets of the record.
    QTest::newRow("last two offsets") << "2999"
                                      << "2"
                                      << "XY"
                                      << "OK"
                                      << "XY" << QByteArray("XY");
    // An empty text is refused even though it holds no character of the wrong kind.
    QTest::newRow("empty text") << "156"
                                << "1"
                                << ""
                                << "Error!"
                                << "" << QByteArray();
}

void TestRawBytes::update()
{
    QFETCH(QString, start);
    QFETCH(QString, size);
    QFETCH(QString, typed);
    QFETCH(QString, outcome);
    QFETCH(QString, escaped);
    QFETCH(QByteArray, stored);

    // Lays stored over a copy of the record, so the final check also covers every byte outside the
    // stretch.
    DeviceRecord expected = Record();
    const int first = start.toInt();
    for (int k = 0; k < stored.size(); ++k)
        expected[static_cast<std::size_t>(first + k)] = static_cast<std::uint8_t>(stored[k]);
    SetStretch(start, size);
    Field("Text5")->setText(typed);
    Press("Command17");
    QCOMPARE(Caption("Label41"), outcome);
    QCOMPARE(Field("Text3")->text(), escaped);
    // An empty stored means the update was refused, and then only the unchanged record is checked.
    if (!stored.isEmpty())
        QCOMPARE(Stretch(Record(), first, int(stored.size())), stored);
    QVERIFY(Record() == expected); // nothing outside the stretch, nothing at all on "Error!"
}

// 2990 plus 12 would end at 3001, one past the last offset; 3001 as a start is already past it;
// 40000 is more than 32767; and 32767 for both puts the end far past the record.
void TestRawBytes::refusedFields_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("size");

    QTest::newRow("start not a number") << "abc"
                                        << "3";
    QTest::newRow("size not a number") << "156"
                                       << "x";
    QTest::newRow("start empty") << ""
                                 << "3";
    QTest::newRow("size empty") << "156"
                                << "";
    QTest::newRow("start with a fraction") << "1.5"
                                           << "3";
    QTest::newRow("size 0") << "156"
                            << "0";
    QTest::newRow("negative size") << "156"
                                   << "-3";
    QTest::newRow("negative start") << "-1"
                                    << "3";
    QTest::newRow("one beyond 3000") << "2990"
                                     << "12";
    QTest::newRow("start beyond 3000") << "3001"
                                       << "1";
    QTest::newRow("size beyond 16 bits") << "0"
                                         << "40000";
    QTest::newRow("start and size beyond the record") << "32767"
                                                      << "32767";
}

// Both buttons are pressed with the same fields; each must give kRawRangeMessage and leave Text1,
// Text2, Text5, Label1 and the record as they were.
void TestRawBytes::refusedFields()
{
    QFETCH(QString, start);
    QFETCH(QString, size);

    const DeviceRecord before = Record();
    const QString label1 = Caption("Label1");
    SetStretch(start, size);
    Field("Text5")->setText("ABC");
    for (const char *button : {"Command15", "Command17"}) {
        Press(button);
        QCOMPARE(Caption("Label41"), QString(kRawRangeMessage));
        QCOMPARE(Field("Text1")->text(), start);
        QCOMPARE(Field("Text2")->text(), size);
        // Text3 still reads 'Text3', so no stretch was shown in it.
        QCOMPARE(Field("Text3")->text(), QString("Text3"));
        QCOMPARE(Field("Text5")->text(), QString("ABC"));
        QCOMPARE(Caption("Label1"), label1);
        QVERIFY(Record() == before);
    }
}

// Two characters against two bytes, so the count fits and only the euro sign's lack of a Latin-1
// byte can cause the refusal.
void TestRawBytes::characterBeyondOneByte()
{
    const DeviceRecord before = Record();
    SetStretch("156", "2");
    Field("Text5")->setText(QString("A") + QChar(0x20AC)); // the euro sign has no byte
    Press("Command17");
    QCOMPARE(Caption("Label41"), QString(kNotLatin1Message));
    QCOMPARE(Field("Text3")->text(), QString("Text3"));
    QVERIFY(Record() == before);
}

// With no device selected both buttons do nothing at all: no message, no text in Text3 or Text5,
// and no write.
void TestRawBytes::noSelectedDevice()
{
    Find<QListWidget>("List1")->setCurrentRow(-1);
    const DeviceRecord before = Record();
    const QString label1 = Caption("Label1");
    Field("Text5")->setText("89MS 2026-1208X");
    for (const char *button : {"Command15", "Command17"}) {
        Press(button);
        QCOMPARE(Field("Text3")->text(), QString("Text3"));
        QCOMPARE(Field("Text5")->text(), QString("89MS 2026-1208X"));
        QCOMPARE(Caption("Label41"), QString("Label41"));
        QCOMPARE(Caption("Label1"), label1);
        QVERIFY(Record() == before);
    }
    // Refusable fields say nothing either while no device is selected.
    SetStretch("x", "0");
    // "x" and "0" would be refused with kRawRangeMessage if a device were selected.
    Press("Command17");
    QCOMPARE(Caption("Label41"), QString("Label41"));
}

// A range refusal lasts only until the next good View, which empties Label41 rather than putting
// its caption back.
void TestRawBytes::refusalGoesWithNextView()
{
    SetStretch("156", "0");
    Press("Command15");
    QCOMPARE(Caption("Label41"), QString(kRawRangeMessage));
    SetStretch("156", "2");
    Press("Command15");
    QCOMPARE(Caption("Label41"), QString());
    QCOMPARE(Field("Text3")->text(), QString("89"));

    // The outcome of an "Update" stays while the user views other stretches.
    Field("Text5")->setText("xy");
    Press("Command17");
    QCOMPARE(Caption("Label41"), QString("OK"));
    SetStretch("300", "1");
    Press("Command15");
    // The View at 300 does not replace the "OK" left by the Update.
    QCOMPARE(Caption("Label41"), QString("OK"));
}

QTEST_MAIN(TestRawBytes)
#include "test_raw_bytes.moc"
