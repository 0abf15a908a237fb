// netvora-cli on a segment of more devices than the window's table (the simulator generates 300,
// each at its own address on a /22 of the test LAN): discover lists them all, whole. With fewer
// allowed (--max-devices) every subcommand that searches says that devices were left out and
// ends with status 1, the JSON as it is; the writing ones send nothing.

#include "support/cli_run.h"
#include "system/devsim_log.h"
#include "system/test_lan.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>

using namespace netvora::systemtest;

namespace {

constexpr int kDevices = 300;                        // on the segment
constexpr int kTableRows = 255;                      // devices allowed in the rows below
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
    void discoverListsEveryDevice();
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

void TestCliLimitSystem::discoverListsEveryDevice()
{
    const Run run = RunCli({"discover", "--json"}, kBoundMs);
    QCOMPARE(run.exitCode, 0);
    QSet<QString> macs;
    for (const QJsonValue &device : QJsonDocument::fromJson(run.out).array()) {
        QVERIFY2(device["complete"].toBool(), qPrintable(device["mac"].toString()));
        macs.insert(device["mac"].toString());
    }
    QCOMPARE(macs.size(), kDevices);
}

void TestCliLimitSystem::discoverListsTheTable()
{
    const Run run = RunCli({"discover", "--json", "--max-devices", "255"}, kBoundMs);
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
    const Run run = RunCli(arguments + QStringList{"--max-devices", "255"}, kBoundMs);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(kLeftOut), qPrintable(run.err));
    QCOMPARE(CommandsReceived(), before);
}

QTEST_GUILESS_MAIN(TestCliLimitSystem)
#include "test_cli_limit_system.moc"
