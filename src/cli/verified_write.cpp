/*
 * Sends a write plan to a device, then watches for the device to come back, and turns the outcome
 * into a WriteReport with text and JSON forms. WriteAndVerify sends through the engine; when the
 * send goes out, it builds an Expectation and hands it to WaitUntilBack, which wraps the one
 * device for VerifyAll. VerifyAll is the loop for one or many devices. It lets a second pass after
 * each write, then looks again and again with short searches (unicast to the addresses a device
 * may answer at, broadcast when needed). It compares each complete record through DifferencesFrom
 * until the device verifies, settles on other values, fails or outlasts its wait. The remaining
 * functions format planned datagrams, changes and differences for printing.
 */
#include "cli/verified_write.h"

#include "cli/cli_session.h"
#include "cli/device_search.h"
#include "cli/engine_reads.h"
#include "cli/interruption.h"
#include "core/devices/simple_setup.h"
#include "core/protocol/adapter.h"
#include "core/protocol/packets.h"
#include "core/protocol/parameter_apply.h"
#include "core/record/record_decoder.h"
#include "core/record/stored_value.h"
#include "engine/latin1.h"
#include "net/lan_interfaces.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <algorithm>
#include <utility>

namespace netvora::cli {
namespace {

// Used by the restarting test in VerifyAll: no device is looked for until this long after its own
// write started.
constexpr double kFirstLookSeconds = 1.0; // after the write, before the first search
// Becomes the timeout of each look's search, so a single look never blocks longer than half a
// second.
constexpr int kLookMs = 500;              // bound of one look for the device
// Pause between looks, and the poll step while every device is still in its first second.
constexpr double kBetweenLooksSeconds = 0.1;
// A broadcast look at most every third look.
constexpr int kLooksPerSearch = 3;
// A device that answered with other values is looked at this much longer: an answer given just
// before its restart is not its last word.
constexpr qint64 kSettleMs = 5000;

// The row of the MAC text in the engine's last search, when its record is complete; else 0.
int CompleteRow(Engine &engine, const QString &mac)
{
    // Rows are 1-based, so position 0 is row 1; that leaves 0 free to mean "absent or incomplete".
    const qsizetype position = engine.listedDevices().indexOf(mac);
    if (position < 0)
        return 0;
    const int row = static_cast<int>(position) + 1;
    return RecordComplete(FoundEntry(engine, row)) ? row : 0;
}

// Ends a report that did not verify: the device answered with other values, or not at all
// within the wait it was given (waitMs, the --wait asked for).
void Conclude(WriteReport &report, const QString &mac, qint64 milliseconds, int waitMs)
{
    report.milliseconds = milliseconds;
    // Checked first, so an interrupted wait reports Interrupted even when differences were already
    // seen.
    if (Interrupted()) {
        report.result = WriteResult::Interrupted;
        report.message = QString("%1 was written; interrupted before it was verified").arg(mac);
        return;
    }
    if (!report.differences.empty()) {
        report.result = WriteResult::NotTaken;
        report.message = QString("%1 answered, but does not hold what was written").arg(mac);
        return;
    }
    // A message already set is kept: VerifyAll stores the search error there before calling. The
    // seconds use integer division, so a wait of 2500 ms prints as 2 s.
    report.result = WriteResult::NotBack;
    if (report.message.isEmpty())
        report.message = QString("%1 did not answer again within %2 s").arg(mac).arg(waitMs / 1000);
}

} // namespace

int WriteReport::exitCode() const
{
    // Interrupted, NotTaken and NotBack all end with kExitNotFound; only NotSent is an environment
    // problem.
    switch (result) {
    case WriteResult::Verified:
        return kExitDone;
    case WriteResult::NotSent:
        return kExitEnvironment;
    default:
        return kExitNotFound;
    }
}

Expectation ExpectationOf(const WritePlan &plan)
{
    Expectation wanted{plan.wanted, std::nullopt};
    // Without an adapter, the whole record as written is expected back. For an adapter write,
    // record stays empty, so only the texts of slots the adapter record holds are compared.
    if (!plan.adapter)
        wanted.record = RecordAsWritten(plan.record);
    return wanted;
}

std::vector<SlotDifference> DifferencesFrom(const Expectation &wanted, const ParameterTexts &got,
                                            const DeviceRecord &gotRecord)
{
    std::vector<SlotDifference> differences;
    // Slot texts come first. For an adapter write, a change in a slot outside the adapter record
    // is the device's own value and is not a difference.
    for (const SlotChange &change : ChangesBetween(wanted.texts, got)) {
        // An adapter update carries its adapter record only: the rest is the device's own.
        if (!wanted.record && !AdapterRecordHolds(change.slot))
            continue;
        differences.push_back({change.slot, change.key, change.before, change.after});
    }
    if (!wanted.record)
        return differences;
    // Then the raw bytes of the two write bodies, each range given inclusively as from to from +
    // size - 1, catch differences that no slot text shows.
    const DeviceRecord &sent = *wanted.record;
    ParameterTexts gotTexts;
    DecodeSegmentedRecord(gotRecord, gotTexts);
    for (const auto &[from, size] : {std::pair{kWriteBody0Offset, kWriteBody0Size},
                                     std::pair{kWriteBody1Offset, kWriteBody1Size}}) {
        // For each differing range, the sent bytes are patched into a copy of what came back. If
        // that changes the decoded texts, the slot comparison above already reports the range, so
        // it is skipped. Otherwise the range is reported with slot -1 and hex values: for bytes
        // 10..11 sent as 0a0b and read as 0000, the key is "record bytes 10..11", wanted is "0a0b"
        // and got is "0000".
        for (const RecordRange &range : DifferingRanges(sent, gotRecord, from, from + size - 1)) {
            // Shown by a slot when the sent bytes there would make the device list otherwise.
            DeviceRecord patched = gotRecord;
            std::copy(sent.begin() + range.first, sent.begin() + range.last + 1,
                      patched.begin() + range.first);
            ParameterTexts patchedTexts;
            DecodeSegmentedRecord(patched, patchedTexts);
            if (patchedTexts != gotTexts)
                continue;
            const auto bytes = [&range](const DeviceRecord &record) {
                return QString::fromLatin1(
                    QByteArray(reinterpret_cast<const char *>(record.data()) + range.first,
                               range.last - range.first + 1)
                        .toHex());
            };
            differences.push_back({-1,
                                   QString("record bytes %1..%2").arg(range.first).arg(range.last),
                                   bytes(sent), bytes(gotRecord)});
        }
    }
    return differences;
}

WriteReport WriteAndVerify(Engine &engine, const WritePlan &plan, const DeviceSummary &device,
                           const SearchSettings &settings, int waitMs,
                           const std::function<void()> &leaving)
{
    QString failure;
    // preparationFailed is caught only during the send. The lambda captures the local failure by
    // reference, so the connection is dropped right after send returns.
    const auto connection = QObject::connect(&engine, &Engine::preparationFailed,
                                             [&failure](const QString &text) { failure = text; });
    QElapsedTimer clock;
    // The clock starts before the send, so the milliseconds reported include the send itself.
    clock.start();
    ShowProgress(QString("writing %1...").arg(device.mac));
    const WriteSent sent = engine.send(plan, true, leaving);
    QObject::disconnect(connection);
    if (!sent.sent) {
        WriteReport report;
        // The reason goes by precedence: the engine's refusal, then a preparation failure, then a
        // generic text. The report is otherwise left as default-constructed.
        report.message = !sent.refusal.isEmpty() ? sent.refusal
                         : !failure.isEmpty()    ? EndpointFailure(failure)
                                                 : QString("the write could not be sent");
        return report;
    }
    const Expectation wanted = ExpectationOf(plan);
    return WaitUntilBack(engine, device, settings, waitMs, &wanted, clock);
}

WriteReport WaitUntilBack(Engine &engine, const DeviceSummary &device,
                          const SearchSettings &settings, int waitMs, const Expectation *wanted,
                          const QElapsedTimer &clock)
{
    // started is 0 on the clock that began before the send, so the device's age counts from the
    // write. firstAnswer is -1 because no answer has come yet. at() finds a report, because with
    // one device the loop only stops once that device is finished.
    std::vector<AwaitedDevice> awaited{
        {device, wanted ? std::optional<Expectation>(*wanted) : std::nullopt, 0, -1}};
    return VerifyAll(engine, settings, awaited, waitMs, clock).at(device.mac);
}

QStringList PrintedBytes(const std::vector<std::uint8_t> &datagram)
{
    QStringList bytes;
    bytes.reserve(static_cast<qsizetype>(datagram.size()));
    // Two lowercase hex digits per byte. Unless secrets are shown, each password range from
    // PasswordBytes becomes "**", clipped to the datagram's length.
    for (const std::uint8_t byte : datagram)
        bytes << QString("%1").arg(byte, 2, 16, QChar('0'));
    if (!SecretsShown()) {
        for (const auto &[first, last] : PasswordBytes(datagram)) {
            for (int at = first; at <= last && at < bytes.size(); ++at)
                bytes[at] = QStringLiteral("**");
        }
    }
    return bytes;
}

QString PlannedDatagramsText(const std::vector<PlannedDatagram> &planned)
{
    QString out;
    for (const PlannedDatagram &datagram : planned) {
        // The interface is named only for a positive index; otherwise the line says nothing of the
        // route.
        const QString via =
            datagram.destination.interfaceIndex > 0
                ? QString(" via %1").arg(InterfaceName(datagram.destination.interfaceIndex))
                : QString();
        out += QString("%1: UDP to %2:%3%4, %5 bytes\n")
                   .arg(datagram.what, datagram.destination.address.toString())
                   .arg(datagram.port)
                   .arg(via)
                   .arg(datagram.bytes.size());
        const QStringList bytes = PrintedBytes(datagram.bytes);
        // 32 bytes per indented line: a 70-byte datagram prints as lines of 32, 32 and 6.
        for (qsizetype at = 0; at < bytes.size(); at += 32)
            out += "  " + bytes.mid(at, 32).join(' ') + "\n";
    }
    return out;
}

QString ChangesText(const std::vector<SlotChange> &changes, const QString &indent)
{
    QString out;
    for (const SlotChange &change : changes)
        out += indent + QString("%1 (slot %2): \"%3\" -> \"%4\"\n")
                            .arg(change.key)
                            .arg(change.slot)
                            .arg(EscapedText(Printed(change.key, change.before)),
                                 EscapedText(Printed(change.key, change.after)));
    return out;
}

QString DifferencesText(const std::vector<SlotDifference> &differences)
{
    QString out;
    for (const SlotDifference &difference : differences)
        out += difference.slot < 0
                   ? QString("%1: wanted %2, got %3\n")
                         .arg(difference.key, difference.wanted, difference.got)
                   : QString("%1 (slot %2): wanted \"%3\", got \"%4\"\n")
                         .arg(difference.key)
                         .arg(difference.slot)
                         .arg(EscapedText(Printed(difference.key, difference.wanted)),
                              EscapedText(Printed(difference.key, difference.got)));
    return out;
}

QString ResultName(WriteResult result)
{
    switch (result) {
    case WriteResult::Verified:
        return "verified";
    // Interrupted maps to "sent": the write went out but was never verified. NotTaken and NotBack
    // both fall to "not_verified".
    case WriteResult::Interrupted:
        return "sent";
    case WriteResult::NotSent:
        return "not_sent";
    default:
        return "not_verified";
    }
}

// A null report means a dry run: result "dry_run", no differences, and null seconds, message and
// journal.
QJsonObject WriteJson(const DeviceSummary &device, const std::vector<SlotChange> &changes,
                      const WriteReport *report)
{
    QJsonArray changeArray;
    for (const SlotChange &change : changes)
        changeArray.append(QJsonObject{{"slot", change.slot},
                                       {"key", change.key},
                                       {"old", Printed(change.key, change.before)},
                                       {"new", Printed(change.key, change.after)}});
    QJsonArray differenceArray;
    if (report) {
        for (const SlotDifference &difference : report->differences)
            differenceArray.append(QJsonObject{
                {"slot", difference.slot < 0 ? QJsonValue() : QJsonValue(difference.slot)},
                {"key", difference.key},
                {"wanted", Printed(difference.key, difference.wanted)},
                {"got", Printed(difference.key, difference.got)}});
    }
    const auto textOrNull = [](const QString &text) {
        return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
    };
    return QJsonObject{
        {"mac", device.mac},
        {"changes", changeArray},
        {"result", report ? ResultName(report->result) : QString("dry_run")},
        {"differences", differenceArray},
        {"seconds", report && report->result != WriteResult::NotSent
                        ? QJsonValue(double(report->milliseconds) / 1000.0)
                        : QJsonValue(QJsonValue::Null)},
        {"message", textOrNull(report ? report->message : QString())},
        {"journal", textOrNull(report ? report->journal : QString())},
    };
}

std::map<QString, WriteReport> VerifyAll(Engine &engine, const SearchSettings &settings,
                                         std::vector<AwaitedDevice> &awaited, int waitMs,
                                         const QElapsedTimer &clock, bool untilOneEnds)
{
    // One entry per awaited device. The pointers stay valid because awaited is only replaced after
    // the loop.
    struct Waiting
    {
        AwaitedDevice *awaited;
        QStringList addresses; // asked by unicast on every look
        bool answered = true;  // at one of them, on the last look
        bool finished = false;
    };
    // The looks go as the search went, on the devices' interfaces.
    SearchSettings broad = settings;
    // Each look is a single short search: no extra rounds, no quiet wait, and a bound of kLookMs.
    broad.rounds = 0;
    broad.quietMs = 0;
    broad.timeoutMs = kLookMs;
    QStringList interfaces;
    bool anyInterface = false;
    std::vector<Waiting> waiting;
    for (AwaitedDevice &item : awaited) {
        const DeviceSummary &device = item.device;
        // One device without an interface name keeps the search's own interfaces for broadcast
        // looks; otherwise the broadcast is limited to the devices' interfaces (line below the
        // loop).
        if (device.interfaceName.isEmpty())
            anyInterface = true;
        else if (!interfaces.contains(device.interfaceName))
            interfaces << device.interfaceName;
        Waiting entry{&item, {}};
        // Such a device keeps an empty address list, so every look it takes part in is a broadcast
        // look on the search's own target.
        if (!settings.connection.broadcast && settings.connection.host != device.ip) {
            // The search reached the device through a target that is not its own address: so do
            // the looks, every one.
            waiting.push_back(entry);
            continue;
        }
        const QString expected =
            item.wanted ? Latin1(item.wanted->texts[kIpAddressSlot]) : device.ip;
        const bool dhcp = item.wanted && item.wanted->texts[kDhcpSlot] == kDhcpEnableText;
        for (const QString &address : {dhcp ? QString() : expected, device.ip}) {
            SearchSettings direct = broad;
            direct.connection = {address, QString::number(kCommandPort), false};
            // Empty, duplicate or unparsable addresses are skipped, as are those
            // SearchEnvironmentProblem objects to.
            if (!address.isEmpty() && !entry.addresses.contains(address) &&
                !QHostAddress(address).isNull() && SearchEnvironmentProblem(direct).isEmpty())
                entry.addresses << address;
        }
        waiting.push_back(entry);
    }
    if (!anyInterface)
        broad.interfaceNames = interfaces;

    std::map<QString, WriteReport> reports;
    const auto pending = [&waiting] {
        return std::count_if(waiting.begin(), waiting.end(),
                             [](const Waiting &w) { return !w.finished; });
    };
    // A device is first looked for a second after its write: before, it has not restarted.
    const auto restarting = [&clock](const Waiting &w) {
        return clock.elapsed() - w.awaited->started < qint64(kFirstLookSeconds * 1000);
    };
    qint64 youngest = -1;
    for (const AwaitedDevice &item : awaited)
        youngest = std::max(youngest, item.started);
    // When every device is still in its first second, one wait covers the youngest. A write
    // started at 200 ms, with the clock at 500, waits (200 + 1000 - 500) / 1000 = 0.7 s.
    if (std::all_of(waiting.begin(), waiting.end(), restarting))
        engine.wait(double(youngest + qint64(kFirstLookSeconds * 1000) - clock.elapsed()) / 1000);
    bool oneEnded = false;
    // With untilOneEnds, the loop stops as soon as any device is finished, so the caller can act
    // on it before the others.
    for (int looks = 0; pending() > 0 && !(untilOneEnds && oneEnded); ++looks) {
        // An interrupt concludes every unfinished device at once; Conclude reports them as
        // Interrupted.
        if (Interrupted()) {
            for (Waiting &w : waiting) {
                if (!w.finished) {
                    Conclude(reports[w.awaited->device.mac], w.awaited->device.mac,
                             clock.elapsed() - w.awaited->started, waitMs);
                    w.finished = true;
                }
            }
            break;
        }
        const auto count = pending();
        const auto first = std::find_if(waiting.begin(), waiting.end(),
                                        [](const Waiting &w) { return !w.finished; });
        ShowProgress(count == 1 ? QString("waiting for %1 to restart... %2 s")
                                      .arg(first->awaited->device.mac)
                                      .arg(clock.elapsed() / 1000)
                                : QString("waiting for %1 devices to restart... %2 s")
                                      .arg(count)
                                      .arg(clock.elapsed() / 1000));
        // Unicast to every address a waiting device may answer at; the search's own way only for
        // a device without such an address, or (every third look) while one answers at neither.
        QStringList hosts;
        bool broadLook = false;
        // Devices in their first second add nothing to this look.
        for (const Waiting &w : waiting) {
            if (w.finished || restarting(w))
                continue;
            if (w.addresses.isEmpty())
                broadLook = true;
            // With kLooksPerSearch 3, looks 2, 5, 8 and so on broadcast for a device that answered
            // at none of its addresses last time.
            if (!w.answered && looks % kLooksPerSearch == kLooksPerSearch - 1)
                broadLook = true;
            for (const QString &address : w.addresses) {
                if (!hosts.contains(address))
                    hosts << address;
            }
        }
        // The look counter still advances here, which shifts which later looks are broadcast.
        if (!broadLook && hosts.isEmpty()) {
            // Every device waited for is still restarting.
            engine.wait(kBetweenLooksSeconds);
            continue;
        }
        SearchSettings look = broad;
        if (!broadLook) {
            // The first host becomes the search target; alsoAsk adds the rest to the same search.
            look.connection = {hosts.takeFirst(), QString::number(kCommandPort), false};
        }
        // Lets the search end early once every unfinished device has a complete row.
        const auto whole = [&engine, &waiting] {
            return std::all_of(waiting.begin(), waiting.end(), [&engine](const Waiting &w) {
                return w.finished || CompleteRow(engine, w.awaited->device.mac) != 0;
            });
        };
        DeviceSearch search(engine, look, whole);
        if (!broadLook)
            search.alsoAsk(hosts);
        QString error;
        // A failed search keeps its error text and ends every device that was ready this look.
        const bool searched = search.run(&error) == kExitDone;
        const qint64 now = clock.elapsed();
        for (Waiting &w : waiting) {
            if (w.finished || restarting(w))
                continue;
            const QString &mac = w.awaited->device.mac;
            const qint64 age = now - w.awaited->started;
            WriteReport &report = reports[mac];
            const int row = searched ? CompleteRow(engine, mac) : 0;
            w.answered = searched && engine.listedDevices().contains(mac);
            // The row is listed before ListedTexts is read, so the texts compared belong to this
            // device.
            if (row) {
                engine.listDevice(row);
                report.differences = w.awaited->wanted
                                         ? DifferencesFrom(*w.awaited->wanted, ListedTexts(engine),
                                                           FoundEntry(engine, row).DeviceRecord)
                                         : std::vector<SlotDifference>();
                // No differences (or no expectation) means verified, timed at the device's age.
                if (report.differences.empty()) {
                    report.result = WriteResult::Verified;
                    report.milliseconds = age;
                    w.finished = true;
                    oneEnded = true;
                    continue;
                }
                // Only the first answer with other values starts the settle clock; later wrong
                // answers do not reset it.
                if (w.awaited->firstAnswer < 0)
                    w.awaited->firstAnswer = now;
            }
            const bool settled =
                w.awaited->firstAnswer >= 0 && now - w.awaited->firstAnswer >= kSettleMs;
            // With a 30000 ms wait and a first wrong answer at 4000 ms, the device ends as
            // NotTaken at about 9000 ms unless a later look verifies it.
            if (!searched || settled || age >= waitMs) {
                // The error goes in first so Conclude keeps it for NotBack; the other results
                // overwrite it.
                report.message = error;
                Conclude(report, mac, age, waitMs);
                w.finished = true;
                oneEnded = true;
            }
        }
        if (pending() > 0)
            engine.wait(kBetweenLooksSeconds);
    }
    EndProgress();
    // Unfinished devices, with their updated firstAnswer, go back to the caller through awaited.
    std::vector<AwaitedDevice> still;
    for (const Waiting &w : waiting) {
        if (!w.finished)
            still.push_back(*w.awaited);
    }
    awaited = std::move(still);
    return reports;
}

} // namespace netvora::cli
