// The ICMP echo on this machine's loopback: an echo to 127.0.0.1 is answered through either kind
// of ICMP socket; in loopback-only mode nothing goes to another address; received packets that
// are not about our request (or are replies from another host) are skipped; ICMP errors map onto
// the echo status codes.

#include "net/icmp_echo.h"
#include "net/udp_endpoint.h"

#include <QTest>
#include <vector>

using namespace netvora;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Truncated(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

constexpr std::uint16_t kId = 0x1234;
constexpr std::uint16_t kSeq = 0x0102;
// Addresses only written into crafted packets: nothing is sent to them.
constexpr Ipv4Address kThisHost = {192, 168, 1, 250};
constexpr Ipv4Address kDestination = {192, 168, 1, 5}; // the pinged device
constexpr Ipv4Address kOtherHost = {192, 168, 1, 6};
constexpr Ipv4Address kRouter = {10, 0, 0, 1};

struct IpHeader
{
    int words = 5; // 20 bytes, more with options
    std::uint8_t protocol = 1;
    Ipv4Address source = kDestination;
    Ipv4Address destination = kThisHost;
};

// An IPv4 header around an ICMP message: by default a packet from the pinged device to us.
Bytes IpPacket(const Bytes &icmp, const IpHeader &header = {})
{
    Bytes packet(static_cast<std::size_t>(header.words) * 4, 0);
    packet[0] = static_cast<std::uint8_t>(0x40 | header.words);
    packet[9] = header.protocol;
    if (header.words >= 5) { // room for the addresses
        std::copy(header.source.begin(), header.source.end(), packet.begin() + 12);
        std::copy(header.destination.begin(), header.destination.end(), packet.begin() + 16);
    }
    packet.insert(packet.end(), icmp.begin(), icmp.end());
    return packet;
}

// An echo header (type 8 request, 0 reply) with the data "Hello"; the checksum is not checked.
Bytes Echo(std::uint8_t type, std::uint16_t id, std::uint16_t seq, const char *data = "Hello")
{
    Bytes icmp{type,
               0,
               0,
               0,
               static_cast<std::uint8_t>(id >> 8),
               static_cast<std::uint8_t>(id),
               static_cast<std::uint8_t>(seq >> 8),
               static_cast<std::uint8_t>(seq)};
    for (const char *c = data; *c; ++c)
        icmp.push_back(static_cast<std::uint8_t>(*c));
    return icmp;
}

// An ICMP error quoting the IP header and the first 8 bytes of a request from us to requestedOf.
Bytes Error(std::uint8_t type, std::uint8_t code, const Bytes &quotedRequest,
            const Ipv4Address &requestedOf = kDestination)
{
    Bytes icmp{type, code, 0, 0, 0, 0, 0, 0};
    const Bytes quoted = IpPacket(Bytes(quotedRequest.begin(), quotedRequest.begin() + 8),
                                  {.source = kThisHost, .destination = requestedOf});
    icmp.insert(icmp.end(), quoted.begin(), quoted.end());
    return icmp;
}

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
Q_DECLARE_METATYPE(Bytes)
Q_DECLARE_METATYPE(Ipv4Address)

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
    void matchPacket_data();
    void matchPacket();
    void errorStatus_data();
    void errorStatus();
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

void TestIcmpEcho::matchPacket_data()
{
    QTest::addColumn<Bytes>("packet");
    QTest::addColumn<bool>("withIpHeader");
    QTest::addColumn<Ipv4Address>("sender"); // as the socket reports it
    QTest::addColumn<bool>("related");
    QTest::addColumn<uint>("status");
    const auto raw = [](const char *name, const Bytes &packet, bool related, uint status = 0) {
        // The sender the socket reports stays the destination: only the IP header's source
        // address can tell a reply from another host.
        QTest::newRow(name) << packet << true << kDestination << related << status;
    };
    const auto datagram = [](const char *name, const Bytes &packet, const Ipv4Address &sender,
                             bool related) {
        QTest::newRow(name) << packet << false << sender << related << 0u;
    };

    const Bytes ourRequest = Echo(8, kId, kSeq);
    raw("raw: our reply", IpPacket(Echo(0, kId, kSeq)), true);
    raw("raw: our reply after IP options", IpPacket(Echo(0, kId, kSeq), {.words = 7}), true);
    raw("raw: reply from another host", IpPacket(Echo(0, kId, kSeq), {.source = kOtherHost}),
        false);
    raw("raw: other identifier", IpPacket(Echo(0, kId + 1, kSeq)), false);
    raw("raw: other sequence", IpPacket(Echo(0, kId, kSeq + 1)), false);
    raw("raw: other data", IpPacket(Echo(0, kId, kSeq, "Hellx")), false);
    raw("raw: our own request looped back", IpPacket(ourRequest), false);
    raw("raw: not ICMP", IpPacket(Echo(0, kId, kSeq), {.protocol = 17}), false);
    raw("raw: IP header longer than the packet",
        Bytes{0x4F, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false);
    raw("raw: IP header length below 20", IpPacket(Echo(0, kId, kSeq), {.words = 4}), false);
    Bytes ipv6 = IpPacket(Echo(0, kId, kSeq));
    ipv6[0] = 0x65;
    raw("raw: IPv6 version", ipv6, false);
    raw("raw: truncated reply", Truncated(IpPacket(Echo(0, kId, kSeq)), 25), false);
    raw("empty", Bytes{}, false);
    raw("raw: host unreachable about our request", IpPacket(Error(3, 1, ourRequest)), true, 11003);
    raw("raw: port unreachable about our request", IpPacket(Error(3, 3, ourRequest)), true, 11005);
    raw("raw: time exceeded about our request", IpPacket(Error(11, 0, ourRequest)), true, 11013);
    // Errors come from the router that met the request, not from the destination.
    raw("raw: net unreachable from a router about our request",
        IpPacket(Error(3, 0, ourRequest), {.source = kRouter}), true, 11002);
    raw("raw: time exceeded from a router about our request",
        IpPacket(Error(11, 0, ourRequest), {.source = kRouter}), true, 11013);
    raw("raw: unreachable about a request to another host",
        IpPacket(Error(3, 1, ourRequest, kOtherHost), {.source = kRouter}), false);
    raw("raw: unreachable about another request", IpPacket(Error(3, 1, Echo(8, kId + 1, kSeq))),
        false);
    raw("raw: unreachable about a reply, not a request", IpPacket(Error(3, 1, Echo(0, kId, kSeq))),
        false);
    raw("raw: unreachable quoting too little",
        IpPacket(Truncated(Error(3, 1, ourRequest), 8 + 20 + 7)), false);
    raw("raw: redirect", IpPacket(Error(5, 1, ourRequest)), false);

    // Datagram sockets: no IP header, and the system chooses the identifier.
    datagram("datagram: our reply, identifier rewritten", Echo(0, 0x7777, kSeq), kDestination,
             true);
    datagram("datagram: reply from another host", Echo(0, 0x7777, kSeq), kOtherHost, false);
    datagram("datagram: other sequence", Echo(0, kId, kSeq + 1), kDestination, false);
    datagram("datagram: other data", Echo(0, kId, kSeq, "Hello!"), kDestination, false);
    datagram("datagram: header only", Truncated(Echo(0, kId, kSeq), 8), kDestination, false);
    datagram("datagram: seven bytes", Bytes(7, 0), kDestination, false);
}

void TestIcmpEcho::matchPacket()
{
    QFETCH(Bytes, packet);
    QFETCH(bool, withIpHeader);
    QFETCH(Ipv4Address, sender);
    QFETCH(bool, related);
    QFETCH(uint, status);
    const auto result = MatchIcmpPacket(packet, withIpHeader, kId, kSeq, kDestination, sender);
    QCOMPARE(result.has_value(), related);
    if (related)
        QCOMPARE(*result, status);
}

void TestIcmpEcho::errorStatus_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<uint>("status");
    QTest::newRow("net unreachable") << 3 << 0 << 11002u;
    QTest::newRow("host unreachable") << 3 << 1 << 11003u;
    QTest::newRow("protocol unreachable") << 3 << 2 << 11004u;
    QTest::newRow("port unreachable") << 3 << 3 << 11005u;
    QTest::newRow("fragmentation needed") << 3 << 4 << 11009u;
    QTest::newRow("net unknown") << 3 << 6 << 11002u;
    QTest::newRow("host unknown") << 3 << 7 << 11003u;
    QTest::newRow("host administratively prohibited") << 3 << 10 << 11003u;
    QTest::newRow("TTL expired in transit") << 11 << 0 << 11013u;
    QTest::newRow("reassembly time exceeded") << 11 << 1 << 11014u;
    QTest::newRow("parameter problem") << 12 << 0 << 11015u;
    QTest::newRow("source quench") << 4 << 0 << 11016u;
    QTest::newRow("any other type") << 5 << 0 << 11050u;
}

void TestIcmpEcho::errorStatus()
{
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(uint, status);
    QCOMPARE(IcmpErrorStatus(type, code), status);
}

QTEST_GUILESS_MAIN(TestIcmpEcho)
#include "test_icmp_echo.moc"
