#pragma once
// The tables a command is built from, owned by a test.

#include "core/protocol/adapter.h"
#include "core/protocol/found_devices.h"

namespace netvora::test {

struct DeviceTables
{
    FoundDeviceTable found;
    AdapterTable adapters;
};

} // namespace netvora::test
