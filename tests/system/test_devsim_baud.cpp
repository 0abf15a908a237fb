// The baud command port of netvora-devsim on loopback (a port chosen by the system): it logs
// every connection and the bytes it receives, takes each 64 bytes as one packet, notes a setbaud
// packet for the device it is addressed to and answers it, and ignores anything else. The packets
// are built by the tool's own core, so tool and simulator are checked to agree byte for byte.

#include "baud_harness.h"
#include "core/protocol/packets.h"

#include <QTcpSocket>
#include <memory>

using namespace netvora::systemtest;
using netvora::Bytes;
using netvora::DeviceRecord;
using netvora::IdentBlockBytes;

namespace {

// Device1 answers on 127.0.0.1, where the connections arrive; Device2's address is elsewhere.
constexpr char kDevices[] = "[Device1]\n"
                            "MAC=00:1A:2B:8D:00:01\n"
                            "IP=127.0.0.1\n"
                            "Identifier=C1:C2:C3:C4:C5:01\n"
                            "[Device2]\n"
                            "MAC=00:1A:2B:8D:00:02\n"
                            "IP=127.0.0.2\n"
                            "Identifier=C1:C2:C3:C4:C5:02\n";
// The label the simulator puts in its notes for Device1: the section name followed by its MAC from
// kDevices.
constexpr char kDevice1[] = "Device1 00:1A:2B:8D:00:01";

QByteArray ToQByteArray(const Bytes &bytes)
{
    // Bytes exposes data() and size(); the size is cast to qsizetype for QByteArray's
    // pointer-and-length constructor.
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// The tool's setbaud packet for a device with the given identifier (record bytes 70..75).
QByteArray SetBaudPacket(quint8 identifierEnd)
{
    // Every byte of the ident block gets one fixed value, and the rest of the record stays zeroed,
    // so packets differ only in the identifier's last byte.
    IdentBlockBytes identBlock{};
    identBlock.fill(0x33);
    DeviceRecord record{};
    // Only the last byte varies: 0x01 matches Device1, 0x02 matches Device2, and 0x09 matches no
    // section in kDevices.
    const std::uint8_t identifier[] = {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, identifierEnd};
    std::copy(std::begin(identifier), std::end(identifier),
              record.begin() + netvora::kDeviceIdentifierOffset);
    return ToQByteArray(netvora::BuildSetBaudPacket(identBlock, record));
}

// The simulator sees the tool's local end as its peer, so the local port identifies the connection
// in the log. The address is fixed because Connect always dials LocalHost.
QByteArray PeerOf(const QTcpSocket &socket)
{
    return "127.0.0.1:" + QByteArray::number(socket.localPort());
}

} // namespace

// The slots run in declaration order on one shared simulator, started once in initTestCase. Each
// test's sockets are destroyed when the test returns, and connectionLimit depends on that: it
// waits until the log shows every earlier connection closed.
class TestDevsimBaud : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void packets_data();
    void packets();
    void connectionsAreLogged();
    void connectionLimit();
    void listensOnlyWhenAsked_data();
    void listensOnlyWhenAsked();

private:
    std::unique_ptr<QTcpSocket> Connect();

    SimulatorProcess m_simulator;
    // This stays 0 until initTestCase reads the real port from the ready file.
    quint16 m_baudPort = 0;
};

void TestDevsimBaud::initTestCase()
{
    // Port 0 lets the system choose a port. The simulator then reports the bound port under
    // "baud-port" in its ready file.
    m_simulator.Start({"--config", m_simulator.WriteConfig(kDevices), "--baud-port", "0"});
    QVERIFY(m_simulator.WaitReady());
    m_baudPort = ReadyValue(m_simulator.ReadyPath(), "baud-port").toUShort();
    QVERIFY(m_baudPort != 0);
}

// Returns nullptr if the connection is not made within kPatienceMs, so every caller must check the
// result.
std::unique_ptr<QTcpSocket> TestDevsimBaud::Connect()
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, m_baudPort);
    if (!socket->waitForConnected(kPatienceMs))
        return nullptr;
    return socket;
}

