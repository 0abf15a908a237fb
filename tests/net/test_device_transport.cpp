// SendDeviceCommand on loopback: each command kind leaves from its own local port to its remote
// port with its packet; a row that cannot build a packet sends nothing.

#include "core/protocol/adapter.h"
#include "core/protocol/found_devices.h"
#include "net/device_transport.h"
#include "net/wait_seconds.h"
#include "support/device_tables.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

using namespace netvora;

using netvora::test::DeviceTables;

namespace {

// One datagram as a receiver saw it: toPort is the loopback port the receiver is bound to, so it
// names the remote port the transport aimed at, and fromPort is the local port the transport sent
// from.
struct Received
{
    quint16 toPort;
    quint16 fromPort;
    int size;
    QByteArray data;
};

} // namespace

class TestDeviceTransport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commandKinds_data();
    void commandKinds();
    void rowWithoutRecordSendsNothing();
    void unknownPortText();
    void adapterSenders_data();
    void adapterSenders();
    void waitKeepsHandlingEvents();

private:
    // Sends one command of the given kind for row 1 from a new transport, then returns whatever
    // the bound receivers caught within 200 ms; the send's outcome is left to the expected list to
    // judge.
    QList<Received> SendAndCollect(std::int16_t kind, const QString &portText);

    // Shared by every test function and data row, so a change made by one test must be undone
    // before the next test runs.
    DeviceTables m_state;
    std::vector<std::unique_ptr<QUdpSocket>> m_receivers;
    QList<Received> m_received;
};

void TestDeviceTransport::initTestCase()
{
    QVERIFY(LoopbackOnly());
    ResetFoundTables(m_state.found, m_state.adapters);
    m_state.found.SelectedDeviceIndex = 1;
    // These are exactly the remote ports named in the expected triples of commandKinds_data. A
    // QSKIP here skips the whole test class, not just one test.
    for (quint16 port : {quint16(8888), quint16(8890), quint16(8880), quint16(8895)}) {
        auto socket = std::make_unique<QUdpSocket>();
        if (!socket->bind(QHostAddress::LocalHost, port))
            QSKIP(qPrintable(QString("loopback port %1 is in use here").arg(port)));
        QUdpSocket *raw = socket.get();
        connect(raw, &QUdpSocket::readyRead, this, [this, raw] {
            // One readyRead can stand for several datagrams, so the queue is drained until it is
            // empty.
            while (raw->hasPendingDatagrams()) {
                const QNetworkDatagram d = raw->receiveDatagram();
                m_received.append(
                    {raw->localPort(), quint16(d.senderPort()), int(d.data().size()), d.data()});
            }
        });
        m_receivers.push_back(std::move(socket));
    }
}

QList<Received> TestDeviceTransport::SendAndCollect(std::int16_t kind, const QString &portText)
{
    m_received.clear();
    // A new transport for each call, so no endpoint or local port is left over from the row
    // before.
    DeviceTransport transport(m_state.found, m_state.adapters);
    transport.SendDeviceCommand("127.0.0.1", static_cast<CommandKind>(kind), 1, portText);
    QTest::qWait(200); // loopback delivery; only a bound for the wait
    return m_received;
}

void TestDeviceTransport::commandKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("portText");
    // For example, kind 4 expects two datagrams, 1031 bytes and then 1007 bytes, both sent from
    // port 8884 to port 8890. An empty list means no datagram may arrive at all.
    QTest::addColumn<QList<int>>("expected"); // triples: remote port, local port, size

    QTest::newRow("0 broadcast discovery") << 0 << "8888" << QList<int>{8888, 8889, 23};
    QTest::newRow("0 to another port: one zero byte") << 0 << "8895" << QList<int>{8895, 8889, 1};
    QTest::newRow("1 direct discovery, port field ignored")
        << 1 << "8888" << QList<int>{8890, 8891, 23};
    QTest::newRow("2 reset") << 2 << "8888" << QList<int>{8890, 8882, 59};
    QTest::newRow("3 clear buffer") << 3 << "8888" << QList<int>{8890, 8883, 59};
    QTest::newRow("4 record write")
        << 4 << "8888" << QList<int>{8890, 8884, 1031, 8890, 8884, 1007};
    QTest::newRow("5 nothing") << 5 << "8888" << QList<int>{};
    QTest::newRow("7 adapter query from the port field's port")
        << 7 << "8896" << QList<int>{8880, 8896, 173};
    QTest::newRow("8 adapter record from the port field's port")
        << 8 << "8896" << QList<int>{8880, 8896, 173};
}

