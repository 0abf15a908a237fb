// netvora-devsim's LAN options on the test LAN with two segments: dropped answers that a seed
// replays, answers held back at random, a discovery request sent to one device's address, and
// two simulators, one on each segment, with distinct generated devices. The test starts its own
// simulators on the device sides (through TEST_LAN_DEV_EXEC and TEST_LAN_DEV2_EXEC); it runs
// only inside `scripts/test-lan --segments 2` (see CMakeLists.txt).

#include "system/devsim_harness.h"

#include <QNetworkInterface>
#include <QTest>
#include <algorithm>

using namespace netvora::systemtest;

namespace {

constexpr quint16 kDiscoveryPort = 8888;
constexpr quint16 kCommandPort = 8890;
const char kPcAddress[] = "192.168.1.250";
const char kPcAddress2[] = "192.168.2.250";

int AnswerCount(const QList<ListedDevice> &devices)
{
    int n = 0;
    for (const auto &d : devices)
        n += d.answers;
    return n;
}

// What the log says of the answers: sent (TX lines) and dropped ("# lost" notes).
struct LogCounts
{
    int sent = 0;
    int dropped = 0;
    int requests = 0; // RX lines
};

LogCounts CountLog(const QString &path)
{
    LogCounts counts;
    for (const auto &line : ReadLog(path)) {
        counts.sent += line.kind == "TX";
        counts.requests += line.kind == "RX";
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n'))
            counts.dropped += line.startsWith("# lost ");
    }
    return counts;
}

QString AnswerText(const Answer &a)
{
    return MacOf(a.data) + "/" + QString::number(FormOf(a.data));
}

// One simulator run asked several times in a row: each request's answers as they arrived.
struct QueryRun
{
    QList<QStringList> arrived;
    int dropped = 0;
};

constexpr int kQueries = 4;

} // namespace

class TestDevsimLanOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dropsReplayWithTheSeed();
    void heldBackAnswersLeaveBeforeTheEnd();
    void requestToOneAddress_data();
    void requestToOneAddress();
    void segmentsKeepTheirDevices();

private:
    void Query(const QStringList &options, QueryRun &run);
};

void TestDevsimLanOptions::initTestCase()
{
    // Broadcasts must never leave a test namespace: without the test LAN, nothing is sent.
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    const bool onTestLan = qEnvironmentVariableIsSet("TEST_LAN_DEV_EXEC") &&
                           qEnvironmentVariableIsSet("TEST_LAN_DEV2_EXEC") &&
                           own.contains(QHostAddress(QString(kPcAddress))) &&
                           own.contains(QHostAddress(QString(kPcAddress2)));
    if (!onTestLan)
        QSKIP("needs the test LAN with two segments: run through scripts/test-lan --segments 2 "
              "(ctest does)");
}

// Broadcasts kQueries requests, one after the other: each once the simulator has sent or
// dropped every answer datagram of the one before.
void TestDevsimLanOptions::Query(const QStringList &options, QueryRun &run)
{
    const QList<ListedDevice> devices = ListDevices(options);
    QVERIFY(!devices.isEmpty());
    const int perRequest = AnswerCount(devices);
    SimulatorProcess simulator;
    QVERIFY(StartOnDeviceSide(simulator, "TEST_LAN_DEV_EXEC", options));
    ReplyCollector tool;
    QVERIFY(tool.Bind(QHostAddress::AnyIPv4));
    for (int query = 0; query < kQueries; ++query) {
        const qsizetype before = tool.answers.size();
        QVERIFY(tool.Send(DiscoveryRequest(), QHostAddress::Broadcast, kDiscoveryPort));
        LogCounts counts;
        QVERIFY2(tool.WaitUntil([&] {
            counts = CountLog(simulator.LogPath());
            return counts.sent + counts.dropped == perRequest * (query + 1) &&
                   tool.answers.size() == counts.sent;
        }),
                 qPrintable(QString("request %1: %2 sent, %3 dropped, %4 arrived")
                                .arg(query)
                                .arg(counts.sent)
                                .arg(counts.dropped)
                                .arg(tool.answers.size())));
        QStringList arrived;
        for (const Answer &a : tool.answers.mid(before))
            arrived.append(AnswerText(a));
        run.arrived.append(arrived);
        run.dropped = counts.dropped;
    }
}

