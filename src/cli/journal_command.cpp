// journal: the change journal read back, every damaged line told and skipped.

#include "cli/command_line.h"
#include "cli/device_report.h"
#include "cli/subcommands.h"
#include "core/fleet/journal_file.h"
#include "core/settings/safe_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <vector>

namespace netvora::cli {
namespace {

// "2026-12-13", "2026-12-13T10:00", "2026-12-13T10:00:00Z", ... (a time without a zone is UTC).
std::optional<QDateTime> ReadSince(const QString &text)
{
    // Tries a date with a time first. When that fails, a bare date is read as midnight UTC, so
    // "2026-12-13" keeps entries from 00:00 UTC that day on.
    QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!time.isValid()) {
        const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
        if (!date.isValid())
            return std::nullopt;
        time = QDateTime(date, QTime(0, 0), Qt::UTC);
    }
    // A time parsed without a zone comes back as local time. It is relabelled as UTC, not
    // converted, so "2026-12-13T10:00" means 10:00 UTC whatever the PC's zone.
    if (time.timeSpec() == Qt::LocalTime && !text.contains('+') && !text.endsWith('Z'))
        time.setTimeSpec(Qt::UTC);
    return time;
}

// Compares the selector's value with the entry's "mac" through MacDigits for a MAC selector, and
// otherwise with its "ip" through DottedQuad. A Name selector never gets here, because RunJournal
// refuses it.
bool NamesEntry(const DeviceSelector &selector, const QJsonObject &entry)
{
    if (selector.kind == DeviceSelector::Kind::Mac)
        return selector.value == MacDigits(entry.value("mac").toString());
    return selector.value == DottedQuad(entry.value("ip").toString());
}

// The entry with a password's old and new values hidden (lines of older versions hold them)
// unless --show-secrets was given.
QJsonObject PrintedEntry(QJsonObject entry)
{
    // Only old and new values that are strings go through Printed with the change's key; a missing
    // or non-string value stays as it is.
    QJsonArray changes;
    for (const QJsonValue &value : entry.value("changes").toArray()) {
        QJsonObject change = value.toObject();
        const QString key = change.value("key").toString();
        for (const char *side : {"old", "new"}) {
            if (change.value(side).isString())
                change.insert(side, Printed(key, change.value(side).toString()));
        }
        changes.append(change);
    }
    // Put back only when the entry had "changes", so an entry without them gains no empty array in
    // the output.
    if (entry.contains("changes"))
        entry.insert("changes", changes);
    return entry;
}

QString EntryText(const QJsonObject &entry)
{
    QStringList changes;
    for (const QJsonValue &value : entry.value("changes").toArray()) {
        const QJsonObject change = value.toObject();
        // Each change reads as key: "old" -> "new", and an absent value shows as "".
        changes << QString("%1: \"%2\" -> \"%3\"")
                       .arg(change.value("key").toString(),
                            EscapedText(change.value("old").toString()),
                            EscapedText(change.value("new").toString()));
    }
    // Fields are joined by two spaces, and a missing field leaves a double gap. trimmed() drops
    // the gap at either end, such as the one after an entry with no changes.
    return QStringList{entry.value("time").toString(),
                       entry.value("source").toString(),
                       entry.value("command").toString(),
                       entry.value("mac").toString(),
                       entry.value("ip").toString(),
                       entry.value("result").toString(),
                       changes.join(", ")}
               .join("  ")
               .trimmed() +
           "\n";
}

} // namespace

