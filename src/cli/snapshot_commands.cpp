// snapshot, drift and rollback: the devices' settings kept in a file, compared with the devices
// found now, and written back where they drifted.

#include "cli/cli_session.h"
#include "cli/command_line.h"
#include "cli/device_report.h"
#include "cli/device_search.h"
#include "cli/engine_reads.h"
#include "cli/plan_apply.h"
#include "cli/plan_checks.h"
#include "cli/subcommands.h"
#include "cli/version.h"
#include "core/record/parameter_encoder.h"
#include "core/record/record_decoder.h"
#include "core/settings/safe_file.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <set>

namespace netvora::cli {
namespace {

// The size limit handed to ReadWholeFile when a snapshot is read.
constexpr std::uint64_t kSnapshotMaxBytes = 64 * kMebibyte;
// RunSnapshot writes this as "format" and ReadSnapshot requires it, so valid JSON from elsewhere
// is refused as "not a snapshot of this tool".
constexpr const char *kFormat = "netvora-snapshot";
// What the devices report about themselves: never drift.
const std::set<QString> kReportedKeys = {"mac_address", "version_date", "link_in_status",
                                         "link_out_status", "port_status"};

// A snapshot's devices: MAC text -> key -> value.
using Values = std::map<QString, QString>;
// macs and devices are always filled together, one entry per device; MACs are compared as text
// exactly as written in the file.
struct Snapshot
{
    // DriftOf walks this list, so missing devices and differences follow the file's order rather
    // than the map's sorted order.
    std::vector<QString> macs; // in the file's order
    std::map<QString, Values> devices;
    // Devices whose record lost replies when the snapshot was taken: their texts may be parts of
    // an empty record, so they are never compared nor written back.
    std::set<QString> incomplete;
};

// Any fault fills *error and returns nothing, so error must not be null; one bad device refuses
// the whole file, and a file without devices reads as an empty snapshot.
std::optional<Snapshot> ReadSnapshot(const QString &path, QString *error)
{
    const FileRead file = ReadWholeFile(QFile::encodeName(path).toStdString(), kSnapshotMaxBytes);
    if (!file.content) {
        *error = file.Missing() ? QString("no such file") : QString::fromLocal8Bit(file.reason);
        return std::nullopt;
    }
    QJsonParseError parse;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(*file.content), &parse);
    const QJsonObject root = document.object();
    // QJsonDocument::object() gives an empty object for a document that is not an object, so
    // reading root before the isObject test is harmless.
    if (!document.isObject() || root.value("format").toString() != kFormat ||
        !root.value("devices").isArray()) {
        *error =
            parse.error != QJsonParseError::NoError
                ? QString("not JSON (%1 at byte %2)").arg(parse.errorString()).arg(parse.offset)
                : QString("not a snapshot of this tool");
        return std::nullopt;
    }
    Snapshot snapshot;
    int number = 0;
    for (const QJsonValue &value : root.value("devices").toArray()) {
        ++number;
        const QJsonObject device = value.toObject();
        const QString mac = device.value("mac").toString();
        if (MacDigits(mac).isEmpty() || !device.value("parameters").isArray()) {
            *error = QString("device %1 has no MAC address or no parameters").arg(number);
            return std::nullopt;
        }
        // A MAC met a second time refuses the file instead of overwriting the first device's
        // values.
        if (snapshot.devices.count(mac)) {
            *error = QString("device %1 (%2) is in it twice").arg(number).arg(mac);
            return std::nullopt;
        }
        // The record as the snapshot wrote it: every byte, so a file cut short is no snapshot.
        const QString record = device.value("record").toString();
        // Both tests are needed: QByteArray::fromHex skips characters that are not hexadecimal, so
        // a text of the right length with one stray character decodes to fewer bytes and is
        // refused.
        if (record.size() != 2 * kRecordSize ||
            QByteArray::fromHex(record.toLatin1()).size() != kRecordSize) {
            *error = QString("the record of device %1 (%2) is cut short or damaged (%3 of %4 "
                             "hexadecimal digits)")
                         .arg(number)
                         .arg(mac)
                         .arg(record.size())
                         .arg(2 * kRecordSize);
            return std::nullopt;
        }
        // toBool(true) treats a missing or non-boolean "complete" as complete; only an explicit
        // false marks the device incomplete.
        if (!device.value("complete").toBool(true))
            snapshot.incomplete.insert(mac);
        Values values;
        for (const QJsonValue &parameter : device.value("parameters").toArray()) {
            const QJsonObject p = parameter.toObject();
            // A value that is a JSON number or null is refused, not converted to text.
            if (!p.value("key").isString() || !p.value("value").isString()) {
                *error = QString("a parameter of %1 has no key or value").arg(mac);
                return std::nullopt;
            }
            // A key repeated within one device keeps its last value.
            values[p.value("key").toString()] = p.value("value").toString();
        }
        snapshot.macs.push_back(mac);
        snapshot.devices[mac] = values;
    }
    return snapshot;
}

// The snapshot of the subcommand's first argument; nothing after a message.
std::optional<Snapshot> ReadSnapshotOf(const Invocation &invocation)
{
    QString error;
    // parse required FILE before this runs, so the first positional exists.
    const QString path = invocation.positional().constFirst();
    auto snapshot = ReadSnapshot(path, &error);
    if (!snapshot)
        PrintMessage(QString("%1: %2").arg(path, error));
    else if (const auto exposed = OthersMayRead(QFile::encodeName(path).toStdString()))
        PrintMessage(QString::fromLocal8Bit(*exposed)); // it holds the devices' passwords
    return snapshot;
}

struct Difference
{
    QString mac;
    QString key;
    QString snapshot;
    QString current;
};

struct Drift
{
    std::vector<Difference> differences;
    QStringList missing; // in the snapshot, not found now
    QStringList added;   // found now, not in the snapshot
    QStringList skipped; // a record incomplete in the snapshot or in this search: not compared
    // Every device of this search, by MAC, including new ones; rollback looks up the device of
    // each difference here.
    std::map<QString, DeviceSummary> found;
};

// The devices whose record was incomplete, in the snapshot or now, are skipped and told on
// stderr: what they list may be the parts of an empty record.
Drift DriftOf(Engine &engine, const std::vector<DeviceSummary> &devices, const Snapshot &snapshot)
{
    Drift drift;
    for (const DeviceSummary &device : devices) {
        drift.found[device.mac] = device;
        if (!snapshot.devices.count(device.mac))
            drift.added << device.mac;
    }
    // Only devices in the snapshot and found now are compared; new ones go only to added.
    for (const QString &mac : snapshot.macs) {
        const auto device = drift.found.find(mac);
        if (device == drift.found.end()) {
            drift.missing << mac;
            continue;
        }
        // Either side being incomplete skips the device; the message names the snapshot when it is
        // incomplete there, whatever the search found.
        if (snapshot.incomplete.count(mac) || !device->second.complete) {
            PrintMessage(QString("%1 skipped: its record %2 incomplete (replies were lost)")
                             .arg(mac, snapshot.incomplete.count(mac)
                                           ? QString("in the snapshot is")
                                           : QString("stayed")));
            drift.skipped << mac;
            continue;
        }
        // The device's row is listed before ListedParameters is read, as RunSnapshot does when
        // writing the file.
        engine.listDevice(device->second.row);
        Values now;
        for (const ListedParameter &parameter : ListedParameters(engine))
            now[parameter.key] = parameter.value;
        // Only keys the snapshot holds are compared, so a key the device lists now but the
        // snapshot lacks is never a difference.
        for (const auto &[key, value] : snapshot.devices.at(mac)) {
            if (kReportedKeys.count(key))
                continue;
            // A key the device no longer lists counts as empty text: a snapshot value "x" becomes
            // a difference with current "", while a snapshot value "" does not.
            const QString current = now.count(key) ? now[key] : QString();
            if (current != value)
                drift.differences.push_back({mac, key, value, current});
        }
    }
    return drift;
}

// toHex gives two lower-case digits per byte, the 2 * kRecordSize characters ReadSnapshot
// requires.
QString FromLatin1Hex(const DeviceRecord &record)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(record.data()),
                                          static_cast<qsizetype>(record.size()))
                                   .toHex());
}

} // namespace

