// Character-class and length check of typed texts (names, locations, passwords).

#include "core/validation/text_rules.h"

#include <algorithm>
#include <cstddef>

namespace netvora {

namespace {

constexpr unsigned char kSpace = 32;
constexpr unsigned char kFirstVisible = 33;
constexpr unsigned char kLastVisible = 126;
// SafeText refuses these on top of the space and control codes that PrintableNoSpace already
// excludes.
constexpr std::string_view kSafeTextRefused = "#&;'\"\\";
// Besides widening the Email class, these four are the characters HasEmailShape refuses at either
// end of the text.
constexpr std::string_view kEmailExtras = "@.-_";
constexpr std::string_view kPhoneExtras = "*#- ";
constexpr char kEmailAt = '@';
constexpr char kEmailDot = '.';

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool IsUpper(unsigned char c)
{
    return c >= 'A' && c <= 'Z';
}

bool IsLower(unsigned char c)
{
    return c >= 'a' && c <= 'z';
}

bool IsAlphanumeric(unsigned char c)
{
    return IsUpper(c) || IsLower(c) || IsDigit(c);
}

bool Contains(std::string_view set, unsigned char c)
{
    return set.find(static_cast<char>(c)) != std::string_view::npos;
}

// Deliberately plain ASCII tests: the locale must not widen a class to accented letters.
bool InClass(int classCode, unsigned char c)
{
    // An int cast to the enum may hold no listed value, and such a value falls out of the switch.
    switch (static_cast<TextClass>(classCode)) {
    case TextClass::AnyText:
        return true;
    case TextClass::Printable:
        return c >= kSpace && c <= kLastVisible;
    case TextClass::PrintableNoSpace:
        return c >= kFirstVisible && c <= kLastVisible;
    case TextClass::Digits:
        return IsDigit(c);
    case TextClass::Upper:
        return IsUpper(c);
    case TextClass::Lower:
        return IsLower(c);
    case TextClass::Letters:
        return IsUpper(c) || IsLower(c);
    case TextClass::Alphanumeric:
        return IsAlphanumeric(c);
    case TextClass::AlphanumericSpace:
        return IsAlphanumeric(c) || c == kSpace;
    case TextClass::Email:
        return IsAlphanumeric(c) || Contains(kEmailExtras, c);
    case TextClass::Phone:
        return IsDigit(c) || Contains(kPhoneExtras, c);
    case TextClass::UpperAlphanumeric:
        return IsUpper(c) || IsDigit(c);
    case TextClass::SafeText:
        return c >= kFirstVisible && c <= kLastVisible && !Contains(kSafeTextRefused, c);
    }
    return false; // unknown codes allow nothing
}

bool HasEmailShape(std::string_view text)
{
    const auto ats = std::count(text.begin(), text.end(), kEmailAt);
    const bool hasDot = text.find(kEmailDot) != std::string_view::npos;
    const auto atEdge = [](char c) {
        return Contains(kEmailExtras, static_cast<unsigned char>(c));
    };
    return ats == 1 && hasDot && !atEdge(text.front()) && !atEdge(text.back());
}

} // namespace

bool ValidateText(std::string_view text, int classCode, int minLength, int maxLength)
{
    // AnyText returns before the length check, so the empty text and texts outside the bounds pass
    // too.
    if (classCode == static_cast<int>(TextClass::AnyText)) {
        return true;
    }
    // Signed, so a negative bound reads as written: any length is at least -1, none at most -1.
    const auto length = static_cast<long long>(text.size());
    // Bounds are inclusive and counted in bytes: with minLength 3 and maxLength 5, "ab" and
    // "abcdef" fail and "abc" passes; each byte of a UTF-8 letter is above 126, so such a letter
    // fails every class but AnyText.
    if (length == 0 || (minLength != 0 && length < minLength) ||
        (maxLength != 0 && length > maxLength)) {
        return false;
    }
    for (const char c : text) {
        if (!InClass(classCode, static_cast<unsigned char>(c))) {
            return false;
        }
    }
    // The email shape is checked only once every character is in the class.
    if (classCode == static_cast<int>(TextClass::Email)) {
        return HasEmailShape(text);
    }
    return true;
}

} // namespace netvora
