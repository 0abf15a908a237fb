// Tables of cases for storing discovery replies in the found-device table.

#include "core/protocol/adapter.h"
#include "core/protocol/found_devices.h"
#include "core/record/device_record.h"
#include "support/bytes.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTest>
#include <cstdint>
#include <span>
#include <string>

using namespace netvora;
using netvora::test::Q;
using netvora::test::ToBytes;

// Q_DECLARE_METATYPE lets these three enums serve as QTest data columns and be read back with
// QFETCH.
Q_DECLARE_METATYPE(netvora::ReplyResultKind)
Q_DECLARE_METATYPE(netvora::RowCheck)
Q_DECLARE_METATYPE(netvora::CommandKind)

namespace {

// Both ends are inclusive, so the slice holds last - first + 1 bytes; for example 98..3000 gives
// 2903 bytes, and calls here read up to record index 3000.
QByteArray RecordSlice(const DeviceEntry &entry, int first, int last)
{
    return Q(std::span(entry.DeviceRecord).subspan(first, last - first + 1));
}

// MAC 00:1A:2B:3C:4D:xx, told apart by its last byte.
QByteArray Mac(std::uint8_t last)
{
    // Five fixed bytes plus the given last byte make the six MAC bytes that replies and fragments
    // carry.
    return QByteArray::fromHex("001A2B3C4D") + QByteArray(1, static_cast<char>(last));
}

QString MacText(std::uint8_t last)
{
    // The last byte becomes two hex digits padded with a zero, and the whole text is upper-cased,
    // so 0x5E gives "00:1A:2B:3C:4D:5E", the form the tests expect in the MacText fields.
    return QStringLiteral("00:1A:2B:3C:4D:%1").arg(last, 2, 16, QLatin1Char('0')).toUpper();
}

// A 98-byte short reply: its serial number (the ident block) at 24..39, the MAC at 56..61 and
// the fill byte everywhere else.
QByteArray ShortReply(std::uint8_t macLast, char fill = '\x33', char first = '\x01')
{
    // The fill also covers byte 0 until first overwrites it; this lets a test make a 98-byte reply
    // that starts with P, as in the row that checks that 98 bytes starting with P are still a
    // short reply.
    QByteArray reply(98, fill);
    reply[0] = first;
    // replace swaps in the same number of bytes it removes, so the reply stays 98 bytes long.
    reply.replace(24, 16, QByteArray("SN-SHORT-REPLY-1"));
    reply.replace(56, 6, Mac(macLast));
    return reply;
}

// A record fragment of the given length: "P", MAC, number, then bytes that differ per fragment
// and per offset; fragment 0 carries its serial number (the ident block) at 26..41.
QByteArray Fragment(std::uint8_t macLast, int number, int length)
{
    QByteArray fragment(length, '\0');
    for (int i = 8; i < length; ++i) {
        // Bytes 0..7 are the header and are set below. The pattern (i * 3 + number * 50) & 0xFF
        // differs between fragments, so a fragment copied to the wrong offset or under the wrong
        // number fails the byte comparison; for example, byte 8 of fragment 1 is 24 + 50 = 74.
        fragment[i] = static_cast<char>((i * 3 + number * 50) & 0xFF);
    }
    fragment[0] = 'P';
    fragment.replace(1, 6, Mac(macLast));
    fragment[7] = static_cast<char>(number);
    // The length check keeps the 16-byte block at 26..41 inside the fragment, so fragment 0 is
    // built without an ident block when it is shorter than 42 bytes.
    if (number == 0 && length >= 42) {
        fragment.replace(26, 16, QByteArray("SN-FRAGMENT-0001"));
    }
    return fragment;
}

// The full lengths of fragments 0, 1 and 2 add up to 2835, which puts the fragments at record
// offsets 0, 1008 and 1990 and leaves the record zero from 2835 on.
constexpr int kFragmentLengths[] = {1008, 982, 845};

QByteArray FullFragment(std::uint8_t macLast, int number)
{
    return Fragment(macLast, number, kFragmentLengths[number]);
}

QByteArray Acknowledgement()
{
    // The result is 16 bytes: P, six 0x42 bytes in the MAC position, a zero at byte 7, then eight
    // letters. The explicit length 1 keeps the first piece to the single P.
    return QByteArray("P", 1) + QByteArray(6, '\x42') + QByteArray(1, '\0') +
           QByteArray("Receivec");
}

// A new, empty adapter table is used for each call, so no adapter state carries from one call to
// the next; tests that look at adapter rows call StoreDiscoveryReply themselves.
ReplyResult Store(FoundDeviceTable &table, const QByteArray &datagram)
{
    AdapterTable adapters;
    return StoreDiscoveryReply(table, adapters, ToBytes(datagram));
}

bool SameEntry(const DeviceEntry &a, const DeviceEntry &b)
{
    // Only these fields are compared, including the allocation flag and the arrival bits, which is
    // enough for the checks here that a refused datagram left the rows unchanged.
    return a.MacText == b.MacText && a.IdentBlock == b.IdentBlock &&
           a.DeviceRecord == b.DeviceRecord && a.RecordVersion == b.RecordVersion &&
           a.allocated == b.allocated && a.arrived == b.arrived;
}

bool SameTable(const FoundDeviceTable &a, const FoundDeviceTable &b)
{
    // FoundCount and SelectedDeviceIndex are compared as well, so a refused datagram must change
    // neither the count nor the selection.
    if (a.FoundCount != b.FoundCount || a.SelectedDeviceIndex != b.SelectedDeviceIndex ||
        a.entries.size() != b.entries.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        if (!SameEntry(a.entries[i], b.entries[i])) {
            return false;
        }
    }
    return true;
}

FoundDeviceTable FreshTable()
{
    // ResetFoundTables leaves every one of the 256 rows allocated (see resetFoundTables); a table
    // that is never reset refuses every datagram, as unallocatedTableRefuses checks.
    FoundDeviceTable table;
    AdapterTable adapters;
    ResetFoundTables(table, adapters);
    return table;
}

} // namespace

