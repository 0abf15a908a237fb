#pragma once
// The command line's reads of the engine's device state, in one place.

#include "engine/engine.h"

namespace netvora::cli {

// The engine's device state as the command line reads it. Every read of the engine's tables
// goes through these.

// The parameter texts of the device listed last (engine.listDevice()).
const ParameterTexts &ListedTexts(const Engine &engine);
// How many of them the listing has: 33 for a segmented record, 11 for a compact one.
int ListedRowCount(const Engine &engine);
// The found-device table's row (1..) of the last search.
const DeviceEntry &FoundEntry(const Engine &engine, int row);

} // namespace netvora::cli
