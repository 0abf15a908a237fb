// The device side of the tool's commands in netvora-devsim: clear buffer, record write with its
// "Receivec" acknowledgement, reset and restart, and the second-generation adapter query and
// update. The packets are built by the tool's own core, so tool and simulator are checked to
// agree byte for byte.
//
// One program, two runs (see CMakeLists.txt): on the test LAN (scripts/test-lan, the simulator
// with commands_lan.ini on the device side) it talks to the devices like the tool, from the
// tool's ports to the broadcast address; on loopback it starts its own simulators.

#include "core/protocol/adapter.h"
#include "core/protocol/found_devices.h"
#include "core/protocol/packets.h"
#include "system/devsim_log.h"
#include "system/test_lan.h"

#include <QCoreApplication>
#include <QTest>
#include <algorithm>

using namespace netvora::systemtest;
using netvora::AdapterRecord;
using netvora::AdapterTable;
using netvora::Bytes;
using netvora::CommandKind;
using netvora::DeviceRecord;
using netvora::FoundDeviceTable;

namespace {

constexpr quint16 kDiscoveryPort = 8888;
constexpr quint16 kCommandPort = 8890;
constexpr quint16 kAdapterPort = 8880;
constexpr quint16 kBroadcastSearchLocalPort = 8889;
constexpr quint16 kDirectSearchLocalPort = 8891;
constexpr quint16 kResetLocalPort = 8882;
constexpr quint16 kClearLocalPort = 8883;
constexpr quint16 kWriteLocalPort = 8884;
// The same number as kDiscoveryPort, but used here as a local port: adapter queries and updates
// leave from it and their answers come back to it. Only adapterQueryAndUpdate binds it.
constexpr quint16 kAdapterLocalPort = 8888; // the tool binds the number in its port field
// Length of one round in DiscoverUntilAnswered and in the adapter restart loop. Each round resends
// its request and waits this long for a complete answer, and the rounds repeat until kPatienceMs
// runs out.
constexpr int kPollMs = 500;                // between requests while waiting for a restarted device

// Copies the core's byte vector into a QByteArray, so it can be sent through a ReplyCollector and
// compared by QTest. The size is cast to qsizetype for the constructor.
QByteArray ToQByteArray(const Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// Overload for fixed-size arrays such as a DeviceRecord or an adapter record. It takes all N
// bytes, trailing zeros included.
template <std::size_t N> QByteArray ToQByteArray(const std::array<std::uint8_t, N> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(N));
}

// A non-owning view over the QByteArray's storage, handed to the core's parsers. It is valid only
// while `data` lives unchanged; every caller passes an answer that outlives the call.
std::span<const std::uint8_t> BytesOf(const QByteArray &data)
{
    return {reinterpret_cast<const std::uint8_t *>(data.constData()), std::size_t(data.size())};
}

// Overwrites record bytes from `offset` onward without a bounds check, so offset plus bytes.size()
// must fit in the record. For example, the 16-byte padded server name is written at
// kServerNameOffset.
void PutBytes(DeviceRecord &record, int offset, const QByteArray &bytes)
{
    std::copy(bytes.begin(), bytes.end(), record.begin() + offset);
}

// The sum of adapter record bytes 0..171, modulo 256.
quint8 AdapterChecksum(const QByteArray &record)
{
    // An int cannot overflow here: 172 bytes of at most 255 sum to at most 43860. The record must
    // hold at least 172 bytes, and each caller first checks for a 173-byte answer, whose byte 172
    // carries the checksum.
    int sum = 0;
    for (int i = 0; i < 172; ++i)
        sum += quint8(record[i]);
    return quint8(sum % 256);
}

// Matches by substring, so a short text also counts longer notes. For example, "00:1A:2B:6C:00:02:
// restarted" matches a longer restarted note, but not "reset: restarting".
int CountNotes(const QString &logPath, const QByteArray &text)
{
    const QList<QByteArray> notes = Notes(logPath);
    return int(std::count_if(notes.begin(), notes.end(),
                             [&](const QByteArray &note) { return note.contains(text); }));
}

// Polls the log until `text` appears in at least `times` notes. It returns false once kPatienceMs
// has passed. A note written by an earlier step still counts.
bool WaitForNote(const QString &logPath, const QByteArray &text, int times = 1)
{
    return QTest::qWaitFor([&] { return CountNotes(logPath, text) >= times; }, kPatienceMs);
}

// Keeps the answers whose MacOf equals `mac`, in arrival order. RecordFromFragments and the sender
// checks rely on getting one device's answers only.
QList<Answer> AnswersFrom(const QList<Answer> &answers, const QString &mac)
{
    QList<Answer> from;
    for (const Answer &a : answers) {
        if (MacOf(a.data) == mac)
            from.append(a);
    }
    return from;
}

// Discovery answers only: an acknowledgement also begins with "P" and the MAC address.
int CountDiscoveryAnswers(const QList<Answer> &answers, const QString &mac)
{
    // Adding the bool counts 1 per matching answer. For example, three fragments plus one
    // acknowledgement from the same MAC give 3.
    int n = 0;
    for (const Answer &a : answers)
        n += MacOf(a.data) == mac && !netvora::IsAcknowledgement(BytesOf(a.data));
    return n;
}

int CountAcknowledgements(const QList<Answer> &answers, const QString &mac)
{
    // The MAC is read straight from bytes 1..6 and formatted as uppercase, colon-separated hex to
    // compare with the constants. The acknowledgement expected for kWriteMac has 001A2B6C0001
    // there, which formats to "00:1A:2B:6C:00:01".
    int n = 0;
    for (const Answer &a : answers) {
        n += netvora::IsAcknowledgement(BytesOf(a.data)) &&
             a.data.mid(1, 6).toHex(':').toUpper() == mac.toLatin1();
    }
    return n;
}

// The tool's view of one search: every answer stored in a found-device table by the core.
struct ToolTables
{
    // Filled by the core's StoreDiscoveryReply. Rows are numbered from 1 up to FoundCount.
    FoundDeviceTable found;
    // Receives the adapter part of discovery replies, and later the adapter answer with its edits,
    // which becomes the update packet.
    AdapterTable adapters;
    std::vector<std::string> listTexts; // the found-device list, position k = row k + 1

    // Empties both tables and the list before storing, so each search starts from nothing. Answers
    // are fed in arrival order. Only an answer reported as a new row adds a list text, which keeps
    // listTexts in step with the rows.
    void Store(const QList<Answer> &answers)
    {
        netvora::ResetFoundTables(found, adapters);
        found.FoundCount = 0;
        listTexts.clear();
        for (const Answer &a : answers) {
            const auto result = netvora::StoreDiscoveryReply(found, adapters, BytesOf(a.data));
            if (result.newRow)
                listTexts.push_back(result.macText);
        }
    }

