// netvora-cli plan apply against the simulator on the test LAN
// (tests/fixtures/devsim/cli_plan_lan.ini): every device is planned again right before its own
// write, and a device whose write is refused then (here: a second device with its MAC address
// was switched on after the plan was checked) is reported and gets nothing, while the others
// are written and verified. A write that would also reset a device's port 1 is refused for that
// device alone unless --allow-port-reset is given, and an address value no device can use is
// refused with nothing sent.

#include "support/cli_run.h"
#include "system/devsim_log.h"
#include "system/test_lan.h"

#include <QFile>
#include <QTemporaryDir>

using namespace netvora::systemtest;

namespace {

constexpr const char *kFirst = "02:00:5E:40:00:01";     // written first; its reset switches on
constexpr const char *kCloned = "02:00:5E:40:00:02";    // a second device with this MAC address
constexpr const char *kOtherPort = "02:00:5E:40:00:04"; // port 1 is 5000, 192.168.1.5
constexpr const char *kPlain = "02:00:5E:40:00:05";     // port 1 is 4000, 192.168.1.6
constexpr const char *kEscaping = "02:00:5E:40:00:06";  // named with escape sequences
constexpr const char *kSlow = "02:00:5E:40:00:07";      // restarts in 12 s
constexpr qint64 kSlowRestartMs = 12000;
constexpr int kWriteBoundMs = 90000; // a verified write takes a few seconds

using Run = netvora::clitest::CliRun;
using netvora::clitest::RunCli;

// A MAC address's bytes, as commands carry it.
QByteArray MacBytes(const char *mac)
{
    return QByteArray::fromHex(QByteArray(mac).replace(':', ""));
}

} // namespace

class TestCliPlanSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void deviceRefusedAtItsWriteGetsNothing();
    void portResetRefusedPerDevice();
    void addressValueRefused_data();
    void addressValueRefused();
    void deviceTextEscaped_data();
    void deviceTextEscaped();
    void nextDeviceStartsWhenOneEnds();

private:
    // The plan written into the folder under the name; empty when it could not be written.
    QString PlanFile(const QString &name, const QByteArray &content)
    {
        QFile file(m_folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return {};
        return file.fileName();
    }

    QTemporaryDir m_folder; // the program folder (the journal) and the plan
};

void TestCliPlanSystem::initTestCase()
{
    NETVORA_REQUIRE_TEST_LAN();
    QVERIFY(CommandsReceived() >= 0);
    qputenv("NETVORA_PROGRAM_FOLDER", m_folder.path().toLocal8Bit());
}

void TestCliPlanSystem::deviceRefusedAtItsWriteGetsNothing()
{
    // When the plan is checked, each MAC address answers from one place; one device at a time
    // makes the first device's write (and reset) come before the second device's.
    const QString plan = PlanFile("plan.csv", QByteArray("mac,server_name\r\n") + kFirst +
                                                  ",Plan-A2\r\n" + kCloned + ",Plan-B2\r\n");
    QVERIFY(!plan.isEmpty());
    QCOMPARE(CommandsReceived(), 0);

    const Run run = RunCli({"plan", "apply", plan, "--yes", "--parallel", "1"}, kWriteBoundMs);
    const QByteArray told = run.out + run.err.toUtf8();

    // Not all verified: the refused device is named, with the reason.
    QVERIFY2(run.exitCode == 1, told.constData());
    QVERIFY2(run.out.contains(QByteArray(kFirst) + "  verified (1 change)"), told.constData());
    QVERIFY2(run.out.contains(QByteArray(kCloned) + "  NOT verified: ") &&
                 run.out.contains(QByteArray(kCloned) + " answers from two places"),
             told.constData());
    QVERIFY2(run.out.contains("1 of 2 devices verified"), told.constData());
    QVERIFY2(run.err.contains(QString("not verified: %1").arg(kCloned)), told.constData());

    // The first device got its clear, write and reset; nothing at all went to the MAC address
    // that answers from two places (neither to the device nor to its clone).
    QVERIFY(CommandsReceived(MacBytes(kFirst)) > 0);
    QCOMPARE(CommandsReceived(MacBytes(kCloned)), 0);
}

