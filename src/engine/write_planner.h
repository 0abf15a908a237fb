#pragma once
// Plans a write of a found device as a value, on copies of the device table: nothing changes
// until the plan is sent.

#include "engine/device_table.h"
#include "engine/write_plan.h"

#include <span>

namespace netvora {

// A write of the device with the edits, or with the backup's record (the device's own MAC
// address and identifier kept; an adapter takes the backup's values of its parameters), or the
// refusal: the device is not in this search, its record is not wholly its own, or a value is
// refused. destination: where its datagrams go.
PlannedWrite PlanWrite(const DeviceTable &devices, const DeviceHandle &device,
                       std::span<const ParameterEdit> edits, const DeviceRecord *backup,
                       const Destination &destination);

} // namespace netvora
