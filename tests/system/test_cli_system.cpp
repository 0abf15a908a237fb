// netvora-cli against the simulator on the test LAN (tests/fixtures/devsim/cli_lan.ini: both
// families, both record kinds, a second-generation adapter). "discover --json" lists exactly
// the simulator's devices with their values; "show --json" gives a device's parameters exactly
// as the engine lists them for the window, found by MAC address in any form, IP address or
// name; a device that is not there ends with status 1.

#include "core/record/record_decoder.h"
#include "engine/engine.h"
#include "engine/latin1.h"
#include "support/cli_run.h"
#include "system/test_lan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

using namespace netvora;
using namespace netvora::systemtest;

namespace {

constexpr int kCyclePatienceMs = 20000; // a search cycle takes about 6 s; only a bound

using Run = netvora::clitest::CliRun;
using netvora::clitest::RunCli;

// One device as `netvora-devsim --list` prints it, in the form the JSON keys hold it.
QJsonObject SimulatedDevice(const QByteArray &line)
{
    const QList<QByteArray> f = line.split(' ');
    if (f.size() < 6)
        return {};
    const QString family = QString(f[4]).remove("-gen2");
    return QJsonObject{{"mac", QString(f[1])},
                       {"ip", QString(f[2])},
                       {"kind", f[3] == "short" ? "compact" : "segmented"},
                       {"family", family == "-" ? "" : family},
                       {"generation", f[4].endsWith("-gen2") ? 2 : 1},
                       {"hardware_id", QString(f[5])},
                       {"interface", "v0"},
                       {"complete", true}};
}

// The keys of the simulator's list, taken from a discovered device.
QJsonObject Comparable(const QJsonObject &device)
{
    QJsonObject picked;
    for (const char *key :
         {"mac", "ip", "kind", "family", "generation", "hardware_id", "interface", "complete"})
        picked.insert(key, device.value(key));
    return picked;
}

QList<QJsonObject> SortedByMac(QList<QJsonObject> devices)
{
    std::sort(devices.begin(), devices.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value("mac").toString() < b.value("mac").toString();
    });
    return devices;
}

} // namespace

class TestCliSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void discoverListsTheSimulatorsDevices();
    void showListsAsTheWindow_data();
    void showListsAsTheWindow();
    void missingDeviceIsNotFound();

private:
    // The engine's listing of the device, as the window's details list shows it.
    QJsonArray EngineListing(const QString &mac);

    QTemporaryDir m_cache; // $XDG_CACHE_HOME of the command line
};

void TestCliSystem::initTestCase()
{
    NETVORA_REQUIRE_TEST_LAN();
    qputenv("XDG_CACHE_HOME", m_cache.path().toLocal8Bit());
}

