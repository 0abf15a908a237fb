// The baud command stream TCP5300Cmd on loopback: it connects only to numeric addresses (and,
// with NETVORA_LOOPBACK_ONLY=1, only to loopback ones), tells a refused attempt from a peer that
// closes in order, drops what the peer sends, and carries the 64-byte setbaud packet of kind 6
// once connected.

#include "core/protocol/adapter.h"
#include "core/protocol/found_devices.h"
#include "net/device_transport.h"
#include "net/tcp_endpoint.h"
#include "support/device_tables.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

using namespace netvora;

using netvora::test::DeviceTables;

namespace {

constexpr int kPatienceMs = 10000; // bounds a wait for loopback traffic; never a measurement

QByteArray ToQByteArray(const Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// A listener on a free loopback port that keeps the connections it takes.
class Peer
{
public:
    bool Listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 Port() const { return m_server.serverPort(); }

    // The next connection taken, once it came.
    QTcpSocket *Accept()
    {
        if (!QTest::qWaitFor([this] { return m_server.hasPendingConnections(); }, kPatienceMs))
            return nullptr;
        return m_server.nextPendingConnection();
    }

    // Everything that arrived on the connection until it holds at least `size` bytes.
    static QByteArray Read(QTcpSocket &socket, qsizetype size)
    {
        QByteArray data;
        (void)QTest::qWaitFor(
            [&] {
                data += socket.readAll();
                return data.size() >= size;
            },
            kPatienceMs);
        return data;
    }

private:
    QTcpServer m_server;
};

// A loopback port that nothing listens on: a listener was there and is gone.
quint16 ClosedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

bool WaitForState(const TcpEndpoint &endpoint, StreamState state)
{
    return QTest::qWaitFor([&] { return endpoint.state() == state; }, kPatienceMs);
}

} // namespace

class TestBaudStream : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void connectsSendsAndDropsReplies();
    void peerClosingIsNoFailure();
    void refusedAttemptFails();
    void noAttemptForDisallowedHosts_data();
    void noAttemptForDisallowedHosts();
    void setBaudPacketOverTheStream();
    void setBaudNeedsConnectionAndRow();
};

void TestBaudStream::initTestCase()
{
    // The disallowed-host cases rely on it: without it they could reach a real network.
    QVERIFY2(LoopbackOnly(), "run with NETVORA_LOOPBACK_ONLY=1 (ctest sets it)");
}

void TestBaudStream::connectsSendsAndDropsReplies()
{
    Peer peer;
    QVERIFY(peer.Listen());
    TcpEndpoint endpoint("TCP5300Cmd");
    QCOMPARE(endpoint.state(), StreamState::Closed);
    QSignalSpy connected(&endpoint, &TcpEndpoint::connected);
    QSignalSpy failed(&endpoint, &TcpEndpoint::failed);

    endpoint.connectTo("127.0.0.1", peer.Port());
    QVERIFY(endpoint.state() == StreamState::Connecting ||
            endpoint.state() == StreamState::Connected);
    QVERIFY(connected.count() == 1 || connected.wait(kPatienceMs));
    QCOMPARE(endpoint.state(), StreamState::Connected);
    QCOMPARE(endpoint.peerPort(), peer.Port());
    std::unique_ptr<QTcpSocket> device(peer.Accept());
    QVERIFY(device);

    QVERIFY(endpoint.send({0x01, 0x02, 0x03}));
    QCOMPARE(Peer::Read(*device, 3), QByteArray("\x01\x02\x03", 3));

    // What the device sends back is read and dropped, in every piece it comes in.
    device->write("OK\r\n");
    QVERIFY(QTest::qWaitFor([&] { return endpoint.discardedBytes() == 4; }, kPatienceMs));
    device->write(QByteArray(3000, 'x'));
    QVERIFY(QTest::qWaitFor([&] { return endpoint.discardedBytes() == 3004; }, kPatienceMs));
    QCOMPARE(endpoint.state(), StreamState::Connected);

    endpoint.close();
    QCOMPARE(endpoint.state(), StreamState::Closed);
    QVERIFY(!endpoint.send({0x04}));
    QVERIFY(QTest::qWaitFor([&] { return device->state() == QAbstractSocket::UnconnectedState; },
                            kPatienceMs));
    QCOMPARE(failed.count(), 0);
}

void TestBaudStream::peerClosingIsNoFailure()
{
    Peer peer;
    QVERIFY(peer.Listen());
    TcpEndpoint endpoint("TCP5300Cmd");
    QSignalSpy failed(&endpoint, &TcpEndpoint::failed);
    endpoint.connectTo("127.0.0.1", peer.Port());
    QVERIFY(WaitForState(endpoint, StreamState::Connected));
    std::unique_ptr<QTcpSocket> device(peer.Accept());
    QVERIFY(device);

    device->write("bye");
    device->disconnectFromHost();
    QVERIFY(WaitForState(endpoint, StreamState::Closed));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(endpoint.discardedBytes(), 3);
}

void TestBaudStream::refusedAttemptFails()
{
    const quint16 port = ClosedPort();
    QVERIFY(port != 0);
    TcpEndpoint endpoint("TCP5300Cmd");
    QSignalSpy failed(&endpoint, &TcpEndpoint::failed);
    endpoint.connectTo("127.0.0.1", port);
    QVERIFY(failed.count() == 1 || failed.wait(kPatienceMs));
    QCOMPARE(endpoint.state(), StreamState::Error);
    QVERIFY(!endpoint.send({0x01}));

    // A new attempt starts without the old failure.
    Peer peer;
    QVERIFY(peer.Listen());
    endpoint.close();
    QCOMPARE(endpoint.state(), StreamState::Closed);
    endpoint.connectTo("127.0.0.1", peer.Port());
    QVERIFY(WaitForState(endpoint, StreamState::Connected));
    QCOMPARE(failed.count(), 1);
}

