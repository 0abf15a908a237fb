#include "engine/write_planner.h"

#include "core/protocol/packets.h"
#include "engine/latin1.h"
#include "engine/listing.h"

#include <algorithm>

namespace netvora {

PlannedWrite PlanWrite(const DeviceTable &devices, const DeviceHandle &device,
                       std::span<const ParameterEdit> edits, const DeviceRecord *backup,
                       const Destination &destination)
{
    const int row = devices.rowOf(device);
    if (!row)
        return WriteRefusal{-1, Latin1(RowRefusalText(RowCheck::NoDevice, device.mac))};
    const DeviceEntry &entry = devices.state().found.entries[static_cast<std::size_t>(row)];
    WritePlan plan;
    plan.device = *devices.handleOf(row);
    plan.row = row;
    plan.adapter = entry.RecordVersion == kAdapterVersion;
    const RowCheck check =
        CheckDeviceRow(devices.state().found, devices.state().adapters, row, device.mac,
                       plan.adapter ? CommandKind::AdapterUpdate : CommandKind::WriteRecord);
    if (check != RowCheck::Ready)
        return WriteRefusal{-1, Latin1(RowRefusalText(check, device.mac))};

    // Planned on copies: nothing of this table changes until the plan is sent.
    ToolState scratch = devices.state();
    plan.compact = ListRow(scratch, row, devices.kindByReply()) == RecordKind::CompactRecord;
    // The changes start where the journal's do: from what the device listed when it was listed.
    const ParameterTexts *base = devices.baseTexts(row);
    plan.before = base ? *base : scratch.parameterTexts;
    std::vector<ParameterEdit> restored;
    if (backup && plan.adapter) {
        // An adapter's update carries only its adapter record: the backup's values of those
        // parameters, as edits.
        ParameterTexts texts;
        DecodeSegmentedRecord(*backup, texts);
        for (int slot = 0; slot < kParameterSlotCount; ++slot) {
            if (AdapterRecordHolds(slot))
                restored.push_back({slot, texts[static_cast<std::size_t>(slot)]});
        }
        edits = restored;
    } else if (backup) {
        // The backup's bytes, but the device's own MAC address and identifier.
        DeviceRecord &record = scratch.found.entries[static_cast<std::size_t>(row)].DeviceRecord;
        DeviceRecord taken = *backup;
        std::copy_n(record.begin() + kMacAddressOffset, kMacSize,
                    taken.begin() + kMacAddressOffset);
        std::copy_n(record.begin() + kDeviceIdentifierOffset, kDeviceIdentifierSize,
                    taken.begin() + kDeviceIdentifierOffset);
        record = taken;
        plan.compact = ListRow(scratch, row, devices.kindByReply()) == RecordKind::CompactRecord;
    }
    if (const auto refused =
            ApplyParametersWhole(scratch.found, scratch.adapters, scratch.parameterTexts,
                                 scratch.listedRowCount, edits, row))
        return WriteRefusal{refused->slot, Latin1(refused->message)};

    // What the edited record lists (a value typed in another form reads as the record holds it).
    ListRow(scratch, row, devices.kindByReply());
    const DeviceEntry &edited = scratch.found.entries[static_cast<std::size_t>(row)];
    plan.record = edited.DeviceRecord;
    plan.adapterRecord = scratch.adapters.entries[static_cast<std::size_t>(row)].AdapterRecord;
    plan.edited = scratch.parameterTexts;
    plan.wanted = plan.edited;
    if (!plan.adapter && !plan.compact)
        DecodeSegmentedRecord(RecordAsWritten(plan.record), plan.wanted);
    for (int slot = 0; slot < kParameterSlotCount; ++slot) {
        const auto k = static_cast<std::size_t>(slot);
        if (plan.wanted[k] != plan.edited[k])
            plan.stamped.push_back(slot);
    }
    plan.changes = ChangesBetween(plan.before, plan.wanted, plan.compact);
    plan.datagrams = PlanDatagrams(scratch.found, scratch.adapters, row, destination);
    return plan;
}

} // namespace netvora
