/*
 * Sorts a found device into a family by fixed prefixes of its hardware ID. It also maps a model
 * text to a series name with an ordered table of substrings, searched case-sensitively. Rule order
 * decides overlaps: "X-2200-820" contains "2200", so it is "KyraBox 2000 series" even though "820"
 * also matches. A text no rule matches, such as "KYRAPOWER", is returned unchanged.
 */
#include "core/devices/device_families.h"

#include <array>
#include <initializer_list>

namespace netvora {

HardwareFamily FamilyOfHardwareId(std::string_view hardwareId)
{
    if (hardwareId.starts_with("PCB-5501"))
        return HardwareFamily::LinkPuck;
    if (hardwareId.starts_with("PCB-5502") || hardwareId.starts_with("58302917"))
        return HardwareFamily::KyraBox;
    // Any ID with neither prefix, the empty one included, has no family.
    return HardwareFamily::None;
}

std::string ModelSeriesText(std::string_view model)
{
    struct Rule
    {
        std::initializer_list<std::string_view> substrings;
        std::string_view series;
    };
    // Tried in this order; the first rule with a substring in the model text wins.
    static const std::array<Rule, 4> rules = {{
        {{"2200", "2400", "Catx", "CatX"}, "KyraBox 2000 series"},
        {{"820", "840", "8200", "8400"}, "KyraBox 800 series"},
        {{"kyrapower", "kyraPower", "Kyrapower", "KyraPower"}, "KyraPower"},
        {{"kyracool", "kyraCool", "Kyracool", "KyraCool"}, "KyraCool"},
    }};
    for (const Rule &rule : rules) {
        for (std::string_view substring : rule.substrings) {
            if (model.find(substring) != std::string_view::npos)
                return std::string(rule.series);
        }
    }
    return std::string(model);
}

} // namespace netvora
