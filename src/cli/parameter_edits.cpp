/*
 * Turns typed keys and KEY=VALUE texts into record slots and checks values before a write.
 * SlotOfKey maps a key through kSegmentedSlotKeys or a bare slot number, and ReadAssignments
 * applies it and refuses duplicates. EditProblem runs the per-value checks, AddressValueProblem
 * among them. AddressSettingsProblem checks address and netmask together, and PortResetRefusal
 * describes what a WritePlan stamps beyond the edits.
 */
#include "cli/parameter_edits.h"

#include "core/devices/device_families.h"
#include "core/protocol/parameter_apply.h"
#include "core/record/parameter_encoder.h"
#include "core/record/record_decoder.h"
#include "core/record/stored_value.h"
#include "core/validation/address.h"
#include "engine/latin1.h"

#include <algorithm>

namespace netvora::cli {

// Indexes kSegmentedSlotKeys directly, so slot must be a valid index.
QString KeyOf(int slot)
{
    return Latin1(kSegmentedSlotKeys[static_cast<std::size_t>(slot)]);
}

std::optional<int> SlotOfKey(const QString &key)
{
    bool number = false;
    const int slot = key.toInt(&number);
    // A number is always taken as a slot: "5" is slot 5 and "40" is nothing. Any other key must
    // match an entry exactly after Latin-1 conversion, so case matters.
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
        // Slots are compared, not keys, so a slot number and that slot's key clash too.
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

QString AddressValueProblem(int slot, const std::string &value)
{
    const auto quad = ParseDottedQuad(value);
    // A value that is no dotted quad passes here and is left to the record's own checks.
    if (!quad)
        return {};
    if (slot == kNetmaskSlot && !IsContiguousNetmask(*quad))
        return "not a netmask: its ones must run unbroken from the left (255.255.255.0)";
    if (slot == kIpAddressSlot || slot == kGatewaySlot) {
        if (const auto problem = UnicastAddressProblem(*quad, slot == kGatewaySlot))
            return Latin1(*problem);
    }
    return {};
}

QString AddressSettingsProblem(const ParameterTexts &wanted)
{
    const auto address = ParseDottedQuad(wanted[kIpAddressSlot]);
    const auto mask = ParseDottedQuad(wanted[kNetmaskSlot]);
    if (!address || !mask || !IsNetworkBroadcast(*address, *mask))
        return {};
    return QString("ip_address \"%1\" is the broadcast address of its network (netmask %2)")
        .arg(Latin1(wanted[kIpAddressSlot]), Latin1(wanted[kNetmaskSlot]));
}

QString PortResetRefusal(const WritePlan &plan)
{
    // Without stamped bytes there is nothing to refuse.
    if (plan.stampedBytes.empty())
        return {};
    QStringList what;
    for (const int slot : plan.stamped)
        what << QString("%1 \"%2\" -> \"%3\"")
                    .arg(KeyOf(slot), Latin1(plan.edited[static_cast<std::size_t>(slot)]),
                         Latin1(plan.wanted[static_cast<std::size_t>(slot)]));
    QStringList bytes;
    for (const RecordRange &range : plan.stampedBytes)
        bytes << (range.first == range.last ? QString::number(range.first)
                                            : QString("%1..%2").arg(range.first).arg(range.last));
    what << QString("record byte%1 %2")
                .arg(plan.stampedBytes.size() == 1 &&
                             plan.stampedBytes.front().first == plan.stampedBytes.front().last
                         ? ""
                         : "s",
                     bytes.join(", "));
    return QString("%1: a record write would also change %2 (it always sends port 1 as 4000 and, "
                   "on a device of more than one port, the second port block as a copy of the "
                   "first); not written: --allow-port-reset writes it so")
        .arg(Latin1(plan.device.mac), what.join(", "));
}

QString EditProblem(int slot, const QString &value, const DeviceSummary &device,
                    const DeviceRecord &record, std::string *bytes)
{
    // The checks run in this order and the first failure is returned; *bytes is set only when all
    // pass.
    if (!IsEditableSlot(slot))
        return "read-only";
    if (device.generation == 2 && !AdapterRecordHolds(slot))
        return "a second-generation adapter's update does not carry it";
    const auto latin1 = ExactLatin1(value);
    if (!latin1)
        return "not Latin-1 (a character the device cannot store)";
    if (const auto problem = StoredValueProblem(slot, *latin1, record))
        return Latin1(*problem);
    if (const QString problem = AddressValueProblem(slot, *latin1); !problem.isEmpty())
        return problem;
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
