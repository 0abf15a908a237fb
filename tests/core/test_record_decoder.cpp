// Tables of cases for decoding device records into parameter texts.

#include "core/record/device_record.h"
#include "core/record/record_decoder.h"

#include <QByteArray>
#include <QTest>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

using namespace netvora;
using namespace std::literals;

namespace {

// Copies a std::string into a QByteArray byte for byte, embedded zeros included. Texts holding
// zero or 0xFF bytes then compare exactly in QCOMPARE and print readably when a check fails.
QByteArray Bytes(const std::string &text)
{
    return QByteArray::fromStdString(text);
}

// Each byte is written through at(), and offset advances once per byte, so a list of N bytes fills
// offset to offset+N-1.
void Put(DeviceRecord &record, int offset, std::initializer_list<std::uint8_t> bytes)
{
    for (const std::uint8_t byte : bytes) {
        record.at(offset++) = byte;
    }
}

// Casts each char to uint8_t so bytes above 127 such as 0xE9 keep their value. No terminator is
// written, so a text that fills its field runs straight into the next field, as the truncation
// cases need.
void PutText(DeviceRecord &record, int offset, std::string_view text)
{
    for (const char c : text) {
        record.at(offset++) = static_cast<std::uint8_t>(c);
    }
}

void PutFragmentHeader(DeviceRecord &record, int offset, std::uint8_t number)
{
    // Byte 0 is 0x50, the segmented kind tag. Bytes 1..6 come back in the listing as the MAC
    // address 00:1A:2B:3C:4D:5E. The last byte is the number passed in: 0, 1 and 2 for the three
    // fragments.
    Put(record, offset, {0x50, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, number});
}

// A segmented record with every shown field set to a value that tells it apart from its
// neighbours, and a second port block that must never show.
DeviceRecord FullSegmentedRecord()
{
    // Starts all zero, so any byte not set below decodes as its zero value. The fields traced by
    // the listing are: DHCP at 9 (1 gives Enable), the 16-byte server name at 10, serial at 26,
    // password at 42, and IPv4 address, netmask and gateway as three 4-byte groups from 58. After
    // them come the serial port byte at 76, the 48-byte company name at 78, then model, hardware
    // ID and maker serial, 16 bytes apart from 126.
    DeviceRecord record{};
    PutFragmentHeader(record, 0, 0);
    Put(record, 9, {1});
    PutText(record, 10, "Rack-07 Uplink");
    PutText(record, 26, "HW-0012345");
    PutText(record, 42, "s3cret");
    Put(record, 58, {192, 168, 0, 17, 255, 255, 255, 0, 192, 168, 0, 1});
    Put(record, 70, {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02});
    Put(record, 76, {0x02, 1});
    PutText(record, 78, "Netvora Systems Ltd");
    PutText(record, 126, "KB-2400");
    PutText(record, 142, "HWID-77");
    // The maker serial ends at 173, just before the first port block. That block traces as
    // follows: port A0 0F is 4000, 177=12 gives 115200, 178,179 = 3,0 gives 8-1, and 182..185 give
    // 10.0.0.200. Timeout 00 01 reads 100, 190=0xC8 is 200, delimiters 0x13 and 0x10 read 13 and
    // 10, force transmit 50 02 reads 250, and 197=3 lists as 4 connections.
    PutText(record, 158, "TS-000981");
    // First port block, 174..197.
    Put(record, 174, {0xA0, 0x0F, 2,    12,   3,    0, 2,    1,    10,   0,    0, 200,
                      0xEE, 0xEE, 0x00, 0x01, 0xC8, 2, 0x13, 0x10, 0x50, 0x02, 1, 3});
    // Second port block, 286..309: different in every field.
    Put(record, 286, {0x34, 0x12, 1,    6,    2,    1, 4,    2,    172,  16,   0, 9,
                      0,    0,    0x30, 0x00, 0x0A, 5, 0x44, 0x45, 0x00, 0x09, 0, 6});
    // Fragments 1 and 2 start at 1008 and 1990. Fragment 2 carries the 8-byte version at 1998, the
    // date at 2006, Link-IN and Link-OUT at 2030 and 2031, and port status at 2058.
    PutFragmentHeader(record, 1008, 1);
    PutFragmentHeader(record, 1990, 2);
    PutText(record, 1998, "1.2.3");
    PutText(record, 2006, "2010/01/01");
    Put(record, 2030, {3, 4});
    Put(record, 2058, {1});
    return record;
}

// A device that answered fragment 0 only.
DeviceRecord Fragment0OnlyRecord()
{
    DeviceRecord record = FullSegmentedRecord();
    // Zeroes 1008..2834, since the end iterator is exclusive. This erases both later fragments and
    // the version, date, link and port status bytes they carried, while fragment 0 stays as built.
    std::fill(record.begin() + 1008, record.begin() + 2835, 0);
    return record;
}

// A 98-byte short reply, with leftovers of an earlier segmented record behind it.
DeviceRecord FullCompactRecord()
{
    // Compact layout: check code 0..7, hardware ID 8..23, serial 24..39, server name 40..55 and
    // MAC 56..61. IPv4 address, netmask and gateway take 62..73. The IPv6 address, netmask and
    // gateway take eight single bytes each, from 74 through 97.
    DeviceRecord record{};
    PutText(record, 0, "CK9F3A21");
    PutText(record, 8, "HWID-C1");
    PutText(record, 24, "SN12345678901234");
    PutText(record, 40, "Lab Switch");
    Put(record, 56, {0xAA, 0xBB, 0xCC, 0x00, 0x11, 0x22});
    Put(record, 62, {172, 16, 5, 9, 255, 255, 0, 0, 172, 16, 0, 1});
    // IPv6 address 74..81 stays zero.
    Put(record, 82, {255, 255, 255, 255, 255, 255, 255, 255});
    Put(record, 90, {254, 128, 0, 0, 0, 0, 0, 1});
    // Byte 98 and beyond, and 177 (the segmented baud-rate byte), must not reach the compact
    // listing. That is why slot 12 is expected empty and no leftover text shows.
    PutText(record, 98, "leftover");
    Put(record, 177, {12});
    return record;
}

DeviceRecord FilledRecord(std::uint8_t kindByte, std::uint8_t fill)
{
    DeviceRecord record{};
    // Fills every byte first, then overwrites byte 0, so the kind byte alone decides which decoder
    // List picks.
    record.fill(fill);
    record[0] = kindByte;
    return record;
}

// Fixture ids travel through QTest data columns as plain ints, and MakeFixture turns each back
// into a record.
enum Fixture
{
    FullSegmented,
    Fragment0Only,
    FullCompact,
    ZeroSegmented,
    FfSegmented,
    FfCompact,
};

DeviceRecord MakeFixture(int fixture)
{
    switch (fixture) {
    case FullSegmented:
        return FullSegmentedRecord();
    case Fragment0Only:
        return Fragment0OnlyRecord();
    case FullCompact:
        return FullCompactRecord();
    case ZeroSegmented:
        return FilledRecord(0x50, 0x00);
    case FfSegmented:
        return FilledRecord(0x50, 0xFF);
    // FfCompact and any other value land here: an all-0xFF record whose kind byte is not 0x50, so
    // List decodes it as compact.
    default:
        return FilledRecord(0xFF, 0xFF);
    }
}

// What the details listing does: byte 0 chooses the decoder.
ParameterTexts List(const DeviceRecord &record)
{
    ParameterTexts texts;
    // Every slot starts as "stale". A listing row that expects an empty text therefore proves the
    // decoder cleared that slot instead of leaving it alone.
    texts.fill("stale");
    if (RecordKindOf(record) == RecordKind::SegmentedRecord) {
        DecodeSegmentedRecord(record, texts);
    } else {
        DecodeCompactRecord(record, texts);
    }
    return texts;
}

// Marks slots so that a test can see which ones a call touched; the zero character shows
// whether the zero-removal step ran on a slot.
constexpr std::string_view kUntouched = "x\0y"sv;

// Every slot holds three characters: x, a zero, y. A slot that comes back as "xy" only had its
// zero removed. One still equal to kUntouched was not touched at all.
ParameterTexts UntouchedTexts()
{
    ParameterTexts texts;
    texts.fill(std::string(kUntouched));
    return texts;
}

} // namespace