void TestDevsimBaud::packets_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces"); // written one after the other
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<bool>("answered");

    const QByteArray packet = SetBaudPacket(0x01);
    QTest::newRow("setbaud for Device1")
        << QList<QByteArray>{packet} << QByteArray(kDevice1) + ": setbaud received" << true;
    // A 10-byte piece followed by the remaining bytes checks that the simulator assembles one
    // 64-byte packet across separate reads.
    QTest::newRow("setbaud in two pieces") << QList<QByteArray>{packet.left(10), packet.mid(10)}
                                           << QByteArray(kDevice1) + ": setbaud received" << true;
    QTest::newRow("setbaud for a device at another address")
        << QList<QByteArray>{SetBaudPacket(0x02)}
        << QByteArray("setbaud for identifier C1:C2:C3:C4:C5:02: no such device, ignored") << false;
    QTest::newRow("setbaud for no device")
        << QList<QByteArray>{SetBaudPacket(0x09)}
        << QByteArray("setbaud for identifier C1:C2:C3:C4:C5:09: no such device, ignored") << false;

    // Changing byte 59, inside the 58..63 tail, turns the valid Device1 packet into one the
    // simulator must not treat as setbaud.
    QByteArray otherTail = packet;
    otherTail[59] = 0x02;
    QTest::newRow("other bytes at 58..63")
        << QList<QByteArray>{otherTail} << QByteArray("64 bytes that are no setbaud packet")
        << false;
    // A reset packet built from an all-zero block and record, with five zero bytes appended, must
    // be logged as a 64-byte unit that is not setbaud.
    IdentBlockBytes identBlock{};
    const QByteArray reset =
        ToQByteArray(netvora::BuildCommandPacket(identBlock, DeviceRecord{}, netvora::kResetWord));
    QTest::newRow("reset packet and five more bytes")
        << QList<QByteArray>{reset + QByteArray(5, '\0')}
        << QByteArray("64 bytes that are no setbaud packet") << false;
}

void TestDevsimBaud::packets()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QByteArray, note);
    QFETCH(bool, answered);
    const QString log = m_simulator.LogPath();
    // All rows share one log, so the test counts existing copies of the note and then waits for
    // exactly one more.
    const int notesBefore = CountNotes(log, note);
    std::unique_ptr<QTcpSocket> tool = Connect();
    QVERIFY(tool);
    const QByteArray peer = PeerOf(*tool);

    QByteArray sent;
    // The next piece is written only after the log shows everything sent so far as received, which
    // keeps the pieces apart on the wire.
    for (const QByteArray &piece : pieces) {
        tool->write(piece);
        sent += piece;
        // Each piece arrives by itself before the next one leaves.
        QVERIFY(
            QTest::qWaitFor([&] { return StreamBytes(log, "TCPRX", peer) == sent; }, kPatienceMs));
    }
    QVERIFY2(WaitForNote(log, note, notesBefore + 1), note.constData());
    if (answered) {
        // "OK\r\n" is four bytes, so the test waits for all of them before comparing.
        QVERIFY(QTest::qWaitFor([&] { return tool->bytesAvailable() >= 4; }, kPatienceMs));
        QCOMPARE(tool->readAll(), QByteArray("OK\r\n"));
        QCOMPARE(StreamBytes(log, "TCPTX", peer), QByteArray("OK\r\n"));
    } else {
        // Nothing signals that no answer is coming, so a fixed 100 ms pause stands in for that.
        QTest::qWait(100); // an answer, if any, follows its note at once
        QCOMPARE(tool->bytesAvailable(), 0);
        QCOMPARE(StreamBytes(log, "TCPTX", peer), QByteArray());
    }
    // The received stream must equal exactly what was written, with no bytes lost or repeated.
    QCOMPARE(StreamBytes(log, "TCPRX", peer), sent);
}