    // Linear scan over rows 1..FoundCount, comparing MacText with the standard-string form of
    // `mac`. It returns -1 when the device is absent, which the tests reject through row > 0.
    int RowOf(const QString &mac) const
    {
        for (int i = 1; i <= found.FoundCount; ++i) {
            if (found.entries[i].MacText == mac.toStdString())
                return i;
        }
        return -1;
    }
};

// Asks by discovery until the device has sent its whole answer of `parts` datagrams, asking
// again every kPollMs; the device may be restarting meanwhile.
bool DiscoverUntilAnswered(ReplyCollector &tool, const QHostAddress &to, quint16 port,
                           const QString &mac, int parts)
{
    // Each round clears the answers, so all `parts` datagrams must arrive within one kPollMs
    // round. With parts 3, all three fragments must land in the same 500 ms window; a partial
    // answer is thrown away and the request is sent again.
    return QTest::qWaitFor(
        [&] {
            tool.answers.clear();
            tool.Send(DiscoveryRequest(), to, port);
            return QTest::qWaitFor([&] { return tool.CountFrom(mac) >= parts; }, kPollMs);
        },
        kPatienceMs);
}

} // namespace

// --- On the test LAN -----------------------------------------------------------------------------

class TestDevsimCommandsLan : public QObject
{
    Q_OBJECT

private slots:
    // Each test commands its own device of the shared simulator (kWriteMac, kShortMac,
    // kAdapterMac), and kWitnessMac is only read. So what one test changes is not in the others'
    // checks.
    void initTestCase();
    void writeAndResetLikeTheTool();
    void writeWithWrongChecksumIsIgnored();
    void adapterQueryAndUpdate();

private:
    // A broadcast search from the tool's port, stored as the tool stores it; every device of
    // `macs` must have answered completely.
    bool Search(ToolTables &tables, const QMap<QString, int> &macs);

    // Path of the simulator's log, taken from the environment. The note checks read it.
    QString m_logPath;
};

namespace {

// One device per test plus a witness that no test commands. The witness answering a request shows
// that the request was served while the device under test stays silent.
const QString kWriteMac = "00:1A:2B:6C:00:01";
const QString kShortMac = "00:1A:2B:6C:00:02";
const QString kAdapterMac = "00:1A:2B:6C:00:03";
const QString kWitnessMac = "00:1A:2B:6C:00:04";
const QHostAddress kBroadcast(QHostAddress::Broadcast);

} // namespace

void TestDevsimCommandsLan::initTestCase()
{
    // Broadcasts must never leave a test namespace: without the test LAN, nothing is sent.
    if (!OnTestLan())
        QSKIP("needs the test LAN: run through scripts/test-lan (ctest does)");
    // Both variables come from the LAN run's environment. The ready path names a file whose
    // existence marks the simulator on the device side as ready.
    m_logPath = qEnvironmentVariable("NETVORA_DEVSIM_LOG");
    const QString ready = qEnvironmentVariable("NETVORA_DEVSIM_READY");
    QVERIFY(!m_logPath.isEmpty());
    QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(ready); }, kPatienceMs),
             "the simulator on the device side did not get ready");
}

// Returns false, without storing anything, if the bind or the send fails. After the wait it stores
// whatever arrived, even on timeout, but returns the wait's result, so the caller can still look
// at a partial table.
bool TestDevsimCommandsLan::Search(ToolTables &tables, const QMap<QString, int> &macs)
{
    ReplyCollector tool;
    if (!tool.Bind(QHostAddress::AnyIPv4, kBroadcastSearchLocalPort) ||
        !tool.Send(DiscoveryRequest(), kBroadcast, kDiscoveryPort))
        return false;
    // Done only when every listed MAC has reached its count. Counting "at least" lets extra
    // answers from other devices on the LAN pass.
    const bool answered = tool.WaitUntil([&] {
        for (auto it = macs.begin(); it != macs.end(); ++it) {
            if (tool.CountFrom(it.key()) < it.value())
                return false;
        }
        return true;
    });
    tables.Store(tool.answers);
    return answered;
}

