// Which device netvora-cli reaches, against the simulator on the test LAN
// (tests/fixtures/devsim/cli_choice_lan.ini, answers held back up to 1.5 s): DEVICE is read by
// its form (a MAC address names MAC addresses only, a dotted quad addresses only, anything else
// names only), a name or an address must be unique among every device the whole search heard,
// a write that would give a device another device's address is refused with nothing sent, and a
// backup is restored from the section the user means, to a device of its own family only.

#include "support/cli_run.h"
#include "system/devsim_log.h"
#include "system/test_lan.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace netvora::systemtest;

namespace {

constexpr const char *kRackA = "02:00:5E:30:00:01";    // named "rack1", 192.168.1.31
constexpr const char *kRackB = "02:00:5E:30:00:02";    // named "rack1" too, 192.168.1.32
constexpr const char *kMacNamed = "02:00:5E:30:00:03"; // named "02005E300009", 192.168.1.33
constexpr const char *kIpNamed = "02:00:5E:30:00:04";  // named "192.168.1.99", 192.168.1.34

using Run = netvora::clitest::CliRun;
using netvora::clitest::RunCli;

} // namespace

class TestCliChoiceSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void deviceByItsForm_data();
    void deviceByItsForm();
    void addressOfAnotherDeviceIsRefused_data();
    void addressOfAnotherDeviceIsRefused();
    void backupOfSeveralDevices();
    void restoreToAnotherDevice_data();
    void restoreToAnotherDevice();

private:
    QTemporaryDir m_folder; // the program folder: the journal
};

void TestCliChoiceSystem::initTestCase()
{
    NETVORA_REQUIRE_TEST_LAN();
    QVERIFY(CommandsReceived() >= 0);
    qputenv("NETVORA_PROGRAM_FOLDER", m_folder.path().toLocal8Bit());
}

void TestCliChoiceSystem::deviceByItsForm_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("mac");  // empty: no device, exit status 1
    QTest::addColumn<QString>("told"); // what the message says when there is none

    QTest::newRow("a MAC address that is only another device's name")
        << "02005E300009" << QString() << "no device \"02005E300009\" answered";
    QTest::newRow("an address that is only another device's name")
        << "192.168.1.99" << QString() << "no device \"192.168.1.99\" answered";
    QTest::newRow("the device named so, by its MAC address")
        << "02005e300003" << kMacNamed << QString();
    QTest::newRow("a MAC address with one-digit bytes") << "2:0:5e:30:0:4" << kIpNamed << QString();
    QTest::newRow("an address with leading zeros") << "192.168.001.034" << kIpNamed << QString();
    QTest::newRow("a name two devices have, one answering late")
        << "rack1" << QString() << "2 devices answer to \"rack1\"";
}

void TestCliChoiceSystem::deviceByItsForm()
{
    QFETCH(QString, typed);
    QFETCH(QString, mac);
    QFETCH(QString, told);
    const Run run = RunCli({"show", typed, "--json"});
    if (mac.isEmpty()) {
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(told), qPrintable(run.err));
        return;
    }
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(run.out).object().value("mac").toString(), mac);
}

void TestCliChoiceSystem::addressOfAnotherDeviceIsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("set, the address of a device that answers late")
        << QStringList{"set", kRackA, "ip_address=192.168.1.32", "--yes"};
    QTest::newRow("set, in another form of the address")
        << QStringList{"set", kMacNamed, "ip_address=192.168.001.031", "--yes"};
}

void TestCliChoiceSystem::addressOfAnotherDeviceIsRefused()
{
    QFETCH(QStringList, arguments);
    const int before = CommandsReceived();
    const Run run = RunCli(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("already"), qPrintable(run.err));
    QCOMPARE(CommandsReceived(), before);
}

// A backup file keeps every device saved into it; restore takes the one named by --device and
// refuses to guess.
void TestCliChoiceSystem::backupOfSeveralDevices()
{
    const QString file = m_folder.filePath("racks.ini");
    QCOMPARE(RunCli({"backup", kRackA, file}).exitCode, 0);
    QCOMPARE(RunCli({"backup", kRackB, file}).exitCode, 0);
    const int before = CommandsReceived();

    const Run unnamed = RunCli({"restore", file, "--yes"});
    QCOMPARE(unnamed.exitCode, 2);
    QVERIFY2(unnamed.err.contains(kRackA) && unnamed.err.contains(kRackB), qPrintable(unnamed.err));
    const Run named = RunCli({"restore", file, "--device", "02-00-5e-30-00-01", "--yes"});
    QCOMPARE(named.exitCode, 0);
    QVERIFY2(named.out.contains(QByteArray(kRackA) + " already holds these values"),
             named.out.constData());
    const Run absent = RunCli({"restore", file, "--device", "02:00:5E:30:00:09", "--yes"});
    QCOMPARE(absent.exitCode, 2);
    QVERIFY2(absent.err.contains("holds no record of"), qPrintable(absent.err));
    QCOMPARE(CommandsReceived(), before);
}

void TestCliChoiceSystem::restoreToAnotherDevice_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("told");

    QTest::newRow("a KyraBox, from a LinkPuck's backup") << kIpNamed << "a LinkPuck";
    QTest::newRow("a device that would take the source's address") << kMacNamed << "already";
}

void TestCliChoiceSystem::restoreToAnotherDevice()
{
    QFETCH(QString, to);
    QFETCH(QString, told);
    const QString file = m_folder.filePath("rack-a.ini");
    QCOMPARE(RunCli({"backup", kRackA, file}).exitCode, 0);
    const int before = CommandsReceived();
    const Run run = RunCli({"restore", file, "--to", to, "--yes"});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(told), qPrintable(run.err));
    QCOMPARE(CommandsReceived(), before);
}

QTEST_GUILESS_MAIN(TestCliChoiceSystem)
#include "test_cli_choice_system.moc"
