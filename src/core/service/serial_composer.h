#pragma once
// Serial-number composer: hardware serial number and model code from type, date and running number.

#include <array>
#include <string>
#include <string_view>

namespace netvora {

// --- Texts of the "Generate Serial No." frame ----------------------------------------------------

inline constexpr std::array<std::string_view, 4> kDeviceTypeEntries = {
    "0) Unknow Device",
    "4) LAN Module (Catx)",
    "5) LAN Module (WIFI)",
    "6) LinkPuck",
};
inline constexpr int kDefaultDeviceTypeIndex = 1;
inline constexpr std::string_view kDefaultRunningNumber = "0001";
inline constexpr std::string_view kModelCodeNotComposed = "N/A";

// Model-code prefix by the type digit (the first character of the device-type entry).
struct DeviceTypePrefix
{
    char typeDigit;
    std::string_view prefix;
};
inline constexpr std::array<DeviceTypePrefix, 4> kDeviceTypePrefixes = {{
    {'0', "Un"},
    {'4', "LAN"},
    {'5', "WIFI"},
    {'6', "LPK"},
}};

inline constexpr std::size_t kDateTextLength = 8;     // "YYYYMMDD"
inline constexpr std::size_t kRunningNumberWidth = 4; // "0001"
inline constexpr std::size_t kRunningNumberMaxDigits = 9;

// --- Rules ---------------------------------------------------------------------------------------

struct ComposedSerial
{
    std::string serial;    // for "Serial No.:"
    std::string modelCode; // shown beside it and handed over as the field's tool tip

    bool operator==(const ComposedSerial &) const = default;
};

// The composer's result for the selected type entry, the date field and the number field.
//
// serial: the type digit; then, when the date is exactly 8 digits, one character per two-digit
// group of year-in-century, month and day, the character with code 48 + the group's value
// ("20261208" gives "J<8"; years 80..99 give bytes above 127); then, when the number field holds
// a running number (see IsRunningNumber), its 4-digit form (FourDigitRunningNumber).
// modelCode: prefix of the type digit ("" for a digit without one), "-", the date as typed, "-",
// the 4-digit running number, or the number field as typed when it holds no running number: the
// model code always shows what was entered, the serial only the parts that are numbers.
ComposedSerial ComposeSerial(std::string_view typeText, std::string_view dateText,
                             std::string_view numberText);

// A running number is 1 to 9 decimal digits, spaces around them allowed; no sign, no other
// character.
bool IsRunningNumber(std::string_view numberText);

// The last four characters of "0000" followed by the number's decimal text: "1" gives "0001",
// "12345" gives "2345". Only for texts that pass IsRunningNumber.
std::string FourDigitRunningNumber(std::string_view numberText);

// The "A" button: the running number plus one, in 4-digit form ("0009" gives "0010", "9999"
// gives "0000", "999999999" gives "0000"). A field that holds no running number is returned
// unchanged: there is nothing to advance, and what was typed is not thrown away.
std::string AdvanceRunningNumber(std::string_view numberText);

// The "T" button: the given local date as "YYYYMMDD".
std::string DateText(int year, int month, int day);

} // namespace netvora
