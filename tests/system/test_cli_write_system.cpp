// netvora-cli's writes against the simulator on the test LAN
// (tests/fixtures/devsim/cli_write_lan.ini): "set" is verified by reading the record back, a
// device that acknowledges a write but restarts with its old record ends with status 1 and the
// difference, "restore" of a backup brings a device back to what it listed, and refused values
// and --dry-run send no command at all (the simulator's log shows every datagram it received).

#include "support/cli_run.h"
#include "system/devsim_harness.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace netvora::systemtest;

namespace {

constexpr const char *kPcAddress = "192.168.1.250";
constexpr const char *kTaking = "02:00:5E:20:00:01"; // takes what is written
constexpr const char *kGen2 = "02:00:5E:20:00:02";   // second-generation adapter
constexpr const char *kShort = "02:00:5E:20:00:03";  // answers in short form
constexpr const char *kStuck = "02:00:5E:20:00:04";  // keeps its old record
constexpr int kWriteBoundMs = 60000;                 // a verified write takes a few seconds

using Run = netvora::clitest::CliRun;
using netvora::clitest::RunCli;

// The commands the simulator received so far: clears, record writes, resets, adapter updates.
int CommandsReceived()
{
    QFile log(qEnvironmentVariable("NETVORA_DEVSIM_LOG"));
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression command(
        "^RX \\d+ \\d+ \\S+ \\S+ (1031|1007|\\d+ .*(636C7243666742756600|726573657400|"
        "5570646174654C4D))");
    int count = 0;
    for (const QByteArray &line : log.readAll().split('\n'))
        count += command.match(QString::fromLatin1(line)).hasMatch() ? 1 : 0;
    return count;
}

QJsonObject JsonOf(const Run &run)
{
    return QJsonDocument::fromJson(run.out).object();
}

// The listed values of a device, slot by slot, as "show --json" gives them.
QStringList Values(const QString &device)
{
    const Run run = RunCli({"show", device, "--json"});
    QStringList values;
    for (const QJsonValue &parameter : JsonOf(run).value("parameters").toArray())
        values << parameter.toObject().value("value").toString();
    return values;
}

} // namespace

class TestCliWriteSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedValuesSendNothing_data();
    void refusedValuesSendNothing();
    void dryRunSendsNothing();
    void setIsVerified_data();
    void setIsVerified();
    void writeNotTakenIsReported();
    void restoreBringsBackTheBackup();
};

void TestCliWriteSystem::initTestCase()
{
    if (!qEnvironmentVariableIsSet("TEST_LAN_DEV_EXEC") ||
        !QNetworkInterface::allAddresses().contains(QHostAddress(QString(kPcAddress))))
        QSKIP("needs the test LAN: run through scripts/test-lan (ctest does)");
    const QString ready = qEnvironmentVariable("NETVORA_DEVSIM_READY");
    QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(ready); }, kPatienceMs),
             "the simulator on the device side did not get ready");
    QVERIFY(CommandsReceived() >= 0);
}

void TestCliWriteSystem::refusedValuesSendNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named"); // what the message must name

    QTest::newRow("address of three parts")
        << QStringList{"set", kTaking, "ip_address=10.0.0", "--yes"}
        << "ip_address (slot 4) \"10.0.0\"";
    QTest::newRow("one bad value among good ones")
        << QStringList{"set", kTaking, "server_name=Fine", "baud_rate=1234", "--yes"}
        << "baud_rate (slot 12) \"1234\": not one of";
    QTest::newRow("name cut to its field")
        << QStringList{"set", kTaking, "server_name=ABCDEFGHIJKLMNOPQ", "--yes"}
        << "at most 16 characters";
    QTest::newRow("read-only slot") << QStringList{"set", kTaking, "7=00:00:00:00:00:00", "--yes"}
                                    << "mac_address (slot 7) \"00:00:00:00:00:00\": read-only";
    QTest::newRow("not Latin-1") << QStringList{"set", kTaking, "server_name=Hall\u20AC", "--yes"}
                                 << "not Latin-1";
    QTest::newRow("beyond a second-generation adapter's update")
        << QStringList{"set", kGen2, "baud_rate=9600", "--yes"} << "second-generation";
    QTest::newRow("short form") << QStringList{"set", kShort, "server_name=x", "--yes"}
                                << "short form";
    QTest::newRow("no terminal and no --yes")
        << QStringList{"set", kTaking, "server_name=Asked"} << "--yes";
    QTest::newRow("reset without --yes") << QStringList{"reset", kTaking} << "--yes";
}

void TestCliWriteSystem::refusedValuesSendNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    const int before = CommandsReceived();
    const Run run = RunCli(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(named), qPrintable(run.err));
    QCOMPARE(CommandsReceived(), before);
}