void TestDevsimCommandsLan::writeAndResetLikeTheTool()
{
    ToolTables tables;
    QVERIFY(Search(tables, {{kWriteMac, 3}, {kWitnessMac, 1}}));
    // Row numbers start at 1, so 0 or -1 means the device was not found.
    const int row = tables.RowOf(kWriteMac);
    QVERIFY(row > 0);
    tables.found.SelectedDeviceIndex = static_cast<std::int16_t>(row);

    // The user's edits, at the record's own offsets: a new address and server name.
    DeviceRecord &record = tables.found.entries[row].DeviceRecord;
    // The edits go into the table entry itself, because the commands below are built from the
    // table and not from a copy.
    PutBytes(record, netvora::kIpAddressOffset, QByteArray::fromHex("C0A80109"));
    PutBytes(record, netvora::kServerNameOffset, Padded("Puck-After", 16));
    // All three commands are built from the same edited entry. The write must come out as two
    // datagrams, and the clear and the reset as one each.
    const auto clear =
        netvora::BuildEntryCommand(tables.found, CommandKind::ClearConfigBuffer, row);
    const auto write = netvora::BuildEntryCommand(tables.found, CommandKind::WriteRecord, row);
    const auto reset = netvora::BuildEntryCommand(tables.found, CommandKind::ResetDevice, row);
    QVERIFY(clear && write && reset && write->size() == 2);

    // "Update (7)": each command from its own port to the broadcast address, port 8890.
    ReplyCollector clearPort, writePort, resetPort;
    // Each command gets its own collector on the tool's port for that command, so the checks below
    // can tell which port an answer came back to.
    QVERIFY(clearPort.Bind(QHostAddress::AnyIPv4, kClearLocalPort));
    QVERIFY(writePort.Bind(QHostAddress::AnyIPv4, kWriteLocalPort));
    QVERIFY(resetPort.Bind(QHostAddress::AnyIPv4, kResetLocalPort));
    // Sent in the tool's order: clear the buffer, both halves of the write in order, then reset.
    QVERIFY(clearPort.Send(ToQByteArray(clear->at(0)), kBroadcast, kCommandPort));
    QVERIFY(writePort.Send(ToQByteArray(write->at(0)), kBroadcast, kCommandPort));
    QVERIFY(writePort.Send(ToQByteArray(write->at(1)), kBroadcast, kCommandPort));
    QVERIFY(resetPort.Send(ToQByteArray(reset->at(0)), kBroadcast, kCommandPort));

    // The acknowledgement comes back to the write port, from the device's address.
    QVERIFY2(writePort.WaitUntil([&] { return !writePort.answers.isEmpty(); }),
             "no acknowledgement of the record write");
    // Exactly one answer: the write is acknowledged once, not once per datagram.
    QCOMPARE(writePort.answers.size(), 1);
    const Answer ack = writePort.answers.first();
    QVERIFY2(netvora::IsAcknowledgement(BytesOf(ack.data)), ack.data.toHex().constData());
    // The first 16 bytes are eight bytes that carry the device's MAC at bytes 1..6, followed by
    // "Receivec".
    QCOMPARE(ack.data.left(16), QByteArray::fromHex("50001A2B6C000100") + "Receivec");
    // The acknowledgement still comes from the old address, because the new one only takes effect
    // after the restart.
    QCOMPARE(ack.sender, QHostAddress("192.168.1.2"));
    QCOMPARE(ack.senderPort, kCommandPort);
    // These are checked right after the acknowledgement arrived, without waiting, so they cover
    // only the answers received so far.
    QVERIFY(clearPort.answers.isEmpty());
    QVERIFY(resetPort.answers.isEmpty());

    // Restarting: the device is silent, while the witness answers the same request.
    QVERIFY(WaitForNote(m_logPath, "00:1A:2B:6C:00:01: reset: restarting"));
    ReplyCollector search;
    QVERIFY(search.Bind(QHostAddress::AnyIPv4, kBroadcastSearchLocalPort));
    QVERIFY(search.Send(DiscoveryRequest(), kBroadcast, kDiscoveryPort));
    // The witness's single answer shows the broadcast was served. A count of zero from kWriteMac
    // therefore means silence, not a lost request.
    QVERIFY(search.WaitUntil([&] { return search.CountFrom(kWitnessMac) == 1; }));
    QVERIFY2(search.CountFrom(kWriteMac) == 0, "the device answered while restarting");

    // Restarted: the written record, from the written address.
    QVERIFY2(DiscoverUntilAnswered(search, kBroadcast, kDiscoveryPort, kWriteMac, 3),
             "the device did not answer again after its restart");
    // Every fragment must come from the new address, not just the first.
    for (const Answer &a : AnswersFrom(search.answers, kWriteMac))
        QCOMPARE(a.sender, QHostAddress("192.168.1.9"));
    // The answers come from the last round of DiscoverUntilAnswered only, because each round
    // cleared the older ones.
    const QByteArray after = RecordFromFragments(search.answers, kWriteMac);
    QCOMPARE(after.mid(netvora::kIpAddressOffset, 4).toHex(), QByteArray("c0a80109"));
    QCOMPARE(after.mid(netvora::kServerNameOffset, 16), Padded("Puck-After", 16));
    // Every byte written is what the device now reports, port stamps included.
    QCOMPARE(after.mid(8, 1000).toHex(), ToQByteArray(write->at(0)).mid(31, 1000).toHex());
    QCOMPARE(after.mid(1016, 974).toHex(), ToQByteArray(write->at(1)).mid(31, 974).toHex());

    // A direct search at the new address finds it there.
    ReplyCollector direct;
    QVERIFY(direct.Bind(QHostAddress::AnyIPv4, kDirectSearchLocalPort));
    // A unicast discovery to the new address on the command port, sent from the direct-search
    // port, rather than a broadcast.
    QVERIFY(direct.Send(DiscoveryRequest(), QHostAddress("192.168.1.9"), kCommandPort));
    QVERIFY(direct.WaitUntil([&] { return direct.CountFrom(kWriteMac) == 3; }));
    QCOMPARE(direct.answers.size(), 3);
    // Exactly one such note shows that the device restarted once, with the written fields.
    QVERIFY(CountNotes(m_logPath, "00:1A:2B:6C:00:01: restarted, answering as 192.168.1.9 "
                                  "\"Puck-After\"") == 1);
}

void TestDevsimCommandsLan::writeWithWrongChecksumIsIgnored()
{
    ToolTables tables;
    // kShortMac answers with a single short reply, so one datagram completes it.
    QVERIFY(Search(tables, {{kShortMac, 1}}));
    const int row = tables.RowOf(kShortMac);
    QVERIFY(row > 0);
    tables.found.SelectedDeviceIndex = static_cast<std::int16_t>(row);
    // The short reply sits in record bytes 0..97. These 98 bytes are what the device must still
    // report after the rejected write.
    const QByteArray before = ToQByteArray(tables.found.entries[row].DeviceRecord).left(98);
    PutBytes(tables.found.entries[row].DeviceRecord, netvora::kIpAddressOffset,
             QByteArray::fromHex("C0A80108"));
    const auto clear =
        netvora::BuildEntryCommand(tables.found, CommandKind::ClearConfigBuffer, row);
    auto write = netvora::BuildEntryCommand(tables.found, CommandKind::WriteRecord, row);
    const auto reset = netvora::BuildEntryCommand(tables.found, CommandKind::ResetDevice, row);
    QVERIFY(clear && write && reset);
    // Flips the lowest bit of the checksum in datagram 2 only; datagram 1 is sent as built. This
    // is why `write` is not const.
    write->at(1)[netvora::kSecondWriteChecksumOffset] ^= 0x01;

    ReplyCollector clearPort, writePort, resetPort;
    QVERIFY(clearPort.Bind(QHostAddress::AnyIPv4, kClearLocalPort));
    QVERIFY(writePort.Bind(QHostAddress::AnyIPv4, kWriteLocalPort));
    QVERIFY(resetPort.Bind(QHostAddress::AnyIPv4, kResetLocalPort));
    QVERIFY(clearPort.Send(ToQByteArray(clear->at(0)), kBroadcast, kCommandPort));
    QVERIFY(writePort.Send(ToQByteArray(write->at(0)), kBroadcast, kCommandPort));
    QVERIFY(writePort.Send(ToQByteArray(write->at(1)), kBroadcast, kCommandPort));
    // A discovery request behind the write: its answer leaves the same socket after any
    // acknowledgement would have, so once it is here, no acknowledgement is coming.
    QVERIFY(writePort.Send(DiscoveryRequest(), kBroadcast, kCommandPort));
    // Discovery answers only; an acknowledgement arriving here would not satisfy the wait.
    QVERIFY(writePort.WaitUntil(
        [&] { return CountDiscoveryAnswers(writePort.answers, kShortMac) == 1; }));
    QCOMPARE(CountAcknowledgements(writePort.answers, kShortMac), 0);
    // Exactly one note, so the rejection was logged once for this write.
    QVERIFY(CountNotes(m_logPath, "00:1A:2B:6C:00:02: record write rejected: checksum") == 1);

    // After a reset the device still reports what it had.
    QVERIFY(resetPort.Send(ToQByteArray(reset->at(0)), kBroadcast, kCommandPort));
    QVERIFY(WaitForNote(m_logPath, "00:1A:2B:6C:00:02: reset: restarting"));
    // Waiting for the restart first spares the rounds of discovery that a silent device would not
    // answer.
    QVERIFY(WaitForNote(m_logPath, "00:1A:2B:6C:00:02: restarted"));
    ReplyCollector search;
    QVERIFY(search.Bind(QHostAddress::AnyIPv4, kBroadcastSearchLocalPort));
    QVERIFY(DiscoverUntilAnswered(search, kBroadcast, kDiscoveryPort, kShortMac, 1));
    // Compares the whole short reply, all 98 bytes, not just the edited address.
    QCOMPARE(ShortReplyFrom(search.answers, kShortMac).toHex(), before.toHex());
}

