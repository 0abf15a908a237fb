#pragma once
// What the tool knows of the devices of this search. One owner: the engine's device table, which
// hands it out as a const view.

#include "core/protocol/adapter.h"
#include "core/protocol/found_devices.h"
#include "core/record/record_decoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace netvora {

constexpr std::int16_t kSearchIdle = -1;

struct ToolState
{
    FoundDeviceTable found;        // every device the last search found
    AdapterTable adapters;         // second-generation adapter records beside them
    ParameterTexts parameterTexts; // the device listed last
    int listedRowCount = 0;        // its parameter rows (11 compact, 33 segmented)
    // The MAC texts of this search's devices in the order they were first heard from: the
    // found list, position k being table row k + 1.
    std::vector<std::string> foundMacs;
};

} // namespace netvora
