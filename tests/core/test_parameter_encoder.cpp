// Tables of cases for the parameter editor's byte half: editable rows, choice lists, encoding a
// value into the record, rejected values and the second-generation adapter fields.

#include "core/protocol/adapter.h"
#include "core/protocol/found_devices.h"
#include "core/protocol/parameter_apply.h"
#include "core/record/device_record.h"
#include "core/record/record_decoder.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTest>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

using namespace netvora;

namespace {

// The device under test sits between filled rows 1 and 3, so the tests can compare rows kDeviceRow
// - 1 and kDeviceRow + 1 to catch a write that lands in a neighbouring row.
constexpr int kDeviceRow = 2;

// Builds the view from the array's own size rather than stopping at a zero byte, so texts with
// embedded or high bytes reach the encoder whole. The view does not own its data and must not
// outlive the QByteArray it was built from.
std::string_view View(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Copies a record into a QByteArray so that QCOMPARE can print the differing bytes when a record
// comparison fails.
QByteArray Q(std::span<const std::uint8_t> bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// Converts each item with Latin-1, so every byte becomes one character and the result compares
// directly with the QStringList columns of the data tables.
QStringList Items(std::span<const std::string_view> items)
{
    QStringList list;
    for (const std::string_view item : items) {
        list << QString::fromLatin1(item.data(), static_cast<qsizetype>(item.size()));
    }
    return list;
}

// Both ends are included, so Numbers(1, 16) gives the 16 strings "1" to "16". The list is empty
// when first is greater than last.
QStringList Numbers(int first, int last)
{
    QStringList list;
    for (int n = first; n <= last; ++n) {
        list << QString::number(n);
    }
    return list;
}

// Every byte differs from its neighbours and no byte of a field under test is 0 or the value
// a test expects, so a byte written in the wrong place, or a missing zero pad, shows.
DeviceRecord PatternRecord(bool segmented)
{
    DeviceRecord record{};
    for (int i = 0; i < kRecordSize; ++i) {
        // Consecutive bytes differ by 7 modulo 256, so no byte equals its neighbour. For example,
        // byte 10 holds 73 and byte 11 holds 80.
        record[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
    }
    // The kind byte is set after the pattern, so the segmented flag decides it, not the pattern.
    // Expected and actual records are both built through this function, so they always agree on
    // it.
    record[kRecordKindOffset] = segmented ? kSegmentedKindTag : 0x00;
    return record;
}

// Takes the record by value and returns the changed copy. For example, offset 10 with "ABC" plus
// 13 zeros overwrites bytes 10 to 25 and leaves every other pattern byte as it was.
DeviceRecord WithBytes(DeviceRecord record, int offset, const QByteArray &bytes)
{
    for (int i = 0; i < bytes.size(); ++i) {
        record.at(offset + i) = static_cast<std::uint8_t>(bytes[i]);
    }
    return record;
}

AdapterRecord PatternAdapterRecord()
{
    AdapterRecord record{};
    for (int i = 0; i < kAdapterRecordSize; ++i) {
        // Uses a step of 5 instead of the device record's 7, so the adapter pattern is not the
        // device pattern shifted.
        record[i] = static_cast<std::uint8_t>((i * 5 + 1) & 0xFF);
    }
    // Byte 0 is replaced after the loop. In adapterFields, an adapter write must overwrite the
    // start of the record with a word, so a changed byte 0 is what such a write shows.
    record[0] = 'A';
    return record;
}

ParameterTexts OldTexts()
{
    ParameterTexts texts;
    // Every slot gets a distinct text ("old 0", "old 1", ...), so a text written to the wrong
    // slot, or one left unchanged when it should change, shows in the comparisons.
    for (int slot = 0; slot < kParameterSlotCount; ++slot) {
        texts[slot] = "old " + std::to_string(slot);
    }
    return texts;
}

// A search's tables with three devices whose records and adapter records hold patterns; the
// device under test is kDeviceRow.
struct Tables
{
    // Holds the searched devices. Only rows 1 to 3 are filled; row 0 and every row past 3 keep
    // whatever ResetFoundTables leaves.
    FoundDeviceTable found;
    // Indexed by the same row as found, so entries[kDeviceRow] holds the adapter record of the
    // device under test.
    AdapterTable adapters;
    // The slot texts that ApplyParameter updates on success. They start with the distinct "old N"
    // values.
    ParameterTexts texts = OldTexts();

    // Every row first gets kFragmentVersion. Afterwards only kDeviceRow takes recordVersion, so
    // the neighbours never share a second-generation version with the device under test. The
    // segmented flag applies to all three records, and FoundCount is set to 3 to match the filled
    // rows.
    explicit Tables(std::string_view recordVersion = kFragmentVersion, bool segmented = true)
    {
        // Clears both tables before filling them, so rows that are never filled compare equal
        // between two fixtures built the same way.
        ResetFoundTables(found, adapters);
        for (int row = 1; row <= 3; ++row) {
            found.entries[row].MacText = "00:1A:2B:3C:4D:0" + std::to_string(row);
            found.entries[row].RecordVersion = kFragmentVersion;
            found.entries[row].DeviceRecord = PatternRecord(segmented);
            adapters.entries[row].AdapterRecord = PatternAdapterRecord();
        }
        found.entries[kDeviceRow].RecordVersion = recordVersion;
        found.FoundCount = 3;
    }

    // Runs the full apply path on this fixture's own tables. deviceIndex defaults to the row under
    // test, and unusableDevice passes an out-of-range index instead.
    ApplyResult Apply(int slot, std::string_view text, int deviceIndex = kDeviceRow)
    {
        return ApplyParameter(found, adapters, texts, slot, text, deviceIndex);
    }

    // Returns a reference into found, valid only while this Tables object lives.
    const DeviceRecord &Record(int row = kDeviceRow) const
    {
        return found.entries[row].DeviceRecord;
    }
};

// Nothing in the tables differs from a fresh fixture of the same kind.
void VerifyUnchanged(const Tables &tables, const Tables &before)
{
    // Checks every row of the table, not only the three filled ones, so a write to an empty row
    // would also fail. The second argument is either a fresh fixture of the same kind or a copy
    // taken before the call.
    QVERIFY(tables.texts == before.texts);
    for (int row = 0; row < kFoundTableSize; ++row) {
        QVERIFY2(tables.found.entries[row].DeviceRecord == before.found.entries[row].DeviceRecord,
                 qPrintable(QStringLiteral("device record of row %1").arg(row)));
        QCOMPARE(tables.found.entries[row].RecordVersion, before.found.entries[row].RecordVersion);
        QVERIFY2(tables.adapters.entries[row].AdapterRecord ==
                     before.adapters.entries[row].AdapterRecord,
                 qPrintable(QStringLiteral("adapter record of row %1").arg(row)));
    }
}

// Adds every byte before the checksum offset and keeps the sum modulo 256. For example, bytes
// summing to 1000 give 232. adapterFields stores this value at kAdapterChecksumOffset only after
// the word and field bytes are in place, so the sum covers them.
int AdapterChecksum(const AdapterRecord &record)
{
    int sum = 0;
    for (int i = 0; i < kAdapterChecksumOffset; ++i) {
        sum += record[i];
    }
    return sum % 256;
}

} // namespace

// Each test slot pairs with a _data slot that builds a table of rows, and QtTest runs the test
// slot once per row, fetching the columns with QFETCH.
class TestParameterEncoder : public QObject
{
    Q_OBJECT

private slots:
    void editableSlots_data();
    void editableSlots();
    void choiceItems_data();
    void choiceItems();
    void encode_data();
    void encode();
    void choiceItemsReadBack_data();
    void choiceItemsReadBack();
    void unmatchedText_data();
    void unmatchedText();
    void slotsWithoutBytes_data();
    void slotsWithoutBytes();
    void rejected_data();
    void rejected();
    void unusableDevice_data();
    void unusableDevice();
    void adapterFields_data();
    void adapterFields();
    void wholeOrNothing_data();
    void wholeOrNothing();
};

void TestParameterEncoder::editableSlots_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("editable");

    // Lists the 23 slots that IsEditableSlot must accept. Slots 1, 9, 20, 21, 22, 26 and 32 are
    // absent here, yet encode_data still encodes them, so editability and encoding are checked
    // separately.
    const QList<int> editable{0,  2,  3,  4,  5,  6,  10, 11, 12, 13, 14, 15,
                              16, 17, 18, 19, 24, 25, 27, 28, 29, 30, 31};
    // Runs from -1 to kParameterSlotCount inclusive, so one out-of-range slot on each side must
    // also report false.
    for (int slot = -1; slot <= kParameterSlotCount; ++slot) {
        QTest::addRow("slot %d", slot) << slot << editable.contains(slot);
    }
}

void TestParameterEncoder::editableSlots()
{
    QFETCH(int, slot);
    QFETCH(bool, editable);
    QCOMPARE(IsEditableSlot(slot), editable);
}

void TestParameterEncoder::choiceItems_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QStringList>("items");

    // Slots 9 and 32 share one list, and each item carries its own index prefix, "0)" to "4)".
    const QStringList linkStatus{"0)10/Half Duplex", "1)10/Full Duplex", "2)100/Half Duplex",
                                 "3)100/Full Duplex", "4)Link down"};
    // The order matters, because encoding stores an item's position. "Enable" is first here, while
    // the DHCP byte it produces is 1.
    QTest::newRow("DHCP offers Enable first") << 3 << QStringList{"Enable", "Disable"};
    QTest::newRow("Link-IN status") << 9 << linkStatus;
    QTest::newRow("Link-OUT status") << 32 << linkStatus;
    QTest::newRow("serial port") << 11 << Numbers(1, 16);
    // The list has 15 entries, and "5787" comes last, out of ascending order. encode_data shows
    // the byte is the list position: "110" gives 0, "115200" gives 12, and "5787" gives 14.
    QTest::newRow("baud rate") << 12 << QStringList{"110",   "300",   "600",    "1200",   "2400",
                                                    "4800",  "9600",  "14400",  "19200",  "28800",
                                                    "38400", "57600", "115200", "230400", "5787"};
    QTest::newRow("data/stop bits")
        << 13 << QStringList{"5-1", "5-1.5", "6-1", "6-2", "7-1", "7-2", "8-1", "8-2"};
    QTest::newRow("parity") << 14 << QStringList{"None", "Even", "Odd", "Mark", "Space"};
    QTest::newRow("flow control") << 15 << QStringList{"None", "RTS/CTS", "Xon/Xoff"};
    QTest::newRow("protocol") << 16 << QStringList{"TCP", "UDP"};
    QTest::newRow("connection mode") << 19 << QStringList{"Client", "Server", "Client (no HB)"};
    QTest::newRow("serial port mode")
        << 25 << QStringList{"RS232", "RS422", "RS485H", "Console", "Upgrade", "Default"};
    QTest::newRow("maximum connection") << 27 << Numbers(1, 8);

    // Free-text slots and slots outside the range return an empty list instead of failing.
    QTest::newRow("server name is free text") << 0 << QStringList{};
    QTest::newRow("IP address is free text") << 4 << QStringList{};
    QTest::newRow("serial timeout is free text") << 17 << QStringList{};
    QTest::newRow("TCP/UDP port is free text") << 24 << QStringList{};
    // Slot 26 lists nothing, yet encode_data maps "Data Arrived" to byte 1, so a slot can encode a
    // choice without offering it here.
    QTest::newRow("connection at has a table but no list") << 26 << QStringList{};
    QTest::newRow("port status has a table but no list") << 23 << QStringList{};
    QTest::newRow("below the slots") << -1 << QStringList{};
    QTest::newRow("above the slots") << 33 << QStringList{};
}

void TestParameterEncoder::choiceItems()
{
    QFETCH(int, slot);
    QFETCH(QStringList, items);
    QCOMPARE(Items(ChoiceItems(slot)), items);
}

void TestParameterEncoder::encode_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("segmented");
    QTest::addColumn<int>("offset");
    // Every row must encode successfully with an empty message. The offset and bytes columns give
    // the only span of the record allowed to differ from the pattern.
    QTest::addColumn<QByteArray>("bytes"); // what offset.. holds afterwards

