// Serial-number composer rules.

#include "core/service/serial_composer.h"

#include "core/settings/whole_number.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace netvora {
namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), IsDigit);
}

// Value of a text of at most 9 digits (checked by the callers), so it fits easily.
std::uint64_t DigitsValue(std::string_view digits)
{
    std::uint64_t value = 0;
    for (const char c : digits)
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    return value;
}

std::string FourDigits(std::uint64_t value)
{
    // Four zeros in front guarantee at least four characters for substr to take the last of: 7
    // gives "00007" and then "0007", 12345 gives "000012345" and then "2345".
    const std::string padded = std::string(kRunningNumberWidth, '0') + std::to_string(value);
    return padded.substr(padded.size() - kRunningNumberWidth);
}

std::string_view PrefixOf(std::string_view typeText)
{
    if (typeText.empty())
        return {};
    for (const auto &entry : kDeviceTypePrefixes) {
        // Only the first character is compared, so "4) LAN Module (Catx)" matches '4' and gives
        // "LAN"; an unknown digit or an empty text gives an empty prefix.
        if (entry.typeDigit == typeText.front())
            return entry.prefix;
    }
    return {};
}

} // namespace

bool IsRunningNumber(std::string_view numberText)
{
    const std::string_view digits = TrimSpaces(numberText);
    // The 9-digit limit keeps DigitsValue below one billion, so adding one in AdvanceRunningNumber
    // cannot overflow.
    return !digits.empty() && digits.size() <= kRunningNumberMaxDigits && AllDigits(digits);
}

std::string FourDigitRunningNumber(std::string_view numberText)
{
    return FourDigits(DigitsValue(TrimSpaces(numberText)));
}

ComposedSerial ComposeSerial(std::string_view typeText, std::string_view dateText,
                             std::string_view numberText)
{
    ComposedSerial result;
    // An empty type text gives an empty substring, and the serial then starts with the date
    // characters.
    result.serial = std::string(typeText.substr(0, 1));
    if (dateText.size() == kDateTextLength && AllDigits(dateText)) {
        // Year within the century, month, day: characters 3-4, 5-6 and 7-8.
        for (const std::size_t group : {2u, 4u, 6u}) {
            // Each group is 0..99, so the character code runs from 48 to 147: "20261208" has
            // groups 26, 12 and 08, giving codes 74, 60 and 56.
            const auto value = (dateText[group] - '0') * 10 + (dateText[group + 1] - '0');
            result.serial += static_cast<char>('0' + value);
        }
    }
    const bool hasNumber = IsRunningNumber(numberText);
    // A field that is no running number goes into the model code untrimmed, as typed, and is left
    // out of the serial.
    const std::string number =
        hasNumber ? FourDigitRunningNumber(numberText) : std::string(numberText);
    if (hasNumber)
        result.serial += number;
    // Type "4) ...", date "20261208" and number " 7" give "LAN-20261208-0007".
    result.modelCode = std::string(PrefixOf(typeText)) + "-" + std::string(dateText) + "-" + number;
    return result;
}

std::string AdvanceRunningNumber(std::string_view numberText)
{
    if (!IsRunningNumber(numberText))
        return std::string(numberText);
    // The four-digit form wraps: 9999 + 1 = 10000 keeps "0000".
    return FourDigits(DigitsValue(TrimSpaces(numberText)) + 1);
}

std::string DateText(int year, int month, int day)
{
    char text[40];
    // Parts are not range-checked, so month 13 is printed as "13"; three ints of 11 characters at
    // most plus the terminator fit the 40 bytes.
    std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
    return text;
}

} // namespace netvora
