// The parameter editor's byte half: editable rows, choice lists and applying a value text.

#include "core/record/parameter_encoder.h"

#include "core/validation/address.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace netvora {

namespace {

// How a value text becomes the bytes of its field.
enum class Encoding
{
    Text,             // one byte per character, zero padded, cut to the field
    Dhcp,             // "Enable" is 1, anything else 0
    Table,            // index into the field's value table
    DataStopBits,     // data-bits byte and stop-bits byte from one text
    Number,           // unsigned, low byte first, as wide as the field
    ConnectionsCount, // one byte holding the number minus 1
    Dotted,           // four numbers 0..255
};

struct SlotField
{
    int slot;
    int offset;
    int size;
    Encoding encoding;
};

constexpr int kByteFieldSize = 1;
constexpr int kWordFieldSize = 2;
constexpr int kDataStopBitsSize = 2; // data-bits byte, then stop-bits byte
constexpr int kBitsPerByte = 8;
constexpr unsigned kByteMask = 0xFF;

// Every slot that has bytes. The MAC address, version and date, and port status come from the
// device and have none.
constexpr std::array<SlotField, 30> kSlotFields = {{
    {kServerNameSlot, kServerNameOffset, kTextFieldSize, Encoding::Text},
    {kHardwareSerialSlot, kHardwareSerialOffset, kTextFieldSize, Encoding::Text},
    {kPasswordSlot, kPasswordOffset, kTextFieldSize, Encoding::Text},
    {kDhcpSlot, kDhcpOffset, kByteFieldSize, Encoding::Dhcp},
    {kIpAddressSlot, kIpAddressOffset, kIpv4Size, Encoding::Dotted},
    {kNetmaskSlot, kNetmaskOffset, kIpv4Size, Encoding::Dotted},
    {kGatewaySlot, kGatewayOffset, kIpv4Size, Encoding::Dotted},
    {kLinkInStatusSlot, kLinkInStatusOffset, kByteFieldSize, Encoding::Table},
    {kHardwareIdSlot, kHardwareIdOffset, kTextFieldSize, Encoding::Text},
    {kSerialPortSlot, kSerialPortNumberOffset, kByteFieldSize, Encoding::Number},
    {kBaudRateSlot, kBaudRateOffset, kByteFieldSize, Encoding::Table},
    {kDataStopBitsSlot, kDataBitsOffset, kDataStopBitsSize, Encoding::DataStopBits},
    {kParitySlot, kParityOffset, kByteFieldSize, Encoding::Table},
    {kFlowControlSlot, kFlowControlOffset, kByteFieldSize, Encoding::Table},
    {kProtocolSlot, kProtocolOffset, kByteFieldSize, Encoding::Table},
    {kSerialTimeoutSlot, kSerialTimeoutOffset, kWordFieldSize, Encoding::Number},
    {kAliveTimeoutSlot, kAliveTimeoutOffset, kByteFieldSize, Encoding::Number},
    {kConnectionModeSlot, kConnectionModeOffset, kByteFieldSize, Encoding::Table},
    {kFirstDelimiterSlot, kFirstDelimiterOffset, kByteFieldSize, Encoding::Number},
    {kSecondDelimiterSlot, kSecondDelimiterOffset, kByteFieldSize, Encoding::Number},
    {kForceTransmitSlot, kForceTransmitOffset, kWordFieldSize, Encoding::Number},
    {kTcpUdpPortSlot, kTcpUdpPortOffset, kWordFieldSize, Encoding::Number},
    {kSerialModeSlot, kSerialModeOffset, kByteFieldSize, Encoding::Table},
    {kConnectionAtSlot, kConnectionAtOffset, kByteFieldSize, Encoding::Table},
    {kMaxConnectionsSlot, kMaxConnectionsOffset, kByteFieldSize, Encoding::ConnectionsCount},
    {kRemoteIpSlot, kRemoteIpOffset, kIpv4Size, Encoding::Dotted},
    {kModelNumberSlot, kModelNumberOffset, kTextFieldSize, Encoding::Text},
    {kCompanyNameSlot, kCompanyNameOffset, kCompanyNameSize, Encoding::Text},
    {kMakerSerialSlot, kMakerSerialOffset, kTextFieldSize, Encoding::Text},
    {kLinkOutStatusSlot, kLinkOutStatusOffset, kByteFieldSize, Encoding::Table},
}};

constexpr bool FieldsFit()
{
    return std::all_of(kSlotFields.begin(), kSlotFields.end(), [](const SlotField &field) {
        return field.slot >= 0 && field.slot < kParameterSlotCount && field.offset >= 0 &&
               field.size >= kByteFieldSize && field.offset + field.size <= kRecordSize;
    });
}
static_assert(FieldsFit());

constexpr std::string_view kDhcpEnabledText = "Enable";
constexpr std::uint8_t kDhcpEnabled = 1;
constexpr std::uint8_t kDhcpDisabled = 0;

// The maximum connection is stored as the number of connections minus 1.
constexpr long kFewestConnections = 1;
constexpr long kMostConnections = 256;

// Data bits 5..8 are stored as 0..3.
constexpr std::uint8_t kFiveDataBits = 0;
constexpr std::uint8_t kSixDataBits = 1;
constexpr std::uint8_t kSevenDataBits = 2;
constexpr std::uint8_t kEightDataBits = 3;
constexpr std::uint8_t kOneStopBit = 0;
constexpr std::uint8_t kOneAndHalfStopBits = 1;
// The listing reads only 1 as two stop bits; the editor has always written 2, and the devices'
// expectation is not known, so the editor keeps writing what it always wrote.
constexpr std::uint8_t kTwoStopBits = 2;

struct DataStopBitsBytes
{
    std::string_view text;
    std::uint8_t dataBits;
    std::uint8_t stopBits;
};

// In the order of the choice list.
constexpr std::array<DataStopBitsBytes, 8> kDataStopBitsBytes = {{
    {"5-1", kFiveDataBits, kOneStopBit},
    {"5-1.5", kFiveDataBits, kOneAndHalfStopBits},
    {"6-1", kSixDataBits, kOneStopBit},
    {"6-2", kSixDataBits, kTwoStopBits},
    {"7-1", kSevenDataBits, kOneStopBit},
    {"7-2", kSevenDataBits, kTwoStopBits},
    {"8-1", kEightDataBits, kOneStopBit},
    {"8-2", kEightDataBits, kTwoStopBits},
}};

// --- Choice lists ---------------------------------------------------------------------------

// The editor offers "Enable" first, the reverse of the DHCP value table.
constexpr std::array<std::string_view, 2> kDhcpChoices = {kDhcpEnabledText, "Disable"};
constexpr std::array<std::string_view, 16> kSerialPortChoices = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"};
// The maximum connection list is "1".."8", the front of the serial port list.
constexpr std::size_t kMaxConnectionChoices = 8;
constexpr auto kDataStopBitsChoices = [] {
    std::array<std::string_view, kDataStopBitsBytes.size()> texts{};
    std::transform(kDataStopBitsBytes.begin(), kDataStopBitsBytes.end(), texts.begin(),
                   [](const DataStopBitsBytes &entry) { return entry.text; });
    return texts;
}();

constexpr std::array<int, 23> kEditableSlots = {
    kServerNameSlot,     kPasswordSlot,    kDhcpSlot,        kIpAddressSlot,      kNetmaskSlot,
    kGatewaySlot,        kHardwareIdSlot,  kSerialPortSlot,  kBaudRateSlot,       kDataStopBitsSlot,
    kParitySlot,         kFlowControlSlot, kProtocolSlot,    kSerialTimeoutSlot,  kAliveTimeoutSlot,
    kConnectionModeSlot, kTcpUdpPortSlot,  kSerialModeSlot,  kMaxConnectionsSlot, kRemoteIpSlot,
    kModelNumberSlot,    kCompanyNameSlot, kMakerSerialSlot,
};

// --- Encoding -------------------------------------------------------------------------------

// What a value does to its field: rejected, accepted without bytes (a text in no table), or the
// bytes that replace the field.
struct Encoded
{
    ApplyResult result;
    std::vector<std::uint8_t> bytes;
};

Encoded Rejected(std::string_view message)
{
    return {{false, message}, {}};
}

Encoded Accepted(std::vector<std::uint8_t> bytes)
{
    return {{}, std::move(bytes)};
}

const SlotField *FindField(int slot)
{
    const auto it = std::find_if(kSlotFields.begin(), kSlotFields.end(),
                                 [slot](const SlotField &field) { return field.slot == slot; });
    return it == kSlotFields.end() ? nullptr : &*it;
}

// ASCII digits only, at most highest. Stops reading as soon as the value is too large, so no
// length of text can overflow.
std::optional<long> PlainDecimal(std::string_view text, long highest)
{
    if (text.empty()) {
        return std::nullopt;
    }
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        if (value > highest) {
            return std::nullopt;
        }
    }
    return value;
}

