#pragma once
// Made-up fleets of devices for runs without a configuration file (--generate N).

#include "devsim/device_settings.h"

#include <vector>

namespace netvora {

// The address of the first generated device unless --first-ip gives another.
inline constexpr Ipv4Bytes kDefaultFirstIp = {192, 168, 1, 2};

// `count` devices, the same for the same count and first address: addresses from firstIp
// upwards, each /24 network's .255, .0 and .1 skipped (so 253 per network from the default
// 192.168.1.2 on), and a repeating mix of LinkPuck with fragments, KyraBox with a short reply,
// KyraBox with fragments and LinkPuck with a short reply; every third LinkPuck is a
// second-generation adapter. MAC addresses are distinct: 02:4E:47:00:xx:xx (the device number)
// from the default first address; any other first address changes the bits above the number,
// so two fleets with different first addresses never share a MAC address.
std::vector<DeviceSettings> GenerateDeviceSettings(int count,
                                                   const Ipv4Bytes &firstIp = kDefaultFirstIp);

// Whether `count` devices from firstIp on fit below 255.255.255.255, with firstIp a host
// address (its last byte neither 0 nor 255).
bool GeneratedAddressesFit(int count, const Ipv4Bytes &firstIp);

} // namespace netvora