int RunJournal(const QStringList &arguments)
{
    Invocation invocation(
        "journal", "journal [--json] [--device DEVICE] [--since TIME] [--show-secrets]",
        "Prints the change journal (journal.jsonl in the program folder): one line per write "
        "that the window or the command line sent, oldest first: time (UTC), source, command, "
        "device, address, result and the changes. The command line journals a write as sent "
        "before it leaves and again with its outcome, both lines with one write_id: such a "
        "write is one entry, with the time it left and its last result (\"sent\" when the tool "
        "was interrupted before it knew). A damaged line is told on standard error and "
        "skipped. The journal holds no password (a password's change shows as \"(hidden)\"); "
        "lines written by older versions may, and print it only with --show-secrets.",
        Invocation::Json | Invocation::Folder | Invocation::Secrets);
    const QCommandLineOption device(
        "device", "Only this device (its MAC address or its IP address).", "device");
    const QCommandLineOption since(
        "since", "Only entries from this time on (ISO 8601: 2026-12-13 or 2026-12-13T10:00Z).",
        "time");
    invocation.addOption(device);
    invocation.addOption(since);
    // When parse returns a value, the subcommand ends there with it as the exit code.
    if (const auto done = invocation.parse(arguments, 0, 0))
        return *done;
    std::optional<QDateTime> from;
    if (invocation.parser().isSet(since)) {
        from = ReadSince(invocation.parser().value(since));
        if (!from)
            return invocation.usageError(QString("--since \"%1\" is no ISO 8601 date or time")
                                             .arg(invocation.parser().value(since)));
    }
    std::optional<DeviceSelector> only;
    if (invocation.parser().isSet(device)) {
        only = ReadDeviceSelector(invocation.parser().value(device));
        // The journal keeps each write's MAC and address, not the device's name.
        if (only->kind == DeviceSelector::Kind::Name)
            return invocation.usageError(
                QString("--device \"%1\" is neither a MAC address nor an IP address")
                    .arg(invocation.parser().value(device)));
    }
    const Journal journal = CliJournal(invocation.programFolder());
    // lines.numbers runs alongside lines.lines and gives each line's number in the file for the
    // damage message.
    const JournalLines lines = ReadJournalLines(QFile::encodeName(journal.path()).toStdString());
    // Told when read too, not only when written: it holds every device's history.
    if (const auto exposed = OthersMayRead(QFile::encodeName(journal.path()).toStdString()))
        PrintMessage(QString::fromLocal8Bit(*exposed));
    // A non-empty reason ends the subcommand with kExitEnvironment before any entry is printed.
    if (!lines.reason.empty()) {
        PrintMessage(
            QString("%1 not read: %2").arg(journal.path(), QString::fromLocal8Bit(lines.reason)));
        return kExitEnvironment;
    }
    // A journal that does not exist yet is only told: the run goes on, prints an empty result and
    // returns kExitDone.
    if (lines.lines.empty() && !QFile::exists(journal.path()))
        PrintMessage(QString("no journal yet: %1").arg(journal.path()));
    // One entry per write: the lines of one write_id (its "sent" line, then its outcome) are
    // the first line with the last result. Lines without a write_id are entries as they are.
    std::vector<QJsonObject> writes;
    std::map<QString, std::size_t> byWriteId;
    for (std::size_t k = 0; k < lines.lines.size(); ++k) {
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromStdString(lines.lines[k]));
        const QJsonObject entry = document.object();
        const QDateTime time =
            QDateTime::fromString(entry.value("time").toString(), Qt::ISODateWithMs);
        // document.object() of a non-object is empty, so such a line fails here too. A line counts
        // only as an object with a parseable "time" and a string "mac".
        if (!document.isObject() || !time.isValid() || !entry.value("mac").isString()) {
            PrintMessage(QString("%1 line %2 is damaged; skipped")
                             .arg(journal.path())
                             .arg(lines.numbers[k]));
            continue;
        }
        const QString writeId = entry.value("write_id").toString();
        // A later line of a known write_id replaces only "result", so time, device and changes
        // stay those of the first line. Example: a "sent" line and then an "ok" line with one
        // write_id give one entry at the time it left, with result "ok".
        if (const auto known = byWriteId.find(writeId);
            !writeId.isEmpty() && known != byWriteId.end()) {
            writes[known->second].insert("result", entry.value("result"));
            continue;
        }
        // An empty write_id is never recorded, so lines without one are never merged.
        if (!writeId.isEmpty())
            byWriteId[writeId] = writes.size();
        writes.push_back(entry);
    }
    QJsonArray entries;
    QString text;
    // The filters run on merged entries, so a write is matched by its first line's time, mac and
    // ip. A time equal to --since is kept.
    for (const QJsonObject &entry : writes) {
        const QDateTime time =
            QDateTime::fromString(entry.value("time").toString(), Qt::ISODateWithMs);
        if (only && !NamesEntry(*only, entry))
            continue;
        if (from && time < *from)
            continue;
        const QJsonObject printed = PrintedEntry(entry);
        entries.append(printed);
        text += EntryText(printed);
    }
    // Output is an empty JSON array or no text when nothing matched; the exit code is still
    // kExitDone.
    if (invocation.json())
        PrintJson(QJsonDocument(entries));
    else
        PrintResult(text);
    return kExitDone;
}

} // namespace netvora::cli