// Each slot below builds its own table through FreshTable or ResetFoundTables, so no state passes
// from one test to the next.
class TestReception : public QObject
{
    Q_OBJECT

private slots:
    void singleDatagram_data();
    void singleDatagram();
    void sequence_data();
    void sequence();
    void shortReplyFillsRow();
    void fragmentsFillRecord();
    void fragmentTailIgnored();
    void tooShortFragmentChangesNothing_data();
    void tooShortFragmentChangesNothing();
    void rediscoveryReusesRows();
    void arrivalOrders_data();
    void arrivalOrders();
    void rowCheck_data();
    void rowCheck();
    void rowCheckAdapter();
    void rowZeroTakesPartInLookup();
    void fullTableRefusesNewDevice_data();
    void fullTableRefusesNewDevice();
    void unallocatedTableRefuses_data();
    void unallocatedTableRefuses();
    void resetFoundTables();
    void acknowledgement_data();
    void acknowledgement();
};

// One datagram on an empty, reset table: is it stored, refused or dropped without a trace?
void TestReception::singleDatagram_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<ReplyResultKind>("kind");
    QTest::addColumn<int>("foundCount");
    QTest::addColumn<QString>("macText"); // of a stored reply

    // Stored means the datagram took or updated a row. Error means a datagram shaped like a reply
    // or fragment was refused, and Ignored means it matched neither shape; neither of the last two
    // may change the table.
    const auto stored = ReplyResultKind::Stored;
    const auto error = ReplyResultKind::Error;
    const auto ignored = ReplyResultKind::Ignored;

    // Taken together, these rows say that exactly 98 bytes is a short reply whatever its first
    // byte. Any other length is a fragment only if it starts with P and carries a number from 0 to
    // 2 at byte 7.
    QTest::newRow("short reply") << ShortReply(0x5E) << stored << 1 << MacText(0x5E);
    QTest::newRow("98 bytes starting with P are a short reply")
        << ShortReply(0x5E, '\x03', 'P') << stored << 1 << MacText(0x5E);
    QTest::newRow("98 zero bytes are a short reply")
        << QByteArray(98, '\0') << stored << 1 << QString("00:00:00:00:00:00");
    QTest::newRow("fragment 0") << FullFragment(0x5E, 0) << stored << 1 << MacText(0x5E);
    QTest::newRow("fragment 2") << FullFragment(0x5E, 2) << stored << 1 << MacText(0x5E);
    // A 2000-byte fragment 0 is still stored; the row name marks this as the longest datagram
    // read.
    QTest::newRow("longest datagram read")
        << Fragment(0x5E, 0, 2000) << stored << 1 << MacText(0x5E);

    // A fragment number above 2 is ignored at every length, even 8 bytes, so the number is judged
    // before the length.
    QTest::newRow("fragment number 3, even with P")
        << Fragment(0x5E, 3, 1008) << ignored << 0 << QString();
    QTest::newRow("fragment number 255") << Fragment(0x5E, 255, 1008) << ignored << 0 << QString();
    QTest::newRow("eight bytes, number 3") << Fragment(0x5E, 3, 8) << ignored << 0 << QString();
    QTest::newRow("97 bytes") << QByteArray(97, '\x01') << ignored << 0 << QString();
    QTest::newRow("99 bytes") << QByteArray(99, '\x01') << ignored << 0 << QString();
    QTest::newRow("fragment-sized, not starting with P")
        << FullFragment(0x5E, 0).replace(0, 1, "Q") << ignored << 0 << QString();
    QTest::newRow("short stray datagram")
        << QByteArray("\x01\x02\x03", 3) << ignored << 0 << QString();
    QTest::newRow("empty datagram") << QByteArray() << ignored << 0 << QString();

    // A datagram that starts with P but ends before byte 7 is refused rather than ignored, and so
    // is a fragment numbered 0..2 that is shorter than its full length, down to the bare 8-byte
    // header.
    QTest::newRow("P alone") << QByteArray("P") << error << 0 << QString();
    QTest::newRow("P and six bytes") << QByteArray("P") + Mac(0x5E) << error << 0 << QString();
    QTest::newRow("fragment 0 one byte short")
        << Fragment(0x5E, 0, 1007) << error << 0 << QString();
    QTest::newRow("fragment 1 one byte short") << Fragment(0x5E, 1, 981) << error << 0 << QString();
    QTest::newRow("fragment 2 one byte short") << Fragment(0x5E, 2, 844) << error << 0 << QString();
    QTest::newRow("fragment header only") << Fragment(0x5E, 0, 8) << error << 0 << QString();
}

