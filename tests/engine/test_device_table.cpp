// The engine's devices read by handle without selecting them, and writes planned as values:
// replies handed to the discovery endpoint as if devices had answered (no network involved).

#include "core/record/device_record.h"
#include "core/record/record_decoder.h"
#include "engine/engine.h"
#include "engine/run_state.h"
#include "support/engine_parts.h"
#include "support/replies.h"

#include <QTest>

using namespace netvora;
using namespace netvora::test;

namespace {

const Mac kMacA = {0x02, 0x00, 0x5E, 0x00, 0x01, 0x0A};
const Mac kMacB = {0x02, 0x00, 0x5E, 0x00, 0x01, 0x0B};
const Mac kMacC = {0x02, 0x00, 0x5E, 0x00, 0x01, 0x0C};
const Mac kMacHalf = {0x02, 0x00, 0x5E, 0x00, 0x01, 0x0D};

std::string MacOf(const Mac &mac)
{
    return MacTextFromBytes(std::span<const std::uint8_t, kMacSize>(mac));
}

// The three fragments of a whole segmented record (or only fragment 0).
void Answer(Engine &engine, const Mac &mac, const QByteArray &name, const QByteArray &ip,
            bool whole = true)
{
    QByteArray f0 = Fragment(mac, 0, 1008);
    Put(f0, kServerNameOffset, name);
    Put(f0, kIpAddressOffset, ip);
    Put(f0, kNetmaskOffset, QByteArray("\xFF\xFF\xFF\x00", 4));
    DeliverDiscoveryReply(engine, f0);
    if (!whole)
        return;
    DeliverDiscoveryReply(engine, Fragment(mac, 1, 982));
    DeliverDiscoveryReply(engine, Fragment(mac, 2, 845));
}

} // namespace

class TestDeviceTable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void viewsDoNotSelect();
    void planWrite_data();
    void planWrite();
    void restoreKeepsIdentity_data();
    void restoreKeepsIdentity();
    void sameMacFromTwoPlaces_data();
    void sameMacFromTwoPlaces();
    void adapterAnswerStays_data();
    void adapterAnswerStays();

private:
    RunState m_run;
    std::unique_ptr<Engine> m_engine;
};

void TestDeviceTable::init()
{
    m_engine = std::make_unique<Engine>(m_run);
    m_engine->resetDevices();
    Answer(*m_engine, kMacA, "Rack-A", QByteArray("\xC0\xA8\x01\x0A", 4));
    Answer(*m_engine, kMacB, "Rack-B", QByteArray("\xC0\xA8\x01\x0B", 4));
    Answer(*m_engine, kMacC, "Rack-C", QByteArray("\xC0\xA8\x01\x0B", 4));
    Answer(*m_engine, kMacHalf, "Half", QByteArray("\xC0\xA8\x01\x0D", 4), false);
}

void TestDeviceTable::viewsDoNotSelect()
{
    const auto b = m_engine->handleOf(2);
    QVERIFY(b);
    QCOMPARE(b->mac, MacOf(kMacB));
    const auto view = m_engine->view(*b);
    QVERIFY(view);
    QCOMPARE(view->row, 2);
    QCOMPARE(view->kind, RecordKind::SegmentedRecord);
    QCOMPARE(view->texts[kServerNameSlot], std::string("Rack-B"));
    QCOMPARE(view->ip, std::string("192.168.1.11"));
    QVERIFY(view->complete);
    QVERIFY(!m_engine->viewOfRow(4)->complete);
    // Reading selected nothing: no device is listed.
    QCOMPARE(m_engine->devices().selectedIndex(), 0);
    QCOMPARE(m_engine->conflictsOf(*b), std::vector<std::string>{MacOf(kMacC)});
    QVERIFY(m_engine->conflictsOf(*m_engine->handleOf(1)).empty());
    QVERIFY(!m_engine->view(DeviceHandle{"02:00:5E:00:01:FF", 0, 0}));
}

