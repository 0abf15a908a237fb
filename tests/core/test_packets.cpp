// Tables of cases for the datagrams sent to the devices and their device-side parsers.

#include "core/protocol/adapter.h"
#include "core/protocol/found_devices.h"
#include "core/protocol/packets.h"
#include "core/record/device_record.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QTest>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

using namespace netvora;

namespace {

using Range = QPair<int, int>; // first and last offset, inclusive

// Copies a span of bytes into a QByteArray so packets and records can be compared and printed by
// QCOMPARE.
QByteArray Q(std::span<const std::uint8_t> bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

Bytes ToBytes(const QByteArray &bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

QByteArray Zeros(int count)
{
    return QByteArray(count, '\0');
}

// first and last are both inclusive: Slice(bytes, 174, 175) gives 2 bytes.
QByteArray Slice(const Bytes &bytes, int first, int last)
{
    return Q(std::span(bytes).subspan(first, last - first + 1));
}

QByteArray Slice(const DeviceRecord &record, int first, int last)
{
    return Q(std::span(record).subspan(first, last - first + 1));
}

// Writes the bytes one by one from offset on, covering offset..offset + size - 1 of the record.
void Put(DeviceRecord &record, int offset, const QByteArray &bytes)
{
    for (const char byte : bytes) {
        record.at(offset++) = static_cast<std::uint8_t>(byte);
    }
}

// These fixtures recur in every expected packet: the 22-byte signature, the 6-byte device
// identifier and the 16-byte ident block.
const QByteArray kSignature("Vantrel Datalinks Inc.");
const QByteArray kIdentifier = QByteArray::fromHex("DEADBEEF0102");
const QByteArray kIdent = QByteArray::fromHex("101112131415161718191A1B1C1D1E1F");

IdentBlockBytes Ident()
{
    IdentBlockBytes ident{};
    std::copy(kIdent.begin(), kIdent.end(), ident.begin());
    return ident;
}

// A record with the device identifier at 70..75 and, where asked, a first port block whose
// every byte differs from its neighbours' and a second block of 0xEE, so that every stamp and
// copy of the record write shows.
DeviceRecord RecordWithPorts(std::uint8_t serialPorts)
{
    // The record starts all zero, so only the identifier, the port count and the two blocks hold
    // other bytes.
    DeviceRecord record{};
    Put(record, kDeviceIdentifierOffset, kIdentifier);
    record[kSerialPortNumberOffset] = serialPorts;
    for (int i = 0; i < kPortBlockSize; ++i) {
        // Byte i of the first block is 0x10 + i, so FirstBlock(first, last) rebuilds any slice of
        // it from block offsets.
        record[kFirstPortBlockOffset + i] = static_cast<std::uint8_t>(0x10 + i);
        record[kSecondPortBlockOffset + i] = 0xEE;
    }
    return record;
}

// Bytes 0x10 + first .. 0x10 + last of the first port block fixture.
QByteArray FirstBlock(int first, int last)
{
    QByteArray bytes;
    for (int i = first; i <= last; ++i) {
        bytes += static_cast<char>(0x10 + i);
    }
    return bytes;
}

// A record whose bytes all differ from their neighbours, with a chosen serial port count.
DeviceRecord PatternRecord(std::uint8_t serialPorts)
{
    DeviceRecord record{};
    for (int i = 0; i < kRecordSize; ++i) {
        // Neighbouring bytes differ by 7 modulo 256, never by 0: i = 0 gives 3, i = 36 gives 255,
        // i = 37 wraps to 6.
        record[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
    }
    // The identifier and the port count overwrite the pattern afterwards.
    Put(record, kDeviceIdentifierOffset, kIdentifier);
    record[kSerialPortNumberOffset] = serialPorts;
    return record;
}

} // namespace

class TestPackets : public QObject
{
    Q_OBJECT

private slots:
    void discoveryRequest_data();
    void discoveryRequest();
    void isDiscoveryRequest_data();
    void isDiscoveryRequest();
    void remotePortFromText_data();
    void remotePortFromText();
    void commandKinds_data();
    void commandKinds();
    void commandPacket_data();
    void commandPacket();
    void setBaudPacket();
    void parseCommandPacket_data();
    void parseCommandPacket();
    void recordWriteLayout_data();
    void recordWriteLayout();
    void recordWriteChecksum_data();
    void recordWriteChecksum();
    void recordWriteRoundTrip_data();
    void recordWriteRoundTrip();
    void stampedRanges_data();
    void stampedRanges();
    void parseRecordWriteRejects_data();
    void parseRecordWriteRejects();
    void entryCommand_data();
    void entryCommand();
    void entryCommandRefused_data();
    void entryCommandRefused();
};

// Broadcast discovery sends the signature and a zero byte only to remote ports 8888 and 8890; any
// other port, 0 and negatives included, gets one zero byte. Direct discovery sends the request
// whatever the port, and reset yields no bytes.
void TestPackets::discoveryRequest_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("remotePort");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray request = kSignature + Zeros(1);
    const QByteArray lone = Zeros(1);
    const int broadcast = static_cast<int>(CommandKind::DiscoverBroadcast);
    const int direct = static_cast<int>(CommandKind::DiscoverDirect);

    QTest::newRow("broadcast to 8888") << broadcast << 8888 << request;
    QTest::newRow("broadcast to 8890") << broadcast << 8890 << request;
    QTest::newRow("broadcast to 8889 sends one zero byte") << broadcast << 8889 << lone;
    QTest::newRow("broadcast to 8880 sends one zero byte") << broadcast << 8880 << lone;
    QTest::newRow("broadcast to port 0") << broadcast << 0 << lone;
    QTest::newRow("broadcast to a negative port") << broadcast << -1 << lone;
    QTest::newRow("direct ignores the port field") << direct << 8889 << request;
    QTest::newRow("direct with a negative port field") << direct << -1 << request;
    QTest::newRow("reset is no discovery")
        << static_cast<int>(CommandKind::ResetDevice) << 8888 << QByteArray();
}

void TestPackets::discoveryRequest()
{
    QFETCH(int, kind);
    QFETCH(int, remotePort);
    QFETCH(QByteArray, expected);
    QCOMPARE(Q(BuildDiscoveryRequest(static_cast<CommandKind>(kind),
                                     static_cast<std::int16_t>(remotePort))),
             expected);
}

// Only the exact signature with one closing zero matches: length, letter case and the closing byte
// all count.
void TestPackets::isDiscoveryRequest_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("expected");

    QTest::newRow("the request") << kSignature + Zeros(1) << true;
    QTest::newRow("lone zero byte") << Zeros(1) << false;
    QTest::newRow("signature without closing zero") << kSignature << false;
    QTest::newRow("one byte too many") << kSignature + Zeros(2) << false;
    QTest::newRow("closing byte not zero") << kSignature + QByteArray("\x01", 1) << false;
    QTest::newRow("signature in lower case")
        << QByteArray("vantrel datalinks inc.") + Zeros(1) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestPackets::isDiscoveryRequest()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, expected);
    QCOMPARE(IsDiscoveryRequest(ToBytes(bytes)), expected);
}

