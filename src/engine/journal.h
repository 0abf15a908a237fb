#pragma once
// The change journal: every write to a device, from the windows and from the command line, as
// one JSON line in "journal.jsonl" of the program folder: when (UTC), from where, to which
// device, what changed and what became of it.

#include "core/record/record_decoder.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <vector>

namespace netvora {

// One parameter that a write changes: the listed text before and after.
struct SlotChange
{
    int slot = 0;
    QString key; // the slot's stable name ("server_name")
    QString before;
    QString after;
};

// The changes between the listed texts before and after, in slot order; the slots the device
// reports about itself (MAC address, version, link and port status) are left out.
// compact: the texts are a compact record's 11 rows (their keys, the MAC address left out).
std::vector<SlotChange> ChangesBetween(const ParameterTexts &before, const ParameterTexts &after,
                                       bool compact = false);

struct JournalEntry
{
    QString source;  // "window" or "cli"
    QString command; // "write", "reset", "clear"
    QString mac;
    QString interfaceName;
    QString ip;
    std::vector<SlotChange> changes;
    QString result; // "verified", "not_verified", "sent", "not_sent"
    // The command line journals a write twice, both lines with this id: "sent" before its first
    // datagram leaves, then what became of it. Empty: one line (the window's).
    QString writeId;
};

// A new write_id: a random UUID without braces.
QString NewWriteId();

class Journal
{
public:
    Journal(const QString &path, const QString &version) : m_path(path), m_version(version) {}

    const QString &path() const { return m_path; }
    // Appends the entry, stamped now. Empty on success; else why it was not written (the write
    // it records is not affected).
    QString append(const JournalEntry &entry) const;
    // The line of an entry: time, source, command, mac, interface, ip, changes
    // ([{slot, key, old, new}]; a password's old and new are "(hidden)"), result, version, and
    // write_id when the entry has one.
    QJsonObject line(const JournalEntry &entry, const QDateTime &time) const;
    // Empty, or what to tell when others than its owner may read the journal (see
    // OthersMayRead): its mode is the user's to change.
    QString exposure() const;

private:
    QString m_path;
    QString m_version;
};

} // namespace netvora