int RunSnapshot(const QStringList &arguments)
{
    Invocation invocation(
        "snapshot", "snapshot FILE [search options]",
        "Searches as discover does and writes every device found to FILE as JSON: the discover "
        "keys, the parameters as show --json lists them, and the record's bytes in hexadecimal "
        "(key record). The file is replaced in one step; a search that finds no device leaves "
        "it as it was (exit status 1). A device whose record stayed incomplete is told and kept "
        "with complete false, which drift and rollback skip (exit status 1). drift compares the "
        "devices with it later; rollback writes its values back.",
        Invocation::Searches);
    invocation.addPositional("FILE", "The snapshot file (JSON).");
    // parse returns a code when the run ends here (an error or the help text); otherwise exactly
    // one FILE was given.
    if (const auto done = invocation.parse(arguments, 1, 1, "missing FILE"))
        return *done;
    CliSession session(invocation);
    const auto devices = session.searchAll();
    // No list means the search itself failed; the session's exit code carries the reason.
    if (!devices)
        return session.exitCode();
    const QString path = invocation.positional().constFirst();
    // An empty search is no picture of the network: the snapshot taken before is kept.
    if (devices->empty()) {
        PrintMessage(QString("no device answered; %1 was not written").arg(path));
        return kExitNotFound;
    }
    Engine &engine = session.engine();
    QJsonArray array;
    QStringList incomplete;
    // Incomplete devices are still written, so the file lists every device found; they are only
    // counted for the message and the exit status.
    for (const DeviceSummary &device : *devices) {
        if (!device.complete)
            incomplete << device.mac;
        engine.listDevice(device.row);
        QJsonObject object = SummaryJson(device);
        object.insert("parameters", ParametersJson(ListedParameters(engine)));
        // The raw record is stored next to the parameters so that ReadSnapshot can refuse a file
        // cut short.
        object.insert("record", FromLatin1Hex(FoundEntry(engine, device.row).DeviceRecord));
        array.append(object);
    }
    // Of these keys, ReadSnapshot checks only "format" and reads "devices"; version and time are
    // for the reader.
    const QJsonObject root{{"format", kFormat},
                           {"version", kVersionString},
                           {"time", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                           {"devices", array}};
    const QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Indented);
    if (const auto error = ReplaceFile(
            QFile::encodeName(path).toStdString(),
            std::string_view(text.constData(), static_cast<std::size_t>(text.size())))) {
        // A failed write is an environment fault (status 3), not a device fault.
        PrintMessage(QString("%1 not written: %2").arg(path, QString::fromLocal8Bit(*error)));
        return kExitEnvironment;
    }
    // A new snapshot is private; one replaced keeps its mode, which may let others read the
    // passwords that rollback needs.
    if (const auto exposed = OthersMayRead(QFile::encodeName(path).toStdString()))
        PrintMessage(QString::fromLocal8Bit(*exposed));
    // Prints, for example, "net.json: 3 devices" or "net.json: 1 device".
    PrintResult(QString("%1: %2 device%3\n")
                    .arg(path)
                    .arg(devices->size())
                    .arg(devices->size() == 1 ? "" : "s"));
    for (const QString &mac : incomplete)
        PrintMessage(QString("the record of %1 is incomplete (replies were lost): kept with "
                             "\"complete\": false, which drift and rollback skip; search again")
                         .arg(mac));
    // The file is written even with incomplete devices, but the status is 1 so a script knows to
    // search again.
    return incomplete.isEmpty() ? kExitDone : kExitNotFound;
}

