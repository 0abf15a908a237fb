// Tables of cases for the second-generation adapter exchange: query, answers, field edits.

#include "core/protocol/adapter.h"
#include "core/protocol/found_devices.h"
#include "support/bytes.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTest>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

using namespace netvora;
using netvora::test::Q;
using netvora::test::ToBytes;

namespace {

// Six bytes: the fixed five 00 1A 2B 3C 4D followed by the given last byte.
QByteArray Mac(std::uint8_t last)
{
    return QByteArray::fromHex("001A2B3C4D") + QByteArray(1, static_cast<char>(last));
}

// The same address as text in upper case, e.g. 0x5E gives "00:1A:2B:3C:4D:5E".
QString MacText(std::uint8_t last)
{
    return QStringLiteral("00:1A:2B:3C:4D:%1").arg(last, 2, 16, QLatin1Char('0')).toUpper();
}

// An adapter's 173-byte answer: "A", its MAC at 8..13, its company name at 80..95 and bytes
// that differ from their neighbours everywhere else.
QByteArray Answer(std::uint8_t macLast, const QByteArray &company = "Harbour Labs Co.",
                  int seed = 0)
{
    QByteArray answer(173, '\0');
    for (int i = 0; i < answer.size(); ++i) {
        // Byte i is (5i + seed) mod 256, so each byte differs from its neighbours by 5; with seed
        // 0, byte 10 holds 50.
        answer[i] = static_cast<char>((i * 5 + seed) & 0xFF);
    }
    answer[0] = 'A';
    answer.replace(8, 6, Mac(macLast));
    // The name is cut off or padded with zeros to exactly 16 bytes, so nothing at 96 and after is
    // changed.
    answer.replace(80, 16, company.leftJustified(16, '\0', true));
    return answer;
}

std::vector<std::string> ListTexts(const QStringList &list)
{
    std::vector<std::string> texts;
    for (const QString &text : list) {
        texts.push_back(text.toStdString());
    }
    return texts;
}

// first and last are both included: 78..93 gives 16 bytes.
QByteArray DeviceSlice(const FoundDeviceTable &found, int row, int first, int last)
{
    return Q(std::span(found.entries[row].DeviceRecord).subspan(first, last - first + 1));
}

// Rows 1..3 hold first-generation devices whose records are full of 0x77, so that the company
// name and the zeros an answer writes show.
FoundDeviceTable FoundDevices(AdapterTable &adapters)
{
    // ResetFoundTables runs on both tables before rows 1..3 are filled in; row 0 and rows 4 and up
    // are left as the reset made them.
    FoundDeviceTable found;
    ResetFoundTables(found, adapters);
    // Rows 1 and 3 have the same MAC text, so a single answer can be stored in two rows.
    const std::uint8_t macs[] = {0x5E, 0x60, 0x5E};
    for (int row = 1; row <= 3; ++row) {
        found.entries[row].MacText = MacText(macs[row - 1]).toStdString();
        found.entries[row].RecordVersion = "1";
        found.entries[row].DeviceRecord.fill(0x77);
    }
    found.FoundCount = 3;
    return found;
}

// first and last are both included in the sum.
int ByteSum(const AdapterRecord &record, int first, int last)
{
    int sum = 0;
    for (int i = first; i <= last; ++i) {
        sum += record[i];
    }
    return sum;
}

} // namespace

class TestAdapter : public QObject
{
    Q_OBJECT

private slots:
    void query();
    void localPort_data();
    void localPort();
    void storeAnswer_data();
    void storeAnswer();
    void secondAnswerReplacesFirst();
    void setField_data();
    void setField();
    void setFieldRefused_data();
    void setFieldRefused();
};

// 8 tag bytes plus 165 zeros makes 173 bytes, the same length as an answer.
void TestAdapter::query()
{
    // Every caller passes port kind 2: port 8880 and the access tag followed by zeros.
    QCOMPARE(int(kAdapterPortKind), 2);
    QCOMPARE(int(AdapterRemotePort(AdapterPortKind::Port8880)), 8880);
    QCOMPARE(Q(BuildAdapterQuery(AdapterPortKind::Port8880)),
             QByteArray("TesselLM") + QByteArray(165, '\0'));
    // A kind the adapters do not know has no port and no query: nothing is sent.
    const auto unknown = static_cast<AdapterPortKind>(1);
    // Kind 1 gives port 0 and an empty query, so there is nothing to send.
    QCOMPARE(int(AdapterRemotePort(unknown)), 0);
    QVERIFY(BuildAdapterQuery(unknown).empty());
}

