#pragma once
// The main window's run state that its controllers share. One owner: the main window.

#include "core/settings/settings_file.h"

#include <cstdint>
#include <string>

namespace netvora {

constexpr std::int16_t kSearchIdle = -1;

struct ToolState
{
    std::int16_t searchCounter = kSearchIdle; // ticks of the running search cycle, -1 when idle
    std::string noteTemplate;                 // capacity note with the placeholder "XXXX"
    RunModeSettings runMode;                  // read once at initialisation
};

} // namespace netvora