// For each _data slot, QTest runs the matching slot once per row. Every QFETCH must use a name and
// type declared by that table's addColumn calls.
class TestRecordDecoder : public QObject
{
    Q_OBJECT

private slots:
    void recordKind_data();
    void recordKind();
    void clearBeyondCompactRecord();
    void listing_data();
    void listing();
    void segmentedField_data();
    void segmentedField();
    void compactField_data();
    void compactField();
    void valueText_data();
    void valueText();
    void singleCallTouchesOneSlot_data();
    void singleCallTouchesOneSlot();
    void offsetOutsideRangeIsNoOp_data();
    void offsetOutsideRangeIsNoOp();
    void compactListingClearsOtherSlots();
    void anyRecordDecodesSafely_data();
    void anyRecordDecodesSafely();
};

void TestRecordDecoder::recordKind_data()
{
    QTest::addColumn<int>("kindByte");
    QTest::addColumn<bool>("segmented");

    // Only the exact byte 0x50 counts as segmented. Its lower-case letter 0x70, its neighbour 0x51
    // and 0x50 with the high bit set all decode as compact.
    QTest::newRow("P") << 0x50 << true;
    QTest::newRow("zero") << 0x00 << false;
    QTest::newRow("p lower case") << 0x70 << false;
    QTest::newRow("next to P") << 0x51 << false;
    QTest::newRow("P with high bit") << 0xD0 << false;
    QTest::newRow("FF") << 0xFF << false;
}

void TestRecordDecoder::recordKind()
{
    QFETCH(int, kindByte);
    QFETCH(bool, segmented);
    DeviceRecord record{};
    record[kRecordKindOffset] = static_cast<std::uint8_t>(kindByte);
    const RecordKind expected = segmented ? RecordKind::SegmentedRecord : RecordKind::CompactRecord;
    QCOMPARE(RecordKindOf(record), expected);
}

