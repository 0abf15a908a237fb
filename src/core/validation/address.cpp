// Checks on typed dotted IPv4 addresses.

#include "core/validation/address.h"

#include <vector>

namespace netvora {

namespace {

// Only this character splits parts, so spaces, signs and any other separator stay inside a part
// and then fail as non-digits.
constexpr char kPartSeparator = '.';
constexpr std::size_t kMaxPartDigits = 3;
constexpr int kMaxPartValue = 255;
constexpr int kFirstDeviceHost = 1;  // .0 names the network
constexpr int kLastDeviceHost = 254; // .255 is the broadcast address
// Index of the fourth part, the only one that Device mode narrows to 1..254.
constexpr std::size_t kHostPart = 3;

// Splits at every separator and keeps empty pieces, so there is one part more than there are
// separators: "" gives one empty part and "1.2.3." gives four with the last empty, and both then
// fail the part checks.
std::vector<std::string_view> SplitParts(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(kPartSeparator, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::optional<int> PartValue(std::string_view part)
{
    // At most three digits keeps the value at or below 999, so the int cannot overflow before the
    // range check; "256" and "0255" are refused, and "010" gives 10.
    if (part.empty() || part.size() > kMaxPartDigits) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : part) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value > kMaxPartValue) {
        return std::nullopt;
    }
    return value;
}

} // namespace

bool ValidateSearchAddress(std::string_view text, SearchAddressMode mode)
{
    const std::vector<std::string_view> parts = SplitParts(text);
    if (parts.size() != kDottedQuadParts) {
        return false;
    }
    bool valid = true;
    for (std::size_t i = 0; i < kDottedQuadParts; ++i) {
        const std::optional<int> value = PartValue(parts[i]);
        if (!value) {
            valid = false;
        } else if (mode == SearchAddressMode::Device && i == kHostPart &&
                   (*value < kFirstDeviceHost || *value > kLastDeviceHost)) {
            valid = false;
        }
    }
    return valid;
}

bool IsDottedQuad(std::string_view text)
{
    return ParseDottedQuad(text).has_value();
}

std::optional<DottedQuad> ParseDottedQuad(std::string_view text)
{
    const std::vector<std::string_view> parts = SplitParts(text);
    if (parts.size() != kDottedQuadParts) {
        return std::nullopt;
    }
    DottedQuad octets{};
    for (std::size_t i = 0; i < kDottedQuadParts; ++i) {
        const std::optional<int> value = PartValue(parts[i]);
        if (!value) {
            return std::nullopt;
        }
        // PartValue returns nothing above 255, so the narrowing cast keeps the number.
        octets[i] = static_cast<std::uint8_t>(*value);
    }
    return octets;
}

namespace {

std::uint32_t AddressBits(const DottedQuad &quad)
{
    return (std::uint32_t{quad[0]} << 24) | (std::uint32_t{quad[1]} << 16) |
           (std::uint32_t{quad[2]} << 8) | std::uint32_t{quad[3]};
}

constexpr std::uint8_t kFirstMulticast = 224;
constexpr std::uint8_t kLastMulticast = 239;
constexpr std::uint32_t kLongestPrefixWithBroadcast = 30;

} // namespace

bool IsContiguousNetmask(const DottedQuad &mask)
{
    const std::uint32_t bits = AddressBits(mask);
    // The inverted mask is a run of ones from the right: adding one makes it a power of two.
    const std::uint32_t host = ~bits;
    return (host & (host + 1)) == 0;
}

std::optional<std::string_view> UnicastAddressProblem(const DottedQuad &address, bool allowZero)
{
    const std::uint32_t bits = AddressBits(address);
    if (bits == 0 && !allowZero)
        return "0.0.0.0 is no device's address";
    if (bits == 0xFFFFFFFFu)
        return "255.255.255.255 is the broadcast address of every network";
    if (address[0] >= kFirstMulticast && address[0] <= kLastMulticast)
        return "a multicast address (224.0.0.0 to 239.255.255.255)";
    return std::nullopt;
}

bool IsNetworkBroadcast(const DottedQuad &address, const DottedQuad &mask)
{
    if (!IsContiguousNetmask(mask))
        return false;
    const std::uint32_t host = ~AddressBits(mask);
    // A /31 or /32 network has no broadcast address: its addresses are all hosts.
    if (host < (1u << (32 - kLongestPrefixWithBroadcast)) - 1)
        return false;
    return (AddressBits(address) & host) == host;
}

} // namespace netvora