void TestBaudStream::noAttemptForDisallowedHosts_data()
{
    QTest::addColumn<QString>("host");

    QTest::newRow("empty: no device listed yet") << "";
    QTest::newRow("a name is never looked up") << "localhost";
    QTest::newRow("not an address") << "192.168.0";
    QTest::newRow("private LAN address, loopback only") << "192.168.0.1";
    QTest::newRow("test LAN address, loopback only") << "192.168.1.2";
    QTest::newRow("public address, loopback only") << "8.8.8.8";
}

void TestBaudStream::noAttemptForDisallowedHosts()
{
    QFETCH(QString, host);
    TcpEndpoint endpoint("TCP5300Cmd");
    auto *socket = endpoint.findChild<QTcpSocket *>();
    QVERIFY(socket);
    QSignalSpy socketStates(socket, &QAbstractSocket::stateChanged);
    QSignalSpy failed(&endpoint, &TcpEndpoint::failed);

    endpoint.connectTo(host, 5300);
    // Failed at once, and the socket never started a lookup or a connection.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(endpoint.state(), StreamState::Error);
    QTest::qWait(50); // anything queued would show now
    QCOMPARE(socketStates.count(), 0);
    QCOMPARE(socket->state(), QAbstractSocket::UnconnectedState);
}

void TestBaudStream::setBaudPacketOverTheStream()
{
    DeviceTables state;
    ResetFoundTables(state.found, state.adapters);
    state.found.SelectedDeviceIndex = 2;
    DeviceEntry &entry = state.found.entries[2];
    for (int i = 0; i < kIdentBlockSize; ++i)
        entry.IdentBlock[std::size_t(i)] = std::uint8_t(0xB0 + i);
    const QByteArray identifier("\xC1\xC2\xC3\xC4\xC5\x01", 6);
    std::copy(identifier.begin(), identifier.end(),
              entry.DeviceRecord.begin() + kDeviceIdentifierOffset);

    Peer peer;
    QVERIFY(peer.Listen());
    DeviceTransport transport(state.found, state.adapters);
    transport.TCP5300Cmd().connectTo("127.0.0.1", peer.Port());
    QVERIFY(WaitForState(transport.TCP5300Cmd(), StreamState::Connected));
    std::unique_ptr<QTcpSocket> device(peer.Accept());
    QVERIFY(device);

    // The host argument plays no part: the stream is connected already.
    QCOMPARE(transport.SendDeviceCommand("not used", CommandKind::SetBaud, 2, QString()),
             SendOutcome::Sent);
    const QByteArray packet = Peer::Read(*device, 64);
    QCOMPARE(packet.size(), 64);
    QCOMPARE(packet, ToQByteArray(BuildSetBaudPacket(entry.IdentBlock, entry.DeviceRecord)));
    QCOMPARE(packet.left(22), QByteArray("Vantrel Datalinks Inc."));
    QCOMPARE(packet.mid(24, 16), QByteArray("\xB0\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB"
                                            "\xBC\xBD\xBE\xBF",
                                            16));
    QCOMPARE(packet.mid(40, 6), identifier);
    QCOMPARE(packet.mid(46, 12), QByteArray("setbaud\0\0\0\0\0", 12));
    QCOMPARE(packet.mid(58, 6), QByteArray("\x0A\x01\0\0\0\0", 6));
}

void TestBaudStream::setBaudNeedsConnectionAndRow()
{
    DeviceTables state;
    ResetFoundTables(state.found, state.adapters);
    state.found.SelectedDeviceIndex = 1;
    DeviceTransport transport(state.found, state.adapters);

    // Not connected: nothing to send it on.
    QCOMPARE(transport.SendDeviceCommand("127.0.0.1", CommandKind::SetBaud, 1, QString()),
             SendOutcome::NothingToSend);

    Peer peer;
    QVERIFY(peer.Listen());
    transport.TCP5300Cmd().connectTo("127.0.0.1", peer.Port());
    QVERIFY(WaitForState(transport.TCP5300Cmd(), StreamState::Connected));
    std::unique_ptr<QTcpSocket> device(peer.Accept());
    QVERIFY(device);

    // Rows that cannot build a packet send nothing, connected or not.
    QCOMPARE(transport.SendDeviceCommand("", CommandKind::SetBaud, 300, QString()),
             SendOutcome::NothingToSend);
    QCOMPARE(transport.SendDeviceCommand("", CommandKind::SetBaud, -1, QString()),
             SendOutcome::NothingToSend);
    state.found.SelectedDeviceIndex = 256;
    QCOMPARE(transport.SendDeviceCommand("", CommandKind::SetBaud, 1, QString()),
             SendOutcome::NothingToSend);
    state.found.entries[3].allocated = false;
    state.found.SelectedDeviceIndex = 3;
    QCOMPARE(transport.SendDeviceCommand("", CommandKind::SetBaud, 3, QString()),
             SendOutcome::NothingToSend);

    // One packet that can be built: exactly its 64 bytes arrive, nothing before them.
    state.found.SelectedDeviceIndex = 1;
    QCOMPARE(transport.SendDeviceCommand("", CommandKind::SetBaud, 1, QString()),
             SendOutcome::Sent);
    const QByteArray received = Peer::Read(*device, 64);
    QCOMPARE(received.size(), 64);
    QCOMPARE(received.mid(46, 7), QByteArray("setbaud"));
    QTest::qWait(50);
    QCOMPARE(device->bytesAvailable(), 0);
}

QTEST_GUILESS_MAIN(TestBaudStream)
#include "test_baud_stream.moc"