void TestRecordDecoder::clearBeyondCompactRecord()
{
    DeviceRecord record{};
    record.fill(0xAB);
    // Every byte starts at 0xAB so each cleared byte shows. The expectation is that exactly
    // 98..2834 become zero, while the compact reply at 0..97 and the bytes after 2834 keep 0xAB.
    ClearBeyondCompactRecord(record);
    for (int offset = 0; offset < kRecordSize; ++offset) {
        // Only what a segmented record's fragments could have filled is cleared.
        const int expected = (offset >= 98 && offset <= 2834) ? 0x00 : 0xAB;
        QVERIFY2(record[offset] == expected, qPrintable(QString("offset %1").arg(offset)));
    }
}

void TestRecordDecoder::listing_data()
{
    QTest::addColumn<int>("fixture");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("expected");

    // Each row names a fixture, a slot and the exact bytes List must leave there. Slot meanings
    // differ by kind: slot 1 is the hardware serial for segmented records but the hardware ID for
    // compact ones.
    const auto row = [](const char *name, int fixture, int slot, const QByteArray &expected) {
        QTest::newRow(name) << fixture << slot << expected;
    };

    row("full: server name", FullSegmented, 0, "Rack-07 Uplink");
    row("full: serial (hardware)", FullSegmented, 1, "HW-0012345");
    row("full: password", FullSegmented, 2, "s3cret");
    row("full: DHCP", FullSegmented, 3, "Enable");
    row("full: IP address", FullSegmented, 4, "192.168.0.17");
    row("full: netmask", FullSegmented, 5, "255.255.255.0");
    row("full: gateway", FullSegmented, 6, "192.168.0.1");
    row("full: MAC address", FullSegmented, 7, "00:1A:2B:3C:4D:5E");
    row("full: version & date", FullSegmented, 8, "1.2.3 & 2010/01/01");
    // Table texts for the link bytes carry their index as a prefix, so Link-IN byte 3 lists as
    // "3)100/Full Duplex".
    row("full: Link-IN", FullSegmented, 9, "3)100/Full Duplex");
    row("full: hardware ID", FullSegmented, 10, "HWID-77");
    row("full: serial port", FullSegmented, 11, "2");
    row("full: baud rate", FullSegmented, 12, "115200");
    row("full: data/stop bits", FullSegmented, 13, "8-1");
    row("full: parity", FullSegmented, 14, "Odd");
    row("full: flow control", FullSegmented, 15, "RTS/CTS");
    row("full: protocol", FullSegmented, 16, "UDP");
    row("full: serial timeout", FullSegmented, 17, "100");
    row("full: TCP alive timeout", FullSegmented, 18, "200");
    row("full: connection mode", FullSegmented, 19, "Client (no HB)");
    row("full: first delimiter", FullSegmented, 20, "13");
    row("full: second delimiter", FullSegmented, 21, "10");
    row("full: force transmit", FullSegmented, 22, "250");
    row("full: port status", FullSegmented, 23, "Connected");
    row("full: TCP/UDP port", FullSegmented, 24, "4000");
    row("full: serial port mode", FullSegmented, 25, "RS485H");
    row("full: connection at", FullSegmented, 26, "Data Arrived");
    // The connection count is stored minus one, so byte 3 at offset 197 lists as 4.
    row("full: maximum connection", FullSegmented, 27, "4");
    row("full: remote IP", FullSegmented, 28, "10.0.0.200");
    row("full: model", FullSegmented, 29, "KB-2400");
    row("full: company name", FullSegmented, 30, "Netvora Systems Ltd");
    row("full: serial (maker)", FullSegmented, 31, "TS-000981");
    row("full: Link-OUT", FullSegmented, 32, "4)Link down");

    row("fragment 0 only: server name", Fragment0Only, 0, "Rack-07 Uplink");
    row("fragment 0 only: baud rate", Fragment0Only, 12, "115200");
    // With fragment 2 zeroed, version and date are empty but the " & " separator stays. The link
    // and port status bytes show their index-0 texts.
    row("fragment 0 only: version & date", Fragment0Only, 8, " & ");
    row("fragment 0 only: Link-IN", Fragment0Only, 9, "0)10/Half Duplex");
    row("fragment 0 only: Link-OUT", Fragment0Only, 32, "0)10/Half Duplex");
    row("fragment 0 only: port status", Fragment0Only, 23, "Not Connected");

    row("compact: server name", FullCompact, 0, "Lab Switch");
    row("compact: hardware ID", FullCompact, 1, "HWID-C1");
    row("compact: serial, 16 characters", FullCompact, 2, "SN12345678901234");
    row("compact: MAC address", FullCompact, 3, "AA:BB:CC:00:11:22");
    row("compact: IPv4 address", FullCompact, 4, "172.16.5.9");
    row("compact: IPv4 netmask", FullCompact, 5, "255.255.0.0");
    row("compact: IPv4 gateway", FullCompact, 6, "172.16.0.1");
    // IPv6 fields are listed as eight dotted decimal numbers, one per byte, so an all-zero address
    // becomes eight zeros.
    row("compact: IPv6 address all zero", FullCompact, 7, "0.0.0.0.0.0.0.0");
    row("compact: IPv6 netmask", FullCompact, 8, "255.255.255.255.255.255.255.255");
    row("compact: IPv6 gateway", FullCompact, 9, "254.128.0.0.0.0.0.1");
    row("compact: check code, 8 characters", FullCompact, 10, "CK9F3A21");
    // The compact listing must overwrite "stale" with an empty text here, even though byte 177
    // holds 12.
    row("compact: slot 12 stays empty", FullCompact, 12, "");

    // Only the tag is set: every field shows its zero value.
    row("zero: server name", ZeroSegmented, 0, "");
    row("zero: DHCP", ZeroSegmented, 3, "Disable");
    row("zero: IP address", ZeroSegmented, 4, "0.0.0.0");
    row("zero: MAC address", ZeroSegmented, 7, "00:00:00:00:00:00");
    row("zero: version & date", ZeroSegmented, 8, " & ");
    row("zero: serial port", ZeroSegmented, 11, "0");
    // Table fields decode index 0 as their first entry, so an empty record still shows 110 baud
    // and 5-1. Maximum connection shows 1 because it is the byte plus one.
    row("zero: baud rate", ZeroSegmented, 12, "110");
    row("zero: data/stop bits", ZeroSegmented, 13, "5-1");
    row("zero: serial timeout", ZeroSegmented, 17, "0");
    row("zero: TCP/UDP port", ZeroSegmented, 24, "0");
    row("zero: maximum connection", ZeroSegmented, 27, "1");

    // Every byte 0xFF: out-of-table values and the largest numbers.
    const QByteArray ff16(16, '\xFF');
    // Text fields copy 0xFF bytes unchanged, across their full widths: 16 bytes for the server
    // name, 48 for the company name.
    row("FF: server name", FfSegmented, 0, ff16);
    row("FF: company name", FfSegmented, 30, QByteArray(48, '\xFF'));
    // A byte outside its table becomes "Unknown (0x", two upper-case hex digits, then ")".
    row("FF: DHCP", FfSegmented, 3, "Unknown (0xFF)");
    row("FF: IP address", FfSegmented, 4, "255.255.255.255");
    row("FF: MAC address", FfSegmented, 7, "FF:FF:FF:FF:FF:FF");
    row("FF: version & date", FfSegmented, 8, QByteArray(8, '\xFF') + " & " + ff16);
    row("FF: Link-IN", FfSegmented, 9, "Unknown (0xFF)");
    row("FF: serial port", FfSegmented, 11, "255");
    row("FF: baud rate", FfSegmented, 12, "Unknown (0xFF)");
    // The pair 0xFF,0xFF is no data/stop key, so this slot is empty rather than Unknown.
    row("FF: data/stop bits", FfSegmented, 13, "");
    // 0xFFFF has no decimal hex digit, so it is read as binary 65535.
    row("FF: serial timeout", FfSegmented, 17, "65535");
    row("FF: TCP alive timeout", FfSegmented, 18, "255");
    row("FF: force transmit", FfSegmented, 22, "65535");
    row("FF: port status", FfSegmented, 23, "Unknown (0xFF)");
    row("FF: TCP/UDP port", FfSegmented, 24, "65535");
    // 0xFF is not made of decimal digits, so it reads as binary 255, and adding one gives 256.
    row("FF: maximum connection", FfSegmented, 27, "256");
    row("FF compact: check code", FfCompact, 10, QByteArray(8, '\xFF'));
    row("FF compact: IPv6 gateway", FfCompact, 9, "255.255.255.255.255.255.255.255");
}

