#pragma once
// The byte and hexadecimal text conversions used by the record codec and the raw byte editor.
//
// Two families with different rules: the record family accepts hexadecimal digits in either
// case and counts a bad digit as the value 255 (callers do arithmetic with it); the escape
// family accepts upper-case digits only. Texts are byte strings, one char per byte.

#include <cstdint>
#include <string>
#include <string_view>

namespace netvora {

// --- Record family -------------------------------------------------------------------------------

// Two upper-case hexadecimal digits for 0..255 ("05", "0A", "FF"); "-1" for anything else.
std::string ByteToHex(int value);

// 0..15 for a text that is exactly one digit "0".."9", "A".."F" or "a".."f"; 255 otherwise
// (empty text, longer text, any other character).
int HexDigitValue(std::string_view text);

// base raised to exponent for exponent >= 1. Deliberately 0, not 1, for exponent 0 (and below):
// HexTextValue relies on it.
double PowerOrZero(int base, int exponent);

// Value of a hexadecimal numeral of any length ("0FA0" is 4000); a bad character counts as the
// digit 255 in its place ("1G" is 16 + 255 = 271). The empty text has no value of its own; it
// gives 0 so that no input can fault.
double HexTextValue(std::string_view text);

// first digit * 16 + second digit with HexDigitValue; a missing digit counts as 255, so "5" gives
// 5 * 16 + 255 = 335.
std::int16_t HexPairValue(std::string_view text);

// A 12-character text as six pairs, each followed by separator, with the last character of the
// whole result dropped: ("001122334455", ":") gives "00:11:22:33:44:55". "N/A" for any other
// length. The pairs are copied as they are.
std::string FormatMacText(std::string_view text, std::string_view separator);

// --- Escape family -------------------------------------------------------------------------------

// As HexDigitValue, but only "0".."9" and "A".."F" are digits.
int UpperHexDigitValue(std::string_view text);

// As HexPairValue, with UpperHexDigitValue.
std::int16_t UpperHexPairValue(std::string_view text);

// True when text is not empty and holds only "0".."9" and "A".."F".
bool IsHexPair(std::string_view text);

// Replaces every escape "<XX>" (XX two upper-case hexadecimal digits) with the byte it names;
// everything else is copied unchanged ("A<42>C" gives "ABC", "<ff>" stays as it is).
std::string DecodeHexEscapes(std::string_view text);

// Writes every byte at most 32 (space included) or above 126 as an escape "<XX>" and copies the
// others. DecodeHexEscapes undoes it for every text that does not itself contain an escape.
std::string EncodeHexEscapes(std::string_view text);

} // namespace netvora
