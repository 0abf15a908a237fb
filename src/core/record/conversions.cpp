// The byte and hexadecimal text conversions used by the record codec and the raw byte editor.

#include "core/record/conversions.h"

#include <algorithm>

namespace netvora {

namespace {

constexpr std::string_view kUpperHexDigits = "0123456789ABCDEF";
// It is above 15, so a bad digit can never pass for a real one, yet the sums below still use it as
// a number.
constexpr int kInvalidDigit = 255;
constexpr int kMacTextLength = 12;
constexpr int kMacPairCount = 6;

constexpr bool IsUpperHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// Past the end it yields an empty view, which the digit functions score as 255, so a short pair
// never reads out of bounds.
std::string_view CharAt(std::string_view text, std::size_t index)
{
    return index < text.size() ? text.substr(index, 1) : std::string_view{};
}

// Writes '<', the high and low upper-case digits, then '>'; 0x0A becomes "<0A>", the form
// DecodeHexEscapes reads back.
void AppendEscape(std::string &out, unsigned char byte)
{
    out += '<';
    out += kUpperHexDigits[byte >> 4];
    out += kUpperHexDigits[byte & 0x0F];
    out += '>';
}

} // namespace

// value >> 4 picks the high digit and value & 0x0F the low one, so 160 gives "A0".
std::string ByteToHex(int value)
{
    if (value < 0 || value > 255) {
        return "-1";
    }
    return {kUpperHexDigits[value >> 4], kUpperHexDigits[value & 0x0F]};
}

int HexDigitValue(std::string_view text)
{
    if (text.size() != 1) {
        return kInvalidDigit;
    }
    const char c = text.front();
    // Lower-case digits are handled here; everything else goes to UpperHexDigitValue, which
    // returns 255 for non-digits.
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return UpperHexDigitValue(text);
}

double PowerOrZero(int base, int exponent)
{
    if (exponent < 1) {
        return 0.0;
    }
    double result = base;
    for (int i = 1; i < exponent; ++i) {
        result *= base;
    }
    return result;
}

double HexTextValue(std::string_view text)
{
    if (text.empty()) {
        return 0.0;
    }
    // The last digit is counted on its own because PowerOrZero(16, 0) is 0, not 1.
    double result = HexDigitValue(text.substr(text.size() - 1));
    const int length = static_cast<int>(text.size());
    // A single digit is already the whole value. Tracing "0FA0": the last digit gives 0, then
    // 0*4096 + 15*256 + 10*16 + 0*0 adds 4000; the final iteration always adds 0.
    if (length >= 2) {
        for (int i = 0; i < length; ++i) {
            result += HexDigitValue(text.substr(i, 1)) * PowerOrZero(16, length - 1 - i);
        }
    }
    return result;
}

// Even two bad digits give 255 * 16 + 255 = 4335, which still fits in std::int16_t.
std::int16_t HexPairValue(std::string_view text)
{
    return static_cast<std::int16_t>(HexDigitValue(CharAt(text, 0)) * 16 +
                                     HexDigitValue(CharAt(text, 1)));
}

std::string FormatMacText(std::string_view text, std::string_view separator)
{
    // Rejecting other lengths first keeps every substr below inside the text.
    if (text.size() != kMacTextLength) {
        return "N/A";
    }
    std::string result;
    for (int pair = 0; pair < kMacPairCount; ++pair) {
        result += text.substr(pair * 2, 2);
        result += separator;
    }
    // Only the last character goes, which is the whole trailing separator when it is one
    // character long (as it is everywhere in the tool).
    result.pop_back();
    return result;
}

int UpperHexDigitValue(std::string_view text)
{
    if (text.size() != 1 || !IsUpperHexDigit(text.front())) {
        return kInvalidDigit;
    }
    // After the check, find gives the digit's position in kUpperHexDigits, which is its value.
    return static_cast<int>(kUpperHexDigits.find(text.front()));
}

std::int16_t UpperHexPairValue(std::string_view text)
{
    return static_cast<std::int16_t>(UpperHexDigitValue(CharAt(text, 0)) * 16 +
                                     UpperHexDigitValue(CharAt(text, 1)));
}

bool IsHexPair(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), IsUpperHexDigit);
}

std::string DecodeHexEscapes(std::string_view text)
{
    constexpr std::size_t kEscapeLength = 4; // "<", two digits, ">"
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // The length test comes first, so text[i + 3] is read only when a whole four-character
        // escape fits; a '<' near the end is copied as plain text.
        if (text[i] == '<' && i + kEscapeLength <= text.size() &&
            IsHexPair(text.substr(i + 1, 2)) && text[i + 3] == '>') {
            result += static_cast<char>(UpperHexPairValue(text.substr(i + 1, 2)));
            i += kEscapeLength;
        } else {
            result += text[i];
            ++i;
        }
    }
    return result;
}

std::string EncodeHexEscapes(std::string_view text)
{
    constexpr unsigned char kLastEscapedLow = 32; // the space is escaped too
    constexpr unsigned char kFirstEscapedHigh = 127;
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // For "A B" the space (32) is escaped, giving "A<20>B"; '<' itself is not escaped.
        if (byte <= kLastEscapedLow || byte >= kFirstEscapedHigh) {
            AppendEscape(result, byte);
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace netvora
