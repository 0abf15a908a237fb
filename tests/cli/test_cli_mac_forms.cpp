// The MAC address forms a user may type for DEVICE, in plans and for journal --device: colons,
// dashes, dots every four digits or none, in any case, read as the same twelve digits; anything
// near a MAC address but not one is refused. And what else names a device: its address and its
// server name.

#include "cli/device_report.h"

#include <QTest>

using namespace netvora::cli;

class TestCliMacForms : public QObject
{
    Q_OBJECT

private slots:
    void digits_data();
    void digits();
    void namesDevice_data();
    void namesDevice();
};

void TestCliMacForms::digits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("digits"); // empty: no MAC address

    const QString mac = "02005E1234AB";
    QTest::newRow("colons, as the tool lists it") << "02:00:5E:12:34:AB" << mac;
    QTest::newRow("colons, lower case") << "02:00:5e:12:34:ab" << mac;
    QTest::newRow("dashes") << "02-00-5E-12-34-AB" << mac;
    QTest::newRow("dots every four digits") << "0200.5e12.34ab" << mac;
    QTest::newRow("no separators") << "02005e1234Ab" << mac;

    QTest::newRow("colons and dashes mixed") << "02:00-5E:12:34:AB"
                                             << "";
    QTest::newRow("dashes then a colon") << "02-00-5E-12-34:AB"
                                         << "";
    QTest::newRow("dots between bytes") << "02.00.5E.12.34.AB"
                                        << "";
    QTest::newRow("colons every four digits") << "0200:5E12:34AB"
                                              << "";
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
    QTest::newRow("one-digit byte") << "2:00:5E:12:34:AB"
                                    << "";
    QTest::newRow("separator at the end") << "02:00:5E:12:34:AB:"
                                          << "";
    QTest::newRow("spaces around") << " 02:00:5E:12:34:AB"
                                   << "";
    QTest::newRow("an IP address") << "192.168.1.20"
                                   << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCliMacForms::digits()
{
    QFETCH(QString, typed);
    QFETCH(QString, digits);
    QCOMPARE(MacDigits(typed), digits);
}

void TestCliMacForms::namesDevice_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("names");

    QTest::newRow("its MAC address as listed") << "02:00:5E:12:34:AB" << true;
    QTest::newRow("its MAC address in another form") << "0200.5e12.34ab" << true;
    QTest::newRow("its MAC address with spaces around") << " 02-00-5E-12-34-AB " << true;
    QTest::newRow("another MAC address") << "02:00:5E:12:34:AC" << false;
    QTest::newRow("its IP address") << "192.168.1.20" << true;
    QTest::newRow("its IP address with spaces around") << "192.168.1.20 " << true;
    QTest::newRow("another IP address") << "192.168.1.2" << false;
    QTest::newRow("its server name") << "Rack 07" << true;
    QTest::newRow("its server name in other letters") << "rack 07" << false;
    QTest::newRow("part of its server name") << "Rack" << false;
    QTest::newRow("its server name with a space more") << "Rack 07 " << false;
    QTest::newRow("nothing") << "" << false;
}

void TestCliMacForms::namesDevice()
{
    QFETCH(QString, typed);
    QFETCH(bool, names);
    DeviceSummary device;
    device.mac = "02:00:5E:12:34:AB";
    device.ip = "192.168.1.20";
    device.name = "Rack 07";
    QCOMPARE(NamesDevice(typed, device), names);
}

QTEST_GUILESS_MAIN(TestCliMacForms)
#include "test_cli_mac_forms.moc"