void TestReception::singleDatagram()
{
    QFETCH(QByteArray, datagram);
    QFETCH(ReplyResultKind, kind);
    QFETCH(int, foundCount);
    QFETCH(QString, macText);

    FoundDeviceTable table = FreshTable();
    const FoundDeviceTable before = table;
    const ReplyResult result = Store(table, datagram);
    QCOMPARE(result.kind, kind);
    QCOMPARE(int(table.FoundCount), foundCount);
    if (kind == ReplyResultKind::Stored) {
        // The first device found takes row 1 and never row 0, so FoundCount 1 matches row index 1.
        QCOMPARE(result.rowIndex, 1);
        QVERIFY(result.newRow);
        QCOMPARE(QString::fromStdString(result.macText), macText);
        // Whatever reply takes the row names it.
        QCOMPARE(QString::fromStdString(table.entries[1].MacText), macText);
    } else {
        QVERIFY(!result.newRow);
        QVERIFY(!result.label21.has_value());
        // A datagram that is not stored must leave the whole table as it was, including the
        // counts.
        QVERIFY(SameTable(table, before));
    }
}

// Several datagrams in arrival order: which row each takes, which add a list item, and the
// MacText the rows hold afterwards.
void TestReception::sequence_data()
{
    QTest::addColumn<QList<QByteArray>>("datagrams");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QList<bool>>("newRows");
    QTest::addColumn<QStringList>("labels");   // Label21 after each datagram, "-" for none
    QTest::addColumn<QStringList>("macTexts"); // rows 0..3 afterwards

    // The label is the row index plus one, written as text ("2" for row 1). Only short replies
    // give a label; fragments give none, written "-".
    QTest::newRow("two short replies from one device")
        << QList<QByteArray>{ShortReply(0x5E), ShortReply(0x5E, '\x44')} << QList<int>{1, 1}
        << QList<bool>{true, false} << QStringList{"2", "2"}
        << QStringList{"", MacText(0x5E), "", ""};
    QTest::newRow("two devices") << QList<QByteArray>{ShortReply(0x5E), ShortReply(0x60),
                                                      ShortReply(0x5E)}
                                 << QList<int>{1, 2, 1} << QList<bool>{true, true, false}
                                 << QStringList{"2", "3", "2"}
                                 << QStringList{"", MacText(0x5E), MacText(0x60), ""};
    QTest::newRow("fragments 0, 1, 2 of one device")
        << QList<QByteArray>{FullFragment(0x5E, 0), FullFragment(0x5E, 1), FullFragment(0x5E, 2)}
        << QList<int>{1, 1, 1} << QList<bool>{true, false, false} << QStringList{"-", "-", "-"}
        << QStringList{"", MacText(0x5E), "", ""};
    // Fragment 1 first takes the row and names it, so fragment 0 finds it.
    QTest::newRow("fragment 1 before fragment 0")
        << QList<QByteArray>{FullFragment(0x5E, 1), FullFragment(0x5E, 0), FullFragment(0x5E, 2)}
        << QList<int>{1, 1, 1} << QList<bool>{true, false, false} << QStringList{"-", "-", "-"}
        << QStringList{"", MacText(0x5E), "", ""};
    // Rows are found by MAC text, so a short reply and a fragment that carry the same MAC update
    // one row.
    QTest::newRow("short reply and fragments of one MAC share the row")
        << QList<QByteArray>{ShortReply(0x5E), FullFragment(0x5E, 0)} << QList<int>{1, 1}
        << QList<bool>{true, false} << QStringList{"2", "-"}
        << QStringList{"", MacText(0x5E), "", ""};
    // In these rows, -1 means no row: fragment number 3 is ignored, and a 100-byte fragment 0 is
    // refused because it is shorter than 1008.
    QTest::newRow("ignored and refused datagrams take no row")
        << QList<QByteArray>{Fragment(0x60, 3, 1008), Fragment(0x61, 0, 100), ShortReply(0x5E)}
        << QList<int>{-1, -1, 1} << QList<bool>{false, false, true} << QStringList{"-", "-", "2"}
        << QStringList{"", MacText(0x5E), "", ""};
}

