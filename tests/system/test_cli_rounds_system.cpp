// netvora-cli's rounds against a simulator that loses a given set of each device's answers
// (tests/fixtures/devsim/cli_rounds_lan.ini): every record that a bounded number of asks can
// complete is completed, by a confirming broadcast, a further broadcast only because the
// confirming one found a device, and at most two asks at a device's own address; the device
// that keeps losing a fragment is listed as incomplete and the search still ends.

#include "support/cli_run.h"
#include "system/test_lan.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace netvora::systemtest;

namespace {

constexpr int kBoundMs = 60000;
constexpr int kDevices = 6;

QString DeviceMac(int number)
{
    return QString("02:00:5E:30:00:%1").arg(number, 2, 10, QChar('0'));
}

QString DeviceIp(int number)
{
    return QString("192.168.1.%1").arg(1 + number);
}

// The discovery requests the simulator received on port 8888, by destination address.
QMap<QString, int> DiscoveryRequestsByDestination()
{
    QMap<QString, int> requests;
    QFile log(qEnvironmentVariable("NETVORA_DEVSIM_LOG"));
    if (!log.open(QIODevice::ReadOnly))
        return requests;
    for (const QByteArray &line : log.readAll().split('\n')) {
        // RX <ms> <local port> <sender>:<port> <destination> <size> <hex>
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 7 && fields[0] == "RX" && fields[2] == "8888" && fields[5] == "23")
            ++requests[QString::fromLatin1(fields[4])];
    }
    return requests;
}

} // namespace

class TestCliRoundsSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lostAnswersAreAskedForAgain();

private:
    QTemporaryDir m_folder;
};

void TestCliRoundsSystem::initTestCase()
{
    NETVORA_REQUIRE_TEST_LAN();
    qputenv("NETVORA_PROGRAM_FOLDER", m_folder.path().toLocal8Bit());
}

void TestCliRoundsSystem::lostAnswersAreAskedForAgain()
{
    const netvora::clitest::CliRun run = netvora::clitest::RunCli({"discover", "--json"}, kBoundMs);
    QCOMPARE(run.exitCode, 0);
    QMap<QString, bool> complete;
    for (const QJsonValue &device : QJsonDocument::fromJson(run.out).array())
        complete[device["mac"].toString()] = device["complete"].toBool();
    QCOMPARE(complete.size(), kDevices);
    for (int number = 1; number <= kDevices; ++number)
        QVERIFY2(complete.value(DeviceMac(number)) == (number != 6), qPrintable(DeviceMac(number)));

    const QMap<QString, int> requests = DiscoveryRequestsByDestination();
    // The first request and the confirming broadcast (one copy each), and one more because that
    // one found Device4 (two copies).
    QCOMPARE(requests.value("255.255.255.255"), 3);
    QCOMPARE(requests.value("192.168.1.255"), 1);
    // Asks at a device's own address: only where a record stayed incomplete, at most twice.
    const int asked[kDevices + 1] = {0, 0, 0, 1, 0, 2, 2};
    for (int number = 1; number <= kDevices; ++number)
        QVERIFY2(requests.value(DeviceIp(number)) == asked[number],
                 qPrintable(QString("%1 asked %2 times")
                                .arg(DeviceMac(number))
                                .arg(requests.value(DeviceIp(number)))));
}

QTEST_GUILESS_MAIN(TestCliRoundsSystem)
#include "test_cli_rounds_system.moc"
