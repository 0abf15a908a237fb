// The MAC address forms a user may type for DEVICE, in plans and for journal --device: colons,
// dashes (bytes of one or two digits), dots every four digits or none, in any case, read as the
// same twelve digits; anything near a MAC address but not one is refused. And what else names a
// device, by the typed text's form alone: a dotted quad its address, anything else its name.

#include "cli/device_report.h"

#include <QTest>

using namespace netvora::cli;

// Qt Test class with three data-driven tests: MAC address parsing, dotted-quad parsing, and
// matching typed text to a device.
class TestCliMacForms : public QObject
{
    Q_OBJECT

private slots:
    void digits_data();
    void digits();
    void dottedQuad_data();
    void dottedQuad();
    void namesDevice_data();
    void namesDevice();
};

void TestCliMacForms::digits_data()
{
    // In the digits column an empty string means the typed text is not a MAC address.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("digits"); // empty: no MAC address

    // Every accepted form becomes these twelve hex digits, upper case and without separators,
    // whatever the case and separators typed.
    const QString mac = "02005E1234AB";
    QTest::newRow("colons, as the tool lists it") << "02:00:5E:12:34:AB" << mac;
    QTest::newRow("colons, lower case") << "02:00:5e:12:34:ab" << mac;
    QTest::newRow("dashes") << "02-00-5E-12-34-AB" << mac;
    QTest::newRow("dots every four digits") << "0200.5e12.34ab" << mac;
    QTest::newRow("no separators") << "02005e1234Ab" << mac;

    // An address uses one separator style throughout: mixed colons and dashes, dots between single
    // bytes, and colons between four-digit groups all give an empty result.
    QTest::newRow("colons and dashes mixed") << "02:00-5E:12:34:AB"
                                             << "";
    QTest::newRow("dashes then a colon") << "02-00-5E-12-34:AB"
                                         << "";
    QTest::newRow("dots between bytes") << "02.00.5E.12.34.AB"
                                        << "";
    QTest::newRow("colons every four digits") << "0200:5E12:34AB"
                                              << "";
    // An address has exactly six bytes or twelve digits: five or seven bytes, eleven or thirteen
    // digits, and a letter beyond F are all refused.
    QTest::newRow("five bytes") << "02:00:5E:12:34"
                                << "";
    QTest::newRow("seven bytes") << "02:00:5E:12:34:AB:CD"
                                 << "";
    QTest::newRow("eleven digits") << "02005E1234A"
                                   << "";
    QTest::newRow("thirteen digits") << "02005E1234ABC"
                                     << "";
    QTest::newRow("a digit beyond F") << "02:00:5E:12:34:AG"
                                      << "";
    // A one-digit byte gets a leading zero, so "2:0:5e:10:0:2" becomes 02 00 5E 10 00 02, while a
    // three-digit byte is refused even when its first digit is 0.
    QTest::newRow("one-digit byte") << "2:00:5E:12:34:AB" << mac;
    QTest::newRow("one-digit bytes, lower case") << "2:0:5e:10:0:2"
                                                 << "02005E100002";
    QTest::newRow("three-digit byte") << "002:00:5E:12:34:AB"
                                      << "";
    // An empty byte, a trailing separator and surrounding spaces are all refused; the namesDevice
    // rows show that matching a device trims the text before it reaches this parser.
    QTest::newRow("an empty byte") << "02::5E:12:34:AB"
                                   << "";
    QTest::newRow("separator at the end") << "02:00:5E:12:34:AB:"
                                          << "";
    QTest::newRow("spaces around") << " 02:00:5E:12:34:AB"
                                   << "";
    // A dotted IPv4 address has four parts, not six bytes or four-digit groups, so it is never
    // taken for a MAC address.
    QTest::newRow("an IP address") << "192.168.1.20"
                                   << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCliMacForms::digits()
{
    QFETCH(QString, typed);
    QFETCH(QString, digits);
    // MacDigits gives an empty string for any text it refuses.
    QCOMPARE(MacDigits(typed), digits);
}

void TestCliMacForms::dottedQuad_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("address"); // empty: no dotted quad

    // The expected result is the address written again in canonical form, or an empty string when
    // the text is not a dotted quad.
    QTest::newRow("as listed") << "192.168.1.3"
                               << "192.168.1.3";
    // Each part is read as decimal even with leading zeros, so "001.010" becomes "1.10"; a part
    // above 255 or with four digits is refused.
    QTest::newRow("leading zeros, read in decimal") << "192.168.001.010"
                                                    << "192.168.1.10";
    QTest::newRow("a part over 255") << "192.168.1.256"
                                     << "";
    QTest::newRow("four digits") << "192.168.1.0003"
                                 << "";
    QTest::newRow("three parts") << "192.168.1"
                                 << "";
    // A sign, an empty part or a digit outside ASCII, such as the Arabic-Indic digit in the last
    // row, makes the text no dotted quad.
    QTest::newRow("a sign") << "192.168.1.+3"
                            << "";
    QTest::newRow("an empty part") << "192..1.3"
                                   << "";
    QTest::newRow("other digits") << QString::fromUtf8("192.168.1.\u0663") << "";
}