void TestReception::sequence()
{
    QFETCH(QList<QByteArray>, datagrams);
    QFETCH(QList<int>, rows);
    QFETCH(QList<bool>, newRows);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, macTexts);

    FoundDeviceTable table = FreshTable();
    int listItems = 0;
    for (int i = 0; i < datagrams.size(); ++i) {
        const ReplyResult result = Store(table, datagrams[i]);
        // A datagram must be stored exactly when the table gives it a row.
        QCOMPARE(result.kind == ReplyResultKind::Stored, rows[i] >= 0);
        if (rows[i] >= 0) {
            QCOMPARE(result.rowIndex, rows[i]);
        }
        QCOMPARE(result.newRow, newRows[i]);
        QCOMPARE(result.label21 ? QString::fromStdString(*result.label21) : QString("-"),
                 labels[i]);
        // Each new row adds one list item, so FoundCount must end equal to the number of datagrams
        // that reported a new row.
        listItems += result.newRow ? 1 : 0;
    }
    QCOMPARE(int(table.FoundCount), listItems);
    // Row 0 and the rows after the last one found are expected to keep empty MAC texts.
    for (int row = 0; row < macTexts.size(); ++row) {
        QCOMPARE(QString::fromStdString(table.entries[row].MacText), macTexts[row]);
    }
}

void TestReception::shortReplyFillsRow()
{
    FoundDeviceTable table = FreshTable();
    // These 0x77 bytes stand for what an earlier search left in the row. A newly taken row must
    // start from zeros, which is why bytes 98..3000 are expected to be zero.
    table.entries[1].DeviceRecord.fill(0x77); // left over from an earlier search
    const QByteArray reply = ShortReply(0x5E, '\x33', 'P');
    const ReplyResult result = Store(table, reply);

    QCOMPARE(result.label21, std::optional<std::string>("2"));
    const DeviceEntry &entry = table.entries[1];
    QCOMPARE(QString::fromStdString(entry.MacText), MacText(0x5E));
    // The whole 98-byte reply, first byte included, is stored at record offset 0.
    QCOMPARE(RecordSlice(entry, 0, 97), reply);
    QCOMPARE(RecordSlice(entry, 98, 3000), QByteArray(2903, '\0')); // the new row starts empty
    QCOMPARE(Q(entry.IdentBlock), QByteArray("SN-SHORT-REPLY-1"));
    // A short reply gives record version "1.2", while fragment 0 gives "1" in fragmentsFillRecord.
    QCOMPARE(QByteArray::fromStdString(entry.RecordVersion), QByteArray("1.2"));
}

void TestReception::fragmentsFillRecord()
{
    FoundDeviceTable table = FreshTable();
    const QByteArray fragments[] = {FullFragment(0x5E, 0), FullFragment(0x5E, 1),
                                    FullFragment(0x5E, 2)};
    for (const QByteArray &fragment : fragments) {
        QCOMPARE(Store(table, fragment).kind, ReplyResultKind::Stored);
    }

    const DeviceEntry &entry = table.entries[1];
    // Fragments are copied whole, headers included, one after another: 0 at 0..1007, 1 at
    // 1008..1989 and 2 at 1990..2834.
    QCOMPARE(RecordSlice(entry, 0, 2834), fragments[0] + fragments[1] + fragments[2]);
    QCOMPARE(RecordSlice(entry, 2835, 3000), QByteArray(166, '\0'));
    // The headers of fragments 1 and 2 are stored with them.
    QCOMPARE(RecordSlice(entry, 1008, 1015), QByteArray("P") + Mac(0x5E) + QByteArray(1, '\x01'));
    QCOMPARE(RecordSlice(entry, 1990, 1997), QByteArray("P") + Mac(0x5E) + QByteArray(1, '\x02'));
    // The ident block comes from bytes 26..41 of fragment 0.
    QCOMPARE(Q(entry.IdentBlock), QByteArray("SN-FRAGMENT-0001"));
    QCOMPARE(QByteArray::fromStdString(entry.RecordVersion), QByteArray("1"));
}

void TestReception::fragmentTailIgnored()
{
    FoundDeviceTable table = FreshTable();
    QByteArray fragment = FullFragment(0x5E, 1);
    // The 500 extra bytes go beyond fragment 1's full length of 982, so only the first 982 bytes
    // may reach the record.
    fragment += QByteArray(500, '\xEE');
    QCOMPARE(Store(table, fragment).kind, ReplyResultKind::Stored);

    const DeviceEntry &entry = table.entries[1];
    QCOMPARE(RecordSlice(entry, 1008, 1989), fragment.left(982));
    QCOMPARE(RecordSlice(entry, 1990, 3000), QByteArray(1011, '\0'));
    // Fragment 0 never arrived, so its part of the new row stays zero.
    QCOMPARE(RecordSlice(entry, 0, 1007), QByteArray(1008, '\0'));
}

