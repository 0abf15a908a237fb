// Ping: echo status texts, progress texts and the destination of a dotted address.

#include "core/service/ping_texts.h"

#include <QTest>

using namespace netvora;

// QtTest runs each private slot as a test function, and a slot named X_data fills a table whose
// rows X then runs one by one, reading each row's columns with QFETCH.
class TestPingTexts : public QObject
{
    Q_OBJECT

private slots:
    void statusText_data();
    void statusText();
    void progressTexts();
    void scanRange();
    void destination_data();
    void destination();
};

void TestPingTexts::statusText_data()
{
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QByteArray>("text");
    const std::pair<quint32, const char *> rows[] = {
        {0, "0 [ ip success ]"},
        {10, "10 [ ping timeout ]"},
        {11001, "11001 [ ip buf too_small ]"},
        {11002, "11002 [ ip dest net unreachable ]"},
        {11003, "11003 [ ip dest host unreachable ]"},
        {11004, "11004 [ ip dest prot unreachable ]"},
        {11005, "11005 [ ip dest port unreachable ]"},
        {11006, "11006 [ ip no resources ]"},
        {11007, "11007 [ ip bad option ]"},
        {11008, "11008 [ ip hw_error ]"},
        {11009, "11009 [ ip packet too_big ]"},
        {11010, "11010 [ ip req timed out ]"},
        {11011, "11011 [ ip bad req ]"},
        {11012, "11012 [ ip bad route ]"},
        {11013, "11013 [ ip ttl expired transit ]"},
        {11014, "11014 [ ip ttl expired reassem ]"},
        {11015, "11015 [ ip param_problem ]"},
        {11016, "11016 [ ip source quench ]"},
        {11017, "11017 [ ip option too_big ]"},
        {11018, "11018 [ ip bad destination ]"},
        {11019, "11019 [ ip addr deleted ]"},
        {11020, "11020 [ ip spec mtu change ]"},
        {11021, "11021 [ ip mtu_change ]"},
        {11022, "11022 [ ip unload ]"},
        {11023, "11023 [ ip addr added ]"},
        {11050, "11050 [ ip general failure ]"},
        {11255, "11255 [ ip pending ]"},
        // Codes next to the table's and at the ends of the range are unknown.
        {1, "1 [ unknown msg returned ]"},
        {11000, "11000 [ unknown msg returned ]"},
        {11024, "11024 [ unknown msg returned ]"},
        {11051, "11051 [ unknown msg returned ]"},
        {11256, "11256 [ unknown msg returned ]"},
        {4294967295u, "4294967295 [ unknown msg returned ]"},
    };
    // addRow names each row by its code through %u, so a failing case is reported by number, and
    // the names stay distinct because no code is listed twice.
    for (const auto &[code, text] : rows)
        QTest::addRow("%u", code) << code << QByteArray(text);
}

void TestPingTexts::statusText()
{
    QFETCH(quint32, code);
    QFETCH(QByteArray, text);
    // PingStatusText returns a std::string, and it is turned into a QByteArray so that QCOMPARE
    // can print both texts when they differ.
    QCOMPARE(QByteArray::fromStdString(PingStatusText(code)), text);
}

void TestPingTexts::progressTexts()
{
    // Each progress text is fixed wording followed by the address, and the done and step texts
    // also append the same text PingStatusText gives, so a change to the status table shows up
    // here too; the done text writes "status=" and the step text writes "Status=".
    QCOMPARE(PingOneStartText("192.168.1.5"), std::string("Scanning...192.168.1.5"));
    QCOMPARE(PingOneDoneText("192.168.1.5", 0),
             std::string("Scanning...Done. IP=192.168.1.5, status=0 [ ip success ]"));
    QCOMPARE(PingOneDoneText("10.0.0.1", 11010),
             std::string("Scanning...Done. IP=10.0.0.1, status=11010 [ ip req timed out ]"));
    QCOMPARE(PingRangeStepText("192.168.1.100", 11003),
             std::string("Scanning...192.168.1.100, Status=11003 [ ip dest host unreachable ]"));
}

void TestPingTexts::scanRange()
{
    // The scan range must run from .1 to .100 under kScanPrefix, and ScanAddress must append the
    // host number as plain decimal.
    QCOMPARE(ScanAddress(kScanPrefix, kScanFirst), std::string("192.168.1.1"));
    QCOMPARE(ScanAddress(kScanPrefix, kScanLast), std::string("192.168.1.100"));
}

void TestPingTexts::destination_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("address");
    QTest::newRow("dotted address, first part first")
        << QByteArray("192.168.1.5") << QByteArray::fromHex("c0a80105");
    // Any text that does not split into exactly four dot-separated parts, including one with a
    // trailing dot or an empty text, must give four zero bytes.
    QTest::newRow("three parts") << QByteArray("192.168.1") << QByteArray::fromHex("00000000");
    QTest::newRow("five parts") << QByteArray("192.168.1.5.7") << QByteArray::fromHex("00000000");
    QTest::newRow("trailing dot") << QByteArray("192.168.1.5.") << QByteArray::fromHex("00000000");
    QTest::newRow("empty text") << QByteArray("") << QByteArray::fromHex("00000000");
    // Each part keeps only its value mod 256: 256 gives 00, 300 gives 2c, 511 gives ff and 1000
    // gives e8.
    QTest::newRow("low 8 bits of each part")
        << QByteArray("256.300.511.1000") << QByteArray::fromHex("002cffe8");
    // 18446744073709551617 is 2^64 + 1, which is one more than a 64-bit unsigned value can hold;
    // the expected last byte 01 equals that number mod 256, so the parse must keep the low bits
    // rather than fail or saturate.
    QTest::newRow("long part does not overflow")
        << QByteArray("1.2.3.18446744073709551617") << QByteArray::fromHex("01020301");
    QTest::newRow("leading zeros are decimal")
        << QByteArray("010.001.000.099") << QByteArray::fromHex("0a010063");
    QTest::newRow("spaces around parts")
        << QByteArray(" 10 . 0.0 .1 ") << QByteArray::fromHex("0a000001");
    // In this row and the three after it, one bad part becomes 0 while the other three parts keep
    // their values, whether the part is empty, contains a letter, carries a sign or is written
    // with 0x.
    QTest::newRow("empty part is 0") << QByteArray("10..0.1") << QByteArray::fromHex("0a000001");
    QTest::newRow("part not a number is 0")
        << QByteArray("10.x.0.1") << QByteArray::fromHex("0a000001");
    QTest::newRow("signed part is 0")
        << QByteArray("10.-1.+2.1") << QByteArray::fromHex("0a000001");
    QTest::newRow("hexadecimal part is 0")
        << QByteArray("10.0x1F.0.1") << QByteArray::fromHex("0a000001");
}

void TestPingTexts::destination()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, address);
    // Only the first four bytes of the result are compared, in the order they come out.
    const auto bytes = PingDestination(text.toStdString());
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(bytes.data()), 4), address);
}

// QTEST_APPLESS_MAIN builds a main without a QApplication, which is enough because these functions
// need no event loop.
QTEST_APPLESS_MAIN(TestPingTexts)
#include "test_ping_texts.moc"
