#pragma once
// The rules for settings read as numbers: whole numbers (the integer settings) and the
// floating-point reading of "AdvancedMode" and "ShowPassword".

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

// A decimal floating-point number with an optional sign, spaces around it allowed ("1", " 1.00 ",
// "1e0", "+1.", "-.5"). Anything else has no value: "", "1,0", "0x1", "one", "1 0", and texts
// that name no finite number ("inf", "nan", "1e400").
std::optional<double> ParseNumber(std::string_view text);

// A setting read as a number: its value, or 0 (the value of a missing key) when the text is not
// a number.
double NumberSetting(std::string_view text);

} // namespace netvora
