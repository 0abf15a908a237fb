/*
 * Accepts only the LinkPuck and KyraBox values; kFamilyNone and any other value fail.
 */
#include "engine/run_state.h"

namespace netvora {

bool IsDeviceFamily(std::int16_t value)
{
    return value == kFamilyLinkPuck || value == kFamilyKyraBox;
}

} // namespace netvora