// A fragment too short for what it must supply is refused before anything changes: the known
// device's row keeps every byte, an unknown device takes no row.
void TestReception::tooShortFragmentChangesNothing_data()
{
    QTest::addColumn<std::uint8_t>("macLast");
    QTest::addColumn<int>("number");

    for (int number = 0; number < 3; ++number) {
        const QByteArray name = "fragment " + QByteArray::number(number);
        // The name includes the fragment number, so every row name differs.
        QTest::newRow((name + " of a known device").constData()) << std::uint8_t(0x5E) << number;
        QTest::newRow((name + " of an unknown device").constData()) << std::uint8_t(0x61) << number;
    }
}

void TestReception::tooShortFragmentChangesNothing()
{
    QFETCH(std::uint8_t, macLast);
    QFETCH(int, number);

    FoundDeviceTable table = FreshTable();
    // Device 0x5E has all three fragments stored in row 1, while device 0x61 has never been seen.
    for (int i = 0; i < 3; ++i) {
        Store(table, FullFragment(0x5E, i));
    }
    const FoundDeviceTable before = table;

    QByteArray fragment = Fragment(macLast, number, kFragmentLengths[number] - 1);
    // Everything after the header is filled with 0xEE, so any partial copy into row 1 would make
    // SameTable fail.
    fragment.replace(8, fragment.size() - 8, QByteArray(fragment.size() - 8, '\xEE'));
    const ReplyResult result = Store(table, fragment);
    QCOMPARE(result.kind, ReplyResultKind::Error);
    QVERIFY(!result.newRow);
    QVERIFY(SameTable(table, before));
}

// A new discovery sets FoundCount to 0 without resetting rows: replies take rows 1, 2, ...
// again and overwrite them, even when a stale row further up holds the same MAC text.
void TestReception::rediscoveryReusesRows()
{
    FoundDeviceTable table = FreshTable();
    Store(table, ShortReply(0x5E));
    Store(table, ShortReply(0x60));
    // The count is set to 0 by hand, as a new discovery does.
    table.FoundCount = 0;

    // MAC 0x60 still sits in stale row 2, yet the reply takes row 1. This shows that the lookup
    // does not reach rows above FoundCount, and that the stale row 2 is left as it was.
    const ReplyResult result = Store(table, ShortReply(0x60, '\x44'));
    QCOMPARE(result.rowIndex, 1);
    QVERIFY(result.newRow);
    QCOMPARE(result.label21, std::optional<std::string>("2"));
    QCOMPARE(int(table.FoundCount), 1);
    QCOMPARE(QString::fromStdString(table.entries[1].MacText), MacText(0x60));
    QCOMPARE(QString::fromStdString(table.entries[2].MacText), MacText(0x60));
}

// Fragments of two devices in any order, after an earlier search left other devices' bytes in
// every row: one row per MAC, holding exactly the fragments that arrived and nothing else.
// Datagrams are written "A1" (device A, fragment 1).
void TestReception::arrivalOrders_data()
{
    QTest::addColumn<QStringList>("datagrams");
    QTest::newRow("2-1-0") << QStringList{"A2", "A1", "A0"};
    QTest::newRow("1-0-2") << QStringList{"A1", "A0", "A2"};
    QTest::newRow("1 only") << QStringList{"A1"};
    QTest::newRow("2 only") << QStringList{"A2"};
    QTest::newRow("0 lost") << QStringList{"A1", "A2"};
    QTest::newRow("duplicates") << QStringList{"A1", "A1", "A0", "A2", "A0", "A1"};
    QTest::newRow("two devices interleaved") << QStringList{"A1", "B2", "A0", "B0", "A2", "B1"};
    QTest::newRow("second device loses fragment 1") << QStringList{"B2", "A0", "B0", "A1"};
}