void TestAdapter::localPort_data()
{
    QTest::addColumn<int>("portNumber");
    QTest::addColumn<int>("expected");
    QTest::newRow("port field number") << 8888 << 8888;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("negative binds any port") << -1 << 0;
    QTest::newRow("most negative") << -32768 << 0;
}

void TestAdapter::localPort()
{
    QFETCH(int, portNumber);
    QFETCH(int, expected);
    // Any negative port number, down to the int16 minimum, gives 0.
    QCOMPARE(int(AdapterLocalPort(static_cast<std::int16_t>(portNumber))), expected);
}

// Row r of the tables matches list position r - 1, so a MAC first in the list is stored in row 1.
void TestAdapter::storeAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QList<int>>("rows"); // rows that keep the answer

    const QStringList list{MacText(0x5E), MacText(0x60)};
    QTest::newRow("first list position") << Answer(0x5E) << list << QList<int>{1};
    QTest::newRow("second list position") << Answer(0x60) << list << QList<int>{2};
    QTest::newRow("every position with the MAC text")
        << Answer(0x5E) << QStringList{MacText(0x5E), MacText(0x60), MacText(0x5E)}
        << QList<int>{1, 3};
    // An answer of 200 bytes is accepted, but only its first 173 bytes are stored.
    QTest::newRow("longer answer keeps its first 173 bytes")
        << Answer(0x5E) + QByteArray(27, '\xEE') << list << QList<int>{1};

    QTest::newRow("adapter not listed") << Answer(0x61) << list << QList<int>{};
    // The list text is compared exactly, so a lower-case MAC does not match the upper-case
    // address.
    QTest::newRow("list text in lower case")
        << Answer(0x5E) << QStringList{MacText(0x5E).toLower()} << QList<int>{};
    // An answer is stored only if its first byte is exactly "A" and it is at least 173 bytes long;
    // each of these rows breaks one of those rules.
    QTest::newRow("answer after an update starts with U")
        << QByteArray(Answer(0x5E)).replace(0, 1, "U") << list << QList<int>{};
    QTest::newRow("lower-case a") << QByteArray(Answer(0x5E)).replace(0, 1, "a") << list
                                  << QList<int>{};
    QTest::newRow("one byte short") << Answer(0x5E).left(172) << list << QList<int>{};
    QTest::newRow("A alone") << QByteArray("A") << list << QList<int>{};
    QTest::newRow("empty") << QByteArray() << list << QList<int>{};
}

// The return value counts the rows that were written. All 256 rows are checked: rows not expected
// to change must equal the snapshots taken before the call.
void TestAdapter::storeAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, list);
    QFETCH(QList<int>, rows);

    AdapterTable adapters;
    FoundDeviceTable found = FoundDevices(adapters);
    const AdapterTable adaptersBefore = adapters;
    const FoundDeviceTable foundBefore = found;

    const int stored = StoreAdapterAnswer(adapters, found, ListTexts(list), ToBytes(answer));
    QCOMPARE(stored, int(rows.size()));

    const QByteArray kept = answer.left(173);
    for (int row = 0; row < 256; ++row) {
        const AdapterEntry &adapter = adapters.entries[row];
        const DeviceEntry &device = found.entries[row];
        if (!rows.contains(row)) {
            QCOMPARE(adapter.MacText, adaptersBefore.entries[row].MacText);
            QVERIFY(adapter.AdapterRecord == adaptersBefore.entries[row].AdapterRecord);
            QCOMPARE(device.RecordVersion, foundBefore.entries[row].RecordVersion);
            QVERIFY(device.DeviceRecord == foundBefore.entries[row].DeviceRecord);
            continue;
        }
        // The adapter row receives the MAC text taken from the list.
        QCOMPARE(QString::fromStdString(adapter.MacText), list[row - 1]);
        QCOMPARE(Q(adapter.AdapterRecord), kept);
        QCOMPARE(QByteArray::fromStdString(device.RecordVersion), QByteArray("2"));
        // The company name at answer bytes 80..95 lands at device bytes 78..93.
        QCOMPARE(DeviceSlice(found, row, 78, 93), kept.mid(80, 16));
        // The 32 bytes after the name are cleared; the 0x77 bytes on both sides show that nothing
        // else was touched.
        QCOMPARE(DeviceSlice(found, row, 94, 125), QByteArray(32, '\0'));
        QCOMPARE(DeviceSlice(found, row, 0, 77), QByteArray(78, '\x77'));
        // 126..3000 is 2875 bytes, all still 0x77.
        QCOMPARE(DeviceSlice(found, row, 126, 3000), QByteArray(2875, '\x77'));
        QCOMPARE(device.MacText, foundBefore.entries[row].MacText);
    }
}

