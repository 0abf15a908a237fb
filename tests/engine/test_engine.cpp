// The engine on its own, with no window and no widget: a whole search cycle, a network-settings
// update with its restart wait and rediscovery, and a ping of 127.0.0.1, against the device
// simulator on loopback. The program links Qt Core and Network only and runs without a display.
// Needs no network namespace, so it runs on every machine.

#include "core/devices/simple_setup.h"
#include "core/protocol/icmp_codec.h"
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
    const ToolState &state = engine.state();
    QCOMPARE(ServerName(state.found.entries[1].DeviceRecord), QByteArray("Puck-Before"));

    // The listed device's parameters, as the device settings panel shows them.
    QCOMPARE(engine.listDevice(1), RecordKind::SegmentedRecord);
    QCOMPARE(state.listedRowCount, kParameterSlotCount);
    const ParameterTexts &texts = state.parameterTexts;
    QCOMPARE(QString::fromStdString(texts[kServerNameSlot]), QString("Puck-Before"));
    DeviceSettingsFields fields{
        texts[kIpAddressSlot],  texts[kNetmaskSlot],     texts[kGatewaySlot],
        texts[kPasswordSlot],   texts[kPasswordSlot],    texts[kMakerSerialSlot],
        texts[kServerNameSlot], texts[kCompanyNameSlot], texts[kDhcpSlot]};
    QSignalSpy starting(&engine, &Engine::settingsUpdateStarting);
    using Outcome = SettingsUpdateResult::Outcome;
    QCOMPARE(engine.updateNetworkSettings(fields).outcome, Outcome::NoChange);
    DeviceSettingsFields badAddress = fields;
    badAddress.ipAddress = "10.0.0";
    const SettingsUpdateResult refused = engine.updateNetworkSettings(badAddress);
    QCOMPARE(refused.outcome, Outcome::Refused);
    QCOMPARE(refused.message, QString("Invalid network settings"));
    // A refused edit leaves the record as it was: all edits or none.
    DeviceSettingsFields control = fields;
    control.deviceName = "Puck-After";
    control.location = "Rack\x01";
    QCOMPARE(engine.updateNetworkSettings(control).message,
             QString("Invalid network settings: Company name/location (control character)"));
    QCOMPARE(ServerName(state.found.entries[1].DeviceRecord), QByteArray("Puck-Before"));
    QCOMPARE(starting.size(), 0);

    // A new name, written back: clear, record write and reset reach the device, which
    // restarts; the rediscovery finds it with the new name.
    fields.deviceName = "Puck-After";
    QSignalSpy edited(&engine, &Engine::parameterEdited);
    QSignalSpy finished(&engine, &Engine::updateFinished);
    QSignalSpy ended(&engine, &Engine::cycleEnded);
    // Returns after the restart count-down, with the rediscovery sent.
    QCOMPARE(engine.updateNetworkSettings(fields).outcome, Outcome::Started);
    QCOMPARE(starting.size(), 1);
    QCOMPARE(edited.size(), 1);
    QCOMPARE(edited.first(), (QVariantList{kServerNameSlot, QString("Puck-After")}));
    QCOMPARE(finished.size(), 1);
    QVERIFY(ended.wait(kCyclePatienceMs) || !ended.isEmpty());
    QCOMPARE(ended.first().first().value<CycleMode>(), CycleMode::Update);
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