    const QByteArray zeros13(13, '\0');
    // Text fields.
    QTest::newRow("server name ABC")
        << 0 << QByteArray("ABC") << true << 10 << QByteArray("ABC") + zeros13;
    // Text longer than the field is cut to exactly 16 bytes, leaving no room for a terminator.
    QTest::newRow("20-character server name cut to 16, no terminator")
        << 0 << QByteArray("ABCDEFGHIJKLMNOPQRST") << true << 10 << QByteArray("ABCDEFGHIJKLMNOP");
    // An empty text still writes the whole field, as 16 zeros, instead of leaving it unchanged.
    QTest::newRow("empty server name clears the field")
        << 0 << QByteArray() << true << 10 << QByteArray(16, '\0');
    // Bytes 0xE9 and 0xFF are copied unchanged, so 5 bytes plus 11 zeros make the 16-byte field.
    QTest::newRow("single-byte characters kept as bytes")
        << 0 << QByteArray("Caf\xE9\xFF") << true << 10
        << QByteArray("Caf\xE9\xFF") + QByteArray(11, '\0');
    // The other 16-byte text fields sit at offsets 26, 42, 142, 126 and 158. Each row checks the
    // full width of its zero padding.
    QTest::newRow("serial number (hardware)")
        << 1 << QByteArray("HW-1") << true << 26 << QByteArray("HW-1") + QByteArray(12, '\0');
    QTest::newRow("password") << 2 << QByteArray("s3cret") << true << 42
                              << QByteArray("s3cret") + QByteArray(10, '\0');
    QTest::newRow("hardware ID") << 10 << QByteArray("HWID-7") << true << 142
                                 << QByteArray("HWID-7") + QByteArray(10, '\0');
    QTest::newRow("model number") << 29 << QByteArray("Kyra-820") << true << 126
                                  << QByteArray("Kyra-820") + QByteArray(8, '\0');
    // This field is 48 bytes wide at offset 78: 7 bytes plus 41 zeros. The next row checks that 50
    // bytes are cut to 48.
    QTest::newRow("company name fills 48 bytes") << 30 << QByteArray("Netvora") << true << 78
                                                 << QByteArray("Netvora") + QByteArray(41, '\0');
    QTest::newRow("company name cut to 48")
        << 30 << QByteArray(50, 'c') << true << 78 << QByteArray(48, 'c');
    QTest::newRow("serial number (maker)")
        << 31 << QByteArray("TS-9") << true << 158 << QByteArray("TS-9") + QByteArray(12, '\0');