void TestReception::arrivalOrders()
{
    QFETCH(QStringList, datagrams);
    // Device A is MAC 0x5E and device B is MAC 0x60.
    const auto macOf = [](QChar device) { return std::uint8_t(device == 'A' ? 0x5E : 0x60); };

    FoundDeviceTable table = FreshTable();
    AdapterTable adapters;
    // An earlier search: device C in rows 1..3, with an adapter answer beside row 1.
    for (int row = 1; row <= 3; ++row) {
        // The stale rows have every byte set and the arrival bits 0x0F, so any byte, bit, version
        // or ident block that is not cleared when a row is taken again makes the checks below
        // fail.
        table.entries[row].MacText = MacText(0x70).toStdString();
        table.entries[row].DeviceRecord.fill(0x77);
        table.entries[row].IdentBlock.fill(0x77);
        table.entries[row].RecordVersion = "2";
        table.entries[row].arrived = 0x0F;
    }
    adapters.entries[1].MacText = MacText(0x70).toStdString();
    adapters.entries[1].AdapterRecord.fill(0x77);
    table.FoundCount = 0; // the rediscovery after an update keeps the rows

    QList<QChar> listed;
    for (const QString &d : datagrams) {
        const ReplyResult result = StoreDiscoveryReply(
            table, adapters, ToBytes(FullFragment(macOf(d[0]), d[1].digitValue())));
        QCOMPARE(result.kind, ReplyResultKind::Stored);
        // A device gets a new row only with its first datagram, and that row's index is its place
        // in the order of first arrival.
        QCOMPARE(result.newRow, !listed.contains(d[0]));
        if (result.newRow) {
            listed << d[0];
            QCOMPARE(result.rowIndex, int(listed.size()));
        }
    }
    QCOMPARE(int(table.FoundCount), int(listed.size()));

    for (int row = 1; row <= table.FoundCount; ++row) {
        const QChar device = listed[row - 1];
        const DeviceEntry &entry = table.entries[row];
        QCOMPARE(QString::fromStdString(entry.MacText), MacText(macOf(device)));
        // The expected record is all zeros except for each fragment that arrived, copied whole at
        // its placement offset.
        DeviceRecord expected{};
        std::uint8_t arrived = 0;
        for (int number = 0; number < 3; ++number) {
            if (!datagrams.contains(QString(device) + QString::number(number)))
                continue;
            const QByteArray f = FullFragment(macOf(device), number);
            std::copy(f.begin(), f.end(),
                      expected.begin() + kFragmentPlacements[number].recordOffset);
            // Fragment n sets bit 1 << n, so the arrivals "A1" and "A2" give 0b110, which is 6.
            arrived |= std::uint8_t(1 << number);
        }
        QVERIFY2(entry.DeviceRecord == expected, qPrintable(QString("row %1").arg(row)));
        QCOMPARE(int(entry.arrived), int(arrived));
        const bool hasFragment0 = arrived & kFragment0Arrived;
        // The version and ident block come only from fragment 0. Without it they must be empty or
        // zero, even though the stale row held "2" and 0x77 bytes.
        QCOMPARE(QByteArray::fromStdString(entry.RecordVersion), hasFragment0 ? "1" : "");
        QCOMPARE(Q(entry.IdentBlock),
                 hasFragment0 ? QByteArray("SN-FRAGMENT-0001") : QByteArray(16, '\0'));
        // Taking a row also clears the adapter entry beside it, so the stale 0x70 answer in
        // adapter row 1 must be gone.
        QVERIFY(adapters.entries[row].MacText.empty());
        QVERIFY(adapters.entries[row].AdapterRecord == AdapterRecord{});
    }
}

// Before a command is sent from a row: the row must be of this search, hold the listed MAC,
// and have received what the command sends back.
void TestReception::rowCheck_data()
{
    QTest::addColumn<QStringList>("datagrams"); // "S" a short reply of A, else as above
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<CommandKind>("kind");
    QTest::addColumn<RowCheck>("expected");

    const QString a = MacText(0x5E);
    const QString b = MacText(0x60);
    const auto write = CommandKind::WriteRecord;
    const auto reset = CommandKind::ResetDevice;
    const auto clear = CommandKind::ClearConfigBuffer;
    const auto adapter = CommandKind::AdapterUpdate;

    // As these rows show, a write needs fragments 0 and 1 or a short reply, a reset needs only
    // fragment 0, a clear fails without fragment 0, and an adapter update needs a stored adapter
    // answer.
    QTest::newRow("write, fragments 0 and 1")
        << QStringList{"A1", "A0"} << 1 << a << write << RowCheck::Ready;
    QTest::newRow("write, short reply") << QStringList{"S"} << 1 << a << write << RowCheck::Ready;
    QTest::newRow("write, fragment 1 lost")
        << QStringList{"A0", "A2"} << 1 << a << write << RowCheck::Incomplete;
    QTest::newRow("write, fragment 0 lost")
        << QStringList{"A1", "A2"} << 1 << a << write << RowCheck::Incomplete;
    QTest::newRow("reset, fragment 1 lost")
        << QStringList{"A0"} << 1 << a << reset << RowCheck::Ready;
    QTest::newRow("clear, fragment 0 lost")
        << QStringList{"A1"} << 1 << a << clear << RowCheck::Incomplete;
    // Row 1 holds A, so listing it as B gives OtherDevice.
    QTest::newRow("row listed as another device")
        << QStringList{"A0", "A1", "B0", "B1"} << 1 << b << write << RowCheck::OtherDevice;
    // With FoundCount 1, row 2 is outside this search; row 0 and an empty listed MAC also give
    // NoDevice.
    QTest::newRow("row beyond this search")
        << QStringList{"A0", "A1"} << 2 << a << write << RowCheck::NoDevice;
    QTest::newRow("row 0") << QStringList{"A0", "A1"} << 0 << a << reset << RowCheck::NoDevice;
    QTest::newRow("nothing listed")
        << QStringList{"A0", "A1"} << 1 << "" << write << RowCheck::NoDevice;
    QTest::newRow("adapter update without the adapter's answer")
        << QStringList{"S"} << 1 << a << adapter << RowCheck::Incomplete;
}