void TestDevsimCommandsLan::adapterQueryAndUpdate()
{
    ToolTables tables;
    // The adapter device must be fully in the tables, so StoreAdapterAnswer and RowOf can find its
    // row.
    QVERIFY(Search(tables, {{kAdapterMac, 3}, {kWitnessMac, 1}}));
    ReplyCollector adapterPort;
    QVERIFY(adapterPort.Bind(QHostAddress::AnyIPv4, kAdapterLocalPort));
    const QByteArray query = ToQByteArray(netvora::BuildAdapterQuery(netvora::kAdapterPortKind));

    // Asked twice: once the second answer is here, any other answer to the first would be too,
    // so only the second-generation adapter answers.
    QVERIFY(adapterPort.Send(query, kBroadcast, kAdapterPort));
    // Exactly two answers are expected for the two queries, so any third responder on the LAN
    // fails the comparison below.
    QVERIFY(adapterPort.Send(query, kBroadcast, kAdapterPort));
    QVERIFY(adapterPort.WaitUntil([&] { return adapterPort.answers.size() >= 2; }));
    QCOMPARE(adapterPort.answers.size(), 2);
    const Answer answer = adapterPort.answers.first();
    QCOMPARE(answer.sender, QHostAddress("192.168.1.4"));
    QCOMPARE(answer.senderPort, kAdapterPort);
    // Answer layout as checked here: tag 'A' at byte 0, MAC at bytes 8..13, five 16-byte fields
    // from byte 32, three 4-byte values from byte 112 starting with the adapter's address, and a
    // checksum at byte 172 over bytes 0..171.
    QCOMPARE(answer.data.size(), 173);
    QCOMPARE(answer.data.at(0), 'A');
    QCOMPARE(answer.data.mid(8, 6).toHex(':').toUpper(), kAdapterMac.toLatin1());
    QCOMPARE(answer.data.mid(32, 16), Padded("Puck-Gen2", 16));
    QCOMPARE(answer.data.mid(48, 16), Padded("LP2-630003", 16));
    QCOMPARE(answer.data.mid(64, 16), Padded("LP-200", 16));
    // The company name is exactly 16 characters, so this field has no padding. The device record's
    // longer field shows it padded to 48 bytes.
    QCOMPARE(answer.data.mid(80, 16), QByteArray("Netvora Labs / S"));
    QCOMPARE(answer.data.mid(96, 16), Padded("gen2pass", 16));
    QCOMPARE(answer.data.mid(112, 12).toHex(), QByteArray("c0a80104ffffff00c0a80101"));
    // quint8 makes the byte unsigned, to match AdapterChecksum.
    QCOMPARE(quint8(answer.data[172]), AdapterChecksum(answer.data));

    // The tool keeps the answer and edits it.
    QCOMPARE(netvora::StoreAdapterAnswer(tables.adapters, tables.found, tables.listTexts,
                                         BytesOf(answer.data)),
             1);
    const int row = tables.RowOf(kAdapterMac);
    // The edits go through the core's field setter into the stored adapter record, which is sent
    // whole as the update, with the checksum at byte 172 as in the answer.
    QVERIFY(netvora::SetAdapterField(tables.adapters, tables.found, row,
                                     netvora::kAdapterIpAddressField, "192.168.1.8"));
    QVERIFY(netvora::SetAdapterField(tables.adapters, tables.found, row,
                                     netvora::kAdapterServerNameField, "Gen2-After"));
    const QByteArray update = ToQByteArray(tables.adapters.entries[row].AdapterRecord);

    // A wrong checksum: nothing changes and the adapter does not restart.
    QByteArray damaged = update;
    // Adds 1 to the checksum byte with wraparound; for example, 0xFF becomes 0x00 when converted
    // back to char.
    damaged[172] = char(quint8(damaged[172]) + 1);
    adapterPort.answers.clear();
    QVERIFY(adapterPort.Send(damaged, kBroadcast, kAdapterPort));
    // The query behind the damaged update must get the original answer back, byte for byte. That
    // shows both that nothing changed and that the adapter kept answering instead of restarting.
    QVERIFY(adapterPort.Send(query, kBroadcast, kAdapterPort));
    QVERIFY(adapterPort.WaitUntil([&] { return !adapterPort.answers.isEmpty(); }));
    QCOMPARE(adapterPort.answers.first().data, answer.data);
    QVERIFY(CountNotes(m_logPath, "00:1A:2B:6C:00:03: adapter update rejected: checksum") == 1);

    // The update: answered with "U", then the adapter restarts with the new fields.
    adapterPort.answers.clear();
    QVERIFY(adapterPort.Send(update, kBroadcast, kAdapterPort));
    QVERIFY(adapterPort.WaitUntil([&] { return !adapterPort.answers.isEmpty(); }));
    // An accepted update is answered with tag 'U' before the restart.
    QCOMPARE(adapterPort.answers.first().data.at(0), 'U');
    QVERIFY(WaitForNote(m_logPath, "00:1A:2B:6C:00:03: adapter update: restarting"));
    // Each round clears the answers, resends the query and accepts only an 'A' answer as the first
    // one. A late 'U' or no answer fails the round, and the next round asks again.
    const bool updated = QTest::qWaitFor(
        [&] {
            adapterPort.answers.clear();
            adapterPort.Send(query, kBroadcast, kAdapterPort);
            return QTest::qWaitFor(
                [&] {
                    return !adapterPort.answers.isEmpty() &&
                           adapterPort.answers.first().data.at(0) == 'A';
                },
                kPollMs);
        },
        kPatienceMs);
    QVERIFY2(updated, "the adapter did not answer again after its update");
    const Answer again = adapterPort.answers.first();
    // The sender is now the edited address, at bytes 112..115 of the answer.
    QCOMPARE(again.sender, QHostAddress("192.168.1.8"));
    QCOMPARE(again.data.mid(112, 4).toHex(), QByteArray("c0a80108"));
    QCOMPARE(again.data.mid(32, 16), Padded("Gen2-After", 16));
    // Everything else is as before, the bytes no field covers included.
    QCOMPARE(again.data.mid(14, 18), answer.data.mid(14, 18));
    QCOMPARE(again.data.mid(48, 64), answer.data.mid(48, 64));
    QCOMPARE(again.data.mid(116, 56), answer.data.mid(116, 56));

    // Rediscovery shows the update in the device's record as well.
    ReplyCollector search;
    QVERIFY(search.Bind(QHostAddress::AnyIPv4, kBroadcastSearchLocalPort));
    // The adapter device answers with three fragments again, and the reassembled record carries
    // the adapter's edits.
    QVERIFY(DiscoverUntilAnswered(search, kBroadcast, kDiscoveryPort, kAdapterMac, 3));
    const QByteArray record = RecordFromFragments(search.answers, kAdapterMac);
    QCOMPARE(record.mid(netvora::kIpAddressOffset, 4).toHex(), QByteArray("c0a80108"));
    QCOMPARE(record.mid(netvora::kServerNameOffset, 16), Padded("Gen2-After", 16));
    // The device record's company field is 48 bytes long: the adapter's 16 bytes, padded.
    QCOMPARE(record.mid(netvora::kCompanyNameOffset, 48), Padded("Netvora Labs / S", 48));
}

