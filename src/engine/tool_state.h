#pragma once
// What the tool knows of the devices of this search. One owner: the engine's device table, which
// hands it out as a const view.

#include "core/protocol/adapter.h"
#include "core/protocol/found_devices.h"
#include "core/record/record_decoder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace netvora {

constexpr std::int16_t kSearchIdle = -1;

// A write or an edit while the selected row no longer holds the device whose values are listed
// (a rediscovery put the devices in another order): refused with these words, short enough for
// the simple view's status line.
constexpr std::string_view kListChangedText =
    "Not sent: the list changed; select the device again.";
constexpr std::string_view kListChangedEditText =
    "Not changed: the list changed; select the device again.";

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
