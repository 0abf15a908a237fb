#pragma once
// Which family a found device belongs to, and the series name its model text stands for.

#include <string>
#include <string_view>

namespace netvora {

enum class HardwareFamily
{
    None,
    LinkPuck,
    KyraBox,
};

// By the beginning of the hardware ID: "PCB-5501" LinkPuck; "PCB-5502" and "58302917" KyraBox.
HardwareFamily FamilyOfHardwareId(std::string_view hardwareId);

// "LinkPuck", "KyraBox", or "" for None.
constexpr std::string_view FamilyName(HardwareFamily family)
{
    switch (family) {
    case HardwareFamily::LinkPuck:
        return "LinkPuck";
    case HardwareFamily::KyraBox:
        return "KyraBox";
    case HardwareFamily::None:
        break;
    }
    return {};
}

// The series shown for a model text: "KyraBox 2000 series", "KyraBox 800 series", "KyraPower",
// "KyraCool", or the model text itself.
std::string ModelSeriesText(std::string_view model);

} // namespace netvora