// Accepted text is a decimal that fits a signed 16-bit integer once surrounding spaces are
// trimmed; 32768 and above, fractions, hexadecimal and inner spaces give no value.
void TestPackets::remotePortFromText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    QTest::newRow("discovery port") << QByteArray("8888") << true << 8888;
    QTest::newRow("spaces around") << QByteArray("  8890 ") << true << 8890;
    QTest::newRow("largest signed 16-bit") << QByteArray("32767") << true << 32767;
    QTest::newRow("negative fits") << QByteArray("-1") << true << -1;
    QTest::newRow("beyond signed 16-bit") << QByteArray("32768") << false << 0;
    QTest::newRow("a port above 32767") << QByteArray("40000") << false << 0;
    QTest::newRow("empty") << QByteArray("") << false << 0;
    QTest::newRow("spaces only") << QByteArray("   ") << false << 0;
    QTest::newRow("letter inside") << QByteArray("88a8") << false << 0;
    QTest::newRow("fraction") << QByteArray("8888.0") << false << 0;
    QTest::newRow("space inside") << QByteArray("88 88") << false << 0;
    QTest::newRow("hexadecimal") << QByteArray("0x22B8") << false << 0;
}

void TestPackets::remotePortFromText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const std::optional<std::int16_t> port = RemotePortFromText(text.toStdString());
    QCOMPARE(port.has_value(), valid);
    if (valid) {
        QCOMPARE(int(*port), value);
    }
}

