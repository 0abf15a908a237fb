// The ICMP echo in bytes: the internet checksum, the echo request the ping sends, which received
// packets are the answer to it or an error message about it (raw packets with their IP header,
// datagram-socket packets without), and the status codes of ICMP errors. Nothing is sent.

#include "core/protocol/icmp_codec.h"

#include <QTest>
#include <vector>

using namespace netvora;

namespace {

using Bytes = std::vector<std::uint8_t>;

// QByteArray::fromHex skips characters that are not hex digits, so only well-formed hex text is
// used here.
Bytes FromHex(const char *hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    return Bytes(bytes.begin(), bytes.end());
}

// Gives the bytes as lower-case hex text, the form the echoRequest rows use.
QByteArray Hex(std::span<const std::uint8_t> bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()))
        .toHex();
}

// Takes the bytes by value, so the caller's packet is not changed; the rows only ever shorten.
Bytes Truncated(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// The identifier and sequence number each matchPacket row is matched against.
constexpr std::uint16_t kId = 0x1234;
constexpr std::uint16_t kSeq = 0x0102;
constexpr Ipv4Address kThisHost = {192, 168, 1, 250};
constexpr Ipv4Address kDestination = {192, 168, 1, 5}; // the pinged device
// A second host, for replies and quoted requests that concern someone other than the pinged
// device.
constexpr Ipv4Address kOtherHost = {192, 168, 1, 6};
// The source address of error messages sent by a router on the path.
constexpr Ipv4Address kRouter = {10, 0, 0, 1};

// Only the fields the matcher reads are set; every other header byte, the checksum among them,
// stays zero.
struct IpHeader
{
    int words = 5; // 20 bytes, more with options
    std::uint8_t protocol = 1;
    Ipv4Address source = kDestination;
    Ipv4Address destination = kThisHost;
    int version = 4;
    int claimedWords = 0; // the header length field in words; 0: words
};

// An IPv4 header around an ICMP message: by default a packet from the pinged device to us.
Bytes IpPacket(const Bytes &icmp, const IpHeader &header = {})
{
    // Byte 0 holds the version in its high four bits and the claimed length in words in its low
    // four: version 4 with 5 words gives 0x45, and claimedWords 15 gives 0x4F, a claim of 60
    // bytes.
    Bytes packet(static_cast<std::size_t>(header.words) * 4, 0);
    const int claimed = header.claimedWords != 0 ? header.claimedWords : header.words;
    packet[0] = static_cast<std::uint8_t>(header.version << 4 | claimed);
    packet[9] = header.protocol;
    // The source address goes at offset 12, the destination at 16 and the protocol at 9, the
    // places of these fields in an IPv4 header.
    std::copy(header.source.begin(), header.source.end(), packet.begin() + 12);
    std::copy(header.destination.begin(), header.destination.end(), packet.begin() + 16);
    packet.insert(packet.end(), icmp.begin(), icmp.end());
    return packet;
}

// An echo header (type 8 request, 0 reply) with the data "Hello"; the checksum is not checked.
Bytes Echo(std::uint8_t type, std::uint16_t id, std::uint16_t seq, const char *data = "Hello")
{
    // Identifier and sequence number are written high byte first and the data follows without its
    // terminating zero: Echo(0, 0x1234, 0x0102) is 00 00 00 00 12 34 01 02 and then the five bytes
    // of "Hello", 13 bytes, or 33 with a 5-word IP header.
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

// The IP header of our request to the pinged device, as an error message quotes it.
constexpr IpHeader kOurRequestHeader = {.source = kThisHost, .destination = kDestination};

// An ICMP error quoting an IP header and the first 8 bytes of a request.
Bytes Error(std::uint8_t type, std::uint8_t code, const Bytes &quotedRequest,
            const IpHeader &quotedHeader = kOurRequestHeader)
{
    // The type and code, then six zero bytes for the checksum and the unused field; after them
    // come the quoted IP header and only the first 8 bytes of the request, its echo header.
    Bytes icmp{type, code, 0, 0, 0, 0, 0, 0};
    const Bytes quoted =
        IpPacket(Bytes(quotedRequest.begin(), quotedRequest.begin() + 8), quotedHeader);
    icmp.insert(icmp.end(), quoted.begin(), quoted.end());
    return icmp;
}

} // namespace

// Lets Bytes and Ipv4Address be QTest column types.
Q_DECLARE_METATYPE(Bytes)
Q_DECLARE_METATYPE(Ipv4Address)

class TestIcmpCodec : public QObject
{
    Q_OBJECT

private slots:
    void checksum_data();
    void checksum();
    void echoRequest_data();
    void echoRequest();
    void matchPacket_data();
    void matchPacket();
    void errorStatus_data();
    void errorStatus();
};

void TestIcmpCodec::checksum_data()
{
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<uint>("checksum");
    QTest::newRow("RFC 1071 example") << FromHex("0001f203f4f5f6f7") << 0x220Du;
    // An odd last byte is the high half of a word: 0001 + f203 + f4f5 + f600 = 0x2DCF9, folded to
    // 0xDCF9 + 2 = 0xDCFB, whose complement is 0x2304.
    QTest::newRow("odd length: last byte is the high half") << FromHex("0001f203f4f5f6") << 0x2304u;
    // In the same way "01" counts as 0x0100 and gives 0xFEFF.
    QTest::newRow("one byte") << FromHex("01") << 0xFEFFu;
    QTest::newRow("IPv4 header, checksum field zero")
        << FromHex("450000730000400040110000c0a80001c0a800c7") << 0xB861u;
    // A header whose checksum field holds the right value sums to 0xFFFF, so its checksum is 0;
    // echoRequest checks built requests the same way.
    QTest::newRow("IPv4 header holding its checksum")
        << FromHex("45000073000040004011b861c0a80001c0a800c7") << 0x0000u;
    QTest::newRow("carry folded back") << FromHex("ffffffff") << 0x0000u;
    // ffff + ffff + 0001 = 0x1FFFF folds to 0xFFFF + 1 = 0x10000, which folds again to 0x0001, and
    // its complement is 0xFFFE.
    QTest::newRow("carry folded back twice") << FromHex("ffffffff0001") << 0xFFFEu;
    // With nothing to sum the sum is 0, and its complement is 0xFFFF.
    QTest::newRow("empty") << Bytes{} << 0xFFFFu;
}

void TestIcmpCodec::checksum()
{
    QFETCH(Bytes, bytes);
    QFETCH(uint, checksum);
    QCOMPARE(uint{InternetChecksum(bytes)}, checksum);
}

void TestIcmpCodec::echoRequest_data()
{
    // Type 8, code 0, checksum, identifier, sequence number, "Hello".
    QTest::addColumn<uint>("identifier");
    QTest::addColumn<uint>("sequence");
    QTest::addColumn<QByteArray>("request"); // in hexadecimal
    // For this row the sum without the checksum is 0800 + 1234 + 0102 + 4865 + 6c6c + 6f00 =
    // 0x13F07, folded to 0x3F08 and complemented to 0xC0F7, the bytes c0f7 after type and code.
    QTest::newRow("identifier 0x1234, sequence 0x0102")
        << 0x1234u << 0x0102u << QByteArray("0800c0f71234010248656c6c6f");
    QTest::newRow("datagram socket: identifier 0")
        << 0u << 1u << QByteArray("0800d42c0000000148656c6c6f");
    QTest::newRow("identifier 0xFFFF, sequence 0xFFFE")
        << 0xFFFFu << 0xFFFEu << QByteArray("0800d42efffffffe48656c6c6f");
}

void TestIcmpCodec::echoRequest()
{
    QFETCH(uint, identifier);
    QFETCH(uint, sequence);
    QFETCH(QByteArray, request);
    const Bytes built = BuildEchoRequest(static_cast<std::uint16_t>(identifier),
                                         static_cast<std::uint16_t>(sequence));
    QCOMPARE(Hex(built), request);
    // A request that holds its own checksum must give a checksum of 0 over all its bytes.
    QCOMPARE(uint{InternetChecksum(built)}, 0u);
}

void TestIcmpCodec::matchPacket_data()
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
    // Datagram packets have no IP header, so the sender the socket reports is the only source
    // address the matcher can check.
    const auto datagram = [](const char *name, const Bytes &packet, const Ipv4Address &sender,
                             bool related, uint status = 0) {
        QTest::newRow(name) << packet << false << sender << related << status;
    };

    const Bytes ourRequest = Echo(8, kId, kSeq);
    raw("raw: our reply", IpPacket(Echo(0, kId, kSeq)), true);
    raw("raw: our reply after IP options", IpPacket(Echo(0, kId, kSeq), {.words = 7}), true);
    Bytes built = BuildEchoRequest(kId, kSeq);
    // The checksum stays as built for type 8, yet the packet still matches as a reply, so a stale
    // checksum does not stop a match.
    built[0] = kIcmpEchoReplyType;
    raw("raw: the built request answered", IpPacket(built), true);
    raw("raw: reply from another host", IpPacket(Echo(0, kId, kSeq), {.source = kOtherHost}),
        false);
    // Identifier, sequence number and data must all equal the request's; a change in any one of
    // them, or our own type 8 request coming back, gives no match.
    raw("raw: other identifier", IpPacket(Echo(0, kId + 1, kSeq)), false);
    raw("raw: other sequence", IpPacket(Echo(0, kId, kSeq + 1)), false);
    raw("raw: other data", IpPacket(Echo(0, kId, kSeq, "Hellx")), false);
    raw("raw: our own request looped back", IpPacket(ourRequest), false);
    raw("raw: not ICMP", IpPacket(Echo(0, kId, kSeq), {.protocol = 17}), false);
    // The claimed header length must be at least 5 words and fit in the packet, and the version
    // must be 4: 15 words claims 60 bytes of a 33-byte packet.
    raw("raw: IP header longer than the packet", IpPacket(Echo(0, kId, kSeq), {.claimedWords = 15}),
        false);
    raw("raw: IP header length below 20", IpPacket(Echo(0, kId, kSeq), {.claimedWords = 4}), false);
    raw("raw: IPv6 version", IpPacket(Echo(0, kId, kSeq), {.version = 6}), false);
    // Cut to 19 bytes the packet cannot hold an IP header, cut to 25 it keeps only 5 bytes of the
    // echo header, and cut to 32 it loses the final "o" of the data.
    raw("raw: shorter than an IP header", Truncated(IpPacket(Echo(0, kId, kSeq)), 19), false);
    raw("raw: truncated reply", Truncated(IpPacket(Echo(0, kId, kSeq)), 25), false);
    raw("raw: reply without its last data byte", Truncated(IpPacket(Echo(0, kId, kSeq)), 32),
        false);
    raw("empty", Bytes{}, false);

    // Errors, by type; the code is passed on as it is.
    raw("raw: host unreachable about our request", IpPacket(Error(3, 1, ourRequest)), true, 11003);
    // A matched error gives a status from its type and code, the same values the errorStatus rows
    // pin.
    raw("raw: port unreachable about our request", IpPacket(Error(3, 3, ourRequest)), true, 11005);
    raw("raw: source quench about our request", IpPacket(Error(4, 0, ourRequest)), true, 11016);
    raw("raw: time exceeded about our request", IpPacket(Error(11, 0, ourRequest)), true, 11013);
    raw("raw: reassembly time exceeded about our request", IpPacket(Error(11, 1, ourRequest)), true,
        11014);
    raw("raw: parameter problem about our request", IpPacket(Error(12, 0, ourRequest)), true,
        11015);
    // Errors come from the router that met the request, not from the destination.
    raw("raw: net unreachable from a router about our request",
        IpPacket(Error(3, 0, ourRequest), {.source = kRouter}), true, 11002);
    raw("raw: time exceeded from a router about our request",
        IpPacket(Error(11, 0, ourRequest), {.source = kRouter}), true, 11013);
    // A quoted header of 6 words is 24 bytes, so the quoted echo header has to be found after it
    // and not at byte 20.
    IpHeader quotedWithOptions = kOurRequestHeader;
    quotedWithOptions.words = 6;
    raw("raw: unreachable quoting a header with options",
        IpPacket(Error(3, 1, ourRequest, quotedWithOptions)), true, 11003);
    IpHeader toOtherHost = kOurRequestHeader;
    toOtherHost.destination = kOtherHost;
    // An error counts only if the request it quotes went to the pinged device; here the router
    // sends an error about a request to another host with our identifier and sequence number, and
    // it is not related.
    raw("raw: unreachable about a request to another host",
        IpPacket(Error(3, 1, ourRequest, toOtherHost), {.source = kRouter}), false);
    raw("raw: unreachable about another identifier", IpPacket(Error(3, 1, Echo(8, kId + 1, kSeq))),
        false);
    raw("raw: unreachable about another sequence", IpPacket(Error(3, 1, Echo(8, kId, kSeq + 1))),
        false);
    raw("raw: unreachable about a reply, not a request", IpPacket(Error(3, 1, Echo(0, kId, kSeq))),
        false);
    // 8 + 20 + 7 leaves 7 of the 8 quoted bytes, one short of a full echo header.
    raw("raw: unreachable quoting too little",
        IpPacket(Truncated(Error(3, 1, ourRequest), 8 + 20 + 7)), false);
    // A redirect about our request is not related, although IcmpErrorStatus would give type 5 the
    // status 11050.
    raw("raw: redirect", IpPacket(Error(5, 1, ourRequest)), false);
    // Malformed quoted headers.
    IpHeader quoted = kOurRequestHeader;
    quoted.claimedWords = 4;
    raw("raw: quoted IP header length below 20", IpPacket(Error(3, 1, ourRequest, quoted)), false);
    quoted = kOurRequestHeader;
    quoted.claimedWords = 15;
    raw("raw: quoted IP header longer than the quote", IpPacket(Error(3, 1, ourRequest, quoted)),
        false);
    quoted = kOurRequestHeader;
    quoted.version = 6;
    raw("raw: quoted IPv6 version", IpPacket(Error(3, 1, ourRequest, quoted)), false);
    quoted = kOurRequestHeader;
    quoted.protocol = 17;
    raw("raw: quoted packet not ICMP", IpPacket(Error(3, 1, ourRequest, quoted)), false);
    // 8 + 19 leaves the quote one byte short of a 20-byte IP header.
    raw("raw: error with a quote shorter than an IP header",
        IpPacket(Truncated(Error(3, 1, ourRequest), 8 + 19)), false);

    // Datagram sockets: no IP header, and the system chooses the identifier.
    datagram("datagram: our reply, identifier rewritten", Echo(0, 0x7777, kSeq), kDestination,
             true);
    // The row above matches with identifier 0x7777, not kId, so datagram replies are matched on
    // sender, sequence number and data only; a reply from another sender gives no match.
    datagram("datagram: reply from another host", Echo(0, 0x7777, kSeq), kOtherHost, false);
    datagram("datagram: other sequence", Echo(0, kId, kSeq + 1), kDestination, false);
    datagram("datagram: other data", Echo(0, kId, kSeq, "Hello!"), kDestination, false);
    // A header with no data, or 7 bytes, fewer than an echo header, matches nothing.
    datagram("datagram: header only", Truncated(Echo(0, kId, kSeq), 8), kDestination, false);
    datagram("datagram: seven bytes", Bytes(7, 0), kDestination, false);
    // The quote in an error keeps its IP header even on a datagram socket, and its quoted
    // identifier 0x7777 is also accepted, with the router as the reported sender.
    datagram("datagram: time exceeded about our request, identifier rewritten",
             Error(11, 0, Echo(8, 0x7777, kSeq)), kRouter, true, 11013);
    datagram("datagram: unreachable about a request to another host",
             Error(3, 1, ourRequest, toOtherHost), kRouter, false);
}