int RunDrift(const QStringList &arguments)
{
    Invocation invocation(
        "drift", "drift FILE [--json] [--show-secrets] [search options]",
        "Searches and compares the devices found with the snapshot FILE: every parameter whose "
        "value differs (the devices' reported status, version and MAC address aside), the "
        "devices of the snapshot that did not answer and the devices that are not in it. A "
        "device whose record is incomplete (in the snapshot or now) is skipped and told. Exit "
        "status 0 when nothing differs, 1 when something does or a device was skipped, 2 for a "
        "file that is no snapshot. A password that differs is told as \"password: differs\" "
        "(--json: both values \"(hidden)\"), without its values unless --show-secrets is given.",
        Invocation::Json | Invocation::Searches | Invocation::Secrets);
    invocation.addPositional("FILE", "The snapshot file (JSON).");
    if (const auto done = invocation.parse(arguments, 1, 1, "missing FILE"))
        return *done;
    CliSession session(invocation);
    // Settings and the snapshot are both read before the search, so a bad file stops the run
    // before anything is sent.
    if (!session.readSettings())
        return session.exitCode();
    const auto snapshot = ReadSnapshotOf(invocation);
    // Every snapshot fault, a missing file included, gives the usage status 2.
    if (!snapshot)
        return kExitUsage;
    const auto devices = session.searchAll();
    if (!devices)
        return session.exitCode();
    const Drift drift = DriftOf(session.engine(), *devices, *snapshot);
    // In JSON, Printed handles each value, which the description says hides both values of a
    // differing password.
    if (invocation.json()) {
        QJsonArray differences;
        for (const Difference &d : drift.differences)
            differences.append(QJsonObject{{"mac", d.mac},
                                           {"key", d.key},
                                           {"snapshot", Printed(d.key, d.snapshot)},
                                           {"current", Printed(d.key, d.current)}});
        PrintJson(
            QJsonDocument(QJsonObject{{"differences", differences},
                                      {"missing", QJsonArray::fromStringList(drift.missing)},
                                      {"new", QJsonArray::fromStringList(drift.added)},
                                      {"skipped", QJsonArray::fromStringList(drift.skipped)}}));
    } else {
        QString text;
        // A secret key shows only "differs" unless secrets are shown; other values are escaped and
        // quoted so empty or unprintable texts stay visible.
        for (const Difference &d : drift.differences)
            text += !SecretsShown() && IsSecretKey(d.key.toStdString())
                        ? QString("%1  %2: differs\n").arg(d.mac, d.key)
                        : QString("%1  %2: snapshot \"%3\", now \"%4\"\n")
                              .arg(d.mac, d.key, EscapedText(d.snapshot), EscapedText(d.current));
        for (const QString &mac : drift.missing)
            text += QString("%1  missing: did not answer\n").arg(mac);
        for (const QString &mac : drift.added)
            text += QString("%1  new: not in the snapshot\n").arg(mac);
        PrintResult(text);
    }
    const bool drifted =
        !drift.differences.empty() || !drift.missing.isEmpty() || !drift.added.isEmpty();
    // The JSON form prints nothing more, so its output stays one JSON document.
    if (!drifted && drift.skipped.isEmpty() && !invocation.json())
        PrintResult("no drift\n");
    // A skipped device may have drifted: only a whole comparison says there is none.
    return drifted || !drift.skipped.isEmpty() ? kExitNotFound : kExitDone;
}