// Seed 99 makes every byte of the second answer differ from the first, so a full replacement can
// be seen.
void TestAdapter::secondAnswerReplacesFirst()
{
    AdapterTable adapters;
    FoundDeviceTable found = FoundDevices(adapters);
    const std::vector<std::string> list = ListTexts({MacText(0x5E)});

    QCOMPARE(StoreAdapterAnswer(adapters, found, list, ToBytes(Answer(0x5E, "A longer name co"))),
             1);
    const QByteArray second = Answer(0x5E, "Short", 99);
    QCOMPARE(StoreAdapterAnswer(adapters, found, list, ToBytes(second)), 1);

    QCOMPARE(Q(adapters.entries[1].AdapterRecord), second);
    // "Short" followed by 11 zeros: nothing from the longer first name is left behind.
    QCOMPARE(DeviceSlice(found, 1, 78, 93), QByteArray("Short") + QByteArray(11, '\0'));
}

// Edits on a row whose answer has been stored. Every edit also writes "UpdateLM" at 0..7 and
// the checksum at 172; bytes outside the field stay as they were.
void TestAdapter::setField_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("before");   // at offset, on an otherwise zero record
    QTest::addColumn<QByteArray>("expected"); // at offset afterwards
    // Worked sum: "UpdateLM" adds up to 764, and 764 mod 256 = 252; adding "ABC" (198) gives 962
    // mod 256 = 194.
    QTest::addColumn<int>("checksum");        // -1: check against the byte sum

    const QByteArray none;
    const QByteArray home = QByteArray::fromHex("C0A80001");

    QTest::newRow("server name ABC on a zero record")
        << 3 << QByteArray("ABC") << 32 << none << QByteArray("ABC") + QByteArray(13, '\0') << 194;
    // Code 2 writes no field, so the checksum covers "UpdateLM" alone.
    QTest::newRow("code 2 writes no field")
        << 2 << QByteArray("ABC") << 32 << none << QByteArray(16, '\0') << 252; // "UpdateLM" alone
    QTest::newRow("code 11 writes no field")
        << 11 << QByteArray("10.1.2.3") << 112 << home << home << -1;
    QTest::newRow("hardware serial") << 4 << QByteArray("HW-0042") << 48 << none
                                     << QByteArray("HW-0042") + QByteArray(9, '\0') << -1;
    QTest::newRow("model number") << 5 << QByteArray("LPK-2") << 64 << none
                                  << QByteArray("LPK-2") + QByteArray(11, '\0') << -1;
    // Cut to 16 characters with no terminating zero: the password's first byte stays.
    QTest::newRow("20-character company name")
        << 6 << QByteArray("ABCDEFGHIJKLMNOPQRST") << 80 << QByteArray(17, 'x')
        << QByteArray("ABCDEFGHIJKLMNOPx") << -1;
    // The rest of the 16-byte field is cleared, so the old password does not show through.
    QTest::newRow("shorter password clears the old one")
        << 7 << QByteArray("pw") << 96 << QByteArray("OLDPASSWORD12345")
        << QByteArray("pw") + QByteArray(14, '\0') << -1;
    QTest::newRow("empty server name")
        << 3 << QByteArray("") << 32 << QByteArray("SERVER") << QByteArray(16, '\0') << -1;
    QTest::newRow("IP address 10.1.2.3")
        << 8 << QByteArray("10.1.2.3") << 112 << home << QByteArray::fromHex("0A010203") << -1;
    QTest::newRow("netmask") << 9 << QByteArray("255.255.255.0") << 116 << none
                             << QByteArray::fromHex("FFFFFF00") << -1;
    // The gateway takes bytes 120..123 only; the 0x99 at 124 is still there.
    QTest::newRow("gateway leaves the byte after it")
        << 10 << QByteArray("192.168.1.1") << 120 << QByteArray::fromHex("0000000099")
        << QByteArray::fromHex("C0A8010199") << -1;
    // Leading zeros are read as decimal: 010 is 10 and 009 is 9.
    QTest::newRow("leading zeros read in decimal") << 8 << QByteArray("010.001.002.009") << 112
                                                   << home << QByteArray::fromHex("0A010209") << -1;

    // Not four whole numbers 0..255: the address stays as it was.
    const QList<QByteArray> bad{"10.1.2", "10.1.2.256", "10.1.2.3.4", "a.b.c.d",
                                "",       "-1.0.0.0",   " 10.1.2.3"};
    // Each bad text leaves the address as C0A80001.
    for (const QByteArray &text : bad) {
        QTest::newRow(("address \"" + text + "\" is not written").constData())
            << 8 << text << 112 << home << home << -1;
    }
}

