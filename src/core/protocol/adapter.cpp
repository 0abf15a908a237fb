// The second-generation adapters' own exchange: their 173-byte record, the query, the answers
// kept beside the found devices, and field edits before the record is sent back.

#include "core/protocol/adapter.h"

#include "core/protocol/byte_reader.h"
#include "core/validation/address.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace netvora {

namespace {

// The checksum is the byte sum reduced modulo this.
constexpr int kChecksumModulus = 256;

// Ties a SetAdapterField code to where in the 173-byte record its value goes and whether it is
// written as an address or as text.
struct AdapterField
{
    int code;
    int offset;
    bool address; // four numbers; otherwise a 16-byte text
};

// The company field uses the adapter record's own offset, not the device record's company offset
// that StoreInRow writes to.
constexpr std::array<AdapterField, 8> kAdapterFields = {{
    {kAdapterServerNameField, kAdapterServerNameOffset, false},
    {kAdapterHardwareSerialField, kAdapterHardwareSerialOffset, false},
    {kAdapterModelNumberField, kAdapterModelNumberOffset, false},
    {kAdapterCompanyNameField, kAdapterRecordCompanyOffset, false},
    {kAdapterPasswordField, kAdapterPasswordOffset, false},
    {kAdapterIpAddressField, kAdapterIpAddressOffset, true},
    {kAdapterNetmaskField, kAdapterNetmaskOffset, true},
    {kAdapterGatewayField, kAdapterGatewayOffset, true},
}};

// These checks make sure the gateway's four bytes end before the checksum byte, so no field edit
// can overwrite it. They also make sure the company text fits in the record and has exactly the
// device record's company size, which StoreInRow copies across.
static_assert(kAdapterGatewayOffset + kIpv4Size <= kAdapterChecksumOffset);
static_assert(kAdapterRecordCompanyOffset + kAdapterTextSize <= kAdapterRecordSize);
static_assert(kAdapterTextSize == kAdapterCompanyNameSize);

// A linear search over the eight entries. nullptr for an unknown code, which SetAdapterField takes
// as "no field to write".
const AdapterField *FindField(int code)
{
    const auto it = std::find_if(kAdapterFields.begin(), kAdapterFields.end(),
                                 [code](const AdapterField &field) { return field.code == code; });
    return it == kAdapterFields.end() ? nullptr : &*it;
}

// The text cut to 16 bytes or padded with zeros to 16.
void WriteText(AdapterRecord &record, int offset, std::string_view text)
{
    // substr clamps the length: a 20-byte text keeps its first 16 bytes, and a 5-byte text writes
    // 5 bytes and then 11 zeros.
    const std::string_view kept = text.substr(0, kAdapterTextSize);
    const auto end = std::copy(kept.begin(), kept.end(), record.begin() + offset);
    std::fill(end, record.begin() + offset + kAdapterTextSize, 0);
}

// Callers validate addresses first; anything that still is not four numbers 0..255 leaves the
// field as it was rather than writing a guess.
void WriteAddress(AdapterRecord &record, int offset, std::string_view text)
{
    const std::optional<DottedQuad> octets = ParseDottedQuad(text);
    if (octets) {
        std::copy(octets->begin(), octets->end(), record.begin() + offset);
    }
}

// Sums bytes 0..171; the largest sum, 172 * 255 = 43860, fits easily in unsigned.
std::uint8_t AdapterChecksum(const AdapterRecord &record)
{
    unsigned sum = 0;
    for (int i = 0; i < kAdapterChecksumOffset; ++i) {
        sum += record[i];
    }
    return static_cast<std::uint8_t>(sum % kChecksumModulus);
}

} // namespace

std::uint16_t AdapterRemotePort(AdapterPortKind kind)
{
    // Only one kind is listed, so a value cast from any other number falls through to 0.
    switch (kind) {
    case AdapterPortKind::Port8880:
        return kAdapterPort;
    }
    return 0;
}

Bytes BuildAdapterQuery(AdapterPortKind kind)
{
    switch (kind) {
    case AdapterPortKind::Port8880: {
        // The payload of the kind, the access tag followed by 164 zero bytes, and one zero byte.
        Bytes query(kAdapterRecordSize, 0);
        std::copy(kAdapterAccessTag.begin(), kAdapterAccessTag.end(), query.begin());
        return query;
    }
    }
    return {};
}

std::uint16_t AdapterLocalPort(std::int16_t portNumber)
{
    // For example -1 gives 0 (any port), and 8880 stays 8880.
    return portNumber < 0 ? 0 : static_cast<std::uint16_t>(portNumber);
}