void TestRecordDecoder::listing()
{
    QFETCH(int, fixture);
    QFETCH(int, slot);
    QFETCH(QByteArray, expected);
    const ParameterTexts texts = List(MakeFixture(fixture));
    QCOMPARE(Bytes(texts[slot]), expected);
}

// One field at a time, written into an otherwise empty segmented record.
void TestRecordDecoder::segmentedField_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("expected");

    const auto row = [](const char *name, int offset, const QByteArray &bytes, int slot,
                        const QByteArray &expected) {
        QTest::newRow(name) << offset << bytes << slot << expected;
    };

    // Text fields: zero padding and zeros inside are dropped; a full field has no terminator.
    row("text padded with zeros", 10, "ABC", 0, "ABC");
    // The s suffix builds a std::string that keeps the zero; a plain literal would end the text at
    // "AB".
    row("zero inside a text is dropped", 10, Bytes("AB\0CD"s), 0, "ABCD");
    // Only 10..25 belong to the server name. "next" lands at 26, in the serial field, and must not
    // reach slot 0.
    row("full text stops at the field end", 10, "0123456789ABCDEFnext", 0, "0123456789ABCDEF");
    row("text bytes above 127 kept", 10, "Caf\xE9", 0, "Caf\xE9");
    // The company name takes all 48 bytes 78..125. "model" lands at 126, the model field, so it
    // must not be appended.
    row("48-character company name", 78, QByteArray(48, 'c') + "model", 30, QByteArray(48, 'c'));

    // TCP/UDP port: 16 bits, low byte first.
    row("port 0xA0 0x0F", 174, Bytes("\xA0\x0F"s), 24, "4000");
    row("port low byte first", 174, Bytes("\x01\x00"s), 24, "1");
    row("port high byte", 174, Bytes("\x00\x01"s), 24, "256");

    // Table fields: the index is the byte value.
    row("DHCP 2 is unknown", 9, Bytes("\x02"s), 3, "Unknown (0x02)");
    row("baud 0", 177, Bytes("\x00"s), 12, "110");
    row("baud 9", 177, Bytes("\x09"s), 12, "28800");
    row("baud 10", 177, Bytes("\x0A"s), 12, "38400");
    row("baud 11", 177, Bytes("\x0B"s), 12, "57600");
    row("baud 12", 177, Bytes("\x0C"s), 12, "115200");
    row("baud 13", 177, Bytes("\x0D"s), 12, "230400");
    row("baud 14", 177, Bytes("\x0E"s), 12, "5787");
    row("baud 15 is unknown", 177, Bytes("\x0F"s), 12, "Unknown (0x0F)");
    // Baud is indexed by the raw byte, so 0x10 is index 16, past the 15 entries 0..14. Reading it
    // by digits would have given 10 and so 38400.
    row("baud 0x10 is unknown, not 38400", 177, Bytes("\x10"s), 12, "Unknown (0x10)");

    // Data/stop bits: data-bits byte first.
    row("data/stop 3,0", 178, Bytes("\x03\x00"s), 13, "8-1");
    row("data/stop 0,1", 178, Bytes("\x00\x01"s), 13, "5-1.5");
    row("data/stop 1,1", 178, Bytes("\x01\x01"s), 13, "6-2");
    row("data/stop 2,0", 178, Bytes("\x02\x00"s), 13, "7-1");
    row("data/stop 3,1", 178, Bytes("\x03\x01"s), 13, "8-2");
    row("data/stop 3,2 (as the editor writes 8-2)", 178, Bytes("\x03\x02"s), 13, "");
    row("data/stop 4,0", 178, Bytes("\x04\x00"s), 13, "");
    row("data/stop 1,0 reversed is not 0,1", 178, Bytes("\x01\x00"s), 13, "6-1");

    // Digit reading: decimal digits read as a decimal numeral, otherwise the binary value.
    row("serial port 0x05", 76, Bytes("\x05"s), 11, "5");
    row("serial port 0x10 reads 10", 76, Bytes("\x10"s), 11, "10");
    row("serial port 0x99 reads 99", 76, Bytes("\x99"s), 11, "99");
    row("serial port 0x0A is binary 10", 76, Bytes("\x0A"s), 11, "10");
    row("serial port 0x1F is binary 31", 76, Bytes("\x1F"s), 11, "31");
    // Two-byte fields are joined low byte first: 0x00,0x01 becomes 0x0100. Its digits 0100 are all
    // decimal, so it reads 100. Leading zeros are dropped, so 0x0005 reads 5.
    row("serial timeout 0x00 0x01 reads 100", 188, Bytes("\x00\x01"s), 17, "100");
    row("serial timeout 0x34 0x12 reads 1234", 188, Bytes("\x34\x12"s), 17, "1234");
    row("serial timeout leading zeros", 188, Bytes("\x05\x00"s), 17, "5");
    row("serial timeout 0x99 0x99", 188, Bytes("\x99\x99"s), 17, "9999");
    row("serial timeout 0x0F 0x00 is binary 15", 188, Bytes("\x0F\x00"s), 17, "15");
    // 0x03E8 contains an E, so it falls back to binary, which is 1000.
    row("serial timeout 0xE8 0x03 is binary 1000", 188, Bytes("\xE8\x03"s), 17, "1000");
    row("first delimiter 0x13 reads 13", 192, Bytes("\x13"s), 20, "13");
    row("first delimiter 0x0D is binary 13", 192, Bytes("\x0D"s), 20, "13");
    row("second delimiter 0x20 reads 20", 193, Bytes("\x20"s), 21, "20");
    row("second delimiter 0x0A is binary 10", 193, Bytes("\x0A"s), 21, "10");
    row("force transmit 0x50 0x02 reads 250", 194, Bytes("\x50\x02"s), 22, "250");
    row("force transmit 0xF4 0x01 is binary 500", 194, Bytes("\xF4\x01"s), 22, "500");
    // One is added after reading. 0x10 reads 10 and becomes 11; 0x0A is binary 10 and also becomes
    // 11.
    row("maximum connection 0", 197, Bytes("\x00"s), 27, "1");
    row("maximum connection 7", 197, Bytes("\x07"s), 27, "8");
    row("maximum connection 0x09", 197, Bytes("\x09"s), 27, "10");
    row("maximum connection 0x10 reads 10", 197, Bytes("\x10"s), 27, "11");
    row("maximum connection 0x0A is binary 10", 197, Bytes("\x0A"s), 27, "11");

    // TCP alive timeout is the plain byte value, unlike the digit-read fields.
    row("alive timeout 0x10 is 16", 190, Bytes("\x10"s), 18, "16");

    // The version takes 1998..2005, with the zeros after "1.2.3" as padding. The date starts at
    // 2006.
    row("version and date", 1998, Bytes("1.2.3\0\0\0"s + "2010/01/01"), 8, "1.2.3 & 2010/01/01");
    row("version of 8 characters, no date", 1998, "10.20.30", 8, "10.20.30 & ");
    // The literal is split after \0 because "\02" would otherwise be parsed as one octal escape
    // and the 2 would be lost.
    row("zero inside the version", 1998,
        Bytes("1.\0"
              "2"s),
        8, "1.2 & ");
    // Link-OUT is the byte at 2031, right after Link-IN at 2030.
    row("Link-OUT 2", 2031, Bytes("\x02"s), 32, "2)100/Half Duplex");
    row("Link-IN 5 is unknown", 2030, Bytes("\x05"s), 9, "Unknown (0x05)");
}

