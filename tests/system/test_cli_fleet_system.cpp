// netvora-cli's answers that a script acts on, against the simulator on the test LAN
// (tests/fixtures/devsim/cli_fleet_lan.ini): a snapshot that found nothing keeps the file, a
// record that stayed incomplete is kept as such and never compared nor written back, empty texts
// are written back by a rollback and asked for by a plan, a search whose port is held says which
// one, a network address searches its network, and a reset that is not answered says the wait
// it was given.

#include "support/cli_run.h"
#include "system/devsim_log.h"
#include "system/test_lan.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUdpSocket>

using namespace netvora::systemtest;

namespace {

constexpr const char *kTaking = "02:00:5E:30:00:01";  // takes writes; empty password, company
constexpr const char *kPartial = "02:00:5E:30:00:02"; // its record never arrives whole
constexpr const char *kMute = "02:00:5E:30:00:03";    // never answers again after a reset
constexpr int kWriteBoundMs = 60000;                  // a verified write takes a few seconds

using Run = netvora::clitest::CliRun;
using netvora::clitest::RunCli;

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The value a device lists for the key, as "show --json --show-secrets" gives it.
QString Listed(const QString &device, const QString &key)
{
    const Run run = RunCli({"show", device, "--json", "--show-secrets"});
    for (const QJsonValue &p : QJsonDocument::fromJson(run.out).object()["parameters"].toArray()) {
        if (p.toObject()["key"].toString() == key)
            return p.toObject()["value"].toString();
    }
    return "(not listed)";
}

// The devices of a snapshot file by MAC address.
std::map<QString, QJsonObject> SnapshotDevices(const QString &path)
{
    std::map<QString, QJsonObject> devices;
    for (const QJsonValue &d :
         QJsonDocument::fromJson(FileBytes(path)).object()["devices"].toArray())
        devices[d.toObject()["mac"].toString()] = d.toObject();
    return devices;
}

} // namespace

class TestCliFleetSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void snapshotOfNothingKeepsTheFile();
    void incompleteRecordIsKeptAndSkipped();
    void rollbackWritesEmptyTexts();
    void planAsksForAnEmptyText();
    void networkAddressSearchesTheNetwork();
    void portInUseIsNamed();
    void resetTellsTheWaitGiven();

private:
    QTemporaryDir m_folder; // the program folder and the files
};

void TestCliFleetSystem::initTestCase()
{
    NETVORA_REQUIRE_TEST_LAN();
    QVERIFY(CommandsReceived() >= 0);
    qputenv("NETVORA_PROGRAM_FOLDER", m_folder.path().toLocal8Bit());
}

void TestCliFleetSystem::snapshotOfNothingKeepsTheFile()
{
    const QString path = m_folder.filePath("kept.json");
    const QByteArray before = "{\"format\": \"netvora-snapshot\", \"devices\": []}\n";
    QVERIFY(WriteBytes(path, before));
    // An address where no device answers.
    const Run run = RunCli({"snapshot", path, "--target", "192.168.1.200", "--timeout", "2"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("no device answered"), qPrintable(run.err));
    QCOMPARE(FileBytes(path), before);
}

void TestCliFleetSystem::incompleteRecordIsKeptAndSkipped()
{
    const QString path = m_folder.filePath("partial.json");
    const Run taken = RunCli({"snapshot", path});
    QCOMPARE(taken.exitCode, 1);
    QVERIFY2(taken.err.contains(kPartial) && taken.err.contains("incomplete"),
             qPrintable(taken.err));
    std::map<QString, QJsonObject> devices = SnapshotDevices(path);
    QVERIFY(devices.count(kPartial) && devices.count(kTaking));
    QCOMPARE(devices[kPartial]["complete"].toBool(true), false);
    QCOMPARE(devices[kTaking]["complete"].toBool(false), true);

    // The incomplete device's texts in the snapshot differ from what it lists: a rollback that
    // trusted them would write them.
    QJsonObject root = QJsonDocument::fromJson(FileBytes(path)).object();
    QJsonArray array = root["devices"].toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        QJsonObject device = array[i].toObject();
        if (device["mac"].toString() != kPartial)
            continue;
        QJsonArray parameters = device["parameters"].toArray();
        for (qsizetype k = 0; k < parameters.size(); ++k) {
            QJsonObject parameter = parameters[k].toObject();
            if (parameter["key"].toString() == "server_name")
                parameter["value"] = "Rack-Other";
            parameters[k] = parameter;
        }
        device["parameters"] = parameters;
        array[i] = device;
    }
    root["devices"] = array;
    QVERIFY(WriteBytes(path, QJsonDocument(root).toJson()));

    const Run drift = RunCli({"drift", path, "--json"});
    QCOMPARE(drift.exitCode, 1);
    QVERIFY2(drift.err.contains(QString("%1 skipped").arg(kPartial)), qPrintable(drift.err));
    const QJsonObject found = QJsonDocument::fromJson(drift.out).object();
    QCOMPARE(found["differences"].toArray(), QJsonArray());
    QCOMPARE(found["skipped"].toArray(), QJsonArray{kPartial});

    const int before = CommandsReceived();
    const Run rollback = RunCli({"rollback", path, "--yes"}, kWriteBoundMs);
    QCOMPARE(rollback.exitCode, 1);
    QVERIFY2(rollback.err.contains(QString("%1 skipped").arg(kPartial)), qPrintable(rollback.err));
    QCOMPARE(CommandsReceived(), before);
}

