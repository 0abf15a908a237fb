#pragma once
// The values a write changes, as the user types them: the parameter a key names, the KEY=VALUE
// arguments of set, and the one check of a typed value against the device before anything is
// sent (set, plan apply and rollback alike).

#include "cli/device_report.h"
#include "core/record/device_record.h"
#include "engine/write_plan.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace netvora::cli {

// The option that lets a record write change the ports the edits do not (see PortResetRefusal).
inline constexpr const char *kAllowPortResetOption = "allow-port-reset";
inline constexpr const char *kAllowPortResetHelp =
    "Write a device even where the record write changes what no edit asks for: it always sends "
    "port 1 as 4000 and, on a device of more than one port, the second port block as a copy of "
    "the first. Without it such a device is refused.";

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

// Why an address setting cannot hold the value (a netmask that is not contiguous ones; as the
// device's address 0.0.0.0, 255.255.255.255 or a multicast address; as its gateway the last two);
// empty when it can or when the value is no dotted quad (the record's own rules tell that).
QString AddressValueProblem(int slot, const std::string &value);

// Why the address and netmask that a write leaves a device with do not go together (the address
// is its network's broadcast address); empty when they do.
QString AddressSettingsProblem(const ParameterTexts &wanted);

// What a record write would change in the device's record besides the edits (port 1 not 4000, a
// second port block that is not the copy of the first), as the refusal to write it; empty when
// the write changes nothing the edits do not ask for.
QString PortResetRefusal(const WritePlan &plan);

// Why the device would not hold the value in the slot as typed; empty when it would, and *bytes
// then holds the value as the record stores it. Refused: a slot the editor does not change, one
// that a second-generation adapter's update does not carry, a character outside Latin-1, and a
// value the record would keep otherwise than typed (cut, or listed differently).
QString EditProblem(int slot, const QString &value, const DeviceSummary &device,
                    const DeviceRecord &record, std::string *bytes);

} // namespace netvora::cli