// The drops come from the seed: the same requests lose the same answers on a second run, and
// again when every answer is also held back at random, which only changes the order.
void TestDevsimLanOptions::dropsReplayWithTheSeed()
{
    const QStringList options = {"--generate", "8", "--drop-percent", "30", "--seed", "11"};
    QueryRun first;
    Query(options, first);
    if (QTest::currentTestFailed())
        return;
    QueryRun second;
    Query(options, second);
    if (QTest::currentTestFailed())
        return;
    QueryRun held;
    Query(options + QStringList{"--reply-jitter-ms", "300"}, held);
    if (QTest::currentTestFailed())
        return;

    QVERIFY2(first.dropped > 0, "nothing was dropped");
    QVERIFY(first.dropped < kQueries * AnswerCount(ListDevices(options)));
    QCOMPARE(second.arrived, first.arrived); // same answers, same order
    QCOMPARE(held.dropped, first.dropped);
    QList<QStringList> heldSorted = held.arrived;
    QList<QStringList> firstSorted = first.arrived;
    for (auto *run : {&heldSorted, &firstSorted}) {
        for (QStringList &arrived : *run)
            arrived.sort();
    }
    QCOMPARE(heldSorted, firstSorted);
    // Held back at random, the devices' answers interleave: not the order of the devices.
    QVERIFY(held.arrived != first.arrived);

    // Another seed drops other answers.
    QueryRun other;
    Query({"--generate", "8", "--drop-percent", "30", "--seed", "12"}, other);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(other.arrived != first.arrived);
}

// Answers still held back when the simulator is told to end are sent before it ends.
void TestDevsimLanOptions::heldBackAnswersLeaveBeforeTheEnd()
{
    const QStringList options = {"--generate", "8", "--reply-jitter-ms", "10000"};
    const QList<ListedDevice> devices = ListDevices(options);
    SimulatorProcess simulator;
    QVERIFY(StartOnDeviceSide(simulator, "TEST_LAN_DEV_EXEC", options));
    ReplyCollector tool;
    QVERIFY(tool.Bind(QHostAddress::AnyIPv4));
    QVERIFY(tool.Send(DiscoveryRequest(), QHostAddress::Broadcast, kDiscoveryPort));
    // The request is logged as it is taken in, and its answers are queued at once.
    QVERIFY(
        QTest::qWaitFor([&] { return CountLog(simulator.LogPath()).requests == 1; }, kPatienceMs));
    simulator.process.terminate();
    QVERIFY(simulator.process.waitForFinished(kPatienceMs));
    QCOMPARE(simulator.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(simulator.process.exitCode(), 0);
    QVERIFY2(tool.WaitUntil([&] { return tool.answers.size() == AnswerCount(devices); }),
             qPrintable(QString("%1 answers").arg(tool.answers.size())));
    for (const auto &d : devices)
        QCOMPARE(tool.CountFrom(d.mac), d.answers);
}

void TestDevsimLanOptions::requestToOneAddress_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("device"); // index of the one device that answers; -1: every device
    QTest::newRow("discovery port, device address") << "192.168.1.4" << 8888 << 2;
    QTest::newRow("discovery port, another device") << "192.168.1.7" << 8888 << 5;
    QTest::newRow("command port, device address") << "192.168.1.4" << 8890 << 2;
    QTest::newRow("discovery port, 255.255.255.255") << "255.255.255.255" << 8888 << -1;
    QTest::newRow("discovery port, network broadcast") << "192.168.1.255" << 8888 << -1;
}

