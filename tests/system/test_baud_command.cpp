// "SetBaud" of the Misc. panel on loopback: the listed device's address is 127.0.0.1, where
// netvora-devsim listens on the baud command port 5300 that the tool always connects to. The
// click connects, shows "Sending Setbuad command..." and sends the 64-byte setbaud packet; the
// next click closes that connection first; a refused or abandoned connection ends silently; an
// address off loopback is never contacted (NETVORA_LOOPBACK_ONLY=1); a click while the first
// one waits for its connection, and the window closing then, are handled.

#include "app/main_window.h"
#include "baud_harness.h"
#include "controllers/advanced/baud_command.h"
#include "core/protocol/found_devices.h"
#include "core/record/device_record.h"
#include "engine/run_state.h"
#include "net/device_transport.h"
#include "support/engine_parts.h"
#include "support/modal_answerer.h"
#include "support/replies.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace netvora;
using namespace netvora::systemtest;
using namespace netvora::test;

namespace {

constexpr quint16 kToolBaudPort = 5300;
constexpr char kSendingText[] = "Sending Setbuad command...";
constexpr char kEarlierText[] = "Ready";
constexpr char kDevices[] = "[Device1]\n"
                            "MAC=00:1A:2B:8D:00:01\n"
                            "IP=127.0.0.1\n"
                            "Identifier=C1:C2:C3:C4:C5:01\n";
const Mac kMac = {0x00, 0x1A, 0x2B, 0x8D, 0x00, 0x01};
const QByteArray kIdentifier("\xC1\xC2\xC3\xC4\xC5\x01", 6);
const QByteArray kLoopback("\x7F\x00\x00\x01", 4);
constexpr int kInsideTheWaitMs = 200; // a click or close while the first click still waits

QByteArray ToQByteArray(const Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// A listener on 127.0.0.1:5300 whose backlog is full, so a new connection stays unanswered: the
// system drops its requests and the connection waits, as for a device that is off.
class StalledListener
{
public:
    ~StalledListener()
    {
        m_filler.abort();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // False when the port cannot be had; `stalls` tells whether new connections hang here.
    bool Start(bool &stalls)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(kToolBaudPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 0) != 0)
            return false;
        // The one connection the backlog holds; it is never taken.
        m_filler.connectToHost(QHostAddress::LocalHost, kToolBaudPort);
        if (!m_filler.waitForConnected(kPatienceMs))
            return false;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, kToolBaudPort);
        stalls = !probe.waitForConnected(500); // only a probe of the system, no measurement
        probe.abort();
        return true;
    }

    // Takes the queued connection, so that the next connection request gets through.
    void Release()
    {
        const int taken = ::accept(m_fd, nullptr, nullptr);
        if (taken >= 0)
            ::close(taken);
    }

private:
    int m_fd = -1;
    QTcpSocket m_filler;
};

} // namespace

class TestBaudCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sendsSetBaudPacket();
    void secondClickClosesFirstConnection();
    void refusedConnectionEndsSilently();
    void addressOffLoopbackNotContacted_data();
    void addressOffLoopbackNotContacted();
    void clickDuringWaitIgnored();
    void closingDuringWait();
    void closingWindowClosesConnection();

private:
    template <typename T> T *Find(const char *name)
    {
        T *widget = m_window->findChild<T *>(name);
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    // Lists a device whose record holds the address bytes and the identifier of Device1.
    void ListDevice(const QByteArray &address);
    void StartSimulator();
    // "Misc." opens the panel (again, once it is open), then "SetBaud".
    void ClickSetBaud()
    {
        Find<QPushButton>("Command26")->click();
        Find<QPushButton>("Command19")->click();
    }
    TcpEndpoint &Stream() { return Part<TcpEndpoint>(*m_window, "TCP5300Cmd"); }
    QTcpSocket *StreamSocket() { return Stream().findChild<QTcpSocket *>(); }
    QString Status() { return Find<QLabel>("Label1")->text(); }
    // "127.0.0.1:<port>" of the tool's side of the stream, as the simulator logs it.
    QByteArray ToolPeer() { return "127.0.0.1:" + QByteArray::number(StreamSocket()->localPort()); }
    QByteArray ExpectedPacket();

    QTemporaryDir m_dir;
    RunState m_run;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<SimulatorProcess> m_simulator;
    std::unique_ptr<ModalAnswerer> m_boxes;
};

void TestBaudCommand::initTestCase()
{
    QVERIFY2(LoopbackOnly(), "run with NETVORA_LOOPBACK_ONLY=1 (ctest sets it)");
    // A test closes the window; that must not end the event loops of the tests after it.
    QApplication::setQuitOnLastWindowClosed(false);
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, kToolBaudPort))
        QSKIP("loopback port 5300 is in use here");
}

