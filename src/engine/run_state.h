#pragma once
// Process-wide run state: the device family chosen for the run and the flags of its life cycle.

#include <cstdint>
#include <string>
#include <vector>

namespace netvora {

constexpr std::int16_t kFamilyNone = 0;
constexpr std::int16_t kFamilyLinkPuck = 1;
constexpr std::int16_t kFamilyKyraBox = 2;

// The version text shown in the main window's captions.
constexpr const char *kVersionText = "Q313V1";

struct RunState
{
    std::int16_t deviceFamily = kFamilyNone; // 1 LinkPuck, 2 KyraBox; 0 while selecting
    bool closingFlag = false;                // closing of the main window has begun
    bool mainReadyFlag = false;              // false while an update runs
    std::string versionText;                 // "Q313V1" once the main window initialised
    bool restartProgramStarted = false;      // the restart program is started once per run
    // The network interfaces searches go out on (from the command line or the settings file);
    // empty: every usable interface.
    std::vector<std::string> interfaceNames;
};

bool IsDeviceFamily(std::int16_t value);

} // namespace netvora