void TestCliMacForms::dottedQuad()
{
    QFETCH(QString, typed);
    QFETCH(QString, address);
    QCOMPARE(DottedQuad(typed), address);
}

void TestCliMacForms::namesDevice_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("names");
    // An empty name column keeps the fixture's default name "Rack 07"; a row that gives a name
    // replaces it.
    QTest::addColumn<QString>("name"); // the device's server name, when not "Rack 07"

    // The typed text is trimmed and then matched by its form: a MAC address in any accepted form,
    // with or without outer spaces, names the device when its twelve digits equal the device's.
    QTest::newRow("its MAC address as listed") << "02:00:5E:12:34:AB" << true << QString();
    QTest::newRow("its MAC address in another form") << "0200.5e12.34ab" << true << QString();
    QTest::newRow("its MAC address with spaces around")
        << " 02-00-5E-12-34-AB " << true << QString();
    QTest::newRow("another MAC address") << "02:00:5E:12:34:AC" << false << QString();
    QTest::newRow("its IP address") << "192.168.1.20" << true << QString();
    QTest::newRow("its IP address with spaces around") << "192.168.1.20 " << true << QString();
    QTest::newRow("another IP address") << "192.168.1.2" << false << QString();
    // A text that is no address is compared as a name exactly, with no trimming and no case
    // folding, so "rack 07", "Rack" and "Rack 07 " name nothing.
    QTest::newRow("its server name") << "Rack 07" << true << QString();
    QTest::newRow("its server name in other letters") << "rack 07" << false << QString();
    QTest::newRow("part of its server name") << "Rack" << false << QString();
    QTest::newRow("its server name with a space more") << "Rack 07 " << false << QString();
    // Both addresses are brought to canonical form before comparing, so leading zeros in the IP
    // address and one-digit MAC bytes still match.
    QTest::newRow("its IP address with leading zeros") << "192.168.001.020" << true << QString();
    QTest::newRow("its MAC address with one-digit bytes") << "2:0:5E:12:34:AB" << true << QString();
    QTest::newRow("nothing") << "" << false << QString();
    // The form decides what is compared: a text that reads as a MAC address or an IP address
    // never matches a server name, even one spelt exactly so.
    QTest::newRow("another MAC address, which is its name")
        << "024E43000009" << false << "024E43000009";
    QTest::newRow("another address, which is its name")
        << "192.168.1.99" << false << "192.168.1.99";
    // Typed as the device's MAC address, the text matches by address even though the device's own
    // name looks like a different MAC address.
    QTest::newRow("a name that reads as a MAC address, typed as its MAC address")
        << "02:00:5E:12:34:AB" << true << "024E43000009";
}

void TestCliMacForms::namesDevice()
{
    QFETCH(QString, typed);
    QFETCH(bool, names);
    // Every row uses one device with a fixed MAC and IP address; only the name can be changed by a
    // row.
    DeviceSummary device;
    device.mac = "02:00:5E:12:34:AB";
    device.ip = "192.168.1.20";
    device.name = "Rack 07";
    QFETCH(QString, name);
    if (!name.isEmpty())
        device.name = name;
    QCOMPARE(NamesDevice(typed, device), names);
}

QTEST_GUILESS_MAIN(TestCliMacForms)
#include "test_cli_mac_forms.moc"