void TestRecordDecoder::segmentedField()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(int, slot);
    QFETCH(QByteArray, expected);

    DeviceRecord record{};
    // Calls DecodeSegmentedRecord directly, bypassing List. The tag is set so the record looks
    // like a real segmented one.
    record[kRecordKindOffset] = kSegmentedKindTag;
    PutText(record, offset, bytes.toStdString());
    ParameterTexts texts;
    DecodeSegmentedRecord(record, texts);
    QCOMPARE(Bytes(texts[slot]), expected);
}

// One field at a time, written into an otherwise empty compact record.
void TestRecordDecoder::compactField_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("expected");

    const auto row = [](const char *name, int offset, const QByteArray &bytes, int slot,
                        const QByteArray &expected) {
        QTest::newRow(name) << offset << bytes << slot << expected;
    };

    // The check code is 8 bytes wide. "hwid" lands at 8, the hardware ID field, and must not reach
    // slot 10.
    row("check code stops at 8 characters", 0, "ABCDEFGHhwid", 10, "ABCDEFGH");
    // The zero between H and W is dropped, the same as in segmented text fields.
    row("hardware ID", 8, Bytes("H\0W"s), 1, "HW");
    row("server name of 16 characters", 40, "0123456789abcdefXX", 0, "0123456789abcdef");
    row("MAC address", 56, Bytes("\xDE\xAD\xBE\xEF\x00\x01"s), 3, "DE:AD:BE:EF:00:01");
    row("IPv6 address of eight numbers", 74, Bytes("\xFE\x80\x00\x00\x00\x00\x00\x01"s), 7,
        "254.128.0.0.0.0.0.1");
    row("IPv6 gateway up to the last byte", 90, "\x01\x02\x03\x04\x05\x06\x07\x08", 9,
        "1.2.3.4.5.6.7.8");
    // Bytes at 98..105 lie past the 98-byte reply, so the gateway at 90..97 stays all zero.
    row("nothing beyond the short reply", 98, "\x01\x02\x03\x04\x05\x06\x07\x08", 9,
        "0.0.0.0.0.0.0.0");
}

