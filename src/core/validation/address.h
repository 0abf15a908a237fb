#pragma once
// Checks on typed dotted IPv4 addresses.
//
// A part is one to three ASCII digits read in decimal ("010" is 10); spaces, signs and empty
// parts are not numbers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace netvora {

inline constexpr std::size_t kDottedQuadParts = 4;
using DottedQuad = std::array<std::uint8_t, kDottedQuadParts>;

enum class SearchAddressMode : int
{
    Network = 0, // a network broadcast address: any four parts 0..255
    Device = 1,  // one device: the fourth part must also be 1..254
};

// The search panel's check of a typed target address.
bool ValidateSearchAddress(std::string_view text, SearchAddressMode mode);

// True for exactly four parts, each a whole number 0..255.
bool IsDottedQuad(std::string_view text);

// The four numbers of a dotted quad, or no value when IsDottedQuad is false.
std::optional<DottedQuad> ParseDottedQuad(std::string_view text);

// True for a netmask of contiguous ones from the left (0.0.0.0 and 255.255.255.255 included).
bool IsContiguousNetmask(const DottedQuad &mask);

// Why a device could not use the address as its own or as its gateway (0.0.0.0, the limited
// broadcast address 255.255.255.255, a multicast address 224..239.x.x.x); nothing when it could.
// allowZero: 0.0.0.0 is accepted (a gateway of 0.0.0.0 means none).
std::optional<std::string_view> UnicastAddressProblem(const DottedQuad &address, bool allowZero);

// True when the address is the broadcast address of its network under the mask (every host bit
// one), on a network that has one (a prefix of 30 bits or less).
bool IsNetworkBroadcast(const DottedQuad &address, const DottedQuad &mask);

} // namespace netvora