void TestCliSystem::discoverListsTheSimulatorsDevices()
{
    SimulatorProcess lister;
    QCOMPARE(lister.RunToEnd({"--config", FixturePath("cli_lan.ini"), "--list"}), 0);
    QList<QJsonObject> expected;
    for (const QByteArray &line : lister.process.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            expected << SimulatedDevice(line);
    }
    QCOMPARE(expected.size(), 4);

    const Run run = RunCli({"discover", "--json"});
    QCOMPARE(run.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    QVERIFY2(document.isArray(), qPrintable(error.errorString()));
    QList<QJsonObject> found;
    for (const QJsonValue &device : document.array())
        found << Comparable(device.toObject());
    QCOMPARE(SortedByMac(found), SortedByMac(expected));

    // The shell's completion offers the MAC addresses of this discovery.
    QFile cache(m_cache.filePath("netvora/discovered"));
    QVERIFY(cache.open(QIODevice::ReadOnly));
    QStringList cached = QString::fromLatin1(cache.readAll()).split('\n', Qt::SkipEmptyParts);
    QStringList macs;
    for (const QJsonObject &device : found)
        macs << device.value("mac").toString();
    cached.sort();
    macs.sort();
    QCOMPARE(cached, macs);

    // A discovery that finds nothing keeps them.
    QCOMPARE(RunCli({"discover", "--target", "192.168.1.77", "--timeout", "2"}).exitCode, 1);
    cache.close();
    QVERIFY(cache.open(QIODevice::ReadOnly));
    QStringList kept = QString::fromLatin1(cache.readAll()).split('\n', Qt::SkipEmptyParts);
    kept.sort();
    QCOMPARE(kept, macs);
}

QJsonArray TestCliSystem::EngineListing(const QString &mac)
{
    RunState run;
    Engine engine(run);
    engine.setConnection({"255.255.255.255", "8888", true});
    QSignalSpy ended(&engine, &Engine::cycleEnded);
    engine.startWatch();
    if (!engine.startSearch() || !(ended.wait(kCyclePatienceMs) || !ended.isEmpty()))
        return {};
    const int row = static_cast<int>(engine.listedDevices().indexOf(mac)) + 1;
    if (row == 0)
        return {};
    const bool segmented = engine.listDevice(row) == RecordKind::SegmentedRecord;
    QJsonArray listing;
    for (int slot = 0; slot < engine.state().listedRowCount; ++slot) {
        const auto index = static_cast<std::size_t>(slot);
        listing.append(QJsonObject{
            {"slot", slot},
            {"name", Latin1(segmented ? kSegmentedSlotLabels[index] : kCompactSlotLabels[index])},
            {"value", Latin1(engine.state().parameterTexts[index])}});
    }
    return listing;
}

void TestCliSystem::showListsAsTheWindow_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("generation");
    QTest::addColumn<QStringList>("keys"); // the parameters' keys at slots 0, 4 and 12

    QTest::newRow("by MAC, segmented")
        << "02:00:5E:10:00:01"
        << "02:00:5E:10:00:01"
        << "Puck-Lobby" << 1 << QStringList{"server_name", "ip_address", "baud_rate"};
    QTest::newRow("by dashed lower-case MAC, second generation")
        << "02-00-5e-10-00-02"
        << "02:00:5E:10:00:02"
        << "Puck-Gen2" << 2 << QStringList{"server_name", "ip_address", "baud_rate"};
    QTest::newRow("by name, compact")
        << "Rack-12"
        << "02:00:5E:10:00:03"
        << "Rack-12" << 1 << QStringList{"server_name", "ip_address", ""};
    QTest::newRow("by IP address")
        << "192.168.1.5"
        << "02:00:5E:10:00:04"
        << "Rack-07" << 1 << QStringList{"server_name", "ip_address", "baud_rate"};
}

void TestCliSystem::showListsAsTheWindow()
{
    QFETCH(QString, device);
    QFETCH(QString, mac);
    QFETCH(QString, name);
    QFETCH(int, generation);
    QFETCH(QStringList, keys);

    // The password as the window lists it, too.
    const Run run = RunCli({"show", device, "--json", "--show-secrets"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QJsonObject shown = QJsonDocument::fromJson(run.out).object();
    QCOMPARE(shown.value("mac").toString(), mac);
    QCOMPARE(shown.value("name").toString(), name);
    QCOMPARE(shown.value("generation").toInt(), generation);

    // Exactly the window's rows: names and texts, slot by slot.
    const QJsonArray parameters = shown.value("parameters").toArray();
    QJsonArray listed;
    QStringList seenKeys;
    for (const QJsonValue &value : parameters) {
        QJsonObject parameter = value.toObject();
        seenKeys << parameter.take("key").toString();
        listed.append(parameter);
    }
    const QJsonArray expected = EngineListing(mac);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(listed, expected);
    QCOMPARE(seenKeys.value(0), keys[0]);
    QCOMPARE(seenKeys.value(4), keys[1]);
    QCOMPARE(seenKeys.value(12), keys[2]);
    QCOMPARE(QSet<QString>(seenKeys.begin(), seenKeys.end()).size(), seenKeys.size());
}

void TestCliSystem::missingDeviceIsNotFound()
{
    const Run run = RunCli({"show", "02:00:5E:99:99:99", "--timeout", "2"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("02:00:5E:99:99:99"), qPrintable(run.err));
    QCOMPARE(run.out, QByteArray());
}

QTEST_GUILESS_MAIN(TestCliSystem)
#include "test_cli_system.moc"
