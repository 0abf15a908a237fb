// "SetBaud" against the device simulator on the test LAN: after a search, the listed device's
// address is taken from its record (a segmented record and a short reply's compact one), the
// tool connects to it on port 5300, and the simulated device receives the setbaud packet built
// from the tool's table and answers; the next click closes the connection before it.
// Runs only inside scripts/test-lan (see CMakeLists.txt).

#include "app/main_window.h"
#include "baud_harness.h"
#include "core/protocol/found_devices.h"
#include "core/record/record_decoder.h"
#include "engine/run_state.h"
#include "net/device_transport.h"
#include "support/engine_parts.h"
#include "tool_on_lan.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTcpSocket>

using namespace netvora;
using netvora::test::DeliverDiscoveryReply;
using netvora::test::Part;
using netvora::test::SetRecordByte;
using namespace netvora::systemtest;

namespace {

constexpr int kCyclePatienceMs = 30000; // a search takes about 6 s; this only bounds the wait
constexpr char kSendingText[] = "Sending Setbuad command...";
constexpr char kEarlierText[] = "Ready";

QByteArray ToQByteArray(const Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace

class TestBaudSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void setBaud_data();
    void setBaud();

private:
    template <typename T> T *Find(const char *name) { return m_tool.Find<T>(name); }
    TcpEndpoint &Stream() { return Part<TcpEndpoint>(m_tool.Window(), "TCP5300Cmd"); }

    QString m_logPath;
    ToolWindow m_tool;
    QByteArray m_previousPeer; // the tool's side of the connection of the row before
};

void TestBaudSystem::initTestCase()
{
    if (!OnTestLan())
        QSKIP("needs the test LAN: run through scripts/test-lan (ctest does)");
    m_logPath = qEnvironmentVariable("NETVORA_DEVSIM_LOG");
    const QString ready = qEnvironmentVariable("NETVORA_DEVSIM_READY");
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(ready); }, kPatienceMs));
    QCOMPARE(ReadyValue(ready, "baud-port"), QString("5300"));

    m_tool.Open(kFamilyLinkPuck, "[RunMode]\nAdvancedMode=1\n"); // the advanced view

    QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton); // "Search (1)"
    QWidget *commandPanel = Find<QWidget>("Frame6");
    QVERIFY(QTest::qWaitFor([&] { return commandPanel->isEnabled(); }, kCyclePatienceMs));
}

void TestBaudSystem::cleanupTestCase()
{
    m_tool.Close();
}

void TestBaudSystem::setBaud_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("device");

    QTest::newRow("LinkPuck, segmented record")
        << "00:1A:2B:3C:4D:01"
        << "192.168.1.2" << QByteArray("Device1 00:1A:2B:3C:4D:01");
    // A short reply whose check code starts with "P" would list as a segmented record; this
    // one starts with "C".
    QTest::newRow("short reply, compact record")
        << "00:1A:2B:3C:4D:04"
        << "192.168.1.5" << QByteArray("Device4 00:1A:2B:3C:4D:04");
}

void TestBaudSystem::setBaud()
{
    QFETCH(QString, mac);
    QFETCH(QString, address);
    QFETCH(QByteArray, device);

    QListWidget *list1 = Find<QListWidget>("List1");
    const QList<QListWidgetItem *> items = list1->findItems(mac, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(mac + " not found"));
    list1->setCurrentItem(items.first());
    QCOMPARE(QString::fromStdString(m_tool.State().parameterTexts[kIpAddressSlot]), address);
    Find<QLabel>("Label1")->setText(kEarlierText);
    const qint64 droppedBefore = Stream().discardedBytes();
    const int receivedBefore = CountNotes(m_logPath, device + ": setbaud received");

    Find<QPushButton>("Command26")->click(); // "Misc."
    Find<QPushButton>("Command19")->click(); // "SetBaud"
    QCOMPARE(Find<QLabel>("Label1")->text(), QString(kSendingText));
    QCOMPARE(Stream().state(), StreamState::Connected);
    QCOMPARE(Stream().peerAddress(), QHostAddress(address));
    QCOMPARE(Stream().peerPort(), quint16(5300));

    const auto *socket = Stream().findChild<QTcpSocket *>();
    const QByteArray peer = QByteArray(kPcAddress) + ':' + QByteArray::number(socket->localPort());
    QVERIFY(WaitForNote(m_logPath, device + ": setbaud received", receivedBefore + 1));
    const DeviceEntry &entry =
        m_tool.State().found.entries[std::size_t(m_tool.State().found.SelectedDeviceIndex)];
    QCOMPARE(StreamBytes(m_logPath, "TCPRX", peer),
             ToQByteArray(BuildSetBaudPacket(entry.IdentBlock, entry.DeviceRecord)));
    for (const LogLine &line : ReadLog(m_logPath)) {
        if (line.kind == "TCPRX" && line.peer == peer)
            QCOMPARE(line.local, address.toLatin1()); // the device's own address took it
    }
    QVERIFY(QTest::qWaitFor([&] { return Stream().discardedBytes() == droppedBefore + 4; },
                            kPatienceMs));
    QCOMPARE(Find<QLabel>("Label1")->text(), QString(kSendingText));

    if (!m_previousPeer.isEmpty())
        QVERIFY(WaitForNote(m_logPath, "from " + m_previousPeer + " closed by the peer"));
    m_previousPeer = peer;
}

QTEST_MAIN(TestBaudSystem)
#include "test_baud_system.moc"
