/*
 * Builds and writes the change journal's lines. ChangesBetween compares two sets of listed texts
 * slot by slot. line turns an entry into a JSON object, replacing secret values before they reach
 * it. append serializes that object on one line and hands it to AppendJournalLine, reporting
 * failure as text instead of throwing. exposure asks OthersMayRead about the same path, and
 * NewWriteId gives the id shared by a command-line write's two lines.
 */
#include "engine/journal.h"

#include "core/fleet/journal_file.h"
#include "core/record/stored_value.h"
#include "core/settings/safe_file.h"
#include "engine/latin1.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace netvora {

std::vector<SlotChange> ChangesBetween(const ParameterTexts &before, const ParameterTexts &after,
                                       bool compact)
{
    std::vector<SlotChange> changes;
    // Compact texts walk kCompactSlotCount slots and take names from kCompactSlotKeys; segmented
    // texts walk kParameterSlotCount with kSegmentedSlotKeys, so each key table is indexed by the
    // slot number itself.
    const int count = compact ? kCompactSlotCount : kParameterSlotCount;
    for (int slot = 0; slot < count; ++slot) {
        const auto k = static_cast<std::size_t>(slot);
        // In compact mode only kCompactMacAddressSlot is skipped, and IsReportedSlot is asked only
        // for segmented texts. Equal texts yield no change, so identical before and after give an
        // empty vector.
        const bool reported = compact ? slot == kCompactMacAddressSlot : IsReportedSlot(slot);
        if (!reported && before[k] != after[k])
            changes.push_back({slot, Latin1(compact ? kCompactSlotKeys[k] : kSegmentedSlotKeys[k]),
                               Latin1(before[k]), Latin1(after[k])});
    }
    return changes;
}

QJsonObject Journal::line(const JournalEntry &entry, const QDateTime &time) const
{
    QJsonArray changes;
    for (const SlotChange &change : entry.changes) {
        // The change of a password is journaled, never the password.
        const bool secret = IsSecretKey(change.key.toStdString());
        const QString hidden = Latin1(kHiddenText);
        changes.append(QJsonObject{{"slot", change.slot},
                                   {"key", change.key},
                                   {"old", secret ? hidden : change.before},
                                   {"new", secret ? hidden : change.after}});
    }
    // The time is converted to UTC whatever zone it carries, in ISO form with milliseconds.
    QJsonObject object{{"time", time.toUTC().toString(Qt::ISODateWithMs)},
                       {"source", entry.source},
                       {"command", entry.command},
                       {"mac", entry.mac},
                       {"interface", entry.interfaceName},
                       {"ip", entry.ip},
                       {"changes", changes},
                       {"result", entry.result},
                       {"version", m_version}};
    // Entries without an id get no write_id key at all rather than an empty one.
    if (!entry.writeId.isEmpty())
        object.insert("write_id", entry.writeId);
    return object;
}

QString NewWriteId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString Journal::exposure() const
{
    // The path goes through the platform's file name encoding before the check; no text back means
    // nothing to report.
    const auto text = OthersMayRead(QFile::encodeName(m_path).toStdString());
    return text ? QString::fromLocal8Bit(*text) : QString();
}

QString Journal::append(const JournalEntry &entry) const
{
    // Compact JSON keeps the whole object on a single line, and the timestamp is taken here, at
    // the moment of appending.
    const QByteArray text =
        QJsonDocument(line(entry, QDateTime::currentDateTimeUtc())).toJson(QJsonDocument::Compact);
    const auto error = AppendJournalLine(
        QFile::encodeName(m_path).toStdString(),
        std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    // For example, a failure on "/x/journal.jsonl" with reason "No space" reads "/x/journal.jsonl
    // not written: No space"; success returns an empty string.
    return error ? QString("%1 not written: %2").arg(m_path, QString::fromLocal8Bit(*error))
                 : QString();
}

} // namespace netvora