    // DHCP.
    QTest::newRow("DHCP Enable") << 3 << QByteArray("Enable") << true << 9 << QByteArray("\x01");
    QTest::newRow("DHCP Disable") << 3 << QByteArray("Disable") << true << 9 << QByteArray(1, '\0');
    QTest::newRow("DHCP lower-case enable is not Enable")
        << 3 << QByteArray("enable") << true << 9 << QByteArray(1, '\0');
    QTest::newRow("DHCP any other text")
        << 3 << QByteArray("1") << true << 9 << QByteArray(1, '\0');

    // Dotted fields.
    QTest::newRow("IP address") << 4 << QByteArray("192.168.0.1") << true << 58
                                << QByteArray("\xC0\xA8\x00\x01", 4);
    QTest::newRow("netmask") << 5 << QByteArray("255.255.255.0") << true << 62
                             << QByteArray("\xFF\xFF\xFF\x00", 4);
    QTest::newRow("gateway") << 6 << QByteArray("10.20.30.40") << true << 66
                             << QByteArray("\x0A\x14\x1E\x28");
    QTest::newRow("remote IP address")
        << 28 << QByteArray("0.0.0.0") << true << 182 << QByteArray(4, '\0');
    // Parts with leading zeros are read as decimal, so "010" becomes 0x0A, not an octal value.
    QTest::newRow("address parts with leading zeros")
        << 4 << QByteArray("010.001.000.255") << true << 58 << QByteArray("\x0A\x01\x00\xFF", 4);

