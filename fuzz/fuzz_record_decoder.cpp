// Fuzzes both record decoders on any 3001-byte record: every slot is rewritten from the record
// alone, holds no zero character, and the text, address and MAC fields show their bytes; a
// single-field decode at an offset where no field can start changes nothing.
//
// Input: a four-byte offset (low byte first) for the single-field decodes, then the record
// (cut to 3001 bytes, zero padded).

#include "core/record/device_record.h"
#include "core/record/record_decoder.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cstdio>

namespace netvora {
namespace {

using fuzz::InputReader;

// Builds the expected decode of a text field: every non-zero byte of record[offset, offset + size)
// in order. Zeros are dropped wherever they sit and do not end the text, so the bytes 'A', 0, 'B'
// give "AB".
std::string TextWithoutZeros(const DeviceRecord &record, int offset, int size)
{
    std::string text;
    for (int i = offset; i < offset + size; ++i) {
        if (record[i] != 0) {
            text += static_cast<char>(record[i]);
        }
    }
    return text;
}

std::string Dotted(const DeviceRecord &record, int offset, int size)
{
    std::string text;
    for (int i = offset; i < offset + size; ++i) {
        text += (i == offset ? "" : ".") + std::to_string(record[i]);
    }
    return text;
}

// Expected text of a MAC field: kMacSize bytes as two-digit uppercase hex pairs joined by colons,
// so byte 0x0a gives "0A". A byte prints at most two digits, which fits the three-character buffer
// with its terminator.
std::string Mac(const DeviceRecord &record, int offset)
{
    std::string text;
    for (int i = offset; i < offset + kMacSize; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", record[i]);
        text += (i == offset ? "" : ":") + std::string(pair);
    }
    return text;
}

ParameterTexts Junk()
{
    ParameterTexts texts;
    // The explicit length keeps the embedded zero that a plain literal would stop at. A slot the
    // decoder never rewrites therefore still holds a zero and fails CheckNoZeros, and any rewrite
    // can be told apart from the start value.
    texts.fill(std::string("junk\0junk", 9));
    return texts;
}

// Fails on any slot that still holds a zero character. That covers both a slot left at its junk
// value and a decoded text that copied a zero byte out of the record.
void CheckNoZeros(const ParameterTexts &texts)
{
    for (const std::string &text : texts) {
        NETVORA_FUZZ_CHECK(text.find('\0') == std::string::npos);
    }
}

// Decodes the whole record over junk-filled slots, then rebuilds each slot's expected text from
// the record's bytes alone and compares the two.
void CheckSegmented(const DeviceRecord &record)
{
    ParameterTexts texts = Junk();
    DecodeSegmentedRecord(record, texts);
    CheckNoZeros(texts);
    const struct
    {
        int slot, offset, size;
    } textFields[] = {
        {kServerNameSlot, kServerNameOffset, kTextFieldSize},
        {kHardwareSerialSlot, kHardwareSerialOffset, kTextFieldSize},
        {kPasswordSlot, kPasswordOffset, kTextFieldSize},
        {kCompanyNameSlot, kCompanyNameOffset, kCompanyNameSize},
        {kModelNumberSlot, kModelNumberOffset, kTextFieldSize},
        {kHardwareIdSlot, kHardwareIdOffset, kTextFieldSize},
        {kMakerSerialSlot, kMakerSerialOffset, kTextFieldSize},
    };
    for (const auto &field : textFields) {
        NETVORA_FUZZ_CHECK(texts[field.slot] == TextWithoutZeros(record, field.offset, field.size));
    }
    NETVORA_FUZZ_CHECK(texts[kIpAddressSlot] == Dotted(record, kIpAddressOffset, kIpv4Size));
    NETVORA_FUZZ_CHECK(texts[kNetmaskSlot] == Dotted(record, kNetmaskOffset, kIpv4Size));
    NETVORA_FUZZ_CHECK(texts[kGatewaySlot] == Dotted(record, kGatewayOffset, kIpv4Size));
    NETVORA_FUZZ_CHECK(texts[kRemoteIpSlot] == Dotted(record, kRemoteIpOffset, kIpv4Size));
    NETVORA_FUZZ_CHECK(texts[kMacAddressSlot] == Mac(record, kMacAddressOffset));
    // A status byte within the table's range must give that entry's text. Any larger value only
    // has to start with "Unknown (0x"; the rest of that text is not checked.
    const std::uint8_t dhcp = record[kDhcpOffset];
    if (dhcp < kDhcpTexts.size()) {
        NETVORA_FUZZ_CHECK(texts[kDhcpSlot] == kDhcpTexts[dhcp]);
    } else {
        NETVORA_FUZZ_CHECK(texts[kDhcpSlot].starts_with("Unknown (0x"));
    }
    // Text fields that are all zero decode to empty strings, so only the text slots and the
    // version-date slot may be empty. The data/stop-bits slot is exempt from the check entirely.
    for (int slot = 0; slot < kParameterSlotCount; ++slot) {
        if (slot != kDataStopBitsSlot) {
            NETVORA_FUZZ_CHECK(
                !texts[slot].empty() || slot == kServerNameSlot || slot == kHardwareSerialSlot ||
                slot == kPasswordSlot || slot == kCompanyNameSlot || slot == kModelNumberSlot ||
                slot == kHardwareIdSlot || slot == kMakerSerialSlot || slot == kVersionDateSlot);
        }
    }
}

// Compact layout: four text fields, a MAC, and two dotted fields, checked the same way. The IPv6
// gateway is expected as kIpv6Size decimal bytes joined by dots.
void CheckCompact(const DeviceRecord &record)
{
    ParameterTexts texts = Junk();
    DecodeCompactRecord(record, texts);
    CheckNoZeros(texts);
    NETVORA_FUZZ_CHECK(texts[kCompactServerNameSlot] ==
                       TextWithoutZeros(record, kCompactServerNameOffset, kTextFieldSize));
    NETVORA_FUZZ_CHECK(texts[kCompactHardwareIdSlot] ==
                       TextWithoutZeros(record, kCompactHardwareIdOffset, kTextFieldSize));
    NETVORA_FUZZ_CHECK(texts[kCompactSerialSlot] ==
                       TextWithoutZeros(record, kCompactSerialOffset, kTextFieldSize));
    NETVORA_FUZZ_CHECK(texts[kCompactCheckCodeSlot] ==
                       TextWithoutZeros(record, kCompactCheckCodeOffset, kCompactCheckCodeSize));
    NETVORA_FUZZ_CHECK(texts[kCompactMacAddressSlot] == Mac(record, kCompactMacAddressOffset));
    NETVORA_FUZZ_CHECK(texts[kCompactIpv4AddressSlot] ==
                       Dotted(record, kCompactIpv4AddressOffset, kIpv4Size));
    NETVORA_FUZZ_CHECK(texts[kCompactIpv6GatewaySlot] ==
                       Dotted(record, kCompactIpv6GatewayOffset, kIpv6Size));
    // Slots a compact record has no field for are left empty.
    for (int slot = kCompactSlotCount; slot < kParameterSlotCount; ++slot) {
        NETVORA_FUZZ_CHECK(texts[slot].empty());
    }
}

// The segmented single-field decode must leave every slot untouched for an offset below zero or at
// or past kSegmentedListingEnd. The compact one must do the same outside [0, kCompactRecordSize).
void CheckSingleField(const DeviceRecord &record, int offset)
{
    ParameterTexts texts = Junk();
    DecodeRecordField(record, offset, texts);
    if (offset < 0 || offset >= kSegmentedListingEnd) {
        NETVORA_FUZZ_CHECK(texts == Junk());
    }
    // One field rewrites one slot at most.
    const ParameterTexts junk = Junk();
    // Counts slots that differ from junk. This holds for any offset, including ones that do start
    // a field.
    int changed = 0;
    for (int slot = 0; slot < kParameterSlotCount; ++slot) {
        changed += texts[slot] != junk[slot] ? 1 : 0;
    }
    NETVORA_FUZZ_CHECK(changed <= 1);
    ParameterTexts compact = Junk();
    DecodeCompactField(record, offset, compact);
    if (offset < 0 || offset >= kCompactRecordSize) {
        NETVORA_FUZZ_CHECK(compact == Junk());
    }
}

} // namespace
} // namespace netvora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace netvora;
    InputReader input(data, size);
    const std::uint32_t low = input.Word();
    const std::uint32_t high = input.Word();
    // The second word lands in bits 16..31, so the int32 cast makes the offset negative when its
    // top bit is set. Words 0x0005 and 0x8000 give 0x80000005, which is negative.
    const auto offset = static_cast<std::int32_t>(low | (high << 16));
    // Zero-initialised, so an input shorter than the record leaves the tail as zeros.
    DeviceRecord record{};
    const auto bytes = input.Take(record.size());
    std::copy(bytes.begin(), bytes.end(), record.begin());

    CheckSegmented(record);
    CheckCompact(record);
    CheckSingleField(record, offset);
    // C++ keeps the sign of the left operand, so a negative offset maps into -2999..-1 while
    // others land in 0..2999, inside the record.
    CheckSingleField(record, offset % 3000);
    return 0;
}