// --- On loopback ---------------------------------------------------------------------------------

class TestDevsimCommandsLoopback : public QObject
{
    Q_OBJECT

private slots:
    // Each test, and each data row, starts its own SimulatorProcess, so no device state carries
    // over between them.
    void recordWrite_data();
    void recordWrite();
    void resetSilencesTheDevice_data();
    void resetSilencesTheDevice();
    void restartDelaySettings_data();
    void restartDelaySettings();
    void adapterPortOnlyForSecondGeneration_data();
    void adapterPortOnlyForSecondGeneration();
    void listsGeneration();
    void rejectsBadSettings_data();
    void rejectsBadSettings();
};

namespace {

// The MACs of Device1 and Device2 in the configs that the loopback tests write.
const QString kLoopMac = "02:00:00:00:00:01";
const QString kLoopMac2 = "02:00:00:00:00:02";
const QHostAddress kLoopback(QHostAddress::LocalHost);

// How a test spoils a record write.
enum class Spoil
{
    None,
    NoClear,          // no "clrCfgBuf" before it
    Checksum,         // checksum byte off by one
    SecondOnly,       // datagram 2 without datagram 1
    ClosingByte,      // checksum right, the byte after it not 0x00
    OtherIdentifier,  // both datagrams name another device
    SecondForAnother, // datagram 2 names another device
};

// Returns the text after "key=" on the first line that starts with it. It returns an empty string
// if the file cannot be opened or has no such line; toUShort turns that into 0. For example,
// "adapter-port=40123" gives "40123".
QString ReadyValue(const QString &readyPath, const QByteArray &key)
{
    QFile file(readyPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key + "="))
            return QString::fromLatin1(line.mid(key.size() + 1));
    }
    return {};
}

} // namespace

void TestDevsimCommandsLoopback::recordWrite_data()
{
    // shortForm selects a device with Reply=short; applied says whether an acknowledgement comes
    // and the record changes after the restart; note is text expected in exactly one log note.
    QTest::addColumn<bool>("shortForm");
    QTest::addColumn<int>("spoil");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QByteArray>("note");
    auto row = [](const char *name, bool shortForm, Spoil spoil, bool applied, const char *note) {
        QTest::newRow(name) << shortForm << int(spoil) << applied << QByteArray(note);
    };
    row("fragments", false, Spoil::None, true, "record write accepted");
    row("short form", true, Spoil::None, true, "record write accepted");
    // Without the clear, the write is still accepted, but the log notes that datagram 1 was kept
    // without a preceding clear.
    row("without clrCfgBuf", false, Spoil::NoClear, true, "1 of 2 kept (no clrCfgBuf before it)");
    row("wrong checksum", false, Spoil::Checksum, false, "record write rejected: checksum");
    row("wrong checksum, short form", true, Spoil::Checksum, false,
        "record write rejected: checksum");
    row("second datagram alone", false, Spoil::SecondOnly, false, "2 of 2 without 1 of 2");
    row("closing byte", false, Spoil::ClosingByte, false, "rejected: the datagrams do not match");
    // Flipping every bit of the first identifier byte, 0x0A ^ 0xFF = 0xF5, turns 0A:0B:0C:0D:0E:01
    // into F5:0B:0C:0D:0E:01, which no device has. The last two rows expect the same note, because
    // in both cases datagram 2 carries the changed identifier.
    row("other identifier", false, Spoil::OtherIdentifier, false,
        "record write 2 of 2 for identifier F5:0B:0C:0D:0E:01: no such device");
    row("halves of two devices", false, Spoil::SecondForAnother, false,
        "record write 2 of 2 for identifier F5:0B:0C:0D:0E:01: no such device");
}