void TestCliPlanSystem::portResetRefusedPerDevice()
{
    // set: refused, nothing sent, the bytes named.
    const QString mac(kOtherPort);
    const Run set = RunCli({"set", mac, "server_name=Plan-D2", "--yes"}, kWriteBoundMs);
    QVERIFY2(set.exitCode == 2, qPrintable(set.err));
    QVERIFY2(set.err.contains(mac + ": a record write would also change tcp_udp_port \"5000\" -> "
                                    "\"4000\", record bytes 174..175") &&
                 set.err.contains("--allow-port-reset"),
             qPrintable(set.err));
    QCOMPARE(CommandsReceived(MacBytes(kOtherPort)), 0);

    // plan apply: that device is refused, the other one written; not all verified.
    const QString plan = PlanFile("ports.csv", QByteArray("mac,server_name\r\n") + kOtherPort +
                                                   ",Plan-D2\r\n" + kPlain + ",Plan-E2\r\n");
    QVERIFY(!plan.isEmpty());
    const Run apply = RunCli({"plan", "apply", plan, "--yes"}, kWriteBoundMs);
    const QByteArray told = apply.out + apply.err.toUtf8();
    QVERIFY2(apply.exitCode == 1, told.constData());
    QVERIFY2(apply.out.contains(QByteArray(kPlain) + "  verified (1 change)"), told.constData());
    QVERIFY2(apply.out.contains(QByteArray(kOtherPort) + ": a record write would also change"),
             told.constData());
    QCOMPARE(CommandsReceived(MacBytes(kOtherPort)), 0);
    QVERIFY(CommandsReceived(MacBytes(kPlain)) > 0);

    // Asked for: written, and port 1 then reads 4000 as the write sent it.
    const Run allowed =
        RunCli({"set", mac, "server_name=Plan-D2", "--yes", "--allow-port-reset"}, kWriteBoundMs);
    QVERIFY2(allowed.exitCode == 0, qPrintable(allowed.err));
    QVERIFY(CommandsReceived(MacBytes(kOtherPort)) > 0);
    const Run shown = RunCli({"show", mac, "--json"});
    QVERIFY2(shown.out.contains("\"4000\""), shown.out.constData());
}

void TestCliPlanSystem::addressValueRefused_data()
{
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<QString>("reason");
    QTest::newRow("netmask with holes") << "netmask=255.0.255.0"
                                        << "not a netmask";
    QTest::newRow("zero address") << "ip_address=0.0.0.0"
                                  << "0.0.0.0 is no device's address";
    QTest::newRow("limited broadcast") << "ip_address=255.255.255.255"
                                       << "broadcast address";
    QTest::newRow("multicast address") << "ip_address=224.0.0.5"
                                       << "a multicast address";
    QTest::newRow("multicast gateway") << "gateway=239.1.1.1"
                                       << "a multicast address";
    QTest::newRow("the network's broadcast") << "ip_address=192.168.1.255"
                                             << "the broadcast address of its network";
}

void TestCliPlanSystem::addressValueRefused()
{
    QFETCH(QString, assignment);
    QFETCH(QString, reason);
    const int before = CommandsReceived(MacBytes(kPlain));
    const Run run = RunCli({"set", kPlain, assignment, "--yes"}, kWriteBoundMs);
    QVERIFY2(run.exitCode == 2, qPrintable(run.err));
    QVERIFY2(run.err.contains(reason) && run.err.contains("nothing was sent"), qPrintable(run.err));
    QCOMPARE(CommandsReceived(MacBytes(kPlain)), before);
}

// A device's name with terminal escape sequences is shown escaped by every text output, and as
// JSON escapes it by --json.
void TestCliPlanSystem::deviceTextEscaped_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("shown");
    const QByteArray escaped = "\\x1b]0;T\\x07\\\\\\x1b[2J";
    QTest::newRow("discover") << QStringList{"discover"} << escaped;
    QTest::newRow("show") << QStringList{"show", kEscaping} << escaped;
    QTest::newRow("set --dry-run") << QStringList{"set", kEscaping, "server_name=Calm", "--dry-run"}
                                   << "server_name (slot 0): \"" + escaped + "\" -> \"Calm\"";
    QTest::newRow("show --json") << QStringList{"show", kEscaping, "--json"}
                                 << QByteArray("\\u001b]0;T\\u0007\\\\\\u001b[2J");
}

void TestCliPlanSystem::deviceTextEscaped()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, shown);
    const Run run = RunCli(arguments, kWriteBoundMs);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(!run.out.contains('\x1b') && !run.out.contains('\x07') &&
                 !run.err.contains(QChar(0x1b)),
             run.out.constData());
    QVERIFY2(run.out.contains(shown), run.out.constData());
}

// Two devices in flight at a time: the third starts as soon as the quick one is verified, while the
// slow one is still restarting (it does not wait for the slow one, as a group would).
void TestCliPlanSystem::nextDeviceStartsWhenOneEnds()
{
    const QString plan =
        PlanFile("window.csv", QByteArray("mac,server_name\r\n") + kSlow + ",Slow-2\r\n" + kPlain +
                                   ",Plain-3\r\n" + kEscaping + ",Calm\r\n");
    QVERIFY(!plan.isEmpty());
    const Run run = RunCli({"plan", "apply", plan, "--yes", "--parallel", "2"}, kWriteBoundMs);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err + run.out));
    QVERIFY2(run.out.contains("3 of 3 devices verified"), run.out.constData());
    const auto slow = CommandTimes(MacBytes(kSlow));
    const auto third = CommandTimes(MacBytes(kEscaping));
    QVERIFY(slow && !slow->isEmpty() && third && !third->isEmpty());
    // The slow device's last command is its reset; it cannot answer before its restart is over.
    QVERIFY2(third->first() < slow->last() + kSlowRestartMs,
             qPrintable(QString("third device's first command at %1 ms, slow reset at %2 ms")
                            .arg(third->first())
                            .arg(slow->last())));
}

QTEST_GUILESS_MAIN(TestCliPlanSystem)
#include "test_cli_plan_system.moc"