// A request sent to a device's own address is answered by that device alone; a broadcast by
// every device.
void TestDevsimLanOptions::requestToOneAddress()
{
    QFETCH(QString, target);
    QFETCH(int, port);
    QFETCH(int, device);
    const QStringList options = {"--generate", "8"};
    const QList<ListedDevice> devices = ListDevices(options);
    QCOMPARE(devices.size(), 8);
    SimulatorProcess simulator;
    QVERIFY(StartOnDeviceSide(simulator, "TEST_LAN_DEV_EXEC", options));
    ReplyCollector tool;
    QVERIFY(tool.Bind(QHostAddress::AnyIPv4));

    // Asked twice through one port: the simulator answers in order, so by the time the second
    // answer is here anything else the first request caused is here too.
    QVERIFY(tool.Send(DiscoveryRequest(), QHostAddress(target), quint16(port)));
    QVERIFY(tool.Send(DiscoveryRequest(), QHostAddress(target), quint16(port)));
    const QList<ListedDevice> answering = device < 0 ? devices : QList{devices[device]};
    QVERIFY2(tool.WaitUntil([&] {
        return std::all_of(answering.begin(), answering.end(),
                           [&](const auto &d) { return tool.CountFrom(d.mac) == 2 * d.answers; });
    }),
             qPrintable(QString("%1 answers").arg(tool.answers.size())));
    QCOMPARE(tool.answers.size(), 2 * AnswerCount(answering));
    for (const auto &d : answering) {
        for (const Answer &a : std::as_const(tool.answers)) {
            if (MacOf(a.data) == d.mac)
                QCOMPARE(a.sender, QHostAddress(d.ip));
        }
    }
}

// One simulator on each segment, the second one's devices from 192.168.2.2 on: a broadcast out
// of one interface reaches that segment's devices only, and no MAC address is on both.
void TestDevsimLanOptions::segmentsKeepTheirDevices()
{
    const QStringList options1 = {"--generate", "6"};
    const QStringList options2 = {"--generate", "6", "--first-ip", "192.168.2.2"};
    const QList<ListedDevice> devices1 = ListDevices(options1);
    const QList<ListedDevice> devices2 = ListDevices(options2);
    QCOMPARE(devices1.size(), 6);
    QCOMPARE(devices2.size(), 6);
    QSet<QString> macs1;
    QSet<QString> macs2;
    for (const auto &d : devices1)
        macs1.insert(d.mac);
    for (const auto &d : devices2)
        macs2.insert(d.mac);
    QCOMPARE(macs1.size(), 6);
    QCOMPARE(macs2.size(), 6);
    QVERIFY(!macs1.intersects(macs2));
    // The default first address keeps the MAC addresses the other tests know.
    QCOMPARE(devices1.first().mac, QString("02:4E:47:00:00:01"));
    QCOMPARE(devices1.first().ip, QString("192.168.1.2"));
    QCOMPARE(devices2.last().ip, QString("192.168.2.7"));

    SimulatorProcess simulator1;
    SimulatorProcess simulator2;
    QVERIFY(StartOnDeviceSide(simulator1, "TEST_LAN_DEV_EXEC", options1));
    QVERIFY(StartOnDeviceSide(simulator2, "TEST_LAN_DEV2_EXEC", options2));

    struct Segment
    {
        const char *pc;
        const char *broadcast;
        const QList<ListedDevice> &devices;
        const QSet<QString> &macs;
    };
    // The second segment first: had its broadcast reached the first simulator, that request
    // would be logged there before the first segment's own.
    for (const Segment &segment : {Segment{kPcAddress2, "192.168.2.255", devices2, macs2},
                                   Segment{kPcAddress, "192.168.1.255", devices1, macs1}}) {
        ReplyCollector tool;
        QVERIFY(tool.Bind(QHostAddress(QString(segment.pc))));
        QVERIFY(tool.Send(DiscoveryRequest(), QHostAddress(QString(segment.broadcast)),
                          kDiscoveryPort));
        QVERIFY2(
            tool.WaitUntil([&] { return tool.answers.size() >= AnswerCount(segment.devices); }),
            qPrintable(QString("%1: %2 answers").arg(segment.broadcast).arg(tool.answers.size())));
        for (const auto &d : segment.devices)
            QCOMPARE(tool.CountFrom(d.mac), d.answers);
        for (const Answer &a : std::as_const(tool.answers)) {
            QVERIFY2(segment.macs.contains(MacOf(a.data)), qPrintable(MacOf(a.data)));
            QVERIFY(a.sender.isInSubnet(QHostAddress(QString(segment.pc)), 24));
        }
    }
    for (const auto &[simulator, broadcast] :
         {std::pair{&simulator1, "192.168.1.255"}, std::pair{&simulator2, "192.168.2.255"}}) {
        QStringList received;
        for (const auto &line : ReadLog(simulator->LogPath())) {
            if (line.kind == "RX")
                received.append(QString(line.local));
        }
        QCOMPARE(received, QStringList{broadcast});
    }
}

QTEST_GUILESS_MAIN(TestDevsimLanOptions)
#include "test_devsim_lan_options.moc"