void TestBaudCommand::init()
{
    QFile settings(m_dir.filePath("Setting.ini"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[RunMode]\nAdvancedMode=1\n");
    settings.close();
    m_run = RunState{};
    m_run.deviceFamily = kFamilyLinkPuck;
    m_window = std::make_unique<MainWindow>(m_run, ProgramFiles{m_dir.path()});
    m_window->show();
    m_boxes = std::make_unique<ModalAnswerer>();
    m_window->DeviceEngine().resetDevices();
}

void TestBaudCommand::cleanup()
{
    QVERIFY2(m_boxes->boxes.isEmpty(), qPrintable(m_boxes->boxes.value(0).text));
    m_boxes.reset();
    m_window.reset();
    m_simulator.reset();
}

void TestBaudCommand::ListDevice(const QByteArray &address)
{
    QByteArray fragment = Fragment(kMac, 0, 1008);
    Put(fragment, kIpAddressOffset, address);
    Put(fragment, kDeviceIdentifierOffset, kIdentifier);
    Put(fragment, kHardwareSerialOffset, "SN-BAUD-0001");
    DeliverDiscoveryReply(*m_window, fragment);
    Find<QListWidget>("List1")->setCurrentRow(0);
    QCOMPARE(m_window->DeviceEngine().state().found.SelectedDeviceIndex, std::int16_t(1));
    Find<QLabel>("Label1")->setText(kEarlierText);
}

void TestBaudCommand::StartSimulator()
{
    m_simulator = std::make_unique<SimulatorProcess>();
    m_simulator->Start({"--config", m_simulator->WriteConfig(kDevices), "--baud-port",
                        QString::number(kToolBaudPort)});
    QVERIFY(m_simulator->WaitReady());
    QCOMPARE(ReadyValue(m_simulator->ReadyPath(), "baud-port").toUShort(), kToolBaudPort);
}

QByteArray TestBaudCommand::ExpectedPacket()
{
    const DeviceEntry &entry = m_window->DeviceEngine().state().found.entries[1];
    return ToQByteArray(BuildSetBaudPacket(entry.IdentBlock, entry.DeviceRecord));
}

void TestBaudCommand::sendsSetBaudPacket()
{
    StartSimulator();
    ListDevice(kLoopback);
    QCOMPARE(
        QString::fromStdString(m_window->DeviceEngine().state().parameterTexts[kIpAddressSlot]),
        QString("127.0.0.1"));

    ClickSetBaud();
    QCOMPARE(Status(), QString(kSendingText));
    QCOMPARE(Stream().state(), StreamState::Connected);
    QCOMPARE(Stream().peerPort(), kToolBaudPort);

    const QString log = m_simulator->LogPath();
    QVERIFY(WaitForNote(log, "Device1 00:1A:2B:8D:00:01: setbaud received on connection 1"));
    const QByteArray received = StreamBytes(log, "TCPRX", ToolPeer());
    QCOMPARE(received, ExpectedPacket());
    QCOMPARE(received.size(), 64);
    QCOMPARE(received.left(22), QByteArray("Vantrel Datalinks Inc."));
    QCOMPARE(received.mid(24, 12), QByteArray("SN-BAUD-0001"));
    QCOMPARE(received.mid(40, 6), kIdentifier);
    QCOMPARE(received.mid(46, 7), QByteArray("setbaud"));
    QCOMPARE(quint8(received[58]), quint8(0x0A));
    QCOMPARE(quint8(received[59]), quint8(0x01));

    // The device's answer is read and dropped without a trace; the connection stays open.
    QVERIFY(QTest::qWaitFor([&] { return Stream().discardedBytes() == 4; }, kPatienceMs));
    QCOMPARE(StreamSocket()->bytesAvailable(), 0);
    QCOMPARE(Status(), QString(kSendingText));
    QCOMPARE(Stream().state(), StreamState::Connected);
    QCOMPARE(CountNotes(log, " closed"), 0);
}

void TestBaudCommand::secondClickClosesFirstConnection()
{
    StartSimulator();
    ListDevice(kLoopback);
    QSignalSpy states(StreamSocket(), &QAbstractSocket::stateChanged);

    ClickSetBaud();
    const QByteArray first = ToolPeer();
    ClickSetBaud();
    const QByteArray second = ToolPeer();
    QVERIFY(first != second);
    QCOMPARE(Stream().state(), StreamState::Connected);

    // On the tool's side: the first connection ended before the second attempt began.
    QList<QAbstractSocket::SocketState> sequence;
    for (const QList<QVariant> &change : states) {
        const auto state = change.at(0).value<QAbstractSocket::SocketState>();
        if (state == QAbstractSocket::UnconnectedState ||
            state == QAbstractSocket::ConnectingState || state == QAbstractSocket::ConnectedState)
            sequence << state;
    }
    const QList<QAbstractSocket::SocketState> expected = {
        QAbstractSocket::ConnectingState, QAbstractSocket::ConnectedState,
        QAbstractSocket::UnconnectedState, QAbstractSocket::ConnectingState,
        QAbstractSocket::ConnectedState};
    QCOMPARE(sequence, expected);

    // On the device's side: two connections, one packet on each, the first one closed.
    const QString log = m_simulator->LogPath();
    QVERIFY(WaitForNote(log, "setbaud received on connection 2"));
    QVERIFY(WaitForNote(log, "from " + first + " closed by the peer"));
    QCOMPARE(OpenedConnections(log), (QList<QByteArray>{first, second}));
    QCOMPARE(StreamBytes(log, "TCPRX", first), ExpectedPacket());
    QCOMPARE(StreamBytes(log, "TCPRX", second), ExpectedPacket());
    QTest::qWait(100);
    QCOMPARE(CountNotes(log, "from " + second + " closed"), 0);
}

void TestBaudCommand::refusedConnectionEndsSilently()
{
    ListDevice(kLoopback); // nothing listens on 127.0.0.1:5300 yet
    ClickSetBaud();
    QCOMPARE(Status(), QString(kEarlierText));
    QCOMPARE(Stream().state(), StreamState::Error);
    QVERIFY(m_window->isEnabled());

    // The window goes on working: with the device there, the next click gets through.
    StartSimulator();
    ClickSetBaud();
    QCOMPARE(Status(), QString(kSendingText));
    QVERIFY(WaitForNote(m_simulator->LogPath(), "setbaud received on connection 1"));
}

void TestBaudCommand::addressOffLoopbackNotContacted_data()
{
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QByteArray>("address");

    QTest::newRow("private LAN address") << true << QByteArray("\xC0\xA8\x00\x01", 4);
    QTest::newRow("test LAN address") << true << QByteArray("\xC0\xA8\x01\x02", 4);
    QTest::newRow("public address") << true << QByteArray("\x08\x08\x08\x08", 4);
    QTest::newRow("no device listed: empty address") << false << QByteArray();
}

void TestBaudCommand::addressOffLoopbackNotContacted()
{
    QFETCH(bool, listed);
    QFETCH(QByteArray, address);
    if (listed)
        ListDevice(address);
    else
        Find<QLabel>("Label1")->setText(kEarlierText);
    QSignalSpy states(StreamSocket(), &QAbstractSocket::stateChanged);

    ClickSetBaud();
    QCOMPARE(Stream().state(), StreamState::Error);
    QCOMPARE(Status(), QString(kEarlierText));
    QTest::qWait(50);
    QCOMPARE(states.count(), 0); // no lookup, no connection attempt
}

void TestBaudCommand::clickDuringWaitIgnored()
{
    StalledListener listener;
    bool stalls = false;
    QVERIFY(listener.Start(stalls));
    if (!stalls)
        QSKIP("this system answers connections beyond a full backlog");
    ListDevice(kLoopback);
    QSignalSpy states(StreamSocket(), &QAbstractSocket::stateChanged);

    StreamState duringWait = StreamState::Closed;
    bool clickedAgain = false;
    QTimer::singleShot(kInsideTheWaitMs, this, [&] {
        duringWait = Stream().state();
        ClickSetBaud();
        clickedAgain = true;
    });
    ClickSetBaud(); // returns when the time limit has run out
    QVERIFY(clickedAgain);
    QCOMPARE(duringWait, StreamState::Connecting);
    QCOMPARE(Stream().state(), StreamState::Closed);
    QCOMPARE(Status(), QString(kEarlierText));
    int attempts = 0;
    for (const QList<QVariant> &change : states)
        attempts +=
            change.at(0).value<QAbstractSocket::SocketState>() == QAbstractSocket::ConnectingState;
    QCOMPARE(attempts, 1);
}

void TestBaudCommand::closingDuringWait()
{
    StalledListener listener;
    bool stalls = false;
    QVERIFY(listener.Start(stalls));
    if (!stalls)
        QSKIP("this system answers connections beyond a full backlog");
    ListDevice(kLoopback);

    // The device becomes reachable as the window closes: the waiting click must still not send.
    bool closed = false;
    QTimer::singleShot(kInsideTheWaitMs, this, [&] {
        listener.Release();
        Find<QPushButton>("Command12")->click(); // "Close"
        closed = true;
    });
    ClickSetBaud();
    QVERIFY(closed);
    QVERIFY(m_run.closingFlag);
    QCOMPARE(Stream().state(), StreamState::Closed);
    QCOMPARE(Status(), QString(kEarlierText));
}

void TestBaudCommand::closingWindowClosesConnection()
{
    StartSimulator();
    ListDevice(kLoopback);
    ClickSetBaud();
    QCOMPARE(Stream().state(), StreamState::Connected);
    const QByteArray peer = ToolPeer();

    m_window->close();
    QCOMPARE(Stream().state(), StreamState::Closed);
    QVERIFY(WaitForNote(m_simulator->LogPath(), "from " + peer + " closed by the peer"));
}

QTEST_MAIN(TestBaudCommand)
#include "test_baud_command.moc"
