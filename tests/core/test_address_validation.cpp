// Tables of cases for the checks on typed dotted IPv4 addresses.

#include "core/validation/address.h"

#include <QByteArray>
#include <QTest>
#include <optional>

using namespace netvora;

class TestAddressValidation : public QObject
{
    Q_OBJECT

private slots:
    void addressChecks_data();
    void addressChecks();
    void parseDottedQuad_data();
    void parseDottedQuad();
    void addressSettings_data();
    void addressSettings();
};

// The three checks on the same texts: the search panel's network and device modes, and the
// dotted-quad test of the network settings.
void TestAddressValidation::addressChecks_data()
{
    // Each row gives one text and the expected answer of each of the three checks: network mode of
    // the search, device mode of the search and the plain dotted-quad test.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("network");
    QTest::addColumn<bool>("device");
    QTest::addColumn<bool>("dottedQuad");

    // In this first block every text is a well-formed dotted quad, so network mode and the
    // dotted-quad test accept all of them. Device mode refuses exactly the rows whose fourth part
    // is 0 or 255, whatever the other parts hold.
    QTest::newRow("network broadcast") << QByteArray("192.168.1.255") << true << false << true;
    QTest::newRow("limited broadcast") << QByteArray("255.255.255.255") << true << false << true;
    QTest::newRow("network address") << QByteArray("192.168.1.0") << true << false << true;
    QTest::newRow("all zeros") << QByteArray("0.0.0.0") << true << false << true;
    QTest::newRow("highest device") << QByteArray("192.168.1.254") << true << true << true;
    QTest::newRow("lowest device") << QByteArray("192.168.1.1") << true << true << true;
    QTest::newRow("only the fourth part is a host")
        << QByteArray("10.255.0.7") << true << true << true;
    QTest::newRow("leading zeros read in decimal")
        << QByteArray("010.001.002.003") << true << true << true;
    QTest::newRow("host 010 is ten") << QByteArray("192.168.1.010") << true << true << true;
    QTest::newRow("host 000") << QByteArray("192.168.1.000") << true << false << true;

    // From here every check refuses every text. A part must be one to three ASCII decimal digits
    // with a value from 0 to 255, with exactly four parts, no sign and no space anywhere.
    QTest::newRow("three parts") << QByteArray("192.168.1") << false << false << false;
    QTest::newRow("five parts") << QByteArray("192.168.1.1.1") << false << false << false;
    QTest::newRow("256 in the fourth part")
        << QByteArray("192.168.1.256") << false << false << false;
    QTest::newRow("256 in the first part") << QByteArray("256.168.1.1") << false << false << false;
    QTest::newRow("999") << QByteArray("192.999.1.1") << false << false << false;
    QTest::newRow("part -1") << QByteArray("192.168.-1.1") << false << false << false;
    QTest::newRow("plus sign") << QByteArray("+1.2.3.4") << false << false << false;
    QTest::newRow("empty part") << QByteArray("192.168..1") << false << false << false;
    QTest::newRow("trailing dot") << QByteArray("192.168.1.") << false << false << false;
    QTest::newRow("leading dot") << QByteArray(".168.1.1") << false << false << false;
    QTest::newRow("dots only") << QByteArray("...") << false << false << false;
    QTest::newRow("empty text") << QByteArray("") << false << false << false;
    // "0254" has the value 254, but its four digits break the three-digit limit. The digit count
    // is checked as well as the value.
    QTest::newRow("four digits, value in range")
        << QByteArray("192.168.1.0254") << false << false << false;
    QTest::newRow("letter in a part") << QByteArray("192.168.1.25a") << false << false << false;
    QTest::newRow("hexadecimal part") << QByteArray("0x0A.1.2.3") << false << false << false;
    QTest::newRow("exponent") << QByteArray("1e2.1.1.1") << false << false << false;
    QTest::newRow("space inside a part") << QByteArray("192.168.1. 1") << false << false << false;
    QTest::newRow("leading space") << QByteArray(" 192.168.1.1") << false << false << false;
    QTest::newRow("trailing space") << QByteArray("192.168.1.1 ") << false << false << false;
    QTest::newRow("non-ASCII digit") << QByteArray("\xd9\xa1.2.3.4") << false << false << false;
    // Device mode must validate the whole text, not only the host part, or this row would pass on
    // its good host 20.
    QTest::newRow("bad first part, good host")
        << QByteArray("x.168.1.20") << false << false << false;
}

void TestAddressValidation::addressChecks()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, network);
    QFETCH(bool, device);
    QFETCH(bool, dottedQuad);
    // The text is converted once, so all three functions see the same bytes, including any byte
    // that is not ASCII.
    const std::string value = text.toStdString();
    QCOMPARE(ValidateSearchAddress(value, SearchAddressMode::Network), network);
    QCOMPARE(ValidateSearchAddress(value, SearchAddressMode::Device), device);
    QCOMPARE(IsDottedQuad(value), dottedQuad);
}

