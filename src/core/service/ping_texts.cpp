// Ping texts and the dotted address conversion.

#include "core/service/ping_texts.h"

#include "core/settings/whole_number.h"

#include <algorithm>
#include <vector>

namespace netvora {
namespace {

std::uint8_t PartByte(std::string_view part)
{
    // Spaces are trimmed before the digit check, so " 12 " gives 12 while "+12" or "0x1" gives 0.
    part = TrimSpaces(part);
    if (part.empty())
        return 0;
    unsigned value = 0; // the value modulo 256, so any number of digits is fine
    for (const char c : part) {
        if (c < '0' || c > '9')
            return 0;
        // Reducing at every step keeps value below 256 before the multiply, so long texts cannot
        // overflow: "300" runs 3, 30, 300 % 256 = 44.
        value = (value * 10 + static_cast<unsigned>(c - '0')) % 256;
    }
    return static_cast<std::uint8_t>(value);
}

} // namespace

std::string_view IcmpStatusText(std::uint32_t code)
{
    // Linear search of the table; the first entry with the code wins.
    const auto found = std::find_if(kIcmpStatusTexts.begin(), kIcmpStatusTexts.end(),
                                    [code](const IcmpStatus &s) { return s.code == code; });
    return found == kIcmpStatusTexts.end() ? kUnknownStatusText : found->text;
}

std::string PingStatusText(std::uint32_t code)
{
    // A code missing from the table still shows its number: 5 gives "5 [ unknown msg returned ]".
    return std::to_string(code) + " [ " + std::string(IcmpStatusText(code)) + " ]";
}

std::string PingOneStartText(std::string_view address)
{
    return std::string(kScanningText) + std::string(address);
}

std::string PingOneDoneText(std::string_view address, std::uint32_t code)
{
    return std::string(kScanDoneText) + ". IP=" + std::string(address) +
           ", status=" + PingStatusText(code);
}

std::string PingRangeStepText(std::string_view address, std::uint32_t code)
{
    return std::string(kScanningText) + std::string(address) + ", Status=" + PingStatusText(code);
}

std::string ScanAddress(std::string_view prefix, int n)
{
    return std::string(prefix) + std::to_string(n);
}

std::array<std::uint8_t, 4> PingDestination(std::string_view text)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto dot = text.find('.', start);
        // With no dot left, npos as the length takes the rest of the text; otherwise the length is
        // the gap to the dot, so "1..2" yields an empty middle part.
        parts.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    if (parts.size() != 4)
        return {0, 0, 0, 0};
    return {PartByte(parts[0]), PartByte(parts[1]), PartByte(parts[2]), PartByte(parts[3])};
}

} // namespace netvora