// Row 2 (MAC 0x60) is marked version 2 and given the row's starting bytes at the field offset; the
// edit must then succeed.
void TestAdapter::setField()
{
    QFETCH(int, code);
    QFETCH(QByteArray, text);
    QFETCH(int, offset);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, expected);
    QFETCH(int, checksum);

    AdapterTable adapters;
    FoundDeviceTable found = FoundDevices(adapters);
    found.entries[2].RecordVersion = "2";
    AdapterRecord &record = adapters.entries[2].AdapterRecord;
    std::copy(before.begin(), before.end(), record.begin() + offset);
    const AdapterRecord original = record;

    QVERIFY(SetAdapterField(adapters, found, 2, code, text.toStdString()));

    QCOMPARE(Q(std::span(record).first(8)), QByteArray("UpdateLM"));
    QCOMPARE(Q(std::span(record).subspan(offset, expected.size())), expected);
    // Between the header and the checksum, every byte outside the expected bytes must stay as it
    // was.
    for (int i = 8; i < 172; ++i) {
        if (i < offset || i >= offset + expected.size()) {
            QCOMPARE(record[i], original[i]);
        }
    }
    // When the row gives -1, the expected checksum is the sum of bytes 0..171 mod 256.
    const int expectedChecksum = checksum >= 0 ? checksum : ByteSum(record, 0, 171) % 256;
    QCOMPARE(int(record[172]), expectedChecksum);
}

// An edit needs the version text to be exactly "2", an index from 0 to 255 and a reset table; each
// row breaks one of these.
void TestAdapter::setFieldRefused_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("reset");

    QTest::newRow("first generation, fragments") << QByteArray("1") << 2 << true;
    QTest::newRow("first generation, short reply") << QByteArray("1.2") << 2 << true;
    QTest::newRow("row never filled") << QByteArray("") << 2 << true;
    QTest::newRow("version 2 with a space") << QByteArray("2 ") << 2 << true;
    QTest::newRow("index past the table") << QByteArray("2") << 256 << true;
    QTest::newRow("negative index") << QByteArray("2") << -1 << true;
    QTest::newRow("table never reset") << QByteArray("2") << 2 << false;
}

void TestAdapter::setFieldRefused()
{
    QFETCH(QByteArray, version);
    QFETCH(int, index);
    QFETCH(bool, reset);

    AdapterTable adapters;
    FoundDeviceTable found;
    // Without a reset, found stays default-constructed and adapters never pass through
    // ResetFoundTables.
    if (reset) {
        found = FoundDevices(adapters);
    }
    found.entries[2].RecordVersion = version.toStdString();
    // Every byte is set to 0x31, so any write would show in the comparison below.
    adapters.entries[2].AdapterRecord.fill(0x31);
    const AdapterTable before = adapters;

    QVERIFY(!SetAdapterField(adapters, found, index, kAdapterServerNameField, "ABC"));
    for (int i = 0; i < 256; ++i) {
        QVERIFY(adapters.entries[i].AdapterRecord == before.entries[i].AdapterRecord);
    }
}

// Runs the tests without creating any QCoreApplication.
QTEST_APPLESS_MAIN(TestAdapter)

#include "test_adapter.moc"