void TestDeviceTable::planWrite_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("refusedSlot"); // -2: planned; -1: the device refused; else the slot
    QTest::addColumn<QStringList>("changedKeys");

    const QString a = QString::fromStdString(MacOf(kMacA));
    QTest::newRow("a new name") << a << kServerNameSlot << "Rack-Z" << -2
                                << QStringList{"server_name", "tcp_udp_port"};
    QTest::newRow("an address in another form")
        << a << kGatewaySlot << "192.168.001.254" << -2 << QStringList{"gateway", "tcp_udp_port"};
    QTest::newRow("a refused address")
        << a << kIpAddressSlot << "1.2.3" << kIpAddressSlot << QStringList{};
    QTest::newRow("a device not found")
        << "02:00:5E:00:01:FF" << kServerNameSlot << "X" << -1 << QStringList{};
    QTest::newRow("a record not whole")
        << QString::fromStdString(MacOf(kMacHalf)) << kServerNameSlot << "X" << -1 << QStringList{};
}

void TestDeviceTable::planWrite()
{
    QFETCH(QString, mac);
    QFETCH(int, slot);
    QFETCH(QString, text);
    QFETCH(int, refusedSlot);
    QFETCH(QStringList, changedKeys);

    const ToolState before = m_engine->state();
    const std::vector<ParameterEdit> edits{{slot, text.toStdString()}};
    const PlannedWrite plan = m_engine->planWrite(DeviceHandle{mac.toStdString(), 0, 0}, edits);
    // Planning changes nothing of the engine, whatever its outcome.
    for (std::size_t row = 1; row <= 4; ++row)
        QVERIFY(m_engine->state().found.entries[row].DeviceRecord ==
                before.found.entries[row].DeviceRecord);
    QVERIFY(m_engine->state().parameterTexts == before.parameterTexts);
    QCOMPARE(m_engine->devices().selectedIndex(), 0);
    if (refusedSlot != -2) {
        QVERIFY(!plan);
        QCOMPARE(plan.error().slot, refusedSlot);
        QVERIFY(!plan.error().message.isEmpty());
        return;
    }
    QVERIFY(plan);
    QStringList keys;
    for (const SlotChange &change : plan->changes)
        keys << change.key;
    QCOMPARE(keys, changedKeys);
    // What the device will list is what the record holds (an address in its dotted form), with
    // port 1 as the record write stamps it; the datagrams carry the edited record.
    QCOMPARE(plan->wanted[static_cast<std::size_t>(slot)],
             plan->edited[static_cast<std::size_t>(slot)]);
    QCOMPARE(plan->wanted[kTcpUdpPortSlot], std::string("4000"));
    QVERIFY(std::find(plan->stamped.begin(), plan->stamped.end(), slot) == plan->stamped.end());
    QStringList what;
    for (const PlannedDatagram &datagram : plan->datagrams)
        what << datagram.what;
    QCOMPARE(what, (QStringList{"clear", "record write 1/2", "record write 2/2", "reset"}));
}

// A backup restored to the device it came from takes its bytes; one of another device gives only
// its settings (the device keeps its hardware serial, hardware ID and maker serial) and must be
// of the device's own family.
void TestDeviceTable::restoreKeepsIdentity_data()
{
    QTest::addColumn<bool>("ownBackup");    // the backup carries the device's own MAC address
    QTest::addColumn<QByteArray>("family"); // the backup's hardware ID
    QTest::addColumn<QString>("refused");   // part of the refusal; empty: planned

    QTest::newRow("the device's own backup") << true << QByteArray("PCB-5501-R2") << QString();
    QTest::newRow("another LinkPuck's backup") << false << QByteArray("PCB-5501-Z9") << QString();
    QTest::newRow("a KyraBox's backup") << false << QByteArray("PCB-5502-K1") << "a KyraBox";
    QTest::newRow("a backup of no family") << false << QByteArray("XYZ-1") << "unknown family";
}

