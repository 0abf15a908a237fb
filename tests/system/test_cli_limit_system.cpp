// netvora-cli with more devices than its table holds (the simulator generates 300 on the test
// LAN): every subcommand that searches says that devices were left out and ends with status 1,
// the JSON as it is; the writing ones send nothing.

#include "support/cli_run.h"
#include "system/devsim_log.h"
#include "system/test_lan.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace netvora::systemtest;

namespace {

constexpr int kTableRows = 255;                      // devices a search lists at most
constexpr const char *kFirst = "02:4E:47:00:00:01";  // the first generated device
constexpr const char *kFirstAddress = "192.168.1.2"; // its address
constexpr const char *kLeftOut = "more devices answered than the table holds (255)";
constexpr int kBoundMs = 60000;

using Run = netvora::clitest::CliRun;
using netvora::clitest::RunCli;

} // namespace

class TestCliLimitSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void discoverListsTheTable();
    void searchesSayDevicesWereLeftOut_data();
    void searchesSayDevicesWereLeftOut();

private:
    QTemporaryDir m_folder;
};

void TestCliLimitSystem::initTestCase()
{
    NETVORA_REQUIRE_TEST_LAN();
    QVERIFY(CommandsReceived() >= 0);
    qputenv("NETVORA_PROGRAM_FOLDER", m_folder.path().toLocal8Bit());
}

void TestCliLimitSystem::discoverListsTheTable()
{
    const Run run = RunCli({"discover", "--json"}, kBoundMs);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(kLeftOut), qPrintable(run.err));
    QCOMPARE(QJsonDocument::fromJson(run.out).array().size(), kTableRows);
}

void TestCliLimitSystem::searchesSayDevicesWereLeftOut_data()
{
    QTest::addColumn<QStringList>("arguments");

    const QString snapshot = m_folder.filePath("snapshot.json");
    const QString plan = m_folder.filePath("plan.csv");
    QFile file(plan);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("mac,server_name\n") + kFirst + ",\n");
    file.close();

    QTest::newRow("discover") << QStringList{"discover"};
    QTest::newRow("show") << QStringList{"show", kFirstAddress};
    QTest::newRow("plan template") << QStringList{"plan", "template"};
    QTest::newRow("snapshot") << QStringList{"snapshot", snapshot};
    QTest::newRow("drift") << QStringList{"drift", snapshot};
    QTest::newRow("rollback") << QStringList{"rollback", snapshot, "--yes"};
    QTest::newRow("plan apply") << QStringList{"plan", "apply", plan, "--yes"};
}

void TestCliLimitSystem::searchesSayDevicesWereLeftOut()
{
    QFETCH(QStringList, arguments);
    const int before = CommandsReceived();
    const Run run = RunCli(arguments, kBoundMs);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(kLeftOut), qPrintable(run.err));
    QCOMPARE(CommandsReceived(), before);
}

QTEST_GUILESS_MAIN(TestCliLimitSystem)
#include "test_cli_limit_system.moc"