void TestIcmpCodec::matchPacket()
{
    QFETCH(Bytes, packet);
    QFETCH(bool, withIpHeader);
    QFETCH(Ipv4Address, sender);
    QFETCH(bool, related);
    QFETCH(uint, status);
    // kDestination is the pinged address; sender is what the socket reported for this packet.
    const auto match = MatchIcmpPacket(packet, withIpHeader, kId, kSeq, kDestination, sender);
    QCOMPARE(match.has_value(), related);
    // A packet with no match has no status or data to check.
    if (!related)
        return;
    QCOMPARE(match->status, status);
    // An answer gives its data, an error message none.
    QCOMPARE(Hex(match->data), QByteArray(status == kEchoSuccess ? "Hello" : "").toHex());
}

void TestIcmpCodec::errorStatus_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<uint>("status");
    // Destination unreachable codes share statuses: codes 0, 6, 9 and 11 give 11002, codes 1, 7
    // and 10 give 11003, and codes 2, 3, 4 and 5 each have their own.
    QTest::newRow("net unreachable") << 3 << 0 << 11002u;
    QTest::newRow("host unreachable") << 3 << 1 << 11003u;
    QTest::newRow("protocol unreachable") << 3 << 2 << 11004u;
    QTest::newRow("port unreachable") << 3 << 3 << 11005u;
    QTest::newRow("fragmentation needed") << 3 << 4 << 11009u;
    QTest::newRow("source route failed") << 3 << 5 << 11012u;
    QTest::newRow("net unknown") << 3 << 6 << 11002u;
    QTest::newRow("host unknown") << 3 << 7 << 11003u;
    QTest::newRow("net administratively prohibited") << 3 << 9 << 11002u;
    QTest::newRow("host administratively prohibited") << 3 << 10 << 11003u;
    QTest::newRow("net unreachable for the type of service") << 3 << 11 << 11002u;
    QTest::newRow("TTL expired in transit") << 11 << 0 << 11013u;
    QTest::newRow("reassembly time exceeded") << 11 << 1 << 11014u;
    QTest::newRow("parameter problem") << 12 << 0 << 11015u;
    QTest::newRow("source quench") << 4 << 0 << 11016u;
    // A type with no row of its own, such as 5, gives 11050.
    QTest::newRow("any other type") << 5 << 0 << 11050u;
}

void TestIcmpCodec::errorStatus()
{
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(uint, status);
    QCOMPARE(IcmpErrorStatus(type, code), status);
}

QTEST_GUILESS_MAIN(TestIcmpCodec)
#include "test_icmp_codec.moc"
