// Fuzzes the parameter editor's encoding of typed values into a device record: a rejected value
// changes nothing and says why, an accepted one changes only its own field, and what the listing
// then shows is the value that was typed.
//
// Input: the slot (one signed byte), the value text (one-byte length, then the text), then the
// record it is applied to (cut to 3001 bytes, zero padded).

#include "core/record/device_record.h"
#include "core/record/parameter_encoder.h"
#include "core/record/record_decoder.h"
#include "fuzz_support.h"

#include <algorithm>
#include <array>
#include <optional>

namespace netvora {
namespace {

using fuzz::InputReader;

// Each run reads a slot, a value text and a record, passes them to EncodeParameter and checks the
// result. The kFields table gives each known slot its byte offset, size and kind. The entry point
// works out from the kind alone whether the text is valid and requires EncodeParameter's verdict
// to match. For an accepted value, CheckAccepted decodes the field again with DecodeRecordField
// and compares it per kind. It then checks that no byte outside the field's span changed.
enum class Kind
{
    Text,
    Choice, // a value table, DHCP or data/stop bits: any text is taken
    Number,
    Connections,
    Address,
};

// Only the bytes from offset up to offset plus size may change when this slot is encoded; kind
// picks both the validity rule and the check on the result.
struct Field
{
    int slot;
    int offset;
    int size;
    Kind kind;
};

// FieldOf takes the first entry with a matching slot. Any slot not listed here must be accepted by
// EncodeParameter with the record left untouched.
constexpr std::array<Field, 30> kFields = {{
    {kServerNameSlot, kServerNameOffset, 16, Kind::Text},
    {kHardwareSerialSlot, kHardwareSerialOffset, 16, Kind::Text},
    {kPasswordSlot, kPasswordOffset, 16, Kind::Text},
    {kDhcpSlot, kDhcpOffset, 1, Kind::Choice},
    {kIpAddressSlot, kIpAddressOffset, 4, Kind::Address},
    {kNetmaskSlot, kNetmaskOffset, 4, Kind::Address},
    {kGatewaySlot, kGatewayOffset, 4, Kind::Address},
    {kLinkInStatusSlot, kLinkInStatusOffset, 1, Kind::Choice},
    {kHardwareIdSlot, kHardwareIdOffset, 16, Kind::Text},
    {kSerialPortSlot, kSerialPortNumberOffset, 1, Kind::Number},
    {kBaudRateSlot, kBaudRateOffset, 1, Kind::Choice},
    {kDataStopBitsSlot, kDataBitsOffset, 2, Kind::Choice},
    {kParitySlot, kParityOffset, 1, Kind::Choice},
    {kFlowControlSlot, kFlowControlOffset, 1, Kind::Choice},
    {kProtocolSlot, kProtocolOffset, 1, Kind::Choice},
    {kSerialTimeoutSlot, kSerialTimeoutOffset, 2, Kind::Number},
    {kAliveTimeoutSlot, kAliveTimeoutOffset, 1, Kind::Number},
    {kConnectionModeSlot, kConnectionModeOffset, 1, Kind::Choice},
    {kFirstDelimiterSlot, kFirstDelimiterOffset, 1, Kind::Number},
    {kSecondDelimiterSlot, kSecondDelimiterOffset, 1, Kind::Number},
    {kForceTransmitSlot, kForceTransmitOffset, 2, Kind::Number},
    {kTcpUdpPortSlot, kTcpUdpPortOffset, 2, Kind::Number},
    {kSerialModeSlot, kSerialModeOffset, 1, Kind::Choice},
    {kConnectionAtSlot, kConnectionAtOffset, 1, Kind::Choice},
    {kMaxConnectionsSlot, kMaxConnectionsOffset, 1, Kind::Connections},
    {kRemoteIpSlot, kRemoteIpOffset, 4, Kind::Address},
    {kModelNumberSlot, kModelNumberOffset, 16, Kind::Text},
    {kCompanyNameSlot, kCompanyNameOffset, kCompanyNameSize, Kind::Text},
    {kMakerSerialSlot, kMakerSerialOffset, 16, Kind::Text},
    {kLinkOutStatusSlot, kLinkOutStatusOffset, 1, Kind::Choice},
}};

const Field *FieldOf(int slot)
{
    const auto it = std::find_if(kFields.begin(), kFields.end(),
                                 [slot](const Field &field) { return field.slot == slot; });
    return it == kFields.end() ? nullptr : &*it;
}

bool AllDigits(std::string_view text)
{
    // An empty text is not all digits, so an empty number, connection count or address part is
    // rejected.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of a digit text, capped so that no length overflows.
long CappedValue(std::string_view text)
{
    long value = 0;
    for (const char c : text) {
        // For example, "99999999" stops at 1048576, which is above every one- or two-byte limit,
        // so it is still rejected and the value cannot grow past a long.
        value = std::min(value * 10 + (c - '0'), 1L << 20);
    }
    return value;
}

std::optional<std::array<std::uint8_t, 4>> Address(std::string_view text)
{
    std::array<std::uint8_t, 4> octets{};
    std::size_t start = 0;
    for (std::size_t part = 0; part < 4; ++part) {
        // The last part runs to the end of the text, so "1.2.3.4." leaves "4." and fails the digit
        // test. With too few dots, find returns npos and the address is refused.
        const std::size_t end = part == 3 ? text.size() : text.find('.', start);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view digits = text.substr(start, end - start);
        // The length test rejects "0001", and the value test rejects "256".
        if (!AllDigits(digits) || digits.size() > 3 || CappedValue(digits) > 255) {
            return std::nullopt;
        }
        octets[part] = static_cast<std::uint8_t>(CappedValue(digits));
        start = end + 1;
    }
    return octets;
}

std::string ShownAfterDecode(const DeviceRecord &record, const Field &field)
{
    // The decoder fills the shown text for the field at this offset into the slot-indexed texts.
    ParameterTexts texts;
    DecodeRecordField(record, field.offset, texts);
    return texts[field.slot];
}

void CheckAccepted(const DeviceRecord &before, const DeviceRecord &after, const Field &field,
                   std::string_view text)
{
    const std::string shown = ShownAfterDecode(after, field);
    switch (field.kind) {
    case Kind::Text: {
        // A text longer than the field is shown cut to the field's size, so 20 characters in a
        // 16-byte field show the first 16.
        NETVORA_FUZZ_CHECK(shown == text.substr(0, field.size));
        break;
    }
    case Kind::Choice: {
        const auto table = ValueTableTexts(field.offset);
        // Only texts found in the value table are compared; any other accepted text may store
        // anything within the field.
        if (std::find(table.begin(), table.end(), text) != table.end()) {
            NETVORA_FUZZ_CHECK(shown == text);
        }
        break;
    }
    case Kind::Number: {
        const long value = CappedValue(text);
        long stored = 0;
        // The bytes are read from the highest offset down, so the stored number is low byte first:
        // 0x34 then 0x12 reads as 0x1234, which is 4660.
        for (int i = field.size - 1; i >= 0; --i) {
            stored = stored * 256 + after[field.offset + i];
        }
        NETVORA_FUZZ_CHECK(stored == value);
        // Only these two slots are required to show the number in decimal.
        if (field.slot == kTcpUdpPortSlot || field.slot == kAliveTimeoutSlot) {
            NETVORA_FUZZ_CHECK(shown == std::to_string(value));
        }
        break;
    }
    case Kind::Connections:
        // The count is stored minus one, so 1..256 fits one byte: 256 is stored as 255.
        NETVORA_FUZZ_CHECK(after[field.offset] == CappedValue(text) - 1);
        break;
    case Kind::Address: {
        const auto octets = Address(text);
        // Address(text) has a value here because acceptance was already required to equal its
        // validity.
        NETVORA_FUZZ_CHECK(
            std::equal(octets->begin(), octets->end(), after.begin() + field.offset));
        break;
    }
    }
    for (int i = 0; i < kRecordSize; ++i) {
        if (i < field.offset || i >= field.offset + field.size) {
            NETVORA_FUZZ_CHECK(after[i] == before[i]);
        }
    }
}

} // namespace
} // namespace netvora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace netvora;
    InputReader input(data, size);
    // Reading a signed byte gives slots from -128 to 127, so negative and unlisted slots are
    // exercised too.
    const int slot = static_cast<std::int8_t>(input.Byte());
    const std::string text = input.ShortText();
    DeviceRecord record{};
    // Shorter input leaves the record's tail zero, as value-initialised above.
    const auto bytes = input.Take(record.size());
    std::copy(bytes.begin(), bytes.end(), record.begin());
    const DeviceRecord before = record;