    // Table indexes.
    QTest::newRow("Link-IN status")
        << 9 << QByteArray("4)Link down") << true << 2030 << QByteArray("\x04");
    QTest::newRow("Link-OUT status")
        << 32 << QByteArray("0)10/Half Duplex") << true << 2031 << QByteArray(1, '\0');
    QTest::newRow("baud 110") << 12 << QByteArray("110") << true << 177 << QByteArray(1, '\0');
    QTest::newRow("baud 115200") << 12 << QByteArray("115200") << true << 177 << QByteArray("\x0C");
    QTest::newRow("baud 5787") << 12 << QByteArray("5787") << true << 177 << QByteArray("\x0E");
    QTest::newRow("parity Space") << 14 << QByteArray("Space") << true << 180 << QByteArray("\x04");
    QTest::newRow("flow control Xon/Xoff")
        << 15 << QByteArray("Xon/Xoff") << true << 181 << QByteArray("\x02");
    QTest::newRow("protocol UDP") << 16 << QByteArray("UDP") << true << 77 << QByteArray("\x01");
    QTest::newRow("connection mode Client (no HB)")
        << 19 << QByteArray("Client (no HB)") << true << 176 << QByteArray("\x02");
    QTest::newRow("serial port mode Default")
        << 25 << QByteArray("Default") << true << 191 << QByteArray("\x05");
    // "Data Arrived" is stored as 1 even though ChoiceItems(26) is empty.
    QTest::newRow("connection at Data Arrived")
        << 26 << QByteArray("Data Arrived") << true << 196 << QByteArray("\x01");

    // Data/stop pairs: data-bits byte, then stop-bits byte; two stop bits are stored as 2.
    const struct
    {
        const char *text;
        QByteArray bytes;
    } dataStop[] = {
        {"5-1", QByteArray("\x00\x00", 2)}, {"5-1.5", QByteArray("\x00\x01", 2)},
        {"6-1", QByteArray("\x01\x00", 2)}, {"6-2", QByteArray("\x01\x02", 2)},
        {"7-1", QByteArray("\x02\x00", 2)}, {"7-2", QByteArray("\x02\x02", 2)},
        {"8-1", QByteArray("\x03\x00", 2)}, {"8-2", QByteArray("\x03\x02", 2)},
    };
    for (const auto &row : dataStop) {
        // addRow formats the name, producing one row per pair, such as "data/stop 5-1".
        QTest::addRow("data/stop %s", row.text)
            << 13 << QByteArray(row.text) << true << 178 << row.bytes;
    }

    // Numbers, low byte first.
    QTest::newRow("serial port 16") << 11 << QByteArray("16") << true << 76 << QByteArray("\x10");
    QTest::newRow("serial port 0") << 11 << QByteArray("0") << true << 76 << QByteArray(1, '\0');
    QTest::newRow("serial port leading zeros")
        << 11 << QByteArray("007") << true << 76 << QByteArray("\x07");
    QTest::newRow("TCP alive timeout 255")
        << 18 << QByteArray("255") << true << 190 << QByteArray("\xFF");
    QTest::newRow("first delimiter 13")
        << 20 << QByteArray("13") << true << 192 << QByteArray("\x0D");
    QTest::newRow("second delimiter 10")
        << 21 << QByteArray("10") << true << 193 << QByteArray("\x0A");
    // Two-byte fields split a value into bytes: 255 becomes FF 00, 256 becomes 00 01, 1000
    // (0x03E8) becomes E8 03, and 4000 (0x0FA0) becomes A0 0F.
    QTest::newRow("serial timeout 255 has a zero high byte")
        << 17 << QByteArray("255") << true << 188 << QByteArray("\xFF\x00", 2);
    QTest::newRow("serial timeout 256")
        << 17 << QByteArray("256") << true << 188 << QByteArray("\x00\x01", 2);
    QTest::newRow("force transmit 1000")
        << 22 << QByteArray("1000") << true << 194 << QByteArray("\xE8\x03");
    QTest::newRow("TCP/UDP port 4000")
        << 24 << QByteArray("4000") << true << 174 << QByteArray("\xA0\x0F");
    QTest::newRow("TCP/UDP port 0") << 24 << QByteArray("0") << true << 174 << QByteArray(2, '\0');
    QTest::newRow("TCP/UDP port 65535")
        << 24 << QByteArray("65535") << true << 174 << QByteArray("\xFF\xFF");
    // The count is stored minus one: 8 becomes 7, 1 becomes 0, and 256 becomes 255. The rejected
    // rows show the accepted range is 1 to 256.
    QTest::newRow("maximum connection 8 stores 7")
        << 27 << QByteArray("8") << true << 197 << QByteArray("\x07");
    QTest::newRow("maximum connection 1 stores 0")
        << 27 << QByteArray("1") << true << 197 << QByteArray(1, '\0');
    QTest::newRow("maximum connection 256 stores 255")
        << 27 << QByteArray("256") << true << 197 << QByteArray("\xFF");

    // A compact record is still written at the segmented offsets.
    QTest::newRow("compact: server name at 10, not 40")
        << 0 << QByteArray("ABC") << false << 10 << QByteArray("ABC") + zeros13;
    QTest::newRow("compact: IP address at 58, not 62")
        << 4 << QByteArray("192.168.0.1") << false << 58 << QByteArray("\xC0\xA8\x00\x01", 4);
    QTest::newRow("compact: TCP/UDP port at 174")
        << 24 << QByteArray("4000") << false << 174 << QByteArray("\xA0\x0F");
}

