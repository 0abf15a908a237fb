/*
 * Converts setting texts to numbers. ParseWholeNumber and ParseNumber accept a whole,
 * space-trimmed text or give nothing, and IntegerSetting and NumberSetting turn that nothing into
 * 0. Both parsers share NumberDigits, which prepares the text for std::from_chars.
 */
#include "core/settings/whole_number.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace netvora {

std::string_view TrimSpaces(std::string_view text)
{
    // Only the space character is removed, so a text with a leading tab is no number.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

namespace {

// The text of a number for from_chars: trimmed of spaces, one leading "+" taken off (from_chars
// reads "-" only); nothing for an empty text or "+-".
std::optional<std::string_view> NumberDigits(std::string_view text)
{
    text = TrimSpaces(text);
    const bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.remove_prefix(1);
    // "+-5" is refused because from_chars would accept the "-5" left after the plus. A lone "+"
    // leaves an empty text.
    if (text.empty() || (plus && text.front() == '-'))
        return std::nullopt;
    return text;
}

} // namespace

std::optional<std::int16_t> ParseWholeNumber(std::string_view typed)
{
    const auto digits = NumberDigits(typed);
    if (!digits)
        return std::nullopt;
    const std::string_view text = *digits;
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text: "12abc" and "1.0" give nothing here, though ParseNumber
    // reads "1.0" as 1.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // 40000 fits in a long but not in an int16, so it gives nothing rather than a wrapped value.
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}

std::int16_t IntegerSetting(std::string_view text)
{
    return ParseWholeNumber(text).value_or(0);
}

std::optional<double> ParseNumber(std::string_view typed)
{
    const auto digits = NumberDigits(typed);
    if (!digits)
        return std::nullopt;
    const std::string_view text = *digits;
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The general format reads "1.0" and "1e3". The "inf" and "nan" that from_chars also accepts
    // are refused by the finiteness check.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double NumberSetting(std::string_view text)
{
    return ParseNumber(text).value_or(0.0);
}

} // namespace netvora