void TestRecordDecoder::compactField()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(int, slot);
    QFETCH(QByteArray, expected);

    DeviceRecord record{};
    PutText(record, offset, bytes.toStdString());
    ParameterTexts texts;
    DecodeCompactRecord(record, texts);
    QCOMPARE(Bytes(texts[slot]), expected);
}

// ValueText gets a field offset and that field's bytes as hex text, and returns the table text for
// them.
void TestRecordDecoder::valueText_data()
{
    QTest::addColumn<int>("fieldOffset");
    QTest::addColumn<QByteArray>("hexText");
    QTest::addColumn<QByteArray>("expected");

    const auto row = [](const char *name, int fieldOffset, const QByteArray &hexText,
                        const QByteArray &expected) {
        QTest::newRow(name) << fieldOffset << hexText << expected;
    };

    // The last entry of every table, and the first index beyond it.
    row("DHCP 01", kDhcpOffset, "01", "Enable");
    row("DHCP 02", kDhcpOffset, "02", "Unknown (0x02)");
    row("protocol 01", kProtocolOffset, "01", "UDP");
    row("protocol 02", kProtocolOffset, "02", "Unknown (0x02)");
    row("connection mode 02", kConnectionModeOffset, "02", "Client (no HB)");
    row("connection mode 03", kConnectionModeOffset, "03", "Unknown (0x03)");
    row("baud 0E", kBaudRateOffset, "0E", "5787");
    row("baud 0F", kBaudRateOffset, "0F", "Unknown (0x0F)");
    row("parity 04", kParityOffset, "04", "Space");
    row("parity 05", kParityOffset, "05", "Unknown (0x05)");
    row("flow control 02", kFlowControlOffset, "02", "Xon/Xoff");
    row("flow control 03", kFlowControlOffset, "03", "Unknown (0x03)");
    row("serial port mode 05", kSerialModeOffset, "05", "Default");
    row("serial port mode 06", kSerialModeOffset, "06", "Unknown (0x06)");
    row("connection at 01", kConnectionAtOffset, "01", "Data Arrived");
    row("connection at 02", kConnectionAtOffset, "02", "Unknown (0x02)");
    row("Link-IN 04", kLinkInStatusOffset, "04", "4)Link down");
    row("Link-IN 05", kLinkInStatusOffset, "05", "Unknown (0x05)");
    row("Link-OUT 00", kLinkOutStatusOffset, "00", "0)10/Half Duplex");
    row("Link-OUT 05", kLinkOutStatusOffset, "05", "Unknown (0x05)");
    row("port status 01", kPortStatusOffset, "01", "Connected");
    row("port status 02", kPortStatusOffset, "02", "Unknown (0x02)");

    // Texts a device byte cannot produce.
    row("lower-case digits", kBaudRateOffset, "0a", "38400");
    // Text that does not parse is echoed unchanged inside the Unknown text, even when it is empty
    // or 400 characters long.
    row("bad digit", kDhcpOffset, "1G", "Unknown (0x1G)");
    row("empty text", kDhcpOffset, "", "Unknown (0x)");
    row("absurdly long text", kDhcpOffset, QByteArray(400, '0'),
        "Unknown (0x" + QByteArray(400, '0') + ")");

    // The data/stop key is the four upper-case hex digits of both bytes. Lower-case letters, or
    // too few digits, give an empty text.
    row("data/stop 0000", kDataBitsOffset, "0000", "5-1");
    row("data/stop 0101", kDataBitsOffset, "0101", "6-2");
    row("data/stop 0201", kDataBitsOffset, "0201", "7-2");
    row("data/stop 0301", kDataBitsOffset, "0301", "8-2");
    row("data/stop 0302", kDataBitsOffset, "0302", "");
    row("data/stop lower case is not a key", kDataBitsOffset, "030a", "");
    row("data/stop one byte only", kDataBitsOffset, "03", "");

    // A field with no table gives an empty text. So does the stop-bits byte, which only forms part
    // of the data/stop key.
    row("field without a table", kServerNameOffset, "00", "");
    row("stop-bits byte starts no field", kStopBitsOffset, "00", "");
    row("TCP/UDP port has no table", kTcpUdpPortOffset, "00", "");
}

