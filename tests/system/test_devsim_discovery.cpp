// Discovery against netvora-devsim on the test LAN, the way the tool does it: a broadcast to
// port 8888 from local port 8889 and a direct request to port 8890 from local port 8891.
// Runs only inside scripts/test-lan, with the simulator on the device side (see CMakeLists.txt).

#include "system/test_lan.h"

#include <QTest>

using namespace netvora::systemtest;

namespace {

constexpr quint16 kDiscoveryPort = 8888;
constexpr quint16 kBroadcastLocalPort = 8889;
constexpr quint16 kCommandPort = 8890;
constexpr quint16 kDirectLocalPort = 8891;

} // namespace

class TestDevsimDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void broadcastReachesEveryDevice_data();
    void broadcastReachesEveryDevice();
    void directRequestReachesOneDevice_data();
    void directRequestReachesOneDevice();

private:
    QString m_logPath;
};

void TestDevsimDiscovery::initTestCase()
{
    // Broadcasts must never leave a test namespace: without the test LAN, nothing is sent.
    if (!OnTestLan())
        QSKIP("needs the test LAN: run through scripts/test-lan (ctest does)");
    m_logPath = qEnvironmentVariable("NETVORA_DEVSIM_LOG");
    const QString ready = qEnvironmentVariable("NETVORA_DEVSIM_READY");
    QVERIFY2(!m_logPath.isEmpty() && !ready.isEmpty(),
             "NETVORA_DEVSIM_LOG and NETVORA_DEVSIM_READY name the simulator's files");
    QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(ready); }, kPatienceMs),
             "the simulator on the device side did not get ready");
}

void TestDevsimDiscovery::broadcastReachesEveryDevice_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("limited broadcast") << "255.255.255.255";
    QTest::newRow("network broadcast") << "192.168.1.255";
}

void TestDevsimDiscovery::broadcastReachesEveryDevice()
{
    QFETCH(QString, target);
    ReplyCollector tool;
    QVERIFY2(tool.Bind(QHostAddress::AnyIPv4, kBroadcastLocalPort),
             qPrintable(tool.Socket().errorString()));
    QVERIFY(tool.Send(DiscoveryRequest(), QHostAddress(target), kDiscoveryPort));
    QVERIFY2(tool.WaitUntil([&] { return AllEightAnswered(tool); }),
             qPrintable(QString("%1 answers").arg(tool.answers.size())));

    for (const auto &device : EightDevices()) {
        QCOMPARE(tool.FormsFrom(device.mac), device.forms);
        // Each device answers from its own address and the port it was asked on.
        for (const auto &a : std::as_const(tool.answers)) {
            if (MacOf(a.data) == device.mac) {
                QCOMPARE(a.sender, QHostAddress(QString(device.ip)));
                QCOMPARE(a.senderPort, kDiscoveryPort);
            }
        }
    }
    QCOMPARE(tool.answers.size(), EightDevicesAnswerCount());

    // The simulator saw the request exactly as sent: who sent it, to where, every byte.
    const QByteArray peer = QByteArray(kPcAddress) + ":" + QByteArray::number(kBroadcastLocalPort);
    int requests = 0;
    int answers = 0;
    for (const auto &line : ReadLog(m_logPath)) {
        if (line.kind == "RX" && line.local == target.toLatin1() && line.peer == peer) {
            QCOMPARE(line.localPort, kDiscoveryPort);
            QCOMPARE(line.data, DiscoveryRequest());
            ++requests;
        }
        answers += line.kind == "TX" && line.peer == peer && line.localPort == kDiscoveryPort;
    }
    QCOMPARE(requests, 1);
    QVERIFY(answers >= EightDevicesAnswerCount()); // earlier rows' answers went there too
}

void TestDevsimDiscovery::directRequestReachesOneDevice_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("fragments device at .3") << 1;
    QTest::newRow("short reply device at .4") << 2;
    QTest::newRow("reversed fragments at .7") << 5;
}

void TestDevsimDiscovery::directRequestReachesOneDevice()
{
    QFETCH(int, index);
    const FixtureDevice &device = EightDevices().at(index);
    const QHostAddress address(QString(device.ip));
    ReplyCollector tool;
    QVERIFY2(tool.Bind(QHostAddress::AnyIPv4, kDirectLocalPort),
             qPrintable(tool.Socket().errorString()));

    // Asked twice through one port: the second answer cannot overtake anything the first
    // request caused, so an answer from another device would be here by then.
    QVERIFY(tool.Send(DiscoveryRequest(), address, kCommandPort));
    QVERIFY(tool.Send(DiscoveryRequest(), address, kCommandPort));
    const int expected = 2 * static_cast<int>(device.forms.size());
    QVERIFY2(tool.WaitUntil([&] { return tool.CountFrom(device.mac) == expected; }),
             qPrintable(QString("%1 answers").arg(tool.answers.size())));
    QCOMPARE(tool.answers.size(), expected);
    QCOMPARE(tool.FormsFrom(device.mac), device.forms + device.forms);
    for (const auto &a : std::as_const(tool.answers)) {
        QCOMPARE(a.sender, address);
        QCOMPARE(a.senderPort, kCommandPort);
    }

    const QByteArray peer = QByteArray(kPcAddress) + ":" + QByteArray::number(kDirectLocalPort);
    int requests = 0;
    for (const auto &line : ReadLog(m_logPath)) {
        if (line.kind == "RX" && line.local == device.ip && line.peer == peer) {
            QCOMPARE(line.localPort, kCommandPort);
            QCOMPARE(line.data, DiscoveryRequest());
            ++requests;
        }
    }
    QCOMPARE(requests, 2);
}

QTEST_GUILESS_MAIN(TestDevsimDiscovery)
#include "test_devsim_discovery.moc"