// Each known kind maps to an endpoint, a source for its remote port, fixed ports and a failure
// message; for -1 and 9 no kind comes back and the other columns are never fetched.
void TestPackets::commandKinds_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("endpoint");
    QTest::addColumn<int>("remotePortSource");
    QTest::addColumn<int>("remotePort");
    QTest::addColumn<int>("localPort");
    QTest::addColumn<QByteArray>("failureMessage");

    const auto row = [](const char *name, int number, Endpoint endpoint, RemotePortSource source,
                        int remote, int local, const char *message) {
        QTest::newRow(name) << number << true << int(endpoint) << int(source) << remote << local
                            << QByteArray(message);
    };
    // Kind 0 takes its remote port from the port field, so its fixed remotePort is 0; kinds 1 to 4
    // use the fixed 8890.
    row("0 broadcast discovery", 0, Endpoint::UDP8888, RemotePortSource::PortField, 0, 8889,
        "C0:Failed to initial UDP connection! Please retry again.");
    row("1 direct discovery", 1, Endpoint::UDP8888, RemotePortSource::Fixed, 8890, 8891,
        "C1:Failed to initial UDP connection! Please retry again.");
    row("2 reset", 2, Endpoint::UDP8890, RemotePortSource::Fixed, 8890, 8882,
        "C2:Failed to initial UDP connection! Please retry again.");
    row("3 clear buffer", 3, Endpoint::UDP8890, RemotePortSource::Fixed, 8890, 8883,
        "C3:Failed to initial UDP connection! Please retry again.");
    row("4 record write says C5", 4, Endpoint::UDP8890, RemotePortSource::Fixed, 8890, 8884,
        "C5:Failed to initial UDP connection! Please retry again.");
    row("5 does nothing", 5, Endpoint::None, RemotePortSource::None, 0, 0, "");
    row("6 setbaud on the connected stream", 6, Endpoint::TCP5300Cmd, RemotePortSource::Connected,
        0, 0, "");
    row("7 adapter query", 7, Endpoint::UDPsck, RemotePortSource::None, 0, 0, "");
    row("8 adapter update", 8, Endpoint::UDPsck, RemotePortSource::None, 0, 0, "");
    QTest::newRow("-1 unknown") << -1 << false << 0 << 0 << 0 << 0 << QByteArray();
    QTest::newRow("9 unknown") << 9 << false << 0 << 0 << 0 << 0 << QByteArray();
}

void TestPackets::commandKinds()
{
    QFETCH(int, number);
    QFETCH(bool, known);
    const std::optional<CommandKind> kind =
        CommandKindFromNumber(static_cast<std::int16_t>(number));
    QCOMPARE(kind.has_value(), known);
    if (!known) {
        return;
    }
    QFETCH(int, endpoint);
    QFETCH(int, remotePortSource);
    QFETCH(int, remotePort);
    QFETCH(int, localPort);
    QFETCH(QByteArray, failureMessage);
    const CommandKindInfo &info = CommandKindDetails(*kind);
    QCOMPARE(int(info.kind), number);
    QCOMPARE(int(info.endpoint), endpoint);
    QCOMPARE(int(info.remotePortSource), remotePortSource);
    QCOMPARE(int(info.remotePort), remotePort);
    QCOMPARE(int(info.localPort), localPort);
    QCOMPARE(QByteArray::fromStdString(std::string(info.failureMessage)), failureMessage);
}

// A command datagram is the signature, two zero bytes, the ident block and the identifier (46
// bytes), then a 12-byte word and one closing zero: 59 bytes.
void TestPackets::commandPacket_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray head = kSignature + Zeros(2) + kIdent + kIdentifier;
    // "reset" takes 5 of the word's 12 bytes, so 7 zero bytes of padding follow before the closing
    // zero.
    QTest::newRow("reset") << QByteArray("reset") << head + QByteArray("reset") + Zeros(7 + 1);
    // "clrCfgBuf" fills 46..54; 55..58 stay zero.
    QTest::newRow("clrCfgBuf") << QByteArray("clrCfgBuf")
                               << head + QByteArray("clrCfgBuf") + Zeros(3 + 1);
    QTest::newRow("twelve characters fill the word")
        << QByteArray("ABCDEFGHIJKL") << head + QByteArray("ABCDEFGHIJKL") + Zeros(1);
    // Words longer than 12 characters are cut, so "ABCDEFGHIJKLMN" keeps ABCDEFGHIJKL.
    QTest::newRow("a longer word is cut")
        << QByteArray("ABCDEFGHIJKLMN") << head + QByteArray("ABCDEFGHIJKL") + Zeros(1);
}