void TestRecordDecoder::valueText()
{
    QFETCH(int, fieldOffset);
    QFETCH(QByteArray, hexText);
    QFETCH(QByteArray, expected);
    QCOMPARE(Bytes(ValueText(fieldOffset, hexText.toStdString())), expected);
}

// One decoder call rewrites at most one slot, and removes zero characters from the slot it
// worked on only: the field's slot, or slot 0 where no field starts.
void TestRecordDecoder::singleCallTouchesOneSlot_data()
{
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("expected");

    // Where no field starts, slot 0 comes back as "xy": its zero was removed and nothing was
    // written. The last offsets tried are 2833 for segmented records and 97 for compact ones.
    QTest::newRow("segmented: tag byte") << false << 0 << 0 << QByteArray("xy");
    QTest::newRow("segmented: uninterpreted byte 8") << false << 8 << 0 << QByteArray("xy");
    QTest::newRow("segmented: inside the server name") << false << 11 << 0 << QByteArray("xy");
    QTest::newRow("segmented: stop-bits byte") << false << 179 << 0 << QByteArray("xy");
    QTest::newRow("segmented: last offset") << false << 2833 << 0 << QByteArray("xy");
    QTest::newRow("segmented: DHCP") << false << 9 << 3 << QByteArray("Enable");
    QTest::newRow("segmented: server name") << false << 10 << 0 << QByteArray("Rack-07 Uplink");
    QTest::newRow("segmented: data/stop bits") << false << 178 << 13 << QByteArray("8-1");
    QTest::newRow("segmented: version") << false << 1998 << 8 << QByteArray("1.2.3 & 2010/01/01");
    QTest::newRow("segmented: port status") << false << 2058 << 23 << QByteArray("Connected");
    QTest::newRow("compact: check code") << true << 0 << 10 << QByteArray("CK9F3A21");
    QTest::newRow("compact: inside the check code") << true << 1 << 0 << QByteArray("xy");
    QTest::newRow("compact: server name") << true << 40 << 0 << QByteArray("Lab Switch");
    QTest::newRow("compact: last offset") << true << 97 << 0 << QByteArray("xy");
}

void TestRecordDecoder::singleCallTouchesOneSlot()
{
    QFETCH(bool, compact);
    QFETCH(int, offset);
    QFETCH(int, slot);
    QFETCH(QByteArray, expected);

    ParameterTexts texts = UntouchedTexts();
    if (compact) {
        // Only the field that starts at offset is decoded, into a texts array where every slot is
        // still untouched.
        DecodeCompactField(FullCompactRecord(), offset, texts);
    } else {
        DecodeRecordField(FullSegmentedRecord(), offset, texts);
    }
    // Every other slot must still hold its zero character, which shows that the removal step ran
    // on one slot only.
    for (int k = 0; k < kParameterSlotCount; ++k) {
        const QByteArray want = k == slot ? expected : Bytes(std::string(kUntouched));
        QVERIFY2(Bytes(texts[k]) == want, qPrintable(QString("slot %1").arg(k)));
    }
}