namespace {

// The whole answer when it is one (173 bytes or more, "A" tag), its MAC text beside it.
std::optional<std::pair<std::span<const std::uint8_t>, std::string>>
ReadAdapterAnswer(std::span<const std::uint8_t> bytes)
{
    const ByteReader reader(bytes);
    // A shorter answer would move the fields and the checksum out of place: rejected.
    const auto answer = reader.Slice(0, kAdapterRecordSize);
    // Slice fails for fewer than 173 bytes, and a longer datagram keeps its first 173. The first
    // byte must be the answer tag, so an answer with the updated tag is dropped here.
    if (!answer || (*answer)[kAdapterWordOffset] != kAdapterAnswerTag)
        return std::nullopt;
    return std::pair{*answer,
                     MacTextFromBytes(answer->subspan(kAdapterRecordMacOffset).first<kMacSize>())};
}

bool StoreInRow(AdapterTable &adapters, FoundDeviceTable &found, int index,
                std::span<const std::uint8_t> answer, const std::string &macText)
{
    // The row must be an allocated found-device row and also lie inside the adapter table, whose
    // size may differ.
    if (!UsableEntry(found, index) || index >= static_cast<int>(adapters.entries.size()))
        return false;
    AdapterEntry &adapter = adapters.entries[index];
    adapter.MacText = macText;
    std::copy(answer.begin(), answer.end(), adapter.AdapterRecord.begin());

    // Also copies the adapter's company text into the device record and zeros the padding after
    // it. It sets RecordVersion to the adapter version, which SetAdapterField and the
    // adapter-update row check require.
    const auto company = answer.subspan(kAdapterRecordCompanyOffset, kAdapterTextSize);
    DeviceEntry &device = found.entries[index];
    device.RecordVersion = kAdapterVersion;
    std::copy(company.begin(), company.end(),
              device.DeviceRecord.begin() + kAdapterCompanyNameOffset);
    std::fill_n(device.DeviceRecord.begin() + kAdapterCompanyPaddingOffset,
                kAdapterCompanyPaddingSize, 0);
    return true;
}

} // namespace

int StoreAdapterAnswer(AdapterTable &adapters, FoundDeviceTable &found,
                       std::span<const std::string> listTexts, std::span<const std::uint8_t> bytes)
{
    const auto answer = ReadAdapterAnswer(bytes);
    if (!answer)
        return 0;
    int stored = 0;
    // List positions count from 0 and rows from 1, so position 0 is row 1. A MAC text listed at
    // several positions is stored at each of them.
    for (std::size_t position = 0; position < listTexts.size(); ++position) {
        if (listTexts[position] == answer->second &&
            StoreInRow(adapters, found, static_cast<int>(position) + 1, answer->first,
                       answer->second))
            ++stored;
    }
    return stored;
}

bool StoreAdapterAnswerOfFound(AdapterTable &adapters, FoundDeviceTable &found,
                               std::span<const std::uint8_t> bytes)
{
    const auto answer = ReadAdapterAnswer(bytes);
    if (!answer)
        return false;
    // FoundRowOf refuses rows left over from an earlier search, so a stale mapping stores nothing.
    const std::optional<int> row = FoundRowOf(found, answer->second);
    return row && StoreInRow(adapters, found, *row, answer->first, answer->second);
}

bool SetAdapterField(AdapterTable &adapters, const FoundDeviceTable &found, int index, int code,
                     std::string_view text)
{
    const DeviceEntry *device = UsableEntry(found, index);
    if (!device || device->RecordVersion != kAdapterVersion ||
        index >= static_cast<int>(adapters.entries.size())) {
        return false;
    }
    AdapterRecord &record = adapters.entries[index].AdapterRecord;
    // The command word is written even when the code is unknown or the address does not parse, so
    // the record is still marked as edited.
    std::copy(kAdapterUpdateWord.begin(), kAdapterUpdateWord.end(),
              record.begin() + kAdapterWordOffset);
    if (const AdapterField *field = FindField(code)) {
        if (field->address) {
            WriteAddress(record, field->offset, text);
        } else {
            WriteText(record, field->offset, text);
        }
    }
    // Computed last, so it covers the command word and the new field bytes.
    record[kAdapterChecksumOffset] = AdapterChecksum(record);
    return true;
}

// The ranges are inclusive byte positions in the datagram.
std::vector<std::pair<int, int>> PasswordBytes(std::span<const std::uint8_t> datagram)
{
    const auto number = RecordWriteDatagramNumber(datagram);
    if (number == kFirstWriteNumber) {
        // Moves the password's place in the record body to its place in the first datagram.
        constexpr int first = kRecordWriteBodyOffset + kPasswordOffset - kWriteBody0Offset;
        return {{first, first + kTextFieldSize - 1}};
    }
    if (number == kSecondWriteNumber)
        return {{kSecondWriteChecksumOffset, kSecondWriteChecksumOffset}};
    // Only an adapter update of exactly 173 bytes that starts with the update word counts. It
    // yields bytes 96..111 (96 + 16 - 1) and the checksum byte 172.
    if (datagram.size() == kAdapterRecordSize &&
        std::equal(kAdapterUpdateWord.begin(), kAdapterUpdateWord.end(), datagram.begin()))
        return {{kAdapterPasswordOffset, kAdapterPasswordOffset + kAdapterTextSize - 1},
                {kAdapterChecksumOffset, kAdapterChecksumOffset}};
    return {};
}

} // namespace netvora