void TestPackets::commandPacket()
{
    QFETCH(QByteArray, word);
    QFETCH(QByteArray, expected);
    // The pattern record supplies the identifier; because the compare is exact, none of its other
    // bytes may show up in the packet.
    DeviceRecord record = PatternRecord(1);
    const Bytes packet = BuildCommandPacket(Ident(), record, word.toStdString());
    QCOMPARE(int(packet.size()), 59);
    QCOMPARE(Q(packet), expected);
}

// setbaud puts a 6-byte tail after the 58 bytes of head and word, giving 64.
void TestPackets::setBaudPacket()
{
    const QByteArray expected = kSignature + Zeros(2) + kIdent + kIdentifier +
                                QByteArray("setbaud") + Zeros(5) +
                                QByteArray::fromHex("0A0100000000");
    const Bytes packet = BuildSetBaudPacket(Ident(), PatternRecord(1));
    QCOMPARE(int(packet.size()), 64);
    QCOMPARE(Q(packet), expected);
}

void TestPackets::parseCommandPacket_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("word");

    // The parser accepts exactly 59 bytes with zero padding after the word, or 64 bytes for
    // setbaud with its tail.
    const QByteArray head = kSignature + Zeros(2) + kIdent + kIdentifier;
    const QByteArray reset = head + QByteArray("reset") + Zeros(8);
    const QByteArray setBaud =
        head + QByteArray("setbaud") + Zeros(5) + QByteArray::fromHex("0A0100000000");

    QTest::newRow("reset") << reset << true << QByteArray("reset");
    QTest::newRow("clrCfgBuf") << head + QByteArray("clrCfgBuf") + Zeros(4) << true
                               << QByteArray("clrCfgBuf");
    QTest::newRow("setbaud") << setBaud << true << QByteArray("setbaud");

    QByteArray badSignature = reset;
    badSignature[0] = 'v';
    QByteArray markedAsWrite = reset;
    // Byte 22 follows the signature; 0x7F there is the record-write marker, so the command parser
    // refuses the datagram.
    markedAsWrite[22] = '\x7F';
    QByteArray trailingByte = reset;
    trailingByte[58] = '\x01';
    QByteArray junkAfterWord = reset;
    // Offset 52 lies in reset's zero padding (51..57), and any non-zero padding is refused.
    junkAfterWord[52] = 'x';
    QByteArray badTail = setBaud;
    badTail[59] = '\x02';
    QTest::newRow("one byte short") << reset.left(58) << false << QByteArray();
    QTest::newRow("one byte long") << reset + Zeros(1) << false << QByteArray();
    QTest::newRow("signature differs") << badSignature << false << QByteArray();
    QTest::newRow("record-write marker") << markedAsWrite << false << QByteArray();
    QTest::newRow("last byte not zero") << trailingByte << false << QByteArray();
    QTest::newRow("bytes after the word's padding") << junkAfterWord << false << QByteArray();
    QTest::newRow("setbaud tail differs") << badTail << false << QByteArray();
    // 64 bytes are accepted only for setbaud; the same tail after "reset" is refused.
    QTest::newRow("64 bytes carrying reset")
        << head + QByteArray("reset") + Zeros(7) + QByteArray::fromHex("0A0100000000") << false
        << QByteArray();
    QTest::newRow("empty") << QByteArray() << false << QByteArray();
}

void TestPackets::parseCommandPacket()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(QByteArray, word);
    const std::optional<ReceivedCommand> command = ParseCommandPacket(ToBytes(bytes));
    QCOMPARE(command.has_value(), valid);
    if (valid) {
        QCOMPARE(QByteArray::fromStdString(command->commandWord), word);
        QCOMPARE(Q(command->identBlock), kIdent);
        QCOMPARE(Q(command->identifier), kIdentifier);
    }
}