void TestParameterEncoder::encode()
{
    QFETCH(int, slot);
    QFETCH(QByteArray, text);
    QFETCH(bool, segmented);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);

    // Builds the only record allowed as the result: the pattern with the expected bytes spliced
    // in, so every other byte must keep its pattern value.
    const DeviceRecord expected = WithBytes(PatternRecord(segmented), offset, bytes);

    DeviceRecord record = PatternRecord(segmented);
    // Encodes directly into the local record, with no tables involved.
    const ApplyResult encoded = EncodeParameter(slot, View(text), record);
    QVERIFY(encoded.ok);
    QVERIFY(encoded.message.empty());
    // Compares through Q so that a failure prints the bytes instead of only true or false.
    QCOMPARE(Q(record), Q(expected));

    // The whole apply: the slot text, then the same bytes in the device's record only.
    Tables tables(kFragmentVersion, segmented);
    const Tables before(kFragmentVersion, segmented);
    const ApplyResult applied = tables.Apply(slot, View(text));
    QVERIFY(applied.ok);
    QVERIFY(applied.message.empty());
    // Only the applied slot takes the typed text; every other slot must keep its "old N" value.
    for (int other = 0; other < kParameterSlotCount; ++other) {
        const std::string expectedText = other == slot ? text.toStdString() : before.texts[other];
        QCOMPARE(QByteArray::fromStdString(tables.texts[other]),
                 QByteArray::fromStdString(expectedText));
    }
    // The record written through the tables must equal the one written by EncodeParameter alone.
    QCOMPARE(Q(tables.Record()), Q(expected));
    QVERIFY(tables.Record(kDeviceRow - 1) == before.Record(kDeviceRow - 1));
    QVERIFY(tables.Record(kDeviceRow + 1) == before.Record(kDeviceRow + 1));
    // With kFragmentVersion, the apply must leave the adapter record alone, just as the
    // neighbouring device records stay unchanged.
    QVERIFY(tables.adapters.entries[kDeviceRow].AdapterRecord ==
            before.adapters.entries[kDeviceRow].AdapterRecord);
}

void TestParameterEncoder::choiceItemsReadBack_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QByteArray>("shown"); // what the details listing shows afterwards

    // Runs every listed item of each list slot through encoding and then decoding. Slot 26 is left
    // out because its list is empty.
    for (const int slot : {3, 9, 11, 12, 13, 14, 15, 16, 19, 25, 27, 32}) {
        for (const std::string_view item : ChoiceItems(slot)) {
            QByteArray shown(item.data(), static_cast<qsizetype>(item.size()));
            // The listing reads 2 stop bits as no text and the serial port byte 0x10 as the
            // digits "10"; both are known disagreements between editor and listing.
            if (slot == 13 && shown.endsWith("-2")) {
                shown.clear();
            } else if (slot == 11 && shown == "16") {
                shown = "10";
            }
            // The name is built through std::string because a string_view is not null-terminated,
            // while %s needs a terminated string.
            QTest::addRow("slot %d %s", slot, std::string(item).c_str())
                << slot << QByteArray(item.data(), static_cast<qsizetype>(item.size())) << shown;
        }
    }
}

void TestParameterEncoder::choiceItemsReadBack()
{
    QFETCH(int, slot);
    QFETCH(QByteArray, item);
    QFETCH(QByteArray, shown);

    // Uses a segmented pattern record so the layout matches DecodeSegmentedRecord, which reads it
    // back.
    DeviceRecord record = PatternRecord(true);
    QVERIFY(EncodeParameter(slot, View(item), record).ok);
    ParameterTexts texts;
    // Decodes into a fresh text table, and only the edited slot's text is checked.
    DecodeSegmentedRecord(record, texts);
    QCOMPARE(QByteArray::fromStdString(texts[slot]), shown);
}

void TestParameterEncoder::unmatchedText_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("text");

    // Each text misses every list entry by case, spelling, spacing or numbering. Matching is
    // exact, so "none" does not match "None".
    QTest::newRow("baud rate not in the table") << 12 << QByteArray("9601");
    QTest::newRow("empty baud rate") << 12 << QByteArray();
    QTest::newRow("parity in lower case") << 14 << QByteArray("none");
    QTest::newRow("flow control misspelt") << 15 << QByteArray("RTS-CTS");
    QTest::newRow("protocol in lower case") << 16 << QByteArray("tcp");
    QTest::newRow("connection mode in lower case") << 19 << QByteArray("client");
    QTest::newRow("serial port mode") << 25 << QByteArray("RS-232");
    QTest::newRow("connection at") << 26 << QByteArray("power up");
    QTest::newRow("Link-IN status without its number") << 9 << QByteArray("Link down");
    // A number prefix past the end of the list matches nothing, even though the prefix format is
    // right.
    QTest::newRow("Link-OUT status beyond the table") << 32 << QByteArray("5)Unknown");
    QTest::newRow("data/stop bits 8-3") << 13 << QByteArray("8-3");
    QTest::newRow("data/stop bits 8N1") << 13 << QByteArray("8N1");
    QTest::newRow("data/stop bits with a trailing space") << 13 << QByteArray("8-1 ");
}