void TestDeviceTable::restoreKeepsIdentity()
{
    QFETCH(bool, ownBackup);
    QFETCH(QByteArray, family);
    QFETCH(QString, refused);
    const Mac mac = {0x02, 0x00, 0x5E, 0x00, 0x03, 0x01};
    const Mac other = {0x02, 0x00, 0x5E, 0x00, 0x03, 0x02};
    m_engine = std::make_unique<Engine>(m_run);
    m_engine->resetDevices();
    QByteArray f0 = Fragment(mac, 0, 1008);
    Put(f0, kServerNameOffset, "Own-Name");
    Put(f0, kHardwareSerialOffset, "S-OWN");
    Put(f0, kHardwareIdOffset, "PCB-5501-R2");
    Put(f0, kMakerSerialOffset, "M-OWN");
    Put(f0, kIpAddressOffset, QByteArray("\xC0\xA8\x01\x0A", 4));
    DeliverDiscoveryReply(*m_engine, f0);
    DeliverDiscoveryReply(*m_engine, Fragment(mac, 1, 982));
    DeliverDiscoveryReply(*m_engine, Fragment(mac, 2, 845));
    const auto device = m_engine->handleOf(1);
    QVERIFY(device);

    DeviceRecord backup = m_engine->state().found.entries[1].DeviceRecord;
    const auto put = [&backup](int offset, const QByteArray &bytes) {
        std::fill_n(backup.begin() + offset, 16, 0);
        std::copy(bytes.begin(), bytes.end(), backup.begin() + offset);
    };
    if (!ownBackup)
        std::copy(other.begin(), other.end(), backup.begin() + kMacAddressOffset);
    put(kServerNameOffset, "Backup-Name");
    put(kHardwareSerialOffset, "S-BACKUP");
    put(kHardwareIdOffset, family);
    put(kMakerSerialOffset, "M-BACKUP");
    std::copy_n("\x0A\x00\x00\x09", 4, backup.begin() + kIpAddressOffset);

    const PlannedWrite plan = m_engine->planRestore(*device, backup);
    if (!refused.isEmpty()) {
        QVERIFY(!plan);
        QVERIFY2(plan.error().message.contains(refused), qPrintable(plan.error().message));
        return;
    }
    QVERIFY(plan);
    QCOMPARE(plan->wanted[kServerNameSlot], std::string("Backup-Name"));
    QCOMPARE(plan->wanted[kIpAddressSlot], std::string("10.0.0.9"));
    QCOMPARE(plan->wanted[kMacAddressSlot], MacOf(mac));
    QCOMPARE(plan->wanted[kHardwareSerialSlot], std::string(ownBackup ? "S-BACKUP" : "S-OWN"));
    QCOMPARE(plan->wanted[kHardwareIdSlot],
             ownBackup ? family.toStdString() : std::string("PCB-5501-R2"));
    QCOMPARE(plan->wanted[kMakerSerialSlot], std::string(ownBackup ? "M-BACKUP" : "M-OWN"));
}

// One MAC address answering from two places: fragments combine only within one place (interface
// and sender), the row keeps the first place's record, and another sender, or the same sender
// with another record on a second interface, is a conflict that refuses commands. The same device
// heard identically on two interfaces stays one device.
void TestDeviceTable::sameMacFromTwoPlaces_data()
{
    // Each arrival: place (a: 10.0.0.5 on interface 1; b: 10.0.0.6 on interface 2; c: 10.0.0.5
    // on interface 2, the same record; d: 10.0.0.5 on interface 2, another record) and part.
    QTest::addColumn<QString>("arrivals");
    QTest::addColumn<bool>("conflict");

    QTest::newRow("one place") << "a0 a1 a2" << false;
    QTest::newRow("another sender, interleaved") << "a0 b0 b1 a1 b2 a2" << true;
    QTest::newRow("another sender first") << "b0 b1 b2 a0 a1 a2" << true;
    QTest::newRow("the same device on two interfaces") << "a0 c0 a1 c1 c2 a2" << false;
    QTest::newRow("the same sender, another record on the second interface")
        << "a0 a1 a2 d0 d1 d2" << true;
}