void TestDeviceTransport::commandKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, portText);
    QFETCH(QList<int>, expected);
    const QList<Received> got = SendAndCollect(static_cast<std::int16_t>(kind), portText);
    QList<int> flat;
    // Flattening in arrival order lets one comparison check the count, the order, the ports and
    // the sizes together; the bytes themselves are not compared here.
    for (const Received &r : got)
        flat << r.toPort << r.fromPort << r.size;
    QCOMPARE(flat, expected);
}

void TestDeviceTransport::rowWithoutRecordSendsNothing()
{
    DeviceTables fresh; // never reset: no row can build a packet
    fresh.found.SelectedDeviceIndex = 1;
    m_received.clear();
    DeviceTransport transport(fresh.found, fresh.adapters);
    QCOMPARE(transport.SendDeviceCommand("127.0.0.1", CommandKind::ResetDevice, 1, "8888"),
             SendOutcome::NothingToSend);
    // Row 300 lies outside the table, so it fails for its index as well as for having no record.
    QCOMPARE(transport.SendDeviceCommand("127.0.0.1", CommandKind::WriteRecord, 300, "8888"),
             SendOutcome::NothingToSend);
    // The receivers are still bound from initTestCase, so any stray datagram would show up here.
    QTest::qWait(100);
    QVERIFY(m_received.isEmpty());
}

void TestDeviceTransport::unknownPortText()
{
    DeviceTransport transport(m_state.found, m_state.adapters);
    QString message;
    // Keeps the refusal text so the check below can confirm it names the bad port text.
    connect(&transport, &DeviceTransport::preparationFailed,
            [&](const QString &text) { message = text; });
    m_received.clear();
    QCOMPARE(transport.SendDeviceCommand("127.0.0.1", CommandKind::DiscoverBroadcast, 1, "88x8"),
             SendOutcome::NotPrepared);
    QVERIFY(message.contains("88x8"));
    // Together with the empty receive list, this shows the bad text was refused before the
    // discovery endpoint did anything.
    QCOMPARE(transport.UDP8888().state(), 0);
    QTest::qWait(100);
    QVERIFY(m_received.isEmpty());
}

// The two senders of the adapter exchange, called by their own names with the port kind that
// every caller passes: the query, and the record of a row sent back byte for byte.
void TestDeviceTransport::adapterSenders_data()
{
    QTest::addColumn<bool>("query");
    QTest::addColumn<int>("localPort");
    QTest::addColumn<int>("expectedLocalPort"); // 0: any port

    QTest::newRow("query from a given port") << true << 8897 << 8897;
    QTest::newRow("record from a given port") << false << 8897 << 8897;
    // With -1 the sender picks its own local port, so only the remote port and the bytes are
    // checked.
    QTest::newRow("record from any port") << false << -1 << 0;
}

void TestDeviceTransport::adapterSenders()
{
    QFETCH(bool, query);
    QFETCH(int, localPort);
    QFETCH(int, expectedLocalPort);

    AdapterRecord &record = m_state.adapters.entries[1].AdapterRecord;
    // The bytes vary and are not zero, so a shifted copy or a send of zeros would not match. For
    // example, byte 1 is 8, and byte 37 is 260, which wraps to 4.
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<std::uint8_t>(i * 7 + 1);
    const QByteArray expected =
        query ? QByteArray("TesselLM") + QByteArray(165, '\0')
              : QByteArray(reinterpret_cast<const char *>(record.data()), qsizetype(record.size()));

    m_received.clear();
    DeviceTransport transport(m_state.found, m_state.adapters);
    const auto port = static_cast<std::int16_t>(localPort);
    const SendOutcome outcome =
        query ? transport.SendAdapterQuery(AdapterPortKind::Port8880, "127.0.0.1", port)
              : transport.SendAdapterRecord(AdapterPortKind::Port8880, 1, "127.0.0.1", port);
    QCOMPARE(outcome, SendOutcome::Sent);
    // This polls while running the event loop, which lets the receivers' readyRead handlers append
    // the datagram.
    QTRY_COMPARE_WITH_TIMEOUT(m_received.size(), 1, 2000);
    QCOMPARE(m_received[0].toPort, quint16(8880));
    if (expectedLocalPort != 0)
        QCOMPARE(m_received[0].fromPort, quint16(expectedLocalPort));
    QCOMPARE(m_received[0].data, expected);
    // Puts the row back to zeros, because m_state is shared with the rows and tests that run after
    // this one.
    record.fill(0);
}

void TestDeviceTransport::waitKeepsHandlingEvents()
{
    bool fired = false;
    // The timer can fire only if WaitSeconds keeps running the event loop during its 0.2 s, which
    // is ten times the timer's 20 ms.
    QTimer::singleShot(20, [&] { fired = true; });
    WaitSeconds(0.2);
    QVERIFY(fired);
}

QTEST_MAIN(TestDeviceTransport)
#include "test_device_transport.moc"