// Datagram offsets of the first record-write datagram: header, body mapping and the stamps of
// the two port blocks (197..308 and 309..420).
void TestPackets::recordWriteLayout_data()
{
    // The header is 22 signature bytes, 7F 00, the identifier and a datagram number: 31 bytes.
    // Datagram offset d holds record offset d - 23, so 197 is record 174.
    QTest::addColumn<int>("serialPorts");
    QTest::addColumn<int>("datagram");
    QTest::addColumn<int>("first");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray header = kSignature + QByteArray::fromHex("7F00") + kIdentifier;
    const QByteArray port4000 = QByteArray::fromHex("A00F");
    const QByteArray repeats = QByteArray::fromHex("A00FA00FA00FA00F");

    // The header, the port 1 stamp and the closing byte are the same for all four port counts.
    for (const int ports : {1, 0, 2, 255}) {
        const QByteArray tag = QByteArray::number(ports) + " port(s): ";
        QTest::newRow((tag + "first header").constData())
            << ports << 1 << 0 << header + QByteArray("\x01", 1);
        QTest::newRow((tag + "second header").constData())
            << ports << 2 << 0 << header + QByteArray("\x02", 1);
        // Block bytes 0 and 1 become 4000 with its low byte first, A0 0F, and block bytes 2..111
        // stay as the record held them.
        QTest::newRow((tag + "port 1 reads 4000 whatever the record held").constData())
            << ports << 1 << 197 << port4000 + FirstBlock(2, 111);
        QTest::newRow((tag + "second datagram closes with a zero byte").constData())
            << ports << 2 << 1006 << Zeros(1);
    }
    // With exactly one serial port the second block, datagram 309..420, goes out as the record
    // holds it, all 0xEE.
    QTest::newRow("1 port: second block is the record's own")
        << 1 << 1 << 309 << QByteArray(112, '\xEE');
    // For 0, 2 and 255 ports the second block becomes 4001 (A1 0F), then block 1's bytes 2..87,
    // then four copies of 4000 at block offsets 88..95, then block 1's bytes 96..111.
    for (const int ports : {0, 2, 255}) {
        const QByteArray tag = QByteArray::number(ports) + " port(s): ";
        QTest::newRow((tag + "second block is port 4001 and a copy of the first").constData())
            << ports << 1 << 309 << QByteArray::fromHex("A10F") + FirstBlock(2, 87);
        QTest::newRow((tag + "the copy is then overwritten at 397..404").constData())
            << ports << 1 << 397 << repeats + FirstBlock(96, 111);
    }
}

void TestPackets::recordWriteLayout()
{
    QFETCH(int, serialPorts);
    QFETCH(int, datagram);
    QFETCH(int, first);
    QFETCH(QByteArray, expected);
    const DeviceRecord record = RecordWithPorts(static_cast<std::uint8_t>(serialPorts));
    const RecordWriteDatagrams write = BuildRecordWrite(record);
    // 1031 is 31 header bytes and 1000 body bytes; 1007 is 31 header bytes, 974 body bytes (record
    // 1016..1989), a checksum at 1005 and a closing zero at 1006.
    QCOMPARE(int(write.first.size()), 1031);
    QCOMPARE(int(write.second.size()), 1007);
    const Bytes &bytes = datagram == 1 ? write.first : write.second;
    QCOMPARE(Slice(bytes, first, first + int(expected.size()) - 1), expected);
}