std::vector<std::uint8_t> LowByteFirst(unsigned long value, int size)
{
    std::vector<std::uint8_t> bytes(size);
    for (int i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>((value >> (kBitsPerByte * i)) & kByteMask);
    }
    return bytes;
}

Encoded EncodeText(std::string_view text, int size)
{
    // Names, passwords and serial numbers are shown and typed on the device's own pages: a
    // control character would be stored unseen.
    const auto control = [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code < 32 || code == 127;
    };
    if (std::any_of(text.begin(), text.end(), control)) {
        return Rejected(kTextControlMessage);
    }
    const std::string_view kept = text.substr(0, size);
    std::vector<std::uint8_t> bytes(size, 0);
    std::transform(kept.begin(), kept.end(), bytes.begin(),
                   [](char c) { return static_cast<std::uint8_t>(c); });
    return Accepted(std::move(bytes));
}

Encoded EncodeTable(std::span<const std::string_view> table, std::string_view text)
{
    const auto it = std::find(table.begin(), table.end(), text);
    if (it == table.end()) {
        return {};
    }
    return Accepted({static_cast<std::uint8_t>(it - table.begin())});
}

Encoded EncodeDataStopBits(std::string_view text)
{
    const auto it =
        std::find_if(kDataStopBitsBytes.begin(), kDataStopBitsBytes.end(),
                     [text](const DataStopBitsBytes &entry) { return entry.text == text; });
    if (it == kDataStopBitsBytes.end()) {
        return {};
    }
    return Accepted({it->dataBits, it->stopBits});
}

