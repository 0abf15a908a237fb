// netvora-cli plan apply against the simulator on the test LAN
// (tests/fixtures/devsim/cli_plan_lan.ini): every device is planned again right before its own
// write, and a device whose write is refused then (here: a second device with its MAC address
// was switched on after the plan was checked) is reported and gets nothing, while the others
// are written and verified.

#include "support/cli_run.h"
#include "system/devsim_log.h"
#include "system/test_lan.h"

#include <QFile>
#include <QTemporaryDir>

using namespace netvora::systemtest;

namespace {

constexpr const char *kFirst = "02:00:5E:40:00:01";  // written first; its reset switches on
constexpr const char *kCloned = "02:00:5E:40:00:02"; // a second device with this MAC address
constexpr int kWriteBoundMs = 90000;                 // a verified write takes a few seconds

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

private:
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
    const QString plan = m_folder.filePath("plan.csv");
    QFile file(plan);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("mac,server_name\r\n") + kFirst + ",Plan-A2\r\n" + kCloned +
               ",Plan-B2\r\n");
    file.close();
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

QTEST_GUILESS_MAIN(TestCliPlanSystem)
#include "test_cli_plan_system.moc"