int RunRollback(const QStringList &arguments)
{
    Invocation invocation(
        "rollback",
        "rollback FILE [DEVICE...] [--yes] [--dry-run] [--parallel N] [--json] [--wait S] "
        "[--show-secrets] [search options]",
        "Writes the snapshot FILE's values back to the devices that drifted from it (all, or "
        "the DEVICEs named), as plan apply writes a plan: every value checked first (one that "
        "cannot be written refuses the whole rollback with exit status 2, nothing sent), then "
        "the devices written several at a time and verified, each write journaled. Empty "
        "values are written back as empty texts. A device whose record is incomplete (in the "
        "snapshot or now) is skipped and told, never written: exit status 1. Passwords print as "
        "(hidden) unless --show-secrets is given.",
        Invocation::Json | Invocation::Searches | Invocation::Confirmed | Invocation::Secrets);
    invocation.addPositional("FILE", "The snapshot file (JSON).");
    invocation.addPositional("DEVICE", "Only these devices (MAC, IP or name); default all.");
    // The plan options are set up before parse and read after it; their read can end the run with
    // its own code.
    const PlanOptionSet optionSet(invocation);
    if (const auto done = invocation.parse(arguments, 1, -1, "missing FILE"))
        return *done;
    int code = kExitDone;
    const auto options = optionSet.read(invocation, &code);
    if (!options)
        return code;
    CliSession session(invocation);
    if (!session.readSettings())
        return session.exitCode();
    const auto snapshot = ReadSnapshotOf(invocation);
    if (!snapshot)
        return kExitUsage;
    // The DEVICE arguments are every positional after FILE; none means all devices.
    const QStringList named = invocation.positional().mid(1);
    const auto devices = session.searchAll();
    if (!devices)
        return session.exitCode();
    const Drift drift = DriftOf(session.engine(), *devices, *snapshot);
    // The plan's search starts afresh, as plan apply's does.
    session.closeEngine();
    // The drifted values as a plan: one row per device, the snapshot's value where it differs.
    CsvTable table;
    // The table has a "mac" column, then one per editable slot; column maps each slot's key to its
    // index, so with editable keys a and b the header is mac, a, b and column holds a→1, b→2.
    table.header = {"mac"};
    std::map<QString, std::size_t> column;
    for (int slot = 0; slot < kParameterSlotCount; ++slot) {
        if (!IsEditableSlot(slot))
            continue;
        column[QString::fromLatin1(kSegmentedSlotKeys[static_cast<std::size_t>(slot)].data())] =
            table.header.size();
        table.header.push_back(std::string(kSegmentedSlotKeys[static_cast<std::size_t>(slot)]));
    }
    // Keyed by MAC, so a device's differences share one row and the rows come out sorted by MAC
    // text.
    std::map<QString, std::vector<std::string>> rows;
    QStringList unwritable;
    for (const Difference &d : drift.differences) {
        // Every difference comes from a device found now, so at() finds it.
        const DeviceSummary &device = drift.found.at(d.mac);
        if (!named.isEmpty() &&
            std::none_of(named.begin(), named.end(),
                         [&device](const QString &n) { return NamesDevice(n, device); }))
            continue;
        // A text that reads as the plan's empty-text cell would be written as an empty text.
        if (!column.count(d.key) || d.snapshot == kEmptyTextCell) {
            // Unwritable values are gathered rather than stopping at the first, so one message
            // names them all.
            unwritable << QString("%1 %2").arg(d.mac, d.key);
            continue;
        }
        auto &row = rows[d.mac];
        if (row.empty()) {
            // A new row starts with every cell empty; only the keys that drifted are filled.
            row.assign(table.header.size(), std::string());
            row[0] = d.mac.toStdString();
        }
        // An empty value in the snapshot is written back as an empty text, not left as it is.
        row[column[d.key]] =
            (d.snapshot.isEmpty() ? QString(kEmptyTextCell) : d.snapshot).toUtf8().toStdString();
    }
    // The refusal comes after every difference was checked and before ApplyPlan, so nothing
    // reaches a device.
    if (!unwritable.isEmpty()) {
        PrintMessage(QString("these drifted values cannot be written back: %1; nothing was sent")
                         .arg(unwritable.join(", ")));
        return kExitUsage;
    }
    // A device skipped (its record incomplete) was not brought back: the rollback is not whole.
    const bool skippedOne =
        std::any_of(drift.skipped.begin(), drift.skipped.end(), [&](const QString &mac) {
            return named.isEmpty() ||
                   std::any_of(named.begin(), named.end(), [&](const QString &n) {
                       return NamesDevice(n, drift.found.at(mac));
                   });
        });
    const int skipped = skippedOne ? kExitNotFound : kExitDone;
    // Nothing to write still returns 1 when a wanted device was skipped.
    if (rows.empty()) {
        if (invocation.json())
            PrintJson(QJsonDocument(QJsonArray()));
        else
            PrintResult("nothing drifted: nothing to write\n");
        return skipped;
    }
    int line = 1;
    for (auto &[mac, row] : rows) {
        table.rows.push_back(row);
        table.rowLines.push_back(++line);
    }
    const int applied = ApplyPlan(session, table, *options);
    // A failed apply keeps its own status; a done apply still reports a skipped device with 1.
    return applied == kExitDone ? skipped : applied;
}

} // namespace netvora::cli