void TestReception::rowCheck()
{
    QFETCH(QStringList, datagrams);
    QFETCH(int, index);
    QFETCH(QString, listed);
    QFETCH(CommandKind, kind);
    QFETCH(RowCheck, expected);

    FoundDeviceTable table = FreshTable();
    AdapterTable adapters;
    for (const QString &d : datagrams) {
        const QByteArray datagram =
            d == "S" ? ShortReply(0x5E)
                     : FullFragment(d[0] == 'A' ? 0x5E : 0x60, d[1].digitValue());
        StoreDiscoveryReply(table, adapters, ToBytes(datagram));
    }
    const RowCheck check = CheckDeviceRow(table, adapters, index, listed.toStdString(), kind);
    QCOMPARE(check, expected);
    // The refusal text must be empty exactly when the check is Ready, and non-empty for every
    // refusal.
    QCOMPARE(RowRefusalText(check, listed.toStdString()).empty(), expected == RowCheck::Ready);
}

// The adapter update sends the adapter's own record: only when its answer names the listed MAC.
void TestReception::rowCheckAdapter()
{
    FoundDeviceTable table = FreshTable();
    AdapterTable adapters;
    StoreDiscoveryReply(table, adapters, ToBytes(ShortReply(0x5E)));
    StoreDiscoveryReply(table, adapters, ToBytes(ShortReply(0x60)));
    // The answer is kAdapterRecordSize zero bytes with the answer tag at byte 0 and A's MAC at
    // kAdapterRecordMacOffset; storing it is expected to return 1, the row that holds A.
    Bytes answer(kAdapterRecordSize, 0);
    answer[0] = kAdapterAnswerTag;
    const QByteArray mac = Mac(0x5E);
    std::copy(mac.begin(), mac.end(), answer.begin() + kAdapterRecordMacOffset);
    const std::vector<std::string> list{MacText(0x5E).toStdString(), MacText(0x60).toStdString()};
    QCOMPARE(StoreAdapterAnswer(adapters, table, list, answer), 1);

    const std::string a = MacText(0x5E).toStdString();
    QCOMPARE(CheckDeviceRow(table, adapters, 1, a, CommandKind::AdapterUpdate), RowCheck::Ready);
    // No answer was stored for B's row 2, so an adapter update from there is incomplete.
    QCOMPARE(
        CheckDeviceRow(table, adapters, 2, MacText(0x60).toStdString(), CommandKind::AdapterUpdate),
        RowCheck::Incomplete);
    // An adapter record whose own MAC no longer is the listed one (a stale answer) is refused.
    adapters.entries[1].AdapterRecord[kAdapterRecordMacOffset] ^= 0xFF;
    // Flipping the first MAC byte of the stored adapter record leaves row 1's MacText as it was,
    // yet the check now gives OtherDevice, so the adapter record's own MAC bytes are compared as
    // well.
    QCOMPARE(CheckDeviceRow(table, adapters, 1, a, CommandKind::AdapterUpdate),
             RowCheck::OtherDevice);
}

void TestReception::rowZeroTakesPartInLookup()
{
    FoundDeviceTable table = FreshTable();
    // Row 0 is given A's MAC by hand. The reply then updates row 0 with the label "1" and adds no
    // list item, since FoundCount stays 0.
    table.entries[0].MacText = MacText(0x5E).toStdString();
    const ReplyResult result = Store(table, ShortReply(0x5E));
    QCOMPARE(result.kind, ReplyResultKind::Stored);
    QCOMPARE(result.rowIndex, 0);
    QVERIFY(!result.newRow);
    QCOMPARE(result.label21, std::optional<std::string>("1"));
    QCOMPARE(int(table.FoundCount), 0);
}

void TestReception::fullTableRefusesNewDevice_data()
{
    QTest::addColumn<int>("lastRow");
    // lastRow sets how many rows new devices may take, and the table is reset after it is set.
    QTest::newRow("the window's 255 rows") << 255;
    QTest::newRow("one row") << 1;
    QTest::newRow("a segment of 4096") << 4096;
}

void TestReception::fullTableRefusesNewDevice()
{
    QFETCH(int, lastRow);
    FoundDeviceTable table;
    AdapterTable adapters;
    table.lastRow = lastRow;
    ResetFoundTables(table, adapters);
    for (int device = 1; device <= lastRow; ++device) {
        // The device number goes into MAC bytes 4 and 5 (reply bytes 60 and 61), so every device
        // has its own MAC up to 65535; for example, device 256 gives 0x01 0x00, which one byte
        // alone could not give for the 4096-row case.
        QByteArray reply = ShortReply(0);
        reply[60] = static_cast<char>(device >> 8);
        reply[61] = static_cast<char>(device & 0xFF);
        const ReplyResult result = Store(table, reply);
        QCOMPARE(result.rowIndex, device);
        QCOMPARE(QString::fromStdString(*result.label21), QString::number(device + 1));
    }
    QCOMPARE(int(table.FoundCount), lastRow);
    const FoundDeviceTable before = table;

    QByteArray newcomer = ShortReply(0);
    newcomer[60] = static_cast<char>((lastRow + 1) >> 8);
    newcomer[61] = static_cast<char>((lastRow + 1) & 0xFF);
    // Device lastRow + 1 has an unseen MAC and no free row, so it is refused and leaves the table
    // unchanged.
    const ReplyResult refused = Store(table, newcomer);
    QCOMPARE(refused.kind, ReplyResultKind::Error);
    QVERIFY(!refused.newRow);
    QVERIFY(SameTable(table, before));

    // Devices already listed still update their rows, the last and the first, each found by its
    // MAC address.
    for (const int device : {lastRow, 1}) {
        // The different fill makes this a real update of a row already held.
        QByteArray again = ShortReply(0, '\x55');
        again[60] = static_cast<char>(device >> 8);
        again[61] = static_cast<char>(device & 0xFF);
        const ReplyResult update = Store(table, again);
        QCOMPARE(update.kind, ReplyResultKind::Stored);
        QCOMPARE(update.rowIndex, device);
        QVERIFY(!update.newRow);
        QCOMPARE(QString::fromStdString(*update.label21), QString::number(device + 1));
    }
}