void TestDevsimCommandsLoopback::recordWrite()
{
    QFETCH(bool, shortForm);
    QFETCH(int, spoil);
    QFETCH(bool, applied);
    QFETCH(QByteArray, note);
    SimulatorProcess run;
    // The restart delay is 0.2 s, so the restart later in the test comes soon.
    run.Start({"--config",
               run.WriteConfig(QByteArray("[Device1]\nMAC=02:00:00:00:00:01\nServerName=Before\n"
                                          "Identifier=0A:0B:0C:0D:0E:01\nIPv6=1.2.3.4.5.6.7.8\n") +
                               (shortForm ? "Reply=short\n" : "")),
               "--adapter-port", "0", "--restart-delay", "0.2"});
    QVERIFY(run.WaitReady());
    ReplyCollector tool;
    QVERIFY(tool.Bind(kLoopback));
    // A fragmented answer is three datagrams, a short reply one.
    const int parts = shortForm ? 1 : 3;
    QVERIFY(tool.Send(DiscoveryRequest(), kLoopback, run.commandPort));
    QVERIFY(tool.WaitUntil([&] { return tool.CountFrom(kLoopMac) == parts; }));

    // The record as the tool holds it: the fragments, or the short reply at offsets 0..97.
    const QByteArray before = shortForm ? ShortReplyFrom(tool.answers, kLoopMac)
                                        : RecordFromFragments(tool.answers, kLoopMac);
    // The record starts zeroed and then takes what the device reported. For the short form only
    // bytes 0..97 are filled and the rest stays zero.
    DeviceRecord record{};
    PutBytes(record, 0, before);
    PutBytes(record, netvora::kIpAddressOffset, QByteArray::fromHex("0A141E28")); // 10.20.30.40
    PutBytes(record, netvora::kServerNameOffset, Padded("Written", 16));
    // Built from the local record rather than a found-device table; the halves are write.first and
    // write.second.
    netvora::RecordWriteDatagrams write = netvora::BuildRecordWrite(record);
    const auto spoilt = Spoil(spoil);
    // A reference into datagram 2. It is changed only for the Checksum spoil.
    auto &tail = write.second[netvora::kSecondWriteChecksumOffset];
    if (spoilt == Spoil::Checksum)
        tail ^= 0x01;
    if (spoilt == Spoil::ClosingByte)
        write.second[netvora::kSecondWriteChecksumOffset + 1] = 0x01;
    if (spoilt == Spoil::OtherIdentifier || spoilt == Spoil::SecondForAnother) {
        // Another device's identifier (the checksum covers the bodies only).
        write.second[netvora::kRecordWriteIdentifierOffset] ^= 0xFF;
        if (spoilt == Spoil::OtherIdentifier)
            write.first[netvora::kRecordWriteIdentifierOffset] ^= 0xFF;
    }

    // Built from the same record, so the clear, and the reset later, name the same identifier as
    // the write.
    const Bytes clear = netvora::BuildCommandPacket({}, record, netvora::kClearConfigWord);
    if (spoilt != Spoil::NoClear)
        QVERIFY(tool.Send(ToQByteArray(clear), kLoopback, run.commandPort));
    if (spoilt != Spoil::SecondOnly)
        QVERIFY(tool.Send(ToQByteArray(write.first), kLoopback, run.commandPort));
    QVERIFY(tool.Send(ToQByteArray(write.second), kLoopback, run.commandPort));
    // Drops the earlier discovery answers, so the counts below see only what follows the write.
    tool.answers.clear();
    // Answered behind any acknowledgement, from the same socket.
    QVERIFY(tool.Send(DiscoveryRequest(), kLoopback, run.commandPort));
    QVERIFY(tool.WaitUntil([&] { return CountDiscoveryAnswers(tool.answers, kLoopMac) == parts; }));
    QCOMPARE(CountAcknowledgements(tool.answers, kLoopMac), applied ? 1 : 0);
    if (applied)
        QCOMPARE(tool.answers.first().data,
                 QByteArray::fromHex("50020000000001") + QByteArray(1, '\0') + "Receivec");
    // Exactly one matching note, so each spoil is reported once and in its own words.
    QVERIFY2(CountNotes(run.LogPath(), note) == 1, note.constData());
    // Until the restart the device still reports what it had.
    const QByteArray unchanged = shortForm ? ShortReplyFrom(tool.answers, kLoopMac)
                                           : RecordFromFragments(tool.answers, kLoopMac);
    QCOMPARE(unchanged.toHex(), before.toHex());

    const Bytes reset = netvora::BuildCommandPacket({}, record, netvora::kResetWord);
    QVERIFY(tool.Send(ToQByteArray(reset), kLoopback, run.commandPort));
    // This waits for the restart, not for the reset, so the discovery is not sent into the silent
    // phase.
    QVERIFY(WaitForNote(run.LogPath(), "02:00:00:00:00:01: restarted"));
    QVERIFY(DiscoverUntilAnswered(tool, kLoopback, run.commandPort, kLoopMac, parts));
    if (!applied) {
        const QByteArray after = shortForm ? ShortReplyFrom(tool.answers, kLoopMac)
                                           : RecordFromFragments(tool.answers, kLoopMac);
        // A rejected write leaves the whole record as it was, even after the restart.
        QCOMPARE(after.toHex(), before.toHex());
    } else if (shortForm) {
        // The short reply shows the written record's fields at their own offsets.
        const QByteArray reply = ShortReplyFrom(tool.answers, kLoopMac);
        QCOMPARE(reply.mid(netvora::kCompactIpv4AddressOffset, 4).toHex(), QByteArray("0a141e28"));
        QCOMPARE(reply.mid(netvora::kCompactServerNameOffset, 16), Padded("Written", 16));
        // The MAC and the IPv6 field were not edited, so they must match the short reply from
        // before, at its offsets 56 and 74.
        QCOMPARE(reply.mid(netvora::kCompactMacAddressOffset, 6), before.mid(56, 6));
        QCOMPARE(reply.mid(netvora::kCompactIpv6AddressOffset, 24), before.mid(74, 24));
        QCOMPARE(reply.left(8), before.left(8)); // the check code
    } else {
        const QByteArray after = RecordFromFragments(tool.answers, kLoopMac);
        QCOMPARE(after.mid(netvora::kIpAddressOffset, 4).toHex(), QByteArray("0a141e28"));
        QCOMPARE(after.mid(netvora::kServerNameOffset, 16), Padded("Written", 16));
        QCOMPARE(after.mid(8, 1000), ToQByteArray(write.first).mid(31, 1000));
        QCOMPARE(after.mid(1016, 974), ToQByteArray(write.second).mid(31, 974));
        // From byte 1990 to the end, the record keeps what it had. Only bytes 0..7 and 1008..1015
        // are compared nowhere in this branch.
        QCOMPARE(after.mid(1990), before.mid(1990)); // firmware and status: never written
    }
}

void TestDevsimCommandsLoopback::resetSilencesTheDevice_data()
{
    QTest::addColumn<bool>("silentAfterReset");
    QTest::addColumn<bool>("otherIdentifier");
    QTest::newRow("restarts") << false << false;
    QTest::newRow("stays silent after reset") << true << false;
    QTest::newRow("reset for another device") << false << true;
}