    const ApplyResult result = EncodeParameter(slot, text, record);
    NETVORA_FUZZ_CHECK(result.ok == result.message.empty());
    const Field *field = FieldOf(slot);
    if (!field) {
        NETVORA_FUZZ_CHECK(result.ok && record == before);
        return 0;
    }
    bool valid = true;
    if (field->kind == Kind::Number) {
        // The value must fit the field's bytes: below 256 to the power of size, so a 2-byte field
        // takes at most 65535.
        valid = AllDigits(text) && CappedValue(text) < (1L << (8 * field->size));
    } else if (field->kind == Kind::Connections) {
        // The range 1..256 matches the minus-one storage checked in CheckAccepted.
        valid = AllDigits(text) && CappedValue(text) >= 1 && CappedValue(text) <= 256;
    } else if (field->kind == Kind::Address) {
        valid = Address(text).has_value();
    } else if (field->kind == Kind::Text) {
        // Texts take every byte but the control characters.
        valid = std::none_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) == 127;
        });
    }
    // Choice fields keep valid as true, so any text must be accepted for them.
    NETVORA_FUZZ_CHECK(result.ok == valid);
    if (!result.ok) {
        NETVORA_FUZZ_CHECK(record == before);
        return 0;
    }
    CheckAccepted(before, record, *field, text);
    return 0;
}
