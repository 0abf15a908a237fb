#include "engine/write_planner.h"

#include "core/devices/device_families.h"
#include "core/protocol/packets.h"
#include "core/record/parameter_encoder.h"
#include "engine/latin1.h"
#include "engine/listing.h"

#include <algorithm>

namespace netvora {
namespace {

constexpr int kScratchRow = 1;

// The device of the table's row alone, at kScratchRow, selected and listed as the table has it.
ToolState ScratchOf(const ToolState &state, int row)
{
    const auto k = static_cast<std::size_t>(row);
    ToolState scratch;
    scratch.found.lastRow = kScratchRow;
    scratch.found.entries.assign(kScratchRow + 1, DeviceEntry{});
    scratch.found.entries[kScratchRow] = state.found.entries[k];
    scratch.found.FoundCount = kScratchRow;
    scratch.found.SelectedDeviceIndex = kScratchRow;
    scratch.adapters.entries.assign(kScratchRow + 1, AdapterEntry{});
    scratch.adapters.entries[kScratchRow] = state.adapters.entries[k];
    scratch.parameterTexts = state.parameterTexts;
    scratch.listedRowCount = state.listedRowCount;
    scratch.foundMacs = {state.found.entries[k].MacText};
    return scratch;
}

} // namespace

PlannedWrite PlanWrite(const DeviceTable &devices, const DeviceHandle &device,
                       std::span<const ParameterEdit> edits, const DeviceRecord *backup,
                       const Destination &destination)
{
    const int row = devices.rowOf(device);
    if (!row)
        return WriteRefusal{-1, Latin1(RowRefusalText(RowCheck::NoDevice, device.mac))};
    if (!devices.otherPlacesOf(row).empty())
        return WriteRefusal{-1, QString("%1 answers from two places: two devices share this MAC "
                                        "address; nothing was sent")
                                    .arg(Latin1(device.mac))};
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

    // Planned on a copy of the device's row alone (row 1 of a scratch table): nothing of this
    // table changes until the plan is sent, and a segment of thousands is not copied per plan.
    ToolState scratch = ScratchOf(devices.state(), row);
    plan.compact =
        ListRow(scratch, kScratchRow, devices.kindByReply()) == RecordKind::CompactRecord;
    // The changes start where the journal's do: from what the device listed when it was listed.
    const ParameterTexts *base = devices.baseTexts(row);
    plan.before = base ? *base : scratch.parameterTexts;
    std::vector<ParameterEdit> restored;
    // A backup of another device (another MAC address) gives its settings only: the device keeps
    // its identity (hardware serial, hardware ID, maker serial, firmware texts) and every byte
    // the editor does not change; and it must be of the device's own family.
    const DeviceRecord &own = entry.DeviceRecord;
    const bool foreign = backup && !std::equal(own.begin() + kMacAddressOffset,
                                               own.begin() + kMacAddressOffset + kMacSize,
                                               backup->begin() + kMacAddressOffset);
    if (foreign) {
        ParameterTexts ownTexts;
        ParameterTexts backupTexts;
        DecodeSegmentedRecord(own, ownTexts);
        DecodeSegmentedRecord(*backup, backupTexts);
        const HardwareFamily family = FamilyOfHardwareId(ownTexts[kHardwareIdSlot]);
        const HardwareFamily backupFamily = FamilyOfHardwareId(backupTexts[kHardwareIdSlot]);
        if (backupFamily == HardwareFamily::None || backupFamily != family)
            return WriteRefusal{
                -1, QString("the backup is of %1, the device %2 %3: nothing was sent")
                        .arg(backupFamily == HardwareFamily::None
                                 ? QString("an unknown family (hardware ID \"%1\")")
                                       .arg(Latin1(backupTexts[kHardwareIdSlot]))
                                 : QString("a %1").arg(Latin1(FamilyName(backupFamily))),
                             Latin1(device.mac),
                             family == HardwareFamily::None
                                 ? QString("of an unknown family")
                                 : QString("a %1").arg(Latin1(FamilyName(family))))};
    }
    if (backup && (plan.adapter || foreign)) {
        // An adapter's update carries only its adapter record, and another device's backup gives
        // only what the editor changes: the backup's values of those parameters, as edits.
        ParameterTexts texts;
        DecodeSegmentedRecord(*backup, texts);
        for (int slot = 0; slot < kParameterSlotCount; ++slot) {
            const bool carried = plan.adapter ? AdapterRecordHolds(slot) : IsEditableSlot(slot);
            const bool identity =
                slot == kHardwareSerialSlot || slot == kHardwareIdSlot || slot == kMakerSerialSlot;
            if (carried && !(foreign && identity))
                restored.push_back({slot, texts[static_cast<std::size_t>(slot)]});
        }
        edits = restored;
    } else if (backup) {
        // The device's own backup: its bytes, but the device's own MAC address and identifier.
        DeviceRecord &record = scratch.found.entries[kScratchRow].DeviceRecord;
        DeviceRecord taken = *backup;
        std::copy_n(record.begin() + kMacAddressOffset, kMacSize,
                    taken.begin() + kMacAddressOffset);
        std::copy_n(record.begin() + kDeviceIdentifierOffset, kDeviceIdentifierSize,
                    taken.begin() + kDeviceIdentifierOffset);
        record = taken;
        plan.compact =
            ListRow(scratch, kScratchRow, devices.kindByReply()) == RecordKind::CompactRecord;
    }
    if (const auto refused =
            ApplyParametersWhole(scratch.found, scratch.adapters, scratch.parameterTexts,
                                 scratch.listedRowCount, edits, kScratchRow))
        return WriteRefusal{refused->slot, Latin1(refused->message)};

    // What the edited record lists (a value typed in another form reads as the record holds it).
    ListRow(scratch, kScratchRow, devices.kindByReply());
    const DeviceEntry &edited = scratch.found.entries[kScratchRow];
    plan.record = edited.DeviceRecord;
    plan.adapterRecord = scratch.adapters.entries[kScratchRow].AdapterRecord;
    plan.edited = scratch.parameterTexts;
    plan.wanted = plan.edited;
    if (!plan.adapter && !plan.compact)
        DecodeSegmentedRecord(RecordAsWritten(plan.record), plan.wanted);
    for (int slot = 0; slot < kParameterSlotCount; ++slot) {
        const auto k = static_cast<std::size_t>(slot);
        if (plan.wanted[k] != plan.edited[k])
            plan.stamped.push_back(slot);
    }
    if (!plan.adapter)
        plan.stampedBytes = StampedRanges(plan.record);
    plan.changes = ChangesBetween(plan.before, plan.wanted, plan.compact);
    plan.datagrams = PlanDatagrams(scratch.found, scratch.adapters, kScratchRow, destination);
    return plan;
}

} // namespace netvora