void TestCliWriteSystem::dryRunSendsNothing()
{
    const int before = CommandsReceived();
    const Run run = RunCli({"set", kTaking, "server_name=Dry", "--dry-run"});
    QCOMPARE(run.exitCode, 0);
    for (const char *shown : {"server_name (slot 0)", "\"Dry\"", "clear: UDP to", ":8890",
                              "record write 1/2", "1031 bytes", "record write 2/2", "reset"})
        QVERIFY2(run.out.contains(shown), run.out.constData());
    const Run json = RunCli({"set", kTaking, "server_name=Dry", "--dry-run", "--json"});
    QCOMPARE(JsonOf(json).value("result").toString(), QString("dry_run"));
    QCOMPARE(JsonOf(json).value("datagrams").toArray().size(), 4);
    QCOMPARE(CommandsReceived(), before);
    QCOMPARE(Values(kTaking).value(0), QString("Puck-Door"));
}

void TestCliWriteSystem::setIsVerified_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("assignments");
    QTest::addColumn<QList<int>>("slotNumbers");
    QTest::addColumn<QStringList>("values"); // as the device lists them afterwards

    QTest::newRow("record write, by keys and a slot number")
        << QString(kTaking)
        << QStringList{"server_name=Hall-A", "baud_rate=115200", "5=255.255.0.0"}
        << QList<int>{0, 12, 5} << QStringList{"Hall-A", "115200", "255.255.0.0"};
    QTest::newRow("an address in another form")
        << QString("Hall-A") << QStringList{"gateway=192.168.001.254"} << QList<int>{6}
        << QStringList{"192.168.1.254"};
    QTest::newRow("adapter update") << QString(kGen2) << QStringList{"server_name=Gen2-New"}
                                    << QList<int>{0} << QStringList{"Gen2-New"};
}

void TestCliWriteSystem::setIsVerified()
{
    QFETCH(QString, device);
    QFETCH(QStringList, assignments);
    QFETCH(QList<int>, slotNumbers);
    QFETCH(QStringList, values);
    const QStringList before = Values(device);
    QVERIFY(!before.isEmpty());
    const Run run = RunCli(
        QStringList{"set", device} + assignments + QStringList{"--yes", "--json"}, kWriteBoundMs);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QJsonObject result = JsonOf(run);
    QCOMPARE(result.value("result").toString(), QString("verified"));
    QCOMPARE(result.value("changes").toArray().size(), slotNumbers.size());
    QVERIFY(result.value("differences").toArray().isEmpty());
    // Read once more, by MAC: the new values and nothing else changed.
    QStringList expected = before;
    for (qsizetype k = 0; k < slotNumbers.size(); ++k)
        expected[slotNumbers[k]] = values[k];
    QCOMPARE(Values(result.value("mac").toString()), expected);
}

void TestCliWriteSystem::writeNotTakenIsReported()
{
    const Run run = RunCli({"set", kStuck, "server_name=New", "--yes", "--json"}, kWriteBoundMs);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("does not hold what was written"), qPrintable(run.err));
    const QJsonObject result = JsonOf(run);
    QCOMPARE(result.value("result").toString(), QString("not_verified"));
    const QJsonArray differences = result.value("differences").toArray();
    QCOMPARE(differences.size(), 1);
    QCOMPARE(differences[0].toObject(),
             (QJsonObject{
                 {"slot", 0}, {"key", "server_name"}, {"wanted", "New"}, {"got", "Rack-Stuck"}}));
}

void TestCliWriteSystem::restoreBringsBackTheBackup()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("door.ini");
    const QStringList original = Values(kTaking);
    QVERIFY(!original.isEmpty());
    const Run backup = RunCli({"backup", kTaking, file});
    QVERIFY2(backup.exitCode == 0, qPrintable(backup.err));

    const Run changed =
        RunCli({"set", kTaking, "server_name=Changed", "parity=Odd", "--yes"}, kWriteBoundMs);
    QVERIFY2(changed.exitCode == 0, qPrintable(changed.err));
    QCOMPARE(Values(kTaking).value(0), QString("Changed"));

    const Run restore = RunCli({"restore", file, "--yes", "--json"}, kWriteBoundMs);
    QVERIFY2(restore.exitCode == 0, qPrintable(restore.err));
    QCOMPARE(JsonOf(restore).value("result").toString(), QString("verified"));
    QCOMPARE(JsonOf(restore).value("changes").toArray().size(), 2);
    QCOMPARE(Values(kTaking), original);

    // The same backup to another device: only with --to, and that device keeps its own MAC.
    const Run elsewhere = RunCli({"restore", file, "--to", kStuck, "--dry-run", "--json"});
    QCOMPARE(elsewhere.exitCode, 0);
    for (const QJsonValue &change : JsonOf(elsewhere).value("changes").toArray())
        QVERIFY(change.toObject().value("key").toString() != "mac_address");
}

QTEST_GUILESS_MAIN(TestCliWriteSystem)
#include "test_cli_write_system.moc"
