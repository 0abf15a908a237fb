#pragma once
// The one rule for settings that must be whole numbers.

#include <cstdint>
#include <optional>
#include <string_view>

namespace netvora {

// Removes leading and trailing space characters (the trimming of the settings readers).
std::string_view TrimSpaces(std::string_view text);

// A decimal whole number with an optional sign, spaces around it allowed, that fits a 16-bit
// signed integer ("2", " 2 ", "-1", "+3"). Anything else ("", "2.5", "x", "1e3", "40000") has no
// value.
std::optional<std::int16_t> ParseWholeNumber(std::string_view text);

// A setting read as an integer: its whole-number value, or 0 (the value of a missing key) when
// the text is not a whole number. Every integer setting of the tool goes through this.
std::int16_t IntegerSetting(std::string_view text);

} // namespace netvora