void TestPackets::recordWriteChecksum_data()
{
    // Each expected value is the sum of every body byte both datagrams send, stamps included, kept
    // to its low byte: 33326 - 130 * 256 = 46, and 502781 - 1964 * 256 = 253.
    QTest::addColumn<QList<Range>>("filled"); // record ranges set to 0xFF
    QTest::addColumn<int>("serialPorts");
    QTest::addColumn<int>("expected");

    // An empty record: only the serial port byte and the stamps count.
    QTest::newRow("single port, empty record") << QList<Range>() << 1 << 0xB0; // 1 + A0 + 0F
    // With 0 ports the stamps are 4000, 4001 and four more 4000s, and the sum 1051 drops to 1051 -
    // 4 * 256 = 27.
    QTest::newRow("two ports, empty record") << QList<Range>() << 0 << 27;     // 5 * 175 + 176
    // 0..7, 1008..1015 and 1990 onward lie outside both bodies, so filling them leaves the sum
    // unchanged.
    QTest::newRow("bytes that are not sent do not count")
        << QList<Range>{{0, 7}, {1008, 1015}, {1990, 3000}} << 1 << 0xB0;
    QTest::newRow("sum past 32767")
        << QList<Range>{{1016, 1145}} << 1 << 46; // 1 + 175 + 130 * 255 = 33326
    QTest::newRow("every sent byte 0xFF")
        << QList<Range>{{8, 1007}, {1016, 1989}} << 1 << 253; // 502781
}

void TestPackets::recordWriteChecksum()
{
    QFETCH(QList<Range>, filled);
    QFETCH(int, serialPorts);
    QFETCH(int, expected);
    DeviceRecord record{};
    for (const Range &range : filled) {
        std::fill(record.begin() + range.first, record.begin() + range.second + 1, 0xFF);
    }
    record[kSerialPortNumberOffset] = static_cast<std::uint8_t>(serialPorts);
    const RecordWriteDatagrams write = BuildRecordWrite(record);
    // The checksum is sent at offset 1005 of the second datagram, and RecordWriteChecksum must
    // compute the same value from the two datagrams.
    QCOMPARE(int(write.second.at(1005)), expected);
    QCOMPARE(int(RecordWriteChecksum(write.first, write.second)), expected);
}

// The bytes a record write changes by itself: port 1 when it is not 4000, the second port block
// of a device of several ports when it is not the copy; nothing in a record as a write left it.
void TestPackets::stampedRanges_data()
{
    QTest::addColumn<int>("serialPorts");
    QTest::addColumn<int>("port1");         // -1: the pattern's bytes
    QTest::addColumn<bool>("asWritten");    // the record as an earlier write left it
    QTest::addColumn<QList<int>>("ranges"); // first, last, first, last, ...

    // Port 1 lies at record 174..175, low byte first. 4000 needs no stamp, 5000 differs in both
    // bytes, and 4001 shares 4000's high byte, so only 174 changes.
    QTest::newRow("port 1 is 4000") << 1 << 4000 << false << QList<int>{};
    QTest::newRow("port 1 is 5000") << 1 << 5000 << false << QList<int>{174, 175};
    QTest::newRow("port 1 is 4001: only its low byte")
        << 1 << 4001 << false << QList<int>{174, 174};
    // RecordAsWritten returns the record as a write would leave it, so StampedRanges finds nothing
    // left to change, with one port or with several.
    QTest::newRow("one port, as written") << 1 << -1 << true << QList<int>{};
    QTest::newRow("two ports, as written") << 2 << -1 << true << QList<int>{};
}

void TestPackets::stampedRanges()
{
    QFETCH(int, serialPorts);
    QFETCH(int, port1);
    QFETCH(bool, asWritten);
    QFETCH(QList<int>, ranges);
    DeviceRecord record = PatternRecord(static_cast<std::uint8_t>(serialPorts));
    if (port1 >= 0) {
        // Port 1 is stored low byte first at kTcpUdpPortOffset, overwriting the pattern's two
        // bytes there.
        record[kTcpUdpPortOffset] = static_cast<std::uint8_t>(port1 & 0xFF);
        record[kTcpUdpPortOffset + 1] = static_cast<std::uint8_t>(port1 >> 8);
    }
    if (asWritten)
        record = RecordAsWritten(record);
    QList<int> found;
    for (const RecordRange &range : StampedRanges(record))
        found << range.first << range.last;
    QCOMPARE(found, ranges);
}

// Encode a record write, take it apart as a device would: the device ends up with exactly the
// bodies that were sent, stamps included, and keeps everything the write does not carry.
void TestPackets::recordWriteRoundTrip_data()
{
    QTest::addColumn<int>("serialPorts");
    QTest::newRow("single port") << 1;
    QTest::newRow("two ports") << 2;
}

