// The engine on its own, with no window and no widget: a whole search cycle, an update with its
// restart wait and rediscovery, and a ping of 127.0.0.1, against the device simulator on
// loopback. The program links Qt Core and Network only and runs without a display. Needs no
// network namespace, so it runs on every machine.

#include "core/protocol/icmp_codec.h"
#include "core/protocol/parameter_apply.h"
#include "core/record/device_record.h"
#include "engine/engine.h"
#include "system/devsim_harness.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using namespace netvora;
using namespace netvora::systemtest;

namespace {

constexpr int kCyclePatienceMs = 20000; // a cycle takes about 6 s; only a bound
const QString kMac = "00:1A:2B:7D:00:01";

QByteArray ServerName(const DeviceRecord &record)
{
    const auto *bytes = reinterpret_cast<const char *>(record.data()) + kServerNameOffset;
    return QByteArray(bytes, static_cast<qsizetype>(qstrnlen(bytes, kTextFieldSize)));
}

} // namespace

class TestEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void searchUpdateAndRediscover();
    void pingLoopback();

private:
    // Runs a search and waits for its watched end.
    bool SearchToEnd(Engine &engine);

    SimulatorProcess m_simulator;
};

void TestEngine::initTestCase()
{
    // The devices' own ports on loopback: the engine sends where real devices listen.
    m_simulator.Start({"--config",
                       m_simulator.WriteConfig("[Device1]\n"
                                               "MAC=00:1A:2B:7D:00:01\n"
                                               "ServerName=Puck-Before\n"
                                               "HardwareID=PCB-5501-R2\n"),
                       "--discovery-port", "8888", "--command-port", "8890", "--restart-delay",
                       "1"});
    if (!m_simulator.WaitReady())
        QSKIP("the devices' loopback ports 8888 and 8890 are in use here");
}

bool TestEngine::SearchToEnd(Engine &engine)
{
    QSignalSpy ended(&engine, &Engine::cycleEnded);
    engine.startWatch();
    if (!engine.startSearch())
        return false;
    return ended.wait(kCyclePatienceMs) || !ended.isEmpty();
}

void TestEngine::searchUpdateAndRediscover()
{
    RunState run;
    Engine engine(run);
    engine.setConnection({"127.0.0.1", "8888", true});
    QSignalSpy found(&engine, &Engine::deviceFound);
    QSignalSpy status(&engine, &Engine::statusChanged);

    QVERIFY(SearchToEnd(engine));
    QCOMPARE(engine.listedDevices(), QStringList{kMac});
    QCOMPARE(found.size(), 1);
    QCOMPARE(engine.counter(), int(kSearchIdle));
    QVERIFY(engine.commandsReady());
    QVERIFY(!engine.cycleRunning());
    QCOMPARE(status.last().first().toString(), QString("Sending...Done"));
    ToolState &state = engine.state();
    QCOMPARE(ServerName(state.found.entries[1].DeviceRecord), QByteArray("Puck-Before"));

    // An edit of the name, written back: clear, record write and reset reach the device, which
    // restarts; the rediscovery finds it with the new name.
    state.found.SelectedDeviceIndex = 1;
    QVERIFY(ApplyParameter(state.found, state.adapters, state.parameterTexts, kServerNameSlot,
                           "Puck-After", 1)
                .ok);
    QVERIFY(engine.writeRefusal().isEmpty());
    QSignalSpy finished(&engine, &Engine::updateFinished);
    engine.startWatch();
    QSignalSpy ended(&engine, &Engine::cycleEnded);
    engine.update(); // returns after the restart count-down, with the rediscovery sent
    QCOMPARE(finished.size(), 1);
    QVERIFY(ended.wait(kCyclePatienceMs) || !ended.isEmpty());
    QCOMPARE(engine.listedDevices(), QStringList{kMac});
    QCOMPARE(ServerName(state.found.entries[1].DeviceRecord), QByteArray("Puck-After"));
    QVERIFY(run.mainReadyFlag);
}

void TestEngine::pingLoopback()
{
    RunState run;
    Engine engine(run);
    QSignalSpy status(&engine, &Engine::statusChanged);
    const std::optional<std::uint32_t> answer = engine.pingOne("127.0.0.1");
    QVERIFY(answer.has_value());
    if (*answer == kIpGeneralFailure)
        QSKIP(qPrintable("no ICMP socket here: " + status.last().first().toString()));
    QCOMPARE(*answer, kEchoSuccess);
    QCOMPARE(status.last().first().toString(),
             QString("Scanning...Done. IP=127.0.0.1, status=0 [ ip success ]"));

    // A mistyped address sends nothing and says so.
    QCOMPARE(engine.pingOne("127.0.0"), std::optional<std::uint32_t>(kIpBadDestination));
}

QTEST_GUILESS_MAIN(TestEngine)

#include "test_engine.moc"