void TestDevsimBaud::connectionsAreLogged()
{
    const QString log = m_simulator.LogPath();
    std::unique_ptr<QTcpSocket> first = Connect();
    QVERIFY(first);
    std::unique_ptr<QTcpSocket> second = Connect();
    QVERIFY(second);
    const QByteArray firstPeer = PeerOf(*first);
    const QByteArray secondPeer = PeerOf(*second);
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QList<QByteArray> opened = OpenedConnections(log);
            return opened.contains(firstPeer) && opened.contains(secondPeer);
        },
        kPatienceMs));

    // Closing only the first connection must produce a close note for it alone and leave the
    // second connected.
    first->disconnectFromHost();
    QVERIFY(WaitForNote(log, "from " + firstPeer + " closed by the peer"));
    QCOMPARE(CountNotes(log, "from " + secondPeer + " closed"), 0);
    QCOMPARE(second->state(), QAbstractSocket::ConnectedState);
}

void TestDevsimBaud::connectionLimit()
{
    // The space before each word keeps the counts to connection notes, so equal counts mean no
    // earlier connection is still open in the simulator.
    const QString log = m_simulator.LogPath();
    // The connections of the tests before are closed; the simulator must have seen them close.
    QVERIFY(QTest::qWaitFor(
        [&] { return CountNotes(log, " opened") == CountNotes(log, " closed"); }, kPatienceMs));
    std::vector<std::unique_ptr<QTcpSocket>> open;
    // Sixteen connections reach the limit named in the refusal note below.
    for (int i = 0; i < 16; ++i) {
        open.push_back(Connect());
        QVERIFY(open.back());
    }
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QList<QByteArray> opened = OpenedConnections(log);
            return std::all_of(open.begin(), open.end(),
                               [&](const auto &s) { return opened.contains(PeerOf(*s)); });
        },
        kPatienceMs));
    // The seventeenth connection is still accepted at the TCP level. The simulator then logs the
    // refusal and closes it, so the socket becomes unconnected.
    std::unique_ptr<QTcpSocket> extra = Connect();
    QVERIFY(extra); // the system takes it; the simulator closes it at once
    QVERIFY(WaitForNote(log, "from " + PeerOf(*extra) + " refused: 16 connections are open"));
    QVERIFY(QTest::qWaitFor([&] { return extra->state() == QAbstractSocket::UnconnectedState; },
                            kPatienceMs));
    // Refusing the extra connection must not disturb the ones already open.
    QCOMPARE(open.front()->state(), QAbstractSocket::ConnectedState);
}

void TestDevsimBaud::listensOnlyWhenAsked_data()
{
    QTest::addColumn<QByteArray>("simulatorSection");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("listening");

    // With neither the argument nor a [Simulator] BaudPort entry, the ready file must give a
    // baud-port value that converts to 0.
    QTest::newRow("not asked") << QByteArray() << QStringList{} << false;
    QTest::newRow("--baud-port 0") << QByteArray() << QStringList{"--baud-port", "0"} << true;
    QTest::newRow("[Simulator] BaudPort=0")
        << QByteArray("[Simulator]\nBaudPort=0\n") << QStringList{} << true;
}

void TestDevsimBaud::listensOnlyWhenAsked()
{
    QFETCH(QByteArray, simulatorSection);
    QFETCH(QStringList, arguments);
    QFETCH(bool, listening);
    // Each row starts its own simulator, separate from m_simulator, and it is destroyed when the
    // row ends.
    SimulatorProcess run;
    // The [Simulator] section, empty in two of the rows, is placed before the device sections.
    run.Start(QStringList{"--config", run.WriteConfig(simulatorSection + kDevices)} + arguments);
    QVERIFY(run.WaitReady());
    const quint16 port = ReadyValue(run.ReadyPath(), "baud-port").toUShort();
    QCOMPARE(port != 0, listening);
    if (!listening)
        return;
    QTcpSocket tool;
    tool.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(tool.waitForConnected(kPatienceMs));
    // The "opened" note shows that the simulator itself accepted the connection, not just the
    // system.
    QVERIFY(WaitForNote(run.LogPath(), "from " + PeerOf(tool) + " opened"));
}

// Builds a main that creates a QCoreApplication, with no GUI, and runs the test slots.
QTEST_GUILESS_MAIN(TestDevsimBaud)
#include "test_devsim_baud.moc"