void TestPackets::recordWriteRoundTrip()
{
    QFETCH(int, serialPorts);
    const DeviceRecord sent = PatternRecord(static_cast<std::uint8_t>(serialPorts));
    const RecordWriteDatagrams write = BuildRecordWrite(sent);

    // Byte 30 of each header numbers the datagram, 1 and then 2.
    QCOMPARE(RecordWriteDatagramNumber(write.first), std::optional<int>(1));
    QCOMPARE(RecordWriteDatagramNumber(write.second), std::optional<int>(2));

    DeviceRecord device{};
    // 0x5A marks every byte the write must not touch, and the slices below check that these bytes
    // stay.
    device.fill(0x5A);
    const std::optional<DeviceIdentifier> identifier =
        ParseRecordWrite(write.first, write.second, device);
    QVERIFY(identifier.has_value());
    QCOMPARE(Q(*identifier), kIdentifier);

    // The device takes datagram offsets 31..1030 as record 8..1007, stamps included, so this body
    // is compared with the datagram, not with the record.
    QCOMPARE(Slice(device, 8, 1007), Slice(write.first, 31, 1030));
    // The second body carries record 1016..1989 unstamped, equal to what was sent.
    QCOMPARE(Slice(device, 1016, 1989), Slice(sent, 1016, 1989));
    QCOMPARE(Slice(device, 0, 7), QByteArray(8, '\x5A'));
    QCOMPARE(Slice(device, 1008, 1015), QByteArray(8, '\x5A'));
    QCOMPARE(Slice(device, 1990, 3000), QByteArray(1011, '\x5A'));

    // Outside the stamped port blocks the body is the record unchanged.
    QCOMPARE(Slice(device, 8, 173), Slice(sent, 8, 173));
    // 174..397 are the two port blocks; the rest of the first body equals the sent record.
    QCOMPARE(Slice(device, 398, 1007), Slice(sent, 398, 1007));
}

void TestPackets::parseRecordWriteRejects_data()
{
    QTest::addColumn<int>("datagram"); // the datagram to damage
    QTest::addColumn<int>("offset");   // -1: cut the last byte instead
    QTest::addColumn<int>("value");

    // Offsets 0 (signature), 22 (marker), 24 (identifier), 30 (datagram number), 1005 (checksum)
    // and 1006 (closing zero) each belong to the header or trailer; 500 lies inside either body.
    QTest::newRow("body byte of the first changed") << 1 << 500 << 0x00;
    QTest::newRow("body byte of the second changed") << 2 << 500 << 0x00;
    QTest::newRow("checksum changed") << 2 << 1005 << 0x00;
    QTest::newRow("closing byte not zero") << 2 << 1006 << 0x01;
    QTest::newRow("identifier of the second differs") << 2 << 24 << 0x00;
    QTest::newRow("signature of the first differs") << 1 << 0 << int('v');
    QTest::newRow("marker of the second differs") << 2 << 22 << 0x00;
    QTest::newRow("first numbered 2") << 1 << 30 << 2;
    QTest::newRow("first cut short") << 1 << -1 << 0;
    QTest::newRow("second cut short") << 2 << -1 << 0;
}

void TestPackets::parseRecordWriteRejects()
{
    QFETCH(int, datagram);
    QFETCH(int, offset);
    QFETCH(int, value);
    // Two serial ports, so both port blocks are stamped before the damage.
    RecordWriteDatagrams write = BuildRecordWrite(PatternRecord(2));
    Bytes &damaged = datagram == 1 ? write.first : write.second;
    // pop_back removes the last byte, leaving the datagram one byte short: 1030 for the first,
    // 1006 for the second.
    if (offset < 0) {
        damaged.pop_back();
    } else {
        // Make sure the damage is a change.
        damaged.at(offset) = damaged.at(offset) == value ? value ^ 0xFF : value;
    }

    DeviceRecord device{};
    device.fill(0x5A);
    const DeviceRecord before = device;
    QVERIFY(!ParseRecordWrite(write.first, write.second, device).has_value());
    // Every refusal leaves the device record exactly as it was; nothing of the write is taken over
    // in part.
    QVERIFY(device == before);
}