void TestReception::unallocatedTableRefuses_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::newRow("short reply") << ShortReply(0x5E);
    QTest::newRow("fragment 0") << FullFragment(0x5E, 0);
    QTest::newRow("fragment 1") << FullFragment(0x5E, 1);
}

void TestReception::unallocatedTableRefuses()
{
    QFETCH(QByteArray, datagram);
    FoundDeviceTable table; // never reset: no row has buffers
    const FoundDeviceTable before = table;
    const ReplyResult result = Store(table, datagram);
    QCOMPARE(result.kind, ReplyResultKind::Error);
    QVERIFY(!result.newRow);
    QVERIFY(SameTable(table, before));
}

void TestReception::resetFoundTables()
{
    FoundDeviceTable table = FreshTable();
    AdapterTable adapters;
    Store(table, ShortReply(0x5E));
    // Rows 0, 1 and 255 of both tables are dirtied, together with the counts, so the loop below
    // can show that the reset reaches all 256 rows and leaves the counts alone.
    table.entries[255].RecordVersion = "2";
    table.entries[255].IdentBlock.fill(0x12);
    table.entries[0].DeviceRecord.fill(0x34);
    adapters.entries[1].MacText = MacText(0x5E).toStdString();
    adapters.entries[255].AdapterRecord.fill(0x56);
    table.FoundCount = 7;
    table.SelectedDeviceIndex = 3;

    ResetFoundTables(table, adapters);

    QCOMPARE(int(table.entries.size()), 256);
    QCOMPARE(int(adapters.entries.size()), 256);
    // The designated initializer sets empty text, zeroed arrays and allocated true; arrived takes
    // its default, and SameEntry compares it too.
    const DeviceEntry empty{.MacText = {},
                            .IdentBlock = {},
                            .DeviceRecord = {},
                            .RecordVersion = {},
                            .allocated = true};
    for (int i = 0; i < 256; ++i) {
        QVERIFY2(SameEntry(table.entries[i], empty), qPrintable(QString::number(i)));
        QVERIFY(adapters.entries[i].MacText.empty());
        QVERIFY(adapters.entries[i].AdapterRecord == AdapterRecord{});
    }
    // Left to the discovery request and the list selection.
    QCOMPARE(int(table.FoundCount), 7);
    QCOMPARE(int(table.SelectedDeviceIndex), 3);
}

void TestReception::acknowledgement_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("accepted");

    const QByteArray ack = Acknowledgement();
    // The full form is 16 bytes (see Acknowledgement), and any bytes after it are accepted.
    QTest::newRow("sixteen bytes") << ack << true;
    QTest::newRow("bytes 16 and later hold anything") << ack + QByteArray("\xFF\x00xyz", 5) << true;
    QTest::newRow("longest datagram read") << ack + QByteArray(1984, '\x99') << true;
    // Bytes 1..6 may hold anything, since the MAC is not compared.
    QTest::newRow("MAC bytes are not compared")
        << QByteArray(ack).replace(1, 6, QByteArray(6, '\0')) << true;
    // The letters must match exactly, case included, and byte 0 must be P, byte 7 must be zero,
    // and at least 16 bytes must be present.
    QTest::newRow("last letter d") << QByteArray(ack).replace(15, 1, "d") << false;
    QTest::newRow("first letter lower case") << QByteArray(ack).replace(8, 1, "r") << false;
    QTest::newRow("fifteen bytes") << ack.left(15) << false;
    QTest::newRow("byte 0 not P") << QByteArray(ack).replace(0, 1, "Q") << false;
    QTest::newRow("byte 7 not zero") << QByteArray(ack).replace(7, 1, "\x01") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestReception::acknowledgement()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, accepted);
    QCOMPARE(IsAcknowledgement(ToBytes(datagram)), accepted);
}

// QTEST_APPLESS_MAIN runs the tests without a QApplication, since these functions need no event
// loop.
QTEST_APPLESS_MAIN(TestReception)

#include "test_reception.moc"