void TestDeviceTable::sameMacFromTwoPlaces()
{
    QFETCH(QString, arrivals);
    QFETCH(bool, conflict);
    const Mac mac = {0x02, 0x00, 0x5E, 0x00, 0x04, 0x01};
    m_engine = std::make_unique<Engine>(m_run);
    m_engine->resetDevices();
    const int sizes[] = {1008, 982, 845};
    for (const QString &arrival : arrivals.split(' ')) {
        const QChar place = arrival[0];
        const int number = arrival.mid(1).toInt();
        QByteArray fragment = Fragment(mac, number, sizes[number]);
        if (number == 0)
            Put(fragment, kServerNameOffset, place == 'b' || place == 'd' ? "Clone" : "Original");
        if (number == 2 && place == 'd')
            Put(fragment, 100, "differs");
        DeliverDiscoveryReply(*m_engine, fragment,
                              QHostAddress(place == 'b' ? "10.0.0.6" : "10.0.0.5"),
                              place == 'a' ? 1 : 2);
    }
    QCOMPARE(m_engine->listedDevices().size(), 1);
    const auto view = m_engine->viewOfRow(1);
    QVERIFY(view && view->complete);
    const bool firstIsA = arrivals.startsWith('a');
    QCOMPARE(view->texts[kServerNameSlot], std::string(firstIsA ? "Original" : "Clone"));
    QCOMPARE(view->handle.interfaceIndex, firstIsA ? 1 : 2);
    QCOMPARE(!view->elsewhere.empty(), conflict);
    if (conflict)
        QCOMPARE(view->elsewhere.front().sender,
                 QString(firstIsA ? arrivals.contains('b') ? "10.0.0.6" : "10.0.0.5" : "10.0.0.5"));
}

// Once a second-generation adapter has answered in a search, its row stays second-generation
// with the adapter's company name, whatever order the search's rounds bring the record's
// fragments in, and its update is the adapter's, never a record write.
void TestDeviceTable::adapterAnswerStays_data()
{
    QTest::addColumn<QString>("arrivals"); // record fragments 0, 1, 2 and the adapter's answer A
    QTest::newRow("answer after the record") << "0 1 2 A";
    QTest::newRow("answer before the record") << "A 0 1 2";
    QTest::newRow("answer between the fragments") << "0 A 1 2";
    QTest::newRow("a later round's fragment 0 after the answer") << "0 1 2 A 0";
    QTest::newRow("a later round's whole record after the answer") << "0 1 2 A 2 0 1";
    QTest::newRow("answer on the later round") << "0 1 2 0 A 1";
    QTest::newRow("answer twice, record between") << "A 0 1 2 0 A 0";
}

void TestDeviceTable::adapterAnswerStays()
{
    QFETCH(QString, arrivals);
    const Mac mac = {0x02, 0x00, 0x5E, 0x00, 0x02, 0x01};
    const QByteArray adapterCompany = "Adapter Company";
    m_engine = std::make_unique<Engine>(m_run);
    m_engine->resetDevices();
    UdpEndpoint &adapterEndpoint = Part<UdpEndpoint>(*m_engine, "UDPsck");
    const int sizes[] = {1008, 982, 845};
    for (const QString &arrival : arrivals.split(' ')) {
        if (arrival == "A") {
            emit adapterEndpoint.datagramReceived(AdapterAnswer(mac, adapterCompany),
                                                  QHostAddress::LocalHost, 8880, 0);
            continue;
        }
        const int number = arrival.toInt();
        QByteArray fragment = Fragment(mac, number, sizes[number]);
        if (number == 0) {
            Put(fragment, kServerNameOffset, "Puck");
            Put(fragment, kCompanyNameOffset, "The record's own forty-eight character company");
        }
        DeliverDiscoveryReply(*m_engine, fragment);
    }
    const auto device = m_engine->handleOf(1);
    QVERIFY(device);
    const auto view = m_engine->view(*device);
    QVERIFY(view && view->complete);
    QVERIFY(view->adapter);
    QCOMPARE(view->texts[kCompanyNameSlot], adapterCompany.toStdString());
    const std::vector<ParameterEdit> edits{{kServerNameSlot, "Puck-2"}};
    const PlannedWrite plan = m_engine->planWrite(*device, edits);
    QVERIFY(plan);
    QVERIFY(plan->adapter);
    QStringList what;
    for (const PlannedDatagram &datagram : plan->datagrams)
        what << datagram.what;
    QCOMPARE(what, QStringList{"adapter update"});
}

QTEST_GUILESS_MAIN(TestDeviceTable)
#include "test_device_table.moc"