Encoded EncodeNumber(std::string_view text, int size)
{
    const long highest = (1L << (kBitsPerByte * size)) - 1;
    const std::optional<long> value = PlainDecimal(text, highest);
    if (!value) {
        return Rejected(size == kByteFieldSize ? kByteNumberMessage : kWordNumberMessage);
    }
    return Accepted(LowByteFirst(static_cast<unsigned long>(*value), size));
}

Encoded EncodeConnectionsCount(std::string_view text)
{
    const std::optional<long> value = PlainDecimal(text, kMostConnections);
    if (!value || *value < kFewestConnections) {
        return Rejected(kMaxConnectionsMessage);
    }
    return Accepted(
        LowByteFirst(static_cast<unsigned long>(*value - kFewestConnections), kByteFieldSize));
}

Encoded EncodeDotted(std::string_view text)
{
    const std::optional<DottedQuad> octets = ParseDottedQuad(text);
    if (!octets) {
        return Rejected(kAddressMessage);
    }
    return Accepted(std::vector<std::uint8_t>(octets->begin(), octets->end()));
}

Encoded Encode(const SlotField &field, std::string_view text)
{
    switch (field.encoding) {
    case Encoding::Text:
        return EncodeText(text, field.size);
    case Encoding::Dhcp:
        return Accepted({text == kDhcpEnabledText ? kDhcpEnabled : kDhcpDisabled});
    case Encoding::Table:
        return EncodeTable(ValueTableTexts(field.offset), text);
    case Encoding::DataStopBits:
        return EncodeDataStopBits(text);
    case Encoding::Number:
        return EncodeNumber(text, field.size);
    case Encoding::ConnectionsCount:
        return EncodeConnectionsCount(text);
    case Encoding::Dotted:
        return EncodeDotted(text);
    }
    return {};
}

void Write(const SlotField &field, const Encoded &encoded, DeviceRecord &record)
{
    std::copy(encoded.bytes.begin(), encoded.bytes.end(), record.begin() + field.offset);
}

} // namespace

bool IsEditableSlot(int slot)
{
    return std::find(kEditableSlots.begin(), kEditableSlots.end(), slot) != kEditableSlots.end();
}

std::span<const std::string_view> ChoiceItems(int slot)
{
    switch (slot) {
    case kDhcpSlot:
        return kDhcpChoices;
    case kLinkInStatusSlot:
    case kLinkOutStatusSlot:
        return kLinkStatusTexts;
    case kSerialPortSlot:
        return kSerialPortChoices;
    case kBaudRateSlot:
        return kBaudRateTexts;
    case kDataStopBitsSlot:
        return kDataStopBitsChoices;
    case kParitySlot:
        return kParityTexts;
    case kFlowControlSlot:
        return kFlowControlTexts;
    case kProtocolSlot:
        return kProtocolTexts;
    case kConnectionModeSlot:
        return kConnectionModeTexts;
    case kSerialModeSlot:
        return kSerialModeTexts;
    case kMaxConnectionsSlot:
        return std::span(kSerialPortChoices).first(kMaxConnectionChoices);
    default:
        return {};
    }
}

ApplyResult EncodeParameter(int slot, std::string_view text, DeviceRecord &record)
{
    const SlotField *field = FindField(slot);
    if (!field) {
        return {};
    }
    const Encoded encoded = Encode(*field, text);
    if (encoded.result.ok) {
        Write(*field, encoded, record);
    }
    return encoded.result;
}

bool HasRecordField(int slot)
{
    return FindField(slot) != nullptr;
}

} // namespace netvora