void TestParameterEncoder::unmatchedText()
{
    QFETCH(int, slot);
    QFETCH(QByteArray, text);

    DeviceRecord record = PatternRecord(true);
    const ApplyResult encoded = EncodeParameter(slot, View(text), record);
    // Unmatched list text is not an error: the call succeeds with no message, and the record keeps
    // every byte.
    QVERIFY(encoded.ok);
    QVERIFY(encoded.message.empty());
    QVERIFY(record == PatternRecord(true));

    // The row and slot keep the typed text; the record keeps its byte; no message.
    Tables tables(kAdapterVersion);
    Tables expected(kAdapterVersion);
    expected.texts[slot] = text.toStdString();
    const ApplyResult applied = tables.Apply(slot, View(text));
    QVERIFY(applied.ok);
    QVERIFY(applied.message.empty());
    VerifyUnchanged(tables, expected);
}

void TestParameterEncoder::slotsWithoutBytes_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("text");

    // Slots 7, 8 and 23 have no bytes in the record, and slots -1 and 33 lie outside the range.
    // Encoding still reports success for all of them.
    QTest::newRow("MAC address") << 7 << QByteArray("00:11:22:33:44:55");
    QTest::newRow("version and date") << 8 << QByteArray("1.2.3 & 2010/01/01");
    QTest::newRow("port status") << 23 << QByteArray("Connected");
    QTest::newRow("below the slots") << -1 << QByteArray("ABC");
    QTest::newRow("above the slots") << 33 << QByteArray("ABC");
}

void TestParameterEncoder::slotsWithoutBytes()
{
    QFETCH(int, slot);
    QFETCH(QByteArray, text);

    DeviceRecord record = PatternRecord(true);
    QVERIFY(EncodeParameter(slot, View(text), record).ok);
    QVERIFY(record == PatternRecord(true));

    // Nothing at all happens, not even to the slot text, on a second-generation adapter too.
    Tables tables(kAdapterVersion);
    const Tables before(kAdapterVersion);
    // Unlike unmatchedText, the reference here is untouched, so even the slot text must stay as
    // "old N".
    QVERIFY(tables.Apply(slot, View(text)).ok);
    VerifyUnchanged(tables, before);
}

void TestParameterEncoder::rejected_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("message");

    // The messages are read from the library's constants, so the test checks which message is
    // chosen, not its wording.
    const QByteArray byteMessage(kByteNumberMessage.data(), kByteNumberMessage.size());
    const QByteArray wordMessage(kWordNumberMessage.data(), kWordNumberMessage.size());
    const QByteArray countMessage(kMaxConnectionsMessage.data(), kMaxConnectionsMessage.size());
    const QByteArray addressMessage(kAddressMessage.data(), kAddressMessage.size());

    // One-byte numbers.
    QTest::newRow("serial port empty") << 11 << QByteArray() << byteMessage;
    QTest::newRow("serial port -1") << 11 << QByteArray("-1") << byteMessage;
    QTest::newRow("serial port 256") << 11 << QByteArray("256") << byteMessage;
    QTest::newRow("serial port with a plus sign") << 11 << QByteArray("+5") << byteMessage;
    QTest::newRow("TCP alive timeout 1.5") << 18 << QByteArray("1.5") << byteMessage;
    QTest::newRow("TCP alive timeout 1000") << 18 << QByteArray("1000") << byteMessage;
    QTest::newRow("first delimiter with a leading space") << 20 << QByteArray(" 12") << byteMessage;
    QTest::newRow("first delimiter written in hex") << 20 << QByteArray("0x0D") << byteMessage;
    QTest::newRow("second delimiter with a trailing space")
        << 21 << QByteArray("12 ") << byteMessage;
    QTest::newRow("second delimiter abc") << 21 << QByteArray("abc") << byteMessage;

    // 16-bit numbers.
    QTest::newRow("TCP/UDP port 65536") << 24 << QByteArray("65536") << wordMessage;
    QTest::newRow("TCP/UDP port -1") << 24 << QByteArray("-1") << wordMessage;
    QTest::newRow("TCP/UDP port empty") << 24 << QByteArray() << wordMessage;
    QTest::newRow("serial timeout too long to hold")
        << 17 << QByteArray("99999999999999999999999") << wordMessage;
    QTest::newRow("serial timeout 1.5") << 17 << QByteArray("1.5") << wordMessage;
    QTest::newRow("force transmit with a thousands separator")
        << 22 << QByteArray("4,000") << wordMessage;
    QTest::newRow("force transmit abc") << 22 << QByteArray("abc") << wordMessage;

    // Maximum connection, stored minus 1.
    QTest::newRow("maximum connection 0") << 27 << QByteArray("0") << countMessage;
    QTest::newRow("maximum connection 257") << 27 << QByteArray("257") << countMessage;
    QTest::newRow("maximum connection empty") << 27 << QByteArray() << countMessage;
    QTest::newRow("maximum connection -1") << 27 << QByteArray("-1") << countMessage;

    // Dotted fields.
    QTest::newRow("IP address empty") << 4 << QByteArray() << addressMessage;
    QTest::newRow("IP address with two dots") << 4 << QByteArray("10.0.0") << addressMessage;
    QTest::newRow("IP address part above 255") << 4 << QByteArray("1.2.3.256") << addressMessage;
    QTest::newRow("IP address with an empty part") << 4 << QByteArray("1..2.3") << addressMessage;
    QTest::newRow("IP address with five parts") << 4 << QByteArray("1.2.3.4.5") << addressMessage;
    QTest::newRow("netmask with a leading space")
        << 5 << QByteArray(" 255.255.255.0") << addressMessage;
    QTest::newRow("netmask with a trailing dot")
        << 5 << QByteArray("255.255.255.") << addressMessage;
    QTest::newRow("gateway with a negative part") << 6 << QByteArray("1.2.3.-4") << addressMessage;
    QTest::newRow("gateway a single number") << 6 << QByteArray("0") << addressMessage;
    QTest::newRow("remote IP with four digits in a part")
        << 28 << QByteArray("0001.2.3.4") << addressMessage;
    QTest::newRow("remote IP letters") << 28 << QByteArray("a.b.c.d") << addressMessage;
}

