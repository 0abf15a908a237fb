// Fuzzes the checks of typed and read texts: the character classes and lengths of the simple
// view's fields, dotted addresses, and whole-number and number settings, each against a plain
// model of its rules or the other reading.
//
// Input: class code (one signed byte), minimum and maximum length (one byte each, 0..39), then
// the rest as the text.

#include "core/settings/whole_number.h"
#include "core/validation/address.h"
#include "core/validation/text_rules.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace netvora {
namespace {

using fuzz::InputReader;

// Reference character classes for codes 1..12; any other code matches no character. Code 1 is
// printable ASCII including space, code 2 excludes space, and code 12 is code 2 minus six special
// characters.
bool InModelClass(int code, unsigned char c)
{
    const bool digit = c >= '0' && c <= '9';
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    const auto among = [c](std::string_view set) {
        return set.find(static_cast<char>(c)) != std::string_view::npos;
    };
    switch (code) {
    case 1:
        return c >= 32 && c <= 126;
    case 2:
        return c >= 33 && c <= 126;
    case 3:
        return digit;
    case 4:
        return upper;
    case 5:
        return lower;
    case 6:
        return upper || lower;
    case 7:
        return upper || lower || digit;
    case 8:
        return upper || lower || digit || c == ' ';
    case 9:
        return upper || lower || digit || among("@.-_");
    case 10:
        return digit || among("*#- ");
    case 11:
        return upper || digit;
    case 12:
        return c >= 33 && c <= 126 && !among("#&;'\"\\");
    default:
        return false;
    }
}

bool ModelValidate(std::string_view text, int code, int minLength, int maxLength)
{
    // Code 0 accepts any text, even an empty one.
    if (code == 0) {
        return true;
    }
    const int length = static_cast<int>(text.size());
    // A zero bound means no bound on that side. A minimum above the maximum rejects every length:
    // min 10 and max 5 fail lengths below 10 and above 5.
    if (length == 0 || (minLength != 0 && length < minLength) ||
        (maxLength != 0 && length > maxLength)) {
        return false;
    }
    if (!std::all_of(text.begin(), text.end(), [code](char c) {
            return InModelClass(code, static_cast<unsigned char>(c));
        })) {
        return false;
    }
    if (code == 9) {
        const auto edge = [](char c) {
            return std::string_view("@.-_").find(c) != std::string_view::npos;
        };
        return std::count(text.begin(), text.end(), '@') == 1 &&
               text.find('.') != std::string_view::npos && !edge(text.front()) &&
               !edge(text.back());
    }
    return true;
}

bool AllDigits(std::string_view text)
{
    // An empty text is not all digits, so an empty octet or number is refused.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits only, as every caller checks with AllDigits first. The value is capped at 2^20 = 1048576
// so long digit runs cannot overflow; the cap still exceeds 255 and 32767, so range checks keep
// failing.
long CappedValue(std::string_view text)
{
    long value = 0;
    for (const char c : text) {
        value = std::min(value * 10 + (c - '0'), 1L << 20);
    }
    return value;
}

// Exactly four parts. The last part takes the rest of the text, so a fifth dot ends up inside it
// and fails AllDigits, and "1.2.3" fails when the third dot search returns npos.
std::optional<DottedQuad> ModelQuad(std::string_view text)
{
    DottedQuad octets{};
    std::size_t start = 0;
    for (std::size_t part = 0; part < 4; ++part) {
        const std::size_t end = part == 3 ? text.size() : text.find('.', start);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view digits = text.substr(start, end - start);
        if (!AllDigits(digits) || digits.size() > 3 || CappedValue(digits) > 255) {
            return std::nullopt;
        }
        octets[part] = static_cast<std::uint8_t>(CappedValue(digits));
        start = end + 1;
    }
    return octets;
}

std::optional<std::int16_t> ModelWholeNumber(std::string_view text)
{
    // Only spaces are trimmed, not tabs. After that, one sign is allowed, so "+-1" and a lone "-"
    // fail AllDigits.
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    if (!AllDigits(text)) {
        return std::nullopt;
    }
    const long value = negative ? -CappedValue(text) : CappedValue(text);
    // " -32768 " gives -32768 and "40000" fails. A capped magnitude of 1048576 also falls outside
    // the range, so long inputs fail.
    if (value < -32768 || value > 32767) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(value);
}

} // namespace
} // namespace netvora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace netvora;
    InputReader input(data, size);
    // The code is read as a signed byte, so negative codes and codes above 12 are tested too. Both
    // lengths fall in 0..39.
    const int code = static_cast<std::int8_t>(input.Byte());
    const int minLength = input.Byte() % 40;
    const int maxLength = input.Byte() % 40;
    const std::string text = InputReader::AsText(input.Rest());

    NETVORA_FUZZ_CHECK(ValidateText(text, code, minLength, maxLength) ==
                       ModelValidate(text, code, minLength, maxLength));

    const auto quad = ParseDottedQuad(text);
    NETVORA_FUZZ_CHECK(quad == ModelQuad(text));
    NETVORA_FUZZ_CHECK(IsDottedQuad(text) == quad.has_value());
    NETVORA_FUZZ_CHECK(ValidateSearchAddress(text, SearchAddressMode::Network) == quad.has_value());
    NETVORA_FUZZ_CHECK(ValidateSearchAddress(text, SearchAddressMode::Device) ==
                       (quad && (*quad)[3] >= 1 && (*quad)[3] <= 254));

    const auto number = ParseWholeNumber(text);
    NETVORA_FUZZ_CHECK(number == ModelWholeNumber(text));
    // IntegerSetting falls back to 0 for any text that is not a whole number in range.
    NETVORA_FUZZ_CHECK(IntegerSetting(text) == number.value_or(0));
    // A whole number is a number of the same value; a number is finite and read as written.
    const auto real = ParseNumber(text);
    if (number) {
        NETVORA_FUZZ_CHECK(real && *real == *number);
    }
    if (real) {
        NETVORA_FUZZ_CHECK(std::isfinite(*real));
        // NumberSetting gives the parsed value, or 0.0 when the text does not parse.
        NETVORA_FUZZ_CHECK(NumberSetting(text) == *real);
    } else {
        NETVORA_FUZZ_CHECK(NumberSetting(text) == 0.0);
    }
    const std::string_view trimmed = TrimSpaces(text);
    NETVORA_FUZZ_CHECK(trimmed.empty() || (trimmed.front() != ' ' && trimmed.back() != ' '));
    return 0;
}