// Rows: a plain restart, a device that stays silent after its restart delay, and a reset naming an
// identifier no device has.
void TestDevsimCommandsLoopback::resetSilencesTheDevice()
{
    QFETCH(bool, silentAfterReset);
    QFETCH(bool, otherIdentifier);
    // Device1 restarts slowly (its silence is checked), Device2 quickly (what comes after is
    // checked); Device3 is never reset and answers every request.
    SimulatorProcess run;
    run.Start({"--config",
               run.WriteConfig(QByteArray("[Device1]\nMAC=02:00:00:00:00:01\nRestartDelay=600\n"
                                          "Identifier=0A:0B:0C:0D:0E:01\n"
                                          "[Device2]\nMAC=02:00:00:00:00:02\nRestartDelay=0.2\n"
                                          "Identifier=0A:0B:0C:0D:0E:02\nSilentAfterReset=") +
                               (silentAfterReset ? "1" : "0") +
                               "\n[Device3]\nMAC=02:00:00:00:00:03\nReply=short\n"),
               "--adapter-port", "0"});
    QVERIFY(run.WaitReady());
    ReplyCollector tool;
    QVERIFY(tool.Bind(kLoopback));
    // The packet is built from a zeroed record with only the identifier set, so the reset selects
    // its device by identifier alone.
    auto sendReset = [&](const char *identifier) {
        DeviceRecord record{};
        PutBytes(record, netvora::kDeviceIdentifierOffset, QByteArray::fromHex(identifier));
        return tool.Send(ToQByteArray(netvora::BuildCommandPacket({}, record, netvora::kResetWord)),
                         kLoopback, run.commandPort);
    };
    // The number of answers from each of Device1 and Device2 to one request, once Device3 has
    // answered it (their answers leave before its).
    auto answersToOneRequest = [&] {
        tool.answers.clear();
        tool.Send(DiscoveryRequest(), kLoopback, run.commandPort);
        if (!tool.WaitUntil([&] { return tool.CountFrom("02:00:00:00:00:03") == 1; }))
            return QList<int>();
        return QList<int>{tool.CountFrom(kLoopMac), tool.CountFrom(kLoopMac2)};
    };
    if (otherIdentifier) {
        // The identifier 0A:0B:0C:0D:0E:09 belongs to no device, so both devices keep answering
        // with three fragments and the log notes no such device.
        QVERIFY(sendReset("0A0B0C0D0E09"));
        QCOMPARE(answersToOneRequest(), QList<int>({3, 3}));
        QCOMPARE(
            CountNotes(run.LogPath(), "reset for identifier 0A:0B:0C:0D:0E:09: no such device"), 1);
        return;
    }
    QVERIFY(sendReset("0A0B0C0D0E01"));
    // The second reset reaches Device1 while it restarts and is only logged as ignored; the 600 s
    // delay is not started again.
    QVERIFY(sendReset("0A0B0C0D0E01")); // meets a restarting device: ignored
    QVERIFY(sendReset("0A0B0C0D0E02"));
    QVERIFY(WaitForNote(run.LogPath(), "02:00:00:00:00:01: reset: restarting, silent for 600 s"));
    QVERIFY(WaitForNote(run.LogPath(), "02:00:00:00:00:01: reset: restarting, ignored"));
    QCOMPARE(answersToOneRequest().value(0), 0);

    QVERIFY(WaitForNote(run.LogPath(), silentAfterReset ? "02:00:00:00:00:02: restart delay over; "
                                                          "stays silent"
                                                        : "02:00:00:00:00:02: restarted"));
    // Device1 is still within its 600 s. Device2 answers with three fragments after restarting, or
    // not at all if it stays silent. Asking twice shows that the state lasts beyond one request.
    const QList<int> expected = {0, silentAfterReset ? 0 : 3};
    QCOMPARE(answersToOneRequest(), expected);
    QCOMPARE(answersToOneRequest(), expected);
}

void TestDevsimCommandsLoopback::restartDelaySettings_data()
{
    QTest::addColumn<QByteArray>("simulatorKey"); // [Simulator] RestartDelay, "" for none
    QTest::addColumn<QString>("option");          // --restart-delay, "" for none
    QTest::addColumn<QByteArray>("deviceKey");    // [Device1] RestartDelay, "" for none
    QTest::addColumn<QByteArray>("expected");
    // Precedence as tested: the device's own key, then --restart-delay, then [Simulator], then a
    // default of 3 s.
    QTest::newRow("default") << QByteArray() << QString() << QByteArray() << QByteArray("3 s");
    QTest::newRow("[Simulator]") << QByteArray("7") << QString() << QByteArray()
                                 << QByteArray("7 s");
    QTest::newRow("option wins over [Simulator]")
        << QByteArray("7") << QString("0.5") << QByteArray() << QByteArray("0.5 s");
    QTest::newRow("device wins over both")
        << QByteArray("7") << QString("0.5") << QByteArray("1.25") << QByteArray("1.25 s");
}

void TestDevsimCommandsLoopback::restartDelaySettings()
{
    QFETCH(QByteArray, simulatorKey);
    QFETCH(QString, option);
    QFETCH(QByteArray, deviceKey);
    QFETCH(QByteArray, expected);
    QByteArray config;
    if (!simulatorKey.isEmpty())
        config += "[Simulator]\nRestartDelay=" + simulatorKey + "\n";
    config += "[Device1]\nMAC=02:00:00:00:00:01\nIdentifier=0A:0B:0C:0D:0E:01\n";
    if (!deviceKey.isEmpty())
        config += "RestartDelay=" + deviceKey + "\n";
    SimulatorProcess run;
    QStringList arguments = {"--config", run.WriteConfig(config), "--adapter-port", "0"};
    if (!option.isEmpty())
        arguments += {"--restart-delay", option};
    run.Start(arguments);
    QVERIFY(run.WaitReady());
    DeviceRecord record{};
    PutBytes(record, netvora::kDeviceIdentifierOffset, QByteArray::fromHex("0A0B0C0D0E01"));
    ReplyCollector tool;
    QVERIFY(tool.Bind(kLoopback));
    QVERIFY(tool.Send(ToQByteArray(netvora::BuildCommandPacket({}, record, netvora::kResetWord)),
                      kLoopback, run.commandPort));
    // On failure, the message prints every note, to show which delay the simulator chose.
    QVERIFY2(WaitForNote(run.LogPath(), "reset: restarting, silent for " + expected),
             qPrintable(Notes(run.LogPath()).join('\n')));
}

void TestDevsimCommandsLoopback::adapterPortOnlyForSecondGeneration_data()
{
    QTest::addColumn<bool>("secondGeneration");
    QTest::newRow("first generation only") << false;
    QTest::newRow("with a second-generation adapter") << true;
}

