#pragma once
// Character-class and length check of typed texts (names, locations, passwords).

#include <string_view>

namespace netvora {

// The character classes, by the code callers pass to ValidateText. Any code outside 0..12
// allows no character at all, so every text fails it.
enum class TextClass : int
{
    AnyText = 0,            // no check: every text passes, the empty text included
    Printable = 1,          // codes 32..126
    PrintableNoSpace = 2,   // codes 33..126
    Digits = 3,             // 0-9
    Upper = 4,              // A-Z
    Lower = 5,              // a-z
    Letters = 6,            // A-Z a-z
    Alphanumeric = 7,       // A-Z a-z 0-9
    AlphanumericSpace = 8,  // as Alphanumeric, plus space
    Email = 9,              // as Alphanumeric, plus @ . - _ and the shape rules below
    Phone = 10,             // 0-9 * # - and space
    UpperAlphanumeric = 11, // A-Z 0-9
    SafeText = 12,          // codes 33..126 except # & ; ' " and backslash
};

// True when text passes the class with code classCode. Every class but AnyText refuses the
// empty text; minLength and maxLength count characters (bytes), 0 meaning no bound. An Email
// text also needs exactly one "@", at least one ".", and neither "@", ".", "-" nor "_" as its
// first or last character.
bool ValidateText(std::string_view text, int classCode, int minLength, int maxLength);

inline bool ValidateText(std::string_view text, TextClass textClass, int minLength, int maxLength)
{
    return ValidateText(text, static_cast<int>(textClass), minLength, maxLength);
}

} // namespace netvora