void TestAddressValidation::parseDottedQuad_data()
{
    QTest::addColumn<QByteArray>("text");
    // A valid parse always yields four bytes, so an empty expected value can safely stand for "no
    // value".
    QTest::addColumn<QByteArray>("expected"); // empty: no value

    QTest::newRow("address") << QByteArray("10.1.2.3") << QByteArray::fromHex("0A010203");
    QTest::newRow("extremes") << QByteArray("0.255.0.255") << QByteArray::fromHex("00FF00FF");
    // Each part is read in decimal despite its zeros: 010, 000, 099 and 255 give 0x0A, 0x00, 0x63
    // and 0xFF.
    QTest::newRow("leading zeros")
        << QByteArray("010.000.099.255") << QByteArray::fromHex("0A0063FF");
    QTest::newRow("out of range") << QByteArray("10.1.2.300") << QByteArray();
    QTest::newRow("three parts") << QByteArray("10.1.2") << QByteArray();
}

void TestAddressValidation::parseDottedQuad()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    const std::optional<DottedQuad> octets = ParseDottedQuad(text.toStdString());
    QCOMPARE(octets.has_value(), !expected.isEmpty());
    if (octets) {
        // The first four bytes behind data() are read, so the comparison checks the octets and
        // their order.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(octets->data()), 4), expected);
    }
}

// What a device's address settings can sensibly hold: a netmask of contiguous ones, an address
// that is one device's (not 0.0.0.0, a broadcast or a multicast address), a gateway that may be
// 0.0.0.0 (none), and an address that is not its network's broadcast address.
void TestAddressValidation::addressSettings_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("mask");
    QTest::addColumn<bool>("contiguous");
    QTest::addColumn<bool>("deviceAddress"); // as the device's own address
    QTest::addColumn<bool>("gateway");
    QTest::addColumn<bool>("broadcast"); // of its network under the mask

    QTest::newRow("a host of a /24") << QByteArray("192.168.1.20") << QByteArray("255.255.255.0")
                                     << true << true << true << false;
    QTest::newRow("the /24's broadcast")
        << QByteArray("192.168.1.255") << QByteArray("255.255.255.0") << true << true << true
        << true;
    QTest::newRow(".255 inside a /23") << QByteArray("192.168.0.255") << QByteArray("255.255.254.0")
                                       << true << true << true << false;
    QTest::newRow("the /30's broadcast")
        << QByteArray("10.0.0.3") << QByteArray("255.255.255.252") << true << true << true << true;
    QTest::newRow("a /31 has no broadcast")
        << QByteArray("10.0.0.1") << QByteArray("255.255.255.254") << true << true << true << false;
    QTest::newRow("holes in the mask")
        << QByteArray("10.0.0.255") << QByteArray("255.0.255.0") << false << true << true << false;
    QTest::newRow("ones after a zero")
        << QByteArray("10.0.0.1") << QByteArray("0.255.255.255") << false << true << true << false;
    QTest::newRow("no mask at all")
        << QByteArray("10.0.0.1") << QByteArray("0.0.0.0") << true << true << true << false;
    QTest::newRow("zero address") << QByteArray("0.0.0.0") << QByteArray("255.255.255.0") << true
                                  << false << true << false;
    // With a mask of all ones there are no host bits, so no broadcast is expected. The address
    // itself is refused both as a device address and as a gateway.
    QTest::newRow("limited broadcast")
        << QByteArray("255.255.255.255") << QByteArray("255.255.255.255") << true << false << false
        << false;
    QTest::newRow("first multicast") << QByteArray("224.0.0.1") << QByteArray("255.255.255.0")
                                     << true << false << false << false;
    QTest::newRow("last multicast") << QByteArray("239.255.255.250") << QByteArray("255.255.255.0")
                                    << true << false << false << false;
    QTest::newRow("just past multicast")
        << QByteArray("240.0.0.1") << QByteArray("255.0.0.0") << true << true << true << false;
}

void TestAddressValidation::addressSettings()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, mask);
    QFETCH(bool, contiguous);
    QFETCH(bool, deviceAddress);
    QFETCH(bool, gateway);
    QFETCH(bool, broadcast);
    // The dereferences rely on every row's texts parsing. All address and mask texts in the table
    // are valid dotted quads.
    const DottedQuad a = *ParseDottedQuad(address.toStdString());
    const DottedQuad m = *ParseDottedQuad(mask.toStdString());
    QCOMPARE(IsContiguousNetmask(m), contiguous);
    // An empty optional means the address has no problem. The second argument is false for a
    // device's own address and true for a gateway.
    QCOMPARE(!UnicastAddressProblem(a, false).has_value(), deviceAddress);
    QCOMPARE(!UnicastAddressProblem(a, true).has_value(), gateway || a == DottedQuad{});
    QCOMPARE(IsNetworkBroadcast(a, m), broadcast);
}

// Builds a main with no application object that runs every private slot, and each _data slot's
// rows feed the slot of the same name.
QTEST_APPLESS_MAIN(TestAddressValidation)

#include "test_address_validation.moc"
