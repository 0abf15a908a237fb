#include "cli/verified_write.h"

#include "cli/cli_session.h"
#include "cli/device_search.h"
#include "cli/engine_reads.h"
#include "cli/interruption.h"
#include "core/devices/simple_setup.h"
#include "core/protocol/packets.h"
#include "core/record/record_decoder.h"
#include "core/record/stored_value.h"
#include "engine/latin1.h"
#include "net/lan_interfaces.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <set>

namespace netvora::cli {
namespace {

constexpr double kFirstLookSeconds = 1.0; // after the write, before the first search
constexpr int kLookMs = 500;              // bound of one look for the device
constexpr double kBetweenLooksSeconds = 0.1;
// Looks go to the device's own address (only it answers); every third one goes as the search
// went.
constexpr int kLooksPerSearch = 3;
// A device that answered with other values is looked at this much longer: an answer given just
// before its restart is not its last word.
constexpr qint64 kSettleMs = 5000;

// The row of the MAC text in the engine's last search, when its record is complete; else 0.
int CompleteRow(Engine &engine, const QString &mac)
{
    const qsizetype position = engine.listedDevices().indexOf(mac);
    if (position < 0)
        return 0;
    const int row = static_cast<int>(position) + 1;
    return RecordComplete(FoundEntry(engine, row)) ? row : 0;
}

// Ends a report that did not verify: the device answered with other values, or not at all.
void Conclude(WriteReport &report, const QString &mac, qint64 milliseconds)
{
    report.milliseconds = milliseconds;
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
    report.result = WriteResult::NotBack;
    if (report.message.isEmpty())
        report.message = QString("%1 did not answer again within %2 s")
                             .arg(mac)
                             .arg(double(milliseconds) / 1000.0, 0, 'f', 1);
}

} // namespace

int WriteReport::exitCode() const
{
    switch (result) {
    case WriteResult::Verified:
        return kExitDone;
    case WriteResult::NotSent:
        return kExitEnvironment;
    default:
        return kExitNotFound;
    }
}

std::vector<SlotDifference> DifferencesBetween(const ParameterTexts &wanted,
                                               const ParameterTexts &got)
{
    std::vector<SlotDifference> differences;
    for (const SlotChange &change : ChangesBetween(wanted, got))
        differences.push_back({change.slot, change.key, change.before, change.after});
    return differences;
}

WriteReport WriteAndVerify(Engine &engine, const WritePlan &plan, const DeviceSummary &device,
                           const SearchSettings &settings, int waitMs,
                           const std::function<void()> &leaving)
{
    QString failure;
    const auto connection = QObject::connect(&engine, &Engine::preparationFailed,
                                             [&failure](const QString &text) { failure = text; });
    QElapsedTimer clock;
    clock.start();
    ShowProgress(QString("writing %1...").arg(device.mac));
    const WriteSent sent = engine.send(plan, true, leaving);
    QObject::disconnect(connection);
    if (!sent.sent) {
        WriteReport report;
        report.message = !sent.refusal.isEmpty() ? sent.refusal
                         : !failure.isEmpty()    ? failure
                                                 : QString("the write could not be sent");
        return report;
    }
    return WaitUntilBack(engine, device, settings, waitMs, &plan.wanted, clock);
}

WriteReport WaitUntilBack(Engine &engine, const DeviceSummary &device,
                          const SearchSettings &settings, int waitMs, const ParameterTexts *wanted,
                          const QElapsedTimer &clock)
{
    WriteReport report;
    // The device is looked for on the interface it answered on: at the address it should have
    // now, and every third time as the search went (at its new address, when it was searched for
    // by its address), for a device whose new address cannot be reached directly.
    SearchSettings broad = settings;
    broad.rounds = 0;
    broad.quietMs = 0;
    broad.timeoutMs = kLookMs;
    if (!device.interfaceName.isEmpty())
        broad.interfaceNames = QStringList{device.interfaceName};
    const QString address = wanted ? Latin1((*wanted)[kIpAddressSlot]) : device.ip;
    const bool dhcp = wanted && (*wanted)[kDhcpSlot] == kDhcpEnableText;
    if (!broad.connection.broadcast)
        broad.connection.host = address;
    SearchSettings direct = broad;
    direct.connection = {address, QString::number(kCommandPort), false};
    const bool directLooks =
        !dhcp && !QHostAddress(address).isNull() && SearchEnvironmentProblem(direct).isEmpty();

    qint64 firstAnswer = -1;
    engine.wait(kFirstLookSeconds);
    for (int looks = 0; !Interrupted(); ++looks) {
        ShowProgress(QString("waiting for %1 to restart... %2 s")
                         .arg(device.mac)
                         .arg(clock.elapsed() / 1000));
        const bool broadLook = !directLooks || looks % kLooksPerSearch == kLooksPerSearch - 1;
        DeviceSearch search(engine, broadLook ? broad : direct,
                            [&engine, &device] { return CompleteRow(engine, device.mac) != 0; });
        QString error;
        if (search.run(&error) != kExitDone) {
            report.message = error;
            break;
        }
        if (const int row = CompleteRow(engine, device.mac)) {
            engine.listDevice(row);
            report.differences = wanted ? DifferencesBetween(*wanted, ListedTexts(engine))
                                        : std::vector<SlotDifference>();
            if (report.differences.empty()) {
                report.result = WriteResult::Verified;
                break;
            }
            if (firstAnswer < 0)
                firstAnswer = clock.elapsed();
        }
        const qint64 now = clock.elapsed();
        if ((firstAnswer >= 0 && now - firstAnswer >= kSettleMs) || now >= waitMs)
            break;
        engine.wait(kBetweenLooksSeconds);
    }
    EndProgress();
    if (report.result == WriteResult::Verified)
        report.milliseconds = clock.elapsed();
    else
        Conclude(report, device.mac, clock.elapsed());
    return report;
}

QString PlannedDatagramsText(const std::vector<PlannedDatagram> &planned)
{
    QString out;
    for (const PlannedDatagram &datagram : planned) {
        const QString via =
            datagram.destination.interfaceIndex > 0
                ? QString(" via %1").arg(InterfaceName(datagram.destination.interfaceIndex))
                : QString();
        out += QString("%1: UDP to %2:%3%4, %5 bytes\n")
                   .arg(datagram.what, datagram.destination.address.toString())
                   .arg(datagram.port)
                   .arg(via)
                   .arg(datagram.bytes.size());
        const QByteArray bytes(reinterpret_cast<const char *>(datagram.bytes.data()),
                               static_cast<qsizetype>(datagram.bytes.size()));
        for (qsizetype at = 0; at < bytes.size(); at += 32)
            out += "  " + QString::fromLatin1(bytes.mid(at, 32).toHex(' ')) + "\n";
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
                            .arg(change.before, change.after);
    return out;
}

QString DifferencesText(const std::vector<SlotDifference> &differences)
{
    QString out;
    for (const SlotDifference &difference : differences)
        out += QString("%1 (slot %2): wanted \"%3\", got \"%4\"\n")
                   .arg(difference.key)
                   .arg(difference.slot)
                   .arg(difference.wanted, difference.got);
    return out;
}

QString ResultName(WriteResult result)
{
    switch (result) {
    case WriteResult::Verified:
        return "verified";
    case WriteResult::Interrupted:
        return "sent";
    case WriteResult::NotSent:
        return "not_sent";
    default:
        return "not_verified";
    }
}

QJsonObject WriteJson(const DeviceSummary &device, const std::vector<SlotChange> &changes,
                      const WriteReport *report)
{
    QJsonArray changeArray;
    for (const SlotChange &change : changes)
        changeArray.append(QJsonObject{{"slot", change.slot},
                                       {"key", change.key},
                                       {"old", change.before},
                                       {"new", change.after}});
    QJsonArray differenceArray;
    if (report) {
        for (const SlotDifference &difference : report->differences)
            differenceArray.append(QJsonObject{{"slot", difference.slot},
                                               {"key", difference.key},
                                               {"wanted", difference.wanted},
                                               {"got", difference.got}});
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
                                         const std::map<QString, ParameterTexts> &wanted,
                                         int waitMs, const QElapsedTimer &clock)
{
    std::map<QString, WriteReport> reports;
    std::map<QString, qint64> firstAnswer;
    SearchSettings look = settings;
    look.rounds = 0;
    look.quietMs = 0;
    look.timeoutMs = kLookMs;
    std::set<QString> finished;
    const auto pending = [&] {
        QStringList macs;
        for (const auto &[mac, texts] : wanted) {
            if (!finished.count(mac))
                macs << mac;
        }
        return macs;
    };
    engine.wait(kFirstLookSeconds);
    while (!pending().isEmpty()) {
        const QStringList waiting = pending();
        if (Interrupted()) {
            for (const QString &mac : waiting)
                Conclude(reports[mac], mac, clock.elapsed());
            break;
        }
        ShowProgress(QString("waiting for %1 device%2 to restart... %3 s")
                         .arg(waiting.size())
                         .arg(waiting.size() == 1 ? "" : "s")
                         .arg(clock.elapsed() / 1000));
        DeviceSearch search(engine, look, [&engine, &waiting] {
            return std::all_of(waiting.begin(), waiting.end(), [&engine](const QString &mac) {
                return CompleteRow(engine, mac) != 0;
            });
        });
        QString error;
        const bool searched = search.run(&error) == kExitDone;
        const qint64 now = clock.elapsed();
        for (const QString &mac : waiting) {
            WriteReport &report = reports[mac];
            if (const int row = searched ? CompleteRow(engine, mac) : 0) {
                engine.listDevice(row);
                report.differences = DifferencesBetween(wanted.at(mac), ListedTexts(engine));
                if (report.differences.empty()) {
                    report.result = WriteResult::Verified;
                    report.milliseconds = now;
                    finished.insert(mac);
                    continue;
                }
                firstAnswer.try_emplace(mac, now);
            }
            const bool settled = firstAnswer.count(mac) && now - firstAnswer[mac] >= kSettleMs;
            if (!searched || settled || now >= waitMs) {
                report.message = error;
                Conclude(report, mac, now);
                finished.insert(mac);
            }
        }
        if (!pending().isEmpty())
            engine.wait(kBetweenLooksSeconds);
    }
    EndProgress();
    return reports;
}

} // namespace netvora::cli