void TestRecordDecoder::offsetOutsideRangeIsNoOp_data()
{
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("offset");

    // Segmented offsets run 0..2833 and compact ones 0..97. Any offset outside these ranges, down
    // to INT_MIN and up to INT_MAX, must leave every slot exactly as it was.
    QTest::newRow("segmented: -1") << false << -1;
    QTest::newRow("segmented: 2834") << false << 2834;
    QTest::newRow("segmented: 3000") << false << 3000;
    QTest::newRow("segmented: 3001") << false << 3001;
    QTest::newRow("segmented: INT_MIN") << false << INT_MIN;
    QTest::newRow("segmented: INT_MAX") << false << INT_MAX;
    QTest::newRow("compact: -1") << true << -1;
    QTest::newRow("compact: 98") << true << 98;
    // 177 starts a segmented field but lies past the compact reply, so the compact decoder must
    // ignore it.
    QTest::newRow("compact: segmented field start") << true << 177;
    QTest::newRow("compact: INT_MAX") << true << INT_MAX;
}

void TestRecordDecoder::offsetOutsideRangeIsNoOp()
{
    QFETCH(bool, compact);
    QFETCH(int, offset);

    ParameterTexts texts = UntouchedTexts();
    if (compact) {
        DecodeCompactField(FullCompactRecord(), offset, texts);
    } else {
        DecodeRecordField(FullSegmentedRecord(), offset, texts);
    }
    // Comparing against a fresh UntouchedTexts checks every slot at once, zero characters
    // included.
    QCOMPARE(texts, UntouchedTexts());
}

// The compact listing leaves slots 11..32 empty, even after a segmented record filled them.
void TestRecordDecoder::compactListingClearsOtherSlots()
{
    ParameterTexts texts;
    // The segmented listing fills every slot first. The test then shows that the compact listing
    // clears those slots, not that they happened to be empty.
    DecodeSegmentedRecord(FullSegmentedRecord(), texts);
    DecodeCompactRecord(FullCompactRecord(), texts);
    QCOMPARE(Bytes(texts[kCompactServerNameSlot]), QByteArray("Lab Switch"));
    for (int k = kCompactSlotCount; k < kParameterSlotCount; ++k) {
        QVERIFY2(texts[k].empty(), qPrintable(QString("slot %1").arg(k)));
    }
}

// Whatever a device sends: every offset, in range or not, decodes without reading outside the
// record (the sanitizer build checks that), and after a listing no slot holds a zero character.
void TestRecordDecoder::anyRecordDecodesSafely_data()
{
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("all 0x00") << QByteArray(kRecordSize, '\0');
    QTest::newRow("all 0xFF") << QByteArray(kRecordSize, '\xFF');
    // "P" is byte 0x50, the segmented tag, so the rest of the record decodes through the segmented
    // tables at their largest values.
    QTest::newRow("tag then all 0xFF") << ("P" + QByteArray(kRecordSize - 1, '\xFF'));
    QByteArray counting(kRecordSize, '\0');
    QByteArray scrambled(kRecordSize, '\0');
    // A fixed seed gives the same scrambled record on every run. The unsigned multiply-and-add
    // wraps modulo 2^32, and state >> 24 keeps its top byte.
    std::uint32_t state = 12345;
    for (int i = 0; i < kRecordSize; ++i) {
        counting[i] = static_cast<char>(i % 256);
        state = state * 1103515245u + 12345u;
        scrambled[i] = static_cast<char>(state >> 24);
    }
    QTest::newRow("counting bytes") << counting;
    QTest::newRow("scrambled bytes") << scrambled;
}

void TestRecordDecoder::anyRecordDecodesSafely()
{
    QFETCH(QByteArray, content);
    DeviceRecord record{};
    // Copies the whole content, which is kRecordSize bytes, into the record.
    PutText(record, 0, content.toStdString());

    ParameterTexts texts;
    // The loop runs from 8 below 0 to 8 past the end, so both out-of-range sides are tried. Each
    // offset goes to both field decoders, and texts keeps whatever those calls wrote.
    for (int offset = -8; offset < kRecordSize + 8; ++offset) {
        DecodeRecordField(record, offset, texts);
        DecodeCompactField(record, offset, texts);
    }

    // Each listing runs over texts the field calls left behind, so it must replace or clean every
    // slot. After each listing, no slot may hold a zero character.
    for (const bool compact : {false, true}) {
        if (compact) {
            DecodeCompactRecord(record, texts);
        } else {
            DecodeSegmentedRecord(record, texts);
        }
        for (int k = 0; k < kParameterSlotCount; ++k) {
            QVERIFY2(
                texts[k].find('\0') == std::string::npos,
                qPrintable(QString("%1 slot %2").arg(compact ? "compact" : "segmented").arg(k)));
        }
    }
}

// Runs the tests without creating a QApplication. The .moc include supplies the Q_OBJECT code for
// a class declared in this .cpp.
QTEST_APPLESS_MAIN(TestRecordDecoder)
#include "test_record_decoder.moc"
