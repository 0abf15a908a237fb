#pragma once
// Made-up fleets of devices for runs without a configuration file (--generate N).

#include "devsim/device_settings.h"

#include <vector>

namespace netvora {

// `count` devices, the same for the same count: distinct MAC addresses 02:4E:47:xx:xx:xx,
// addresses from 192.168.1.2 upwards (253 per /24 network), and a repeating mix of
// LinkPuck with fragments, KyraBox with a short reply, KyraBox with fragments and LinkPuck with
// a short reply; every third LinkPuck is a second-generation adapter.
std::vector<DeviceSettings> GenerateDeviceSettings(int count);

} // namespace netvora