void TestPackets::entryCommand_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<QByteArray>>("expected");

    // Row 1 is selected, the command names row 2: the ident block comes from row 1, the
    // identifier and the record from row 2.
    const QByteArray selectedIdent("SELECTED-IDENT-1");
    const QByteArray head = kSignature + Zeros(2) + selectedIdent + kIdentifier;
    QTest::newRow("reset") << int(CommandKind::ResetDevice)
                           << QList<QByteArray>{head + QByteArray("reset") + Zeros(8)};
    QTest::newRow("clear buffer") << int(CommandKind::ClearConfigBuffer)
                                  << QList<QByteArray>{head + QByteArray("clrCfgBuf") + Zeros(4)};
    QTest::newRow("setbaud") << int(CommandKind::SetBaud)
                             << QList<QByteArray>{head + QByteArray("setbaud") + Zeros(5) +
                                                  QByteArray::fromHex("0A0100000000")};
    // The record write uses row 2's record alone, so it equals BuildRecordWrite on that record:
    // two datagrams.
    const RecordWriteDatagrams write = BuildRecordWrite(PatternRecord(2));
    QTest::newRow("record write") << int(CommandKind::WriteRecord)
                                  << QList<QByteArray>{Q(write.first), Q(write.second)};
}

void TestPackets::entryCommand()
{
    QFETCH(int, kind);
    QFETCH(QList<QByteArray>, expected);
    FoundDeviceTable table;
    AdapterTable adapters;
    // Without this reset BuildEntryCommand refuses the table (see entryCommandRefused).
    ResetFoundTables(table, adapters);
    const QByteArray selectedIdent("SELECTED-IDENT-1");
    std::copy(selectedIdent.begin(), selectedIdent.end(), table.entries[1].IdentBlock.begin());
    // 0x11 in the selected row's record and 0x22 in row 2's ident block would appear in the
    // datagrams if the wrong row were read.
    table.entries[1].DeviceRecord.fill(0x11);
    table.entries[2].IdentBlock.fill(0x22);
    table.entries[2].DeviceRecord = PatternRecord(2);
    table.SelectedDeviceIndex = 1;

    const std::optional<std::vector<Bytes>> datagrams =
        BuildEntryCommand(table, static_cast<CommandKind>(kind), 2);
    QVERIFY(datagrams.has_value());
    QList<QByteArray> actual;
    for (const Bytes &datagram : *datagrams) {
        actual << Q(datagram);
    }
    QCOMPARE(actual, expected);
}

// Refused cases: a table never reset, an index or a selection of 256 or below zero, and kinds not
// built from a table, which are discovery, kind 5 and adapter update.
void TestPackets::entryCommandRefused_data()
{
    QTest::addColumn<bool>("allocated");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("kind");

    const int reset = int(CommandKind::ResetDevice);
    QTest::newRow("table never reset") << false << 1 << 1 << reset;
    QTest::newRow("index past the table") << true << 1 << 256 << reset;
    QTest::newRow("negative index") << true << 1 << -1 << reset;
    QTest::newRow("selection past the table") << true << 256 << 1 << reset;
    QTest::newRow("negative selection") << true << -1 << 1 << reset;
    // The selection is checked even for a record write, although its datagrams take nothing from
    // the selected row.
    QTest::newRow("record write with a bad selection")
        << true << 300 << 1 << int(CommandKind::WriteRecord);
    QTest::newRow("discovery is not built from the table")
        << true << 1 << 1 << int(CommandKind::DiscoverBroadcast);
    QTest::newRow("kind 5") << true << 1 << 1 << int(CommandKind::NoCommand);
    QTest::newRow("adapter update") << true << 1 << 1 << int(CommandKind::AdapterUpdate);
}

void TestPackets::entryCommandRefused()
{
    QFETCH(bool, allocated);
    QFETCH(int, selected);
    QFETCH(int, index);
    QFETCH(int, kind);
    FoundDeviceTable table;
    AdapterTable adapters;
    if (allocated) {
        ResetFoundTables(table, adapters);
    }
    // Set after any reset, so the row's selection replaces whatever ResetFoundTables left.
    table.SelectedDeviceIndex = static_cast<std::int16_t>(selected);
    QVERIFY(!BuildEntryCommand(table, static_cast<CommandKind>(kind), index).has_value());
}

QTEST_APPLESS_MAIN(TestPackets)

#include "test_packets.moc"
