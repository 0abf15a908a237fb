// Fuzzes the byte and hexadecimal text conversions that the raw byte editor and the record codec
// apply to typed and received texts: escapes survive a round trip, encoded text is printable,
// and the hexadecimal readings agree with the value of the numeral.
//
// Input: the whole input is the text.

#include "core/record/conversions.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cmath>

namespace netvora {
namespace {

bool IsUpperHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

int DigitOf(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Finds a literal escape: '<', two uppercase hexadecimal digits, then '>'. A text holding one
// cannot survive decoding unchanged.
bool HasEscape(std::string_view text)
{
    for (std::size_t i = 0; i + 4 <= text.size(); ++i) {
        if (text[i] == '<' && IsUpperHex(text[i + 1]) && IsUpperHex(text[i + 2]) &&
            text[i + 3] == '>') {
            return true;
        }
    }
    return false;
}

void CheckEscapes(std::string_view text)
{
    const std::string encoded = EncodeHexEscapes(text);
    std::size_t escaped = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes at or below space, or at 127 and above, each become a four-character escape, three
        // more than the byte; e.g. "a b" encodes to 3 + 3 = 6 characters.
        escaped += byte <= 32 || byte >= 127 ? 1 : 0;
    }
    NETVORA_FUZZ_CHECK(encoded.size() == text.size() + 3 * escaped);
    NETVORA_FUZZ_CHECK(std::all_of(encoded.begin(), encoded.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 33 && byte <= 126;
    }));
    // The round trip is checked only without a literal escape in the input, since decoding would
    // also turn that literal into a byte.
    if (!HasEscape(text)) {
        NETVORA_FUZZ_CHECK(DecodeHexEscapes(encoded) == text);
    }

    // Decoding the raw text never lengthens it, and it shortens whenever an escape is present.
    const std::string decoded = DecodeHexEscapes(text);
    NETVORA_FUZZ_CHECK(decoded.size() <= text.size());
    if (!HasEscape(text)) {
        NETVORA_FUZZ_CHECK(decoded == text);
    } else {
        NETVORA_FUZZ_CHECK(decoded.size() < text.size());
    }
}

void CheckRecordFamily(std::string_view text)
{
    // Any 16-bit number through ByteToHex and back.
    const int number = text.size() >= 2
                           ? static_cast<std::int16_t>(static_cast<unsigned char>(text[0]) |
                                                       (static_cast<unsigned char>(text[1]) << 8))
                           : 0;
    const std::string hex = ByteToHex(number);
    if (number < 0 || number > 255) {
        NETVORA_FUZZ_CHECK(hex == "-1");
    } else {
        NETVORA_FUZZ_CHECK(hex.size() == 2 && IsUpperHex(hex[0]) && IsUpperHex(hex[1]));
        NETVORA_FUZZ_CHECK(HexPairValue(hex) == number && UpperHexPairValue(hex) == number);
        NETVORA_FUZZ_CHECK(HexTextValue(hex) == number);
    }

    // HexDigitValue accepts either case and gives 255 for anything else; UpperHexDigitValue
    // accepts only uppercase.
    for (std::size_t i = 0; i < std::min<std::size_t>(text.size(), 4); ++i) {
        const std::string_view one = text.substr(i, 1);
        const int digit = DigitOf(text[i]);
        NETVORA_FUZZ_CHECK(HexDigitValue(one) == (digit < 0 ? 255 : digit));
        NETVORA_FUZZ_CHECK(UpperHexDigitValue(one) == (IsUpperHex(text[i]) ? digit : 255));
    }
    const std::string_view pair = text.substr(0, 2);
    NETVORA_FUZZ_CHECK(IsHexPair(pair) ==
                       (!pair.empty() && std::all_of(pair.begin(), pair.end(), IsUpperHex)));
    const int pairValue = HexPairValue(pair);
    // For any one or two characters, HexPairValue must stay within 0 to 255 * 17.
    NETVORA_FUZZ_CHECK(pairValue >= 0 && pairValue <= 255 * 17);

    // A numeral of up to 13 digits is exact in a double.
    const std::string_view numeral = text.substr(0, 13);
    if (!numeral.empty()) {
        // For any text the value is finite and non-negative; for a text of hexadecimal digits it
        // must equal the base-16 value, e.g. "1F" gives 31.
        const double value = HexTextValue(numeral);
        NETVORA_FUZZ_CHECK(std::isfinite(value) && value >= 0);
        if (std::all_of(numeral.begin(), numeral.end(), [](char c) { return DigitOf(c) >= 0; })) {
            double exact = 0;
            for (const char c : numeral) {
                exact = exact * 16 + DigitOf(c);
            }
            NETVORA_FUZZ_CHECK(value == exact);
        }
    }

    const std::string mac = FormatMacText(text.substr(0, 12), ":");
    // Twelve characters give six pairs joined by ':', so mac[i] == text[i - i / 3], e.g. mac[3] ==
    // text[2]; fewer than twelve give "N/A".
    if (text.size() >= 12) {
        NETVORA_FUZZ_CHECK(mac.size() == 17);
        for (std::size_t i = 0; i < mac.size(); ++i) {
            NETVORA_FUZZ_CHECK(i % 3 == 2 ? mac[i] == ':' : mac[i] == text[i - i / 3]);
        }
    } else {
        NETVORA_FUZZ_CHECK(mac == "N/A");
    }
}

} // namespace
} // namespace netvora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    netvora::CheckEscapes(text);
    netvora::CheckRecordFamily(text);
    return 0;
}
