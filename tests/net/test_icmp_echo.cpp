// The ICMP echo on this machine's loopback: an echo to 127.0.0.1 is answered through either kind
// of ICMP socket; in loopback-only mode nothing goes to another address. Which received packets
// count and the status codes of ICMP errors are tested with the codec (tests/core/test_icmp_codec).

#include "net/icmp_echo.h"
#include "net/udp_endpoint.h"

#include <QTest>

using namespace netvora;

namespace {

const char *KindName(IcmpSocketKind kind)
{
    switch (kind) {
    case IcmpSocketKind::Datagram:
        return "datagram";
    case IcmpSocketKind::Raw:
        return "raw";
    default:
        return "automatic";
    }
}

} // namespace

Q_DECLARE_METATYPE(IcmpSocketKind)

class TestIcmpEcho : public QObject
{
    Q_OBJECT

private slots:
    void loopbackAnswers_data();
    void loopbackAnswers();
    void loopbackOnlySendsNothingElsewhere_data();
    void loopbackOnlySendsNothingElsewhere();
    void echoAllowed_data();
    void echoAllowed();
};

void TestIcmpEcho::loopbackAnswers_data()
{
    QTest::addColumn<IcmpSocketKind>("kind");
    QTest::newRow("automatic") << IcmpSocketKind::Automatic;
    QTest::newRow("datagram") << IcmpSocketKind::Datagram;
    QTest::newRow("raw") << IcmpSocketKind::Raw;
}

void TestIcmpEcho::loopbackAnswers()
{
    QFETCH(IcmpSocketKind, kind);
    // Loopback answers within microseconds; the long timeout only bounds a loaded machine.
    const EchoReply reply = Ping("127.0.0.1", EchoOptions{1000, kind});
    if (!reply.socket)
        QSKIP(qPrintable(QString("no %1 ICMP socket on this machine: %2")
                             .arg(KindName(kind), QString::fromStdString(reply.diagnostic))));
    if (kind != IcmpSocketKind::Automatic)
        QCOMPARE(*reply.socket, kind);
    QVERIFY2(reply.diagnostic.empty(), reply.diagnostic.c_str());
    QCOMPARE(reply.status, kEchoSuccess);
    QCOMPARE(reply.address, (Ipv4Address{127, 0, 0, 1}));
    QCOMPARE(reply.destination, (Ipv4Address{127, 0, 0, 1}));
    QCOMPARE(reply.data, std::string("Hello"));
}

void TestIcmpEcho::loopbackOnlySendsNothingElsewhere_data()
{
    // Only 0.0.0.0 is used here: if the guard failed, the request would still not be sent (0.0.0.0
    // is no destination), and the refusal would not name the guard, which the test would catch.
    QTest::addColumn<QString>("address");
    QTest::newRow("0.0.0.0") << "0.0.0.0";
    QTest::newRow("three parts give 0.0.0.0") << "127.0.1";
    QTest::newRow("empty text gives 0.0.0.0") << "";
}

void TestIcmpEcho::loopbackOnlySendsNothingElsewhere()
{
    QFETCH(QString, address);
    if (!LoopbackOnly())
        QSKIP("run with NETVORA_LOOPBACK_ONLY=1 (ctest does)");
    for (IcmpSocketKind kind :
         {IcmpSocketKind::Automatic, IcmpSocketKind::Datagram, IcmpSocketKind::Raw}) {
        const EchoReply reply = Ping(address.toStdString(), EchoOptions{1000, kind});
        QCOMPARE(reply.destination, (Ipv4Address{0, 0, 0, 0}));
        QVERIFY(!reply.socket);
        QCOMPARE(reply.status, kIpBadDestination);
        QVERIFY2(reply.diagnostic.find("NETVORA_LOOPBACK_ONLY") != std::string::npos,
                 reply.diagnostic.c_str());
    }
}

void TestIcmpEcho::echoAllowed_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("loopbackOnly");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("127.0.0.1, loopback only") << "127.0.0.1" << true << true;
    QTest::newRow("127.255.255.254, loopback only") << "127.255.255.254" << true << true;
    QTest::newRow("0.0.0.0, loopback only") << "0.0.0.0" << true << false;
    QTest::newRow("192.168.1.5, loopback only") << "192.168.1.5" << true << false;
    QTest::newRow("10.0.0.127, loopback only") << "10.0.0.127" << true << false;
    QTest::newRow("128.0.0.1, loopback only") << "128.0.0.1" << true << false;
    QTest::newRow("192.168.1.5, anywhere") << "192.168.1.5" << false << true;
}

void TestIcmpEcho::echoAllowed()
{
    QFETCH(QString, address);
    QFETCH(bool, loopbackOnly);
    QFETCH(bool, allowed);
    QCOMPARE(EchoAllowed(PingDestination(address.toStdString()), loopbackOnly), allowed);
}

QTEST_GUILESS_MAIN(TestIcmpEcho)
#include "test_icmp_echo.moc"