void TestParameterEncoder::rejected()
{
    QFETCH(int, slot);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, message);

    DeviceRecord record = PatternRecord(true);
    const ApplyResult encoded = EncodeParameter(slot, View(text), record);
    // A refusal reports failure together with the constant's message, and the record must keep
    // every pattern byte.
    QVERIFY(!encoded.ok);
    QCOMPARE(QByteArray(encoded.message.data(), encoded.message.size()), message);
    QVERIFY(record == PatternRecord(true));

    // On a second-generation adapter, so that a stray adapter write would show as well.
    Tables tables(kAdapterVersion);
    const Tables before(kAdapterVersion);
    const ApplyResult applied = tables.Apply(slot, View(text));
    QVERIFY(!applied.ok);
    QCOMPARE(QByteArray(applied.message.data(), applied.message.size()), message);
    VerifyUnchanged(tables, before);
}

void TestParameterEncoder::unusableDevice_data()
{
    QTest::addColumn<bool>("searched");
    QTest::addColumn<int>("deviceIndex");

    // -1 and kFoundTableSize lie just outside the table. The unsearched case uses index 1, which
    // would be valid after a search.
    QTest::newRow("below the table") << true << -1;
    QTest::newRow("beyond the table") << true << kFoundTableSize;
    QTest::newRow("before the first search") << false << 1;
}

void TestParameterEncoder::unusableDevice()
{
    QFETCH(bool, searched);
    QFETCH(int, deviceIndex);

    Tables tables(kAdapterVersion);
    if (!searched) {
        // Clears only the found table; the adapter table keeps its pattern records.
        tables.found = FoundDeviceTable{};
    }
    // The copy is taken after the reset, so the comparison is against the emptied table, not a
    // fresh fixture.
    const Tables before = tables;
    // Uses valid text on an editable slot, so the only possible reason to refuse is the device
    // index.
    const ApplyResult applied = tables.Apply(kServerNameSlot, "ABC", deviceIndex);
    QVERIFY(!applied.ok);
    QCOMPARE(QByteArray(applied.message.data(), applied.message.size()),
             QByteArray(kNoDeviceMessage.data(), kNoDeviceMessage.size()));
    VerifyUnchanged(tables, before);
}

void TestParameterEncoder::adapterFields_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("recordVersion");
    // For version "2", the field offsets in the adapter record are 32, 48, 64, 80 and 96 for the
    // 16-byte texts, and 112, 116 and 120 for the addresses.
    QTest::addColumn<int>("adapterOffset"); // -1: the adapter record must stay as it was
    QTest::addColumn<QByteArray>("adapterBytes");

    QTest::newRow("server name") << 0 << QByteArray("ABC") << QByteArray("2") << 32
                                 << QByteArray("ABC") + QByteArray(13, '\0');
    QTest::newRow("serial number (hardware)") << 1 << QByteArray("HW-1") << QByteArray("2") << 48
                                              << QByteArray("HW-1") + QByteArray(12, '\0');
    QTest::newRow("password") << 2 << QByteArray("s3cret") << QByteArray("2") << 96
                              << QByteArray("s3cret") + QByteArray(10, '\0');
    QTest::newRow("model number") << 29 << QByteArray("Kyra-820") << QByteArray("2") << 64
                                  << QByteArray("Kyra-820") + QByteArray(8, '\0');
    // The adapter field is only 16 bytes wide, so the text is cut there, while the device record's
    // field for this slot holds 48 bytes.
    QTest::newRow("company name cut to the adapter's 16 bytes")
        << 30 << QByteArray("Harbour Labs Company") << QByteArray("2") << 80
        << QByteArray("Harbour Labs Com");
    QTest::newRow("IP address") << 4 << QByteArray("10.1.2.3") << QByteArray("2") << 112
                                << QByteArray("\x0A\x01\x02\x03");
    QTest::newRow("netmask") << 5 << QByteArray("255.255.0.0") << QByteArray("2") << 116
                             << QByteArray("\xFF\xFF\x00\x00", 4);
    QTest::newRow("gateway") << 6 << QByteArray("10.1.2.254") << QByteArray("2") << 120
                             << QByteArray("\x0A\x01\x02\xFE");

    // Versions "1" and "1.2" leave the adapter record untouched. With "2", slots 10, 31, 28 and 3
    // still have no adapter field.
    QTest::newRow("first generation: server name")
        << 0 << QByteArray("ABC") << QByteArray("1") << -1 << QByteArray();
    QTest::newRow("short reply device: IP address")
        << 4 << QByteArray("10.1.2.3") << QByteArray("1.2") << -1 << QByteArray();
    QTest::newRow("second generation: hardware ID is no adapter field")
        << 10 << QByteArray("HWID") << QByteArray("2") << -1 << QByteArray();
    QTest::newRow("second generation: maker serial is no adapter field")
        << 31 << QByteArray("TS-9") << QByteArray("2") << -1 << QByteArray();
    QTest::newRow("second generation: remote IP is no adapter field")
        << 28 << QByteArray("10.1.2.3") << QByteArray("2") << -1 << QByteArray();
    QTest::newRow("second generation: DHCP is no adapter field")
        << 3 << QByteArray("Enable") << QByteArray("2") << -1 << QByteArray();
}