void TestCliFleetSystem::rollbackWritesEmptyTexts()
{
    const QString path = m_folder.filePath("empty.json");
    RunCli({"snapshot", path});
    QCOMPARE(SnapshotDevices(path)[kTaking]["complete"].toBool(false), true);
    const Run set =
        RunCli({"set", kTaking, "company_name=Acme", "password=secret", "--yes"}, kWriteBoundMs);
    QCOMPARE(set.exitCode, 0);

    const Run rollback = RunCli({"rollback", path, kTaking, "--yes"}, kWriteBoundMs);
    QVERIFY2(rollback.exitCode == 0, qPrintable(rollback.err + rollback.out));
    QVERIFY2(rollback.out.contains("verified (2 changes)"), rollback.out.constData());
    QCOMPARE(Listed(kTaking, "company_name"), QString());
    QCOMPARE(Listed(kTaking, "password"), QString());
}

void TestCliFleetSystem::planAsksForAnEmptyText()
{
    const Run made = RunCli({"plan", "template"});
    QList<QByteArray> lines = made.out.split('\n');
    QByteArray row;
    for (const QByteArray &line : lines) {
        if (line.startsWith(kTaking))
            row = line + '\n';
    }
    const QByteArray plan = lines.first() + '\n' + row;
    // The device lists an empty company: the template asks for one, so it applies unchanged.
    QVERIFY2(row.contains(",<empty>,"), row.constData());
    const QString path = m_folder.filePath("plan.csv");
    QVERIFY(WriteBytes(path, plan));
    const Run unchanged = RunCli({"plan", "apply", path, "--yes"});
    QCOMPARE(unchanged.exitCode, 0);
    QVERIFY2(unchanged.out.contains("nothing to write"), unchanged.out.constData());

    QCOMPARE(RunCli({"set", kTaking, "company_name=Acme", "--yes"}, kWriteBoundMs).exitCode, 0);
    const Run applied = RunCli({"plan", "apply", path, "--yes"}, kWriteBoundMs);
    QVERIFY2(applied.exitCode == 0, qPrintable(applied.err + applied.out));
    QCOMPARE(Listed(kTaking, "company_name"), QString());
}

void TestCliFleetSystem::networkAddressSearchesTheNetwork()
{
    const Run run = RunCli({"discover", "--target", "192.168.1.0", "--json"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QStringList macs;
    for (const QJsonValue &device : QJsonDocument::fromJson(run.out).array())
        macs << device.toObject()["mac"].toString();
    QVERIFY2(macs.contains(kTaking) && macs.contains(kMute), qPrintable(macs.join(' ')));
}

void TestCliFleetSystem::portInUseIsNamed()
{
    // Another program holds the port the search listens on (8889) on this PC.
    QUdpSocket holder;
    QVERIFY2(holder.bind(QHostAddress::AnyIPv4, 8889, QAbstractSocket::DontShareAddress),
             qPrintable(holder.errorString()));
    const Run run = RunCli({"discover"});
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.contains("port 8889") && run.err.contains("another search or write"),
             qPrintable(run.err));
}

void TestCliFleetSystem::resetTellsTheWaitGiven()
{
    const Run run = RunCli({"reset", kMute, "--wait", "1", "--yes"}, kWriteBoundMs);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QString("%1 did not answer again within 1 s").arg(kMute)),
             qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestCliFleetSystem)
#include "test_cli_fleet_system.moc"
