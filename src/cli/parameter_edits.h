#pragma once
// The values a write changes, as the user types them: the parameter a key names, the KEY=VALUE
// arguments of set, and the one check of a typed value against the device before anything is
// sent (set, plan apply and rollback alike).

#include "cli/device_report.h"
#include "core/record/device_record.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace netvora::cli {

// The key of a slot of a segmented record, as show --json lists it ("server_name").
QString KeyOf(int slot);

// The slot that a key names: a slot number 0..32 or a key of KeyOf ("ip_address"), exactly as
// written. Nothing for anything else.
std::optional<int> SlotOfKey(const QString &key);

// One "KEY=VALUE" of set: the slot it names and the typed value.
struct Assignment
{
    QString key; // as typed, trimmed
    int slot = -1;
    QString value; // everything after the first "=", untrimmed
};

// Reads the assignments before anything is sent; refuses a text without a key and "=", an
// unknown key and a slot given twice (under any of its names), with *error saying which.
std::optional<std::vector<Assignment>> ReadAssignments(const QStringList &texts, QString *error);

// Why the device would not hold the value in the slot as typed; empty when it would, and *bytes
// then holds the value as the record stores it. Refused: a slot the editor does not change, one
// that a second-generation adapter's update does not carry, a character outside Latin-1, and a
// value the record would keep otherwise than typed (cut, or listed differently).
QString EditProblem(int slot, const QString &value, const DeviceSummary &device,
                    const DeviceRecord &record, std::string *bytes);

} // namespace netvora::cli