void TestParameterEncoder::adapterFields()
{
    QFETCH(int, slot);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, recordVersion);
    QFETCH(int, adapterOffset);
    QFETCH(QByteArray, adapterBytes);

    Tables tables(View(recordVersion));
    const Tables before(View(recordVersion));
    // The device record must change in every row here, so adapter cases still encode into the
    // device record.
    QVERIFY(tables.Apply(slot, View(text)).ok);
    QCOMPARE(QByteArray::fromStdString(tables.texts[slot]), text);
    QVERIFY(tables.Record() != before.Record());

    // The expected adapter record starts from the untouched copy. For a write, the leading word
    // goes in first, then the field bytes, and the checksum is recomputed last so it covers both.
    AdapterRecord expected = before.adapters.entries[kDeviceRow].AdapterRecord;
    if (adapterOffset >= 0) {
        const QByteArray word("UpdateLM");
        std::copy(word.begin(), word.end(), expected.begin());
        std::copy(adapterBytes.begin(), adapterBytes.end(), expected.begin() + adapterOffset);
        expected[kAdapterChecksumOffset] = static_cast<std::uint8_t>(AdapterChecksum(expected));
    }
    QCOMPARE(Q(tables.adapters.entries[kDeviceRow].AdapterRecord), Q(expected));
    // Only the adapter record of the row under test may change.
    for (const int other : {kDeviceRow - 1, kDeviceRow + 1}) {
        QVERIFY(tables.adapters.entries[other].AdapterRecord ==
                before.adapters.entries[other].AdapterRecord);
    }
}

// A set of edits applies whole or not at all: a refused edit, wherever it stands, leaves every
// table as it was, also for a second-generation adapter whose adapter record the edits reach.
void TestParameterEncoder::wholeOrNothing_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("listedRowCount");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QStringList>("texts");
    // A second column set names the refused slot; -1 means every edit must be applied.
    QTest::addColumn<int>("refusedSlot"); // -1: all applied

    const QString first = QString::fromLatin1(kFragmentVersion.data(), kFragmentVersion.size());
    const QString adapter = QString::fromLatin1(kAdapterVersion.data(), kAdapterVersion.size());
    // Three valid edits on slots 0, 30 and 4, with all 33 rows listed.
    QTest::newRow("all accepted") << first << 33 << QList<int>{0, 30, 4}
                                  << QStringList{"Name-1", "Place", "10.0.0.7"} << -1;
    // "10.0.0" has only three parts, so slot 4 is refused after two edits that would be accepted
    // on their own, and those two must not remain applied.
    QTest::newRow("last refused") << first << 33 << QList<int>{0, 30, 4}
                                  << QStringList{"Name-1", "Place", "10.0.0"} << 4;
    // Slot 30 is accepted with 33 listed rows but refused with 11, so the listed row count alone
    // decides this refusal.
    QTest::newRow("beyond the listed rows of a compact device")
        << first << 11 << QList<int>{0, 30} << QStringList{"Name-1", "Place"} << 30;
    // On an adapter version, the accepted first edit would reach the adapter record, so its
    // adapter record must also be unchanged after the refusal.
    QTest::newRow("adapter, second refused")
        << adapter << 33 << QList<int>{0, 5} << QStringList{"Name-1", "255.255.0"} << 5;
}

void TestParameterEncoder::wholeOrNothing()
{
    QFETCH(QString, version);
    QFETCH(int, listedRowCount);
    QFETCH(QList<int>, positions);
    QFETCH(QStringList, texts);
    QFETCH(int, refusedSlot);

    Tables tables(version.toStdString());
    // A copy taken before the call, so the comparison is against this fixture's own starting
    // state.
    const Tables before = tables;
    std::vector<ParameterEdit> edits;
    for (int i = 0; i < positions.size(); ++i)
        edits.push_back({positions[i], texts[i].toStdString()});
    // Returns an empty optional when every edit is applied; otherwise it returns the slot and
    // message of the refusal.
    const auto refused = ApplyParametersWhole(tables.found, tables.adapters, tables.texts,
                                              listedRowCount, edits, kDeviceRow);
    // On a refusal, every table, including the texts of earlier edits, must match the copy.
    if (refusedSlot >= 0) {
        QVERIFY(refused.has_value());
        QCOMPARE(refused->slot, refusedSlot);
        QVERIFY(!refused->message.empty());
        VerifyUnchanged(tables, before);
        return;
    }
    QVERIFY(!refused.has_value());
    // On success, each edit's text must be stored at its own slot.
    for (int i = 0; i < positions.size(); ++i)
        QCOMPARE(QString::fromStdString(tables.texts[positions[i]]), texts[i]);
}

// Runs the tests without creating an application object, since none of them needs an event loop.
QTEST_APPLESS_MAIN(TestParameterEncoder)

#include "test_parameter_encoder.moc"
