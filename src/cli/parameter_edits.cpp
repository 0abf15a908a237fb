#include "cli/parameter_edits.h"

#include "core/devices/device_families.h"
#include "core/protocol/parameter_apply.h"
#include "core/record/parameter_encoder.h"
#include "core/record/record_decoder.h"
#include "core/record/stored_value.h"
#include "engine/latin1.h"

#include <algorithm>

namespace netvora::cli {

QString KeyOf(int slot)
{
    return Latin1(kSegmentedSlotKeys[static_cast<std::size_t>(slot)]);
}

std::optional<int> SlotOfKey(const QString &key)
{
    bool number = false;
    const int slot = key.toInt(&number);
    if (number)
        return slot >= 0 && slot < kParameterSlotCount ? std::optional<int>(slot) : std::nullopt;
    const auto found = std::find(kSegmentedSlotKeys.begin(), kSegmentedSlotKeys.end(),
                                 key.toLatin1().toStdString());
    if (found == kSegmentedSlotKeys.end())
        return std::nullopt;
    return static_cast<int>(found - kSegmentedSlotKeys.begin());
}

std::optional<std::vector<Assignment>> ReadAssignments(const QStringList &texts, QString *error)
{
    std::vector<Assignment> assignments;
    for (const QString &text : texts) {
        const qsizetype equals = text.indexOf('=');
        if (equals <= 0) {
            *error = QString("\"%1\" is no KEY=VALUE").arg(text);
            return std::nullopt;
        }
        Assignment assignment{text.left(equals).trimmed(), -1, text.mid(equals + 1)};
        const auto slot = SlotOfKey(assignment.key);
        if (!slot) {
            *error = QString("unknown parameter \"%1\" (a slot 0..32 or a key that show --json "
                             "lists, such as server_name or ip_address)")
                         .arg(assignment.key);
            return std::nullopt;
        }
        assignment.slot = *slot;
        for (const Assignment &earlier : assignments) {
            if (earlier.slot == assignment.slot) {
                *error = QString("%1 is given twice").arg(KeyOf(assignment.slot));
                return std::nullopt;
            }
        }
        assignments.push_back(assignment);
    }
    return assignments;
}

QString EditProblem(int slot, const QString &value, const DeviceSummary &device,
                    const DeviceRecord &record, std::string *bytes)
{
    if (!IsEditableSlot(slot))
        return "read-only";
    if (device.generation == 2 && !AdapterRecordHolds(slot))
        return "a second-generation adapter's update does not carry it";
    const auto latin1 = ExactLatin1(value);
    if (!latin1)
        return "not Latin-1 (a character the device cannot store)";
    if (const auto problem = StoredValueProblem(slot, *latin1, record))
        return Latin1(*problem);
    // The hardware ID tells the family; a value of another family (or of none) would turn the
    // device into one it is not.
    if (slot == kHardwareIdSlot && !device.family.isEmpty() &&
        Latin1(FamilyName(FamilyOfHardwareId(*latin1))) != device.family)
        return QString("not a %1 hardware ID: the device would change its family")
            .arg(device.family);
    *bytes = *latin1;
    return {};
}

} // namespace netvora::cli