// Device2 alone may be second-generation; Device3 has an empty section.
void TestDevsimCommandsLoopback::adapterPortOnlyForSecondGeneration()
{
    QFETCH(bool, secondGeneration);
    SimulatorProcess run;
    run.Start({"--config",
               run.WriteConfig(QByteArray("[Device1]\nMAC=02:00:00:00:00:01\n[Device2]\n"
                                          "MAC=02:00:00:00:00:02\nGeneration=") +
                               (secondGeneration ? "2" : "1") + "\n[Device3]\n"),
               "--adapter-port", "0"});
    QVERIFY(run.WaitReady());
    // The simulator reports the adapter port it bound in its ready file. It is 0 when no device is
    // second-generation, and then nothing more is checked.
    const quint16 adapterPort = ReadyValue(run.ReadyPath(), "adapter-port").toUShort();
    if (!secondGeneration) {
        QCOMPARE(adapterPort, quint16(0));
        return;
    }
    QVERIFY(adapterPort != 0);
    ReplyCollector tool;
    QVERIFY(tool.Bind(kLoopback));
    const QByteArray query = ToQByteArray(netvora::BuildAdapterQuery(netvora::kAdapterPortKind));
    // Not queries: a shorter one, a wrong tag, a stray byte behind the tag. Then the query twice.
    QVERIFY(tool.Send(query.left(172), kLoopback, adapterPort));
    QVERIFY(tool.Send(QByteArray(query).replace(0, 1, "t"), kLoopback, adapterPort));
    QVERIFY(tool.Send(QByteArray(query).replace(100, 1, "x"), kLoopback, adapterPort));
    QVERIFY(tool.Send(DiscoveryRequest(), kLoopback, adapterPort));
    QVERIFY(tool.Send(query, kLoopback, adapterPort));
    QVERIFY(tool.Send(query, kLoopback, adapterPort));
    QVERIFY(tool.WaitUntil([&] { return tool.answers.size() >= 2; }));
    QCOMPARE(tool.answers.size(), 2);
    for (const Answer &a : std::as_const(tool.answers)) {
        QCOMPARE(a.data.size(), 173);
        // 'A' followed by seven zero bytes, with the length given so the zeros count.
        QCOMPARE(a.data.left(8), QByteArray("A\0\0\0\0\0\0\0", 8));
        // Answered for Device2 only, the second-generation device.
        QCOMPARE(a.data.mid(8, 6).toHex(':').toUpper(), QByteArray("02:00:00:00:00:02"));
        QCOMPARE(quint8(a.data[172]), AdapterChecksum(a.data));
        QCOMPARE(a.senderPort, adapterPort);
    }
}

void TestDevsimCommandsLoopback::listsGeneration()
{
    SimulatorProcess run;
    // --list makes the run end by itself; exit code 0 means the generated devices were accepted.
    QCOMPARE(run.RunToEnd({"--generate", "12", "--list"}), 0);
    const QList<QByteArray> lines = run.process.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(lines.size(), 12);
    QStringList secondGeneration;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        // Every line has six space-separated fields; field 0 is the name, field 3 the reply form
        // and field 4 the model, whose "-gen2" ending marks second generation.
        QCOMPARE(fields.size(), 6);
        if (fields[4].endsWith("-gen2"))
            secondGeneration << QString::fromLatin1(fields[0] + " " + fields[3] + " " + fields[4]);
    }
    // Of the 12 generated devices, only numbers 5 and 12 are second-generation, one with a
    // fragmented answer and one with a short reply.
    QCOMPARE(secondGeneration, QStringList({"Generated0005 fragments LinkPuck-gen2",
                                            "Generated0012 short LinkPuck-gen2"}));
}

void TestDevsimCommandsLoopback::rejectsBadSettings_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("message");
    const QByteArray device = "[Device1]\n";
    QTest::newRow("generation 3") << device + "Generation=3\n"
                                  << QStringList()
                                  << QByteArray("Generation=3: expects a number 1..2");
    QTest::newRow("four decimals")
        << device + "RestartDelay=1.2345\n"
        << QStringList() << QByteArray("RestartDelay=1.2345: expects seconds");
    QTest::newRow("negative delay") << device + "RestartDelay=-1\n"
                                    << QStringList() << QByteArray("RestartDelay=-1");
    QTest::newRow("delay over an hour") << device + "RestartDelay=3600.001\n"
                                        << QStringList() << QByteArray("RestartDelay=3600.001");
    QTest::newRow("silent 2") << device + "SilentAfterReset=2\n"
                              << QStringList()
                              << QByteArray("SilentAfterReset=2: expects a number 0..1");
    QTest::newRow("a lost part beyond fragment 2")
        << device + "LostParts=1,3\n"
        << QStringList() << QByteArray("LostParts=1,3: expects positions 0..2");
    QTest::newRow("lost parts empty") << device + "LostParts=\n"
                                      << QStringList() << QByteArray("LostParts=: expects");
    QTest::newRow("lost answers beyond 255")
        << device + "LostAnswers=256\n"
        << QStringList() << QByteArray("LostAnswers=256: expects a number 0..255");
    QTest::newRow("switched on by no such device")
        << device + "SilentUntilResetOf=Device7\n"
        << QStringList() << QByteArray("SilentUntilResetOf=Device7: no such device section");
    QTest::newRow("switched on by itself")
        << device + "SilentUntilResetOf=device1\n"
        << QStringList() << QByteArray("SilentUntilResetOf=device1: names the device's own");
    QTest::newRow("switched on by a section that is no device")
        << device + "SilentUntilResetOf=Simulator\n"
        << QStringList() << QByteArray("expects the section of another device");
    QTest::newRow("[Simulator] delay") << "[Simulator]\nRestartDelay=soon\n" + device
                                       << QStringList() << QByteArray("[Simulator] RestartDelay");
    QTest::newRow("[Simulator] adapter port")
        << "[Simulator]\nAdapterPort=70000\n" + device << QStringList()
        << QByteArray("[Simulator] AdapterPort=70000");
    QTest::newRow("--restart-delay")
        << device << QStringList{"--restart-delay", "1."} << QByteArray("--restart-delay takes");
    QTest::newRow("--adapter-port")
        << device << QStringList{"--adapter-port", "65536"} << QByteArray("ports are 0..65535");
}

void TestDevsimCommandsLoopback::rejectsBadSettings()
{
    QFETCH(QByteArray, config);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, message);
    SimulatorProcess run;
    // With --list, a run that passed the checks would end by itself, so a missing rejection shows
    // as an exit code other than 2 instead of a hang.
    QCOMPARE(run.RunToEnd(QStringList{"--config", run.WriteConfig(config), "--list"} + options), 2);
    const QByteArray error = run.process.readAllStandardError();
    // The message is a substring, so each row checks only the part of the error that names the bad
    // setting.
    QVERIFY2(error.contains(message), error.constData());
}

// The LAN run has the simulator's files in its environment (netvora_add_lan_test); the loopback
// run starts simulators of its own.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Only one class runs per process, chosen by whether the ready file's variable is set; the LAN
    // class still skips itself off the test LAN.
    if (qEnvironmentVariableIsSet("NETVORA_DEVSIM_READY")) {
        TestDevsimCommandsLan lan;
        return QTest::qExec(&lan, argc, argv);
    }
    TestDevsimCommandsLoopback loopback;
    return QTest::qExec(&loopback, argc, argv);
}

#include "test_devsim_commands.moc"
