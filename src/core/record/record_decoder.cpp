// Decoding of a device record into the parameter texts of the details listing.

#include "core/record/record_decoder.h"

#include "core/record/conversions.h"

#include <algorithm>
#include <cstdint>

namespace netvora {

namespace {

// How the bytes of a field become its text.
enum class Rule
{
    Text,           // one character per byte
    Dotted,         // decimal bytes joined with "."
    Mac,            // six hexadecimal pairs joined with ":"
    Table,          // one byte through ValueText
    DataStopBits,   // two bytes through the data/stop bits table
    PortNumber,     // 16-bit hexadecimal value shown in decimal
    ByteValue,      // the byte's value in decimal
    DigitReading,   // see DigitReadingValue
    MaxConnections, // digit reading plus one
    VersionDate,    // firmware version " & " firmware date
};

struct Field
{
    int offset;
    int size;
    int slot;
    Rule rule;
};

constexpr std::array<Field, kParameterSlotCount> kSegmentedFields = {{
    {kMacAddressOffset, kMacSize, kMacAddressSlot, Rule::Mac},
    {kDhcpOffset, 1, kDhcpSlot, Rule::Table},
    {kServerNameOffset, kTextFieldSize, kServerNameSlot, Rule::Text},
    {kHardwareSerialOffset, kTextFieldSize, kHardwareSerialSlot, Rule::Text},
    {kPasswordOffset, kTextFieldSize, kPasswordSlot, Rule::Text},
    {kIpAddressOffset, kIpv4Size, kIpAddressSlot, Rule::Dotted},
    {kNetmaskOffset, kIpv4Size, kNetmaskSlot, Rule::Dotted},
    {kGatewayOffset, kIpv4Size, kGatewaySlot, Rule::Dotted},
    {kSerialPortNumberOffset, 1, kSerialPortSlot, Rule::DigitReading},
    {kProtocolOffset, 1, kProtocolSlot, Rule::Table},
    {kCompanyNameOffset, kCompanyNameSize, kCompanyNameSlot, Rule::Text},
    {kModelNumberOffset, kTextFieldSize, kModelNumberSlot, Rule::Text},
    {kHardwareIdOffset, kTextFieldSize, kHardwareIdSlot, Rule::Text},
    {kMakerSerialOffset, kTextFieldSize, kMakerSerialSlot, Rule::Text},
    {kTcpUdpPortOffset, 2, kTcpUdpPortSlot, Rule::PortNumber},
    {kConnectionModeOffset, 1, kConnectionModeSlot, Rule::Table},
    {kBaudRateOffset, 1, kBaudRateSlot, Rule::Table},
    {kDataBitsOffset, 2, kDataStopBitsSlot, Rule::DataStopBits},
    {kParityOffset, 1, kParitySlot, Rule::Table},
    {kFlowControlOffset, 1, kFlowControlSlot, Rule::Table},
    {kRemoteIpOffset, kIpv4Size, kRemoteIpSlot, Rule::Dotted},
    {kSerialTimeoutOffset, 2, kSerialTimeoutSlot, Rule::DigitReading},
    {kAliveTimeoutOffset, 1, kAliveTimeoutSlot, Rule::ByteValue},
    {kSerialModeOffset, 1, kSerialModeSlot, Rule::Table},
    {kFirstDelimiterOffset, 1, kFirstDelimiterSlot, Rule::DigitReading},
    {kSecondDelimiterOffset, 1, kSecondDelimiterSlot, Rule::DigitReading},
    {kForceTransmitOffset, 2, kForceTransmitSlot, Rule::DigitReading},
    {kConnectionAtOffset, 1, kConnectionAtSlot, Rule::Table},
    {kMaxConnectionsOffset, 1, kMaxConnectionsSlot, Rule::MaxConnections},
    {kFirmwareVersionOffset, kFirmwareVersionSize + kFirmwareDateSize, kVersionDateSlot,
     Rule::VersionDate},
    {kLinkInStatusOffset, 1, kLinkInStatusSlot, Rule::Table},
    {kLinkOutStatusOffset, 1, kLinkOutStatusSlot, Rule::Table},
    {kPortStatusOffset, 1, kPortStatusSlot, Rule::Table},
}};

constexpr std::array<Field, kCompactSlotCount> kCompactFields = {{
    {kCompactCheckCodeOffset, kCompactCheckCodeSize, kCompactCheckCodeSlot, Rule::Text},
    {kCompactHardwareIdOffset, kTextFieldSize, kCompactHardwareIdSlot, Rule::Text},
    {kCompactSerialOffset, kTextFieldSize, kCompactSerialSlot, Rule::Text},
    {kCompactServerNameOffset, kTextFieldSize, kCompactServerNameSlot, Rule::Text},
    {kCompactMacAddressOffset, kMacSize, kCompactMacAddressSlot, Rule::Mac},
    {kCompactIpv4AddressOffset, kIpv4Size, kCompactIpv4AddressSlot, Rule::Dotted},
    {kCompactIpv4NetmaskOffset, kIpv4Size, kCompactIpv4NetmaskSlot, Rule::Dotted},
    {kCompactIpv4GatewayOffset, kIpv4Size, kCompactIpv4GatewaySlot, Rule::Dotted},
    {kCompactIpv6AddressOffset, kIpv6Size, kCompactIpv6AddressSlot, Rule::Dotted},
    {kCompactIpv6NetmaskOffset, kIpv6Size, kCompactIpv6NetmaskSlot, Rule::Dotted},
    {kCompactIpv6GatewayOffset, kIpv6Size, kCompactIpv6GatewaySlot, Rule::Dotted},
}};

// Every field read stays inside the record and inside the offsets the listing decodes.
template <std::size_t N>
constexpr bool FieldsFit(const std::array<Field, N> &fields, int decodedEnd)
{
    return std::all_of(fields.begin(), fields.end(), [decodedEnd](const Field &field) {
        return field.offset >= 0 && field.offset < decodedEnd && field.size >= 1 &&
               field.offset + field.size <= kRecordSize && field.slot >= 0 &&
               field.slot < kParameterSlotCount;
    });
}
static_assert(FieldsFit(kSegmentedFields, kSegmentedListingEnd));
static_assert(FieldsFit(kCompactFields, kCompactRecordSize));

std::string TextOf(const DeviceRecord &record, int offset, int size)
{
    std::string text;
    text.reserve(size);
    for (int i = offset; i < offset + size; ++i) {
        text += static_cast<char>(record[i]);
    }
    return text;
}

std::string DottedOf(const DeviceRecord &record, int offset, int size)
{
    std::string text;
    for (int i = offset; i < offset + size; ++i) {
        text += std::to_string(record[i]);
        text += '.';
    }
    text.pop_back();
    return text;
}

std::string MacOf(const DeviceRecord &record, int offset)
{
    std::string hex;
    for (int i = offset; i < offset + kMacSize; ++i) {
        hex += ByteToHex(record[i]);
    }
    return FormatMacText(hex, ":");
}

// Hexadecimal text of a little-endian number field: the byte at the higher offset first.
std::string NumberHexText(const DeviceRecord &record, int offset, int size)
{
    std::string hex;
    for (int i = offset + size - 1; i >= offset; --i) {
        hex += ByteToHex(record[i]);
    }
    return hex;
}

// The listing reads the hexadecimal digits of these fields as a decimal numeral (0x10 shows 10),
// while the parameter editor stores plain binary numbers. When a digit is A..F there is no
// decimal reading, and the value is shown as the plain binary number instead, so that every
// value the editor writes reads back as something meaningful.
long long DigitReadingValue(std::string_view hexText)
{
    const bool decimalDigitsOnly =
        std::all_of(hexText.begin(), hexText.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!decimalDigitsOnly) {
        return static_cast<long long>(HexTextValue(hexText));
    }
    long long value = 0;
    for (const char c : hexText) {
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string DecodeField(const DeviceRecord &record, const Field &field)
{
    switch (field.rule) {
    case Rule::Text:
        return TextOf(record, field.offset, field.size);
    case Rule::Dotted:
        return DottedOf(record, field.offset, field.size);
    case Rule::Mac:
        return MacOf(record, field.offset);
    case Rule::Table:
        return ValueText(field.offset, ByteToHex(record[field.offset]));
    case Rule::DataStopBits:
        // Data-bits byte first, the order of the table keys, not the order of a number.
        return ValueText(field.offset,
                         ByteToHex(record[field.offset]) + ByteToHex(record[field.offset + 1]));
    case Rule::PortNumber:
        return std::to_string(
            static_cast<long long>(HexTextValue(NumberHexText(record, field.offset, field.size))));
    case Rule::ByteValue:
        return std::to_string(HexPairValue(ByteToHex(record[field.offset])));
    case Rule::DigitReading:
        return std::to_string(DigitReadingValue(NumberHexText(record, field.offset, field.size)));
    case Rule::MaxConnections:
        // Stored as connections - 1.
        return std::to_string(DigitReadingValue(NumberHexText(record, field.offset, field.size)) +
                              1);
    case Rule::VersionDate:
        return TextOf(record, kFirmwareVersionOffset, kFirmwareVersionSize) + " & " +
               TextOf(record, kFirmwareDateOffset, kFirmwareDateSize);
    }
    return {};
}

template <std::size_t N>
void DecodeAt(const DeviceRecord &record, int offset, int decodedEnd,
              const std::array<Field, N> &fields, ParameterTexts &texts)
{
    if (offset < 0 || offset >= decodedEnd) {
        return;
    }
    const auto field = std::find_if(fields.begin(), fields.end(),
                                    [offset](const Field &f) { return f.offset == offset; });
    // An offset that starts no field works on slot 0.
    int slot = kServerNameSlot;
    if (field != fields.end()) {
        slot = field->slot;
        texts[slot] = DecodeField(record, *field);
    }
    std::erase(texts[slot], '\0');
}

std::string UnknownValueText(std::string_view hexText)
{
    return "Unknown (0x" + std::string(hexText) + ")";
}

} // namespace

std::span<const std::string_view> ValueTableTexts(int fieldOffset)
{
    switch (fieldOffset) {
    case kDhcpOffset:
        return kDhcpTexts;
    case kProtocolOffset:
        return kProtocolTexts;
    case kConnectionModeOffset:
        return kConnectionModeTexts;
    case kBaudRateOffset:
        return kBaudRateTexts;
    case kParityOffset:
        return kParityTexts;
    case kFlowControlOffset:
        return kFlowControlTexts;
    case kSerialModeOffset:
        return kSerialModeTexts;
    case kConnectionAtOffset:
        return kConnectionAtTexts;
    case kLinkInStatusOffset:
    case kLinkOutStatusOffset:
        return kLinkStatusTexts;
    case kPortStatusOffset:
        return kPortStatusTexts;
    default:
        return {};
    }
}

std::string ValueText(int fieldOffset, std::string_view hexText)
{
    if (fieldOffset == kDataBitsOffset) {
        const auto entry =
            std::find_if(kDataStopBitsTexts.begin(), kDataStopBitsTexts.end(),
                         [hexText](const DataStopBitsText &e) { return e.hexText == hexText; });
        return entry != kDataStopBitsTexts.end() ? std::string(entry->shown) : std::string();
    }
    const std::span<const std::string_view> table = ValueTableTexts(fieldOffset);
    if (table.empty()) {
        return {};
    }
    // The index is the byte's value. For the baud rate this puts "38400".."5787" at the bytes
    // 10..14 (0x0A..0x0E); the indexes of the smaller tables are the same under either reading
    // of the digits. An index the table does not have is shown as such with the raw byte, so
    // it is never mistaken for a real setting.
    const double index = HexTextValue(hexText);
    // Written as "not below" so that the NaN of an absurdly long text is unknown too.
    if (hexText.empty() || !(index < static_cast<double>(table.size()))) {
        return UnknownValueText(hexText);
    }
    return std::string(table[static_cast<std::size_t>(index)]);
}

void DecodeRecordField(const DeviceRecord &record, int offset, ParameterTexts &texts)
{
    DecodeAt(record, offset, kSegmentedListingEnd, kSegmentedFields, texts);
}

void DecodeCompactField(const DeviceRecord &record, int offset, ParameterTexts &texts)
{
    DecodeAt(record, offset, kCompactRecordSize, kCompactFields, texts);
}

void DecodeSegmentedRecord(const DeviceRecord &record, ParameterTexts &texts)
{
    texts.fill({});
    for (int offset = 0; offset < kSegmentedListingEnd; ++offset) {
        DecodeRecordField(record, offset, texts);
    }
}

void DecodeCompactRecord(const DeviceRecord &record, ParameterTexts &texts)
{
    texts.fill({});
    for (int offset = 0; offset < kCompactRecordSize; ++offset) {
        DecodeCompactField(record, offset, texts);
    }
}

} // namespace netvora
