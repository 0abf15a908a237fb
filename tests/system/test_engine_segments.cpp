// The engine on a PC with two interfaces (scripts/test-lan --segments 2): v0 on 192.168.1.0/24
// with the default route, w0 on 192.168.2.0/24, a device simulator on each segment. One search
// finds the devices of both segments and remembers each device's interface; a restriction to
// one interface finds only its segment; a command to a device of the second segment leaves by
// w0; and the search's rounds recover replies that the network lost.

#include "core/protocol/found_devices.h"
#include "engine/engine.h"
#include "system/devsim_harness.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using namespace netvora;
using namespace netvora::systemtest;

namespace {

constexpr int kCyclePatienceMs = 20000; // a cycle takes about 6 s; only a bound
const QStringList kSegment1 = {"--generate", "3"};
const QStringList kSegment2 = {"--generate", "3", "--first-ip", "192.168.2.2"};

QStringList Macs(const QList<ListedDevice> &devices)
{
    QStringList macs;
    for (const ListedDevice &device : devices)
        macs << device.mac;
    macs.sort();
    return macs;
}

// Searches the whole LAN and waits for the cycle's end.
bool Search(Engine &engine)
{
    engine.setConnection({"255.255.255.255", "8888", true});
    QSignalSpy ended(&engine, &Engine::cycleEnded);
    engine.startWatch();
    if (!engine.startSearch())
        return false;
    return ended.wait(kCyclePatienceMs) || !ended.isEmpty();
}

QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// The lines of a simulator's traffic log that are datagrams it received on the port.
QStringList Received(const SimulatorProcess &simulator, int port)
{
    QFile file(simulator.LogPath());
    QStringList lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() > 3 && f[0] == "RX" && f[2].toInt() == port)
            lines << QString(line);
    }
    return lines;
}

} // namespace

class TestEngineSegments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bothSegmentsInOneSearch();
    void interfaceRestrictsTheSearch();
    void commandLeavesByTheDevicesInterface();
    void roundsRecoverLostReplies_data();
    void roundsRecoverLostReplies();

private:
    SimulatorProcess m_segment1;
    SimulatorProcess m_segment2;
    QStringList m_macs1;
    QStringList m_macs2;
};

void TestEngineSegments::initTestCase()
{
    if (qEnvironmentVariable("TEST_LAN_PC_IP_2").isEmpty())
        QSKIP("runs on the two-segment test LAN only (scripts/test-lan --segments 2)");
    m_macs1 = Macs(ListDevices(kSegment1));
    m_macs2 = Macs(ListDevices(kSegment2));
    QCOMPARE(m_macs1.size(), 3);
    QCOMPARE(m_macs2.size(), 3);
    QVERIFY(StartOnDeviceSide(m_segment1, "TEST_LAN_DEV_EXEC", kSegment1));
    QVERIFY(StartOnDeviceSide(m_segment2, "TEST_LAN_DEV2_EXEC", kSegment2));
}

void TestEngineSegments::bothSegmentsInOneSearch()
{
    RunState run;
    Engine engine(run);
    QVERIFY(Search(engine));
    QCOMPARE(Sorted(engine.listedDevices()), Sorted(m_macs1 + m_macs2));
    QVERIFY(engine.recordsComplete());
    const QStringList listed = engine.listedDevices();
    for (int row = 1; row <= listed.size(); ++row) {
        const QString &mac = listed[row - 1];
        QCOMPARE(engine.deviceInterface(row), QString(m_macs1.contains(mac) ? "v0" : "w0"));
    }
}

void TestEngineSegments::interfaceRestrictsTheSearch()
{
    RunState run;
    run.interfaceNames = {"w0"};
    Engine engine(run);
    QVERIFY(Search(engine));
    QCOMPARE(Sorted(engine.listedDevices()), m_macs2);
}

void TestEngineSegments::commandLeavesByTheDevicesInterface()
{
    RunState run;
    Engine engine(run);
    QVERIFY(Search(engine));
    const int row = int(engine.listedDevices().indexOf(m_macs2.first())) + 1;
    QVERIFY(row > 0);
    engine.listDevice(row);
    const qsizetype before1 = Received(m_segment1, 8890).size();
    const qsizetype before2 = Received(m_segment2, 8890).size();
    engine.clear(); // "clrCfgBuf" to 255.255.255.255:8890, out of the device's interface
    QTRY_VERIFY_WITH_TIMEOUT(Received(m_segment2, 8890).size() > before2, kCyclePatienceMs);
    const QString line = Received(m_segment2, 8890).last();
    QVERIFY2(line.split(' ').value(3).startsWith("192.168.2.250:"), qPrintable(line));
    QCOMPARE(Received(m_segment1, 8890).size(), before1); // nothing left by v0
}

void TestEngineSegments::roundsRecoverLostReplies_data()
{
    QTest::addColumn<int>("rounds");
    QTest::addColumn<bool>("complete");
    // A third of the answers lost: one query leaves records incomplete or devices missing,
    // the rounds ask again until every record is whole.
    QTest::newRow("no rounds") << 0 << false;
    QTest::newRow("rounds") << 2 << true;
}

void TestEngineSegments::roundsRecoverLostReplies()
{
    QFETCH(int, rounds);
    QFETCH(bool, complete);
    const QStringList options = {"--generate",     "20", "--first-ip", "192.168.1.40",
                                 "--drop-percent", "35", "--seed",     "5"};
    const QStringList macs = Macs(ListDevices(options));
    // The lossy simulator takes the first segment's ports.
    if (m_segment1.process.state() != QProcess::NotRunning) {
        m_segment1.process.terminate();
        QVERIFY(m_segment1.process.waitForFinished(5000));
    }
    SimulatorProcess lossy;
    QVERIFY(StartOnDeviceSide(lossy, "TEST_LAN_DEV_EXEC", options));
    RunState run;
    run.interfaceNames = {"v0"};
    Engine engine(run);
    engine.setSearchRounds(rounds);
    QVERIFY(Search(engine));
    QStringList found = engine.listedDevices();
    found.removeIf([&](const QString &mac) { return !macs.contains(mac); }); // segment 1's own
    const bool whole = found.size() == macs.size() && engine.recordsComplete();
    QCOMPARE(whole, complete);
}

QTEST_GUILESS_MAIN(TestEngineSegments)

#include "test_engine_segments.moc"
