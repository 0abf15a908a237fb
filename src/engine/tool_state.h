#pragma once
// The main window's run state that its controllers share. One owner: the main window.

#include "core/protocol/adapter.h"
#include "core/protocol/found_devices.h"
#include "core/record/record_decoder.h"
#include "core/settings/settings_file.h"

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
    int listedRows = 0;            // its parameter rows (11 compact, 33 segmented)
    // The MAC texts of this search's devices in the order they were first heard from: the
    // found list, position k being table row k + 1.
    std::vector<std::string> listedMacs;
    std::int16_t searchCounter = kSearchIdle; // ticks of the running cycle, -1 when idle
    std::string noteTemplate;                 // capacity note with the placeholder "XXXX"
    RunModeSettings runMode;                  // read once at initialisation
};

} // namespace netvora
