/*
 * Turns a row of the found-device table into the datagrams of a write. An adapter gets its adapter
 * record as one datagram to kAdapterPort. Any other device gets clear, record write and reset
 * commands, built by BuildEntryCommand and sent to each command's remote port.
 */
#include "engine/write_plan.h"

#include "core/protocol/packets.h"

#include <QStringList>

namespace netvora {

std::vector<PlannedDatagram> PlanDatagrams(const FoundDeviceTable &found,
                                           const AdapterTable &adapters, int index,
                                           const Destination &destination)
{
    const DeviceEntry *entry = UsableEntry(found, index);
    // An unusable row gives an empty plan, so nothing is sent.
    if (!entry)
        return {};
    if (entry->RecordVersion == kAdapterVersion) {
        const AdapterRecord &record =
            adapters.entries[static_cast<std::size_t>(index)].AdapterRecord;
        return {{"adapter update", destination, kAdapterPort,
                 std::vector<std::uint8_t>(record.begin(), record.end())}};
    }
    std::vector<PlannedDatagram> planned;
    // A command BuildEntryCommand cannot build is left out. Names are taken by datagram position,
    // and a datagram beyond the given names gets an empty name from QStringList::value.
    const auto add = [&](CommandKind kind, const QStringList &names) {
        const auto datagrams = BuildEntryCommand(found, kind, index);
        if (!datagrams)
            return;
        for (std::size_t k = 0; k < datagrams->size(); ++k)
            planned.push_back({names.value(static_cast<qsizetype>(k)), destination,
                               CommandKindDetails(kind).remotePort, (*datagrams)[k]});
    };
    // The order of these calls is the order the datagrams leave: clear, then the record in two
    // parts, then reset.
    add(CommandKind::ClearConfigBuffer, {"clear"});
    add(CommandKind::WriteRecord, {"record write 1/2", "record write 2/2"});
    add(CommandKind::ResetDevice, {"reset"});
    return planned;
}

} // namespace netvora
