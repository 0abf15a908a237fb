#pragma once
// The second-generation adapters' own exchange: their 173-byte record, the query, the answers
// kept beside the found devices, and field edits before the record is sent back.

#include "core/protocol/found_devices.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace netvora {

inline constexpr std::uint16_t kAdapterPort = 8880; // UDP

// The port kind both adapter senders take (SendAdapterQuery, SendAdapterRecord): it selects the
// remote port and the query payload.
enum class AdapterPortKind : std::int16_t
{
    Port8880 = 2, // remote port 8880; query: the access tag, then zeros
};
// The kind every caller passes.
inline constexpr AdapterPortKind kAdapterPortKind = AdapterPortKind::Port8880;

inline constexpr int kAdapterRecordSize = 173;
using AdapterRecord = std::array<std::uint8_t, kAdapterRecordSize>;

// AdapterRecord layout. Text fields are zero padded and not terminated when full; addresses are
// four bytes, first octet first.
inline constexpr int kAdapterWordOffset = 0;
inline constexpr int kAdapterWordSize = 8;
inline constexpr std::uint8_t kAdapterAnswerTag = 0x41;  // "A": an adapter's answer
inline constexpr std::uint8_t kAdapterUpdatedTag = 0x55; // "U": sent after an update; ignored
inline constexpr int kAdapterRecordMacOffset = 8;
inline constexpr int kAdapterTextSize = 16;
inline constexpr int kAdapterServerNameOffset = 32;
inline constexpr int kAdapterHardwareSerialOffset = 48;
inline constexpr int kAdapterModelNumberOffset = 64;
inline constexpr int kAdapterRecordCompanyOffset = 80;
inline constexpr int kAdapterPasswordOffset = 96;
inline constexpr int kAdapterIpAddressOffset = 112;
inline constexpr int kAdapterNetmaskOffset = 116;
inline constexpr int kAdapterGatewayOffset = 120;
inline constexpr int kAdapterChecksumOffset = 172; // sum of bytes 0..171, modulo 256

inline constexpr std::string_view kAdapterAccessTag = "TesselLM";  // opens the query
inline constexpr std::string_view kAdapterUpdateWord = "UpdateLM"; // marks an edited record

// One adapter's record, at the index of the found device with the same MAC text.
struct AdapterEntry
{
    std::string MacText;
    ::netvora::AdapterRecord AdapterRecord{};
};

struct AdapterTable
{
    std::vector<AdapterEntry> entries = std::vector<AdapterEntry>(kFoundTableSize);
};

// The remote port of the kind: 8880 for kind 2; 0 (nothing to send to) for any other value.
std::uint16_t AdapterRemotePort(AdapterPortKind kind);

// The query of the kind: for kind 2 the 173 bytes of the access tag, then zeros; empty for any
// other value.
Bytes BuildAdapterQuery(AdapterPortKind kind);

// The local port an adapter sender binds: the number from the port field, or 0 (any port) when
// it is negative.
std::uint16_t AdapterLocalPort(std::int16_t portNumber);

// Keeps an adapter's answer for every found-device list position whose text is the answer's MAC
// text (row p + 1 for position p): the record, RecordVersion "2" and the adapter's company name
// in the device record. Datagrams not starting with "A", answers shorter than 173 bytes and
// unlisted adapters are ignored; a longer answer keeps its first 173 bytes. Returns the number
// of entries stored.
int StoreAdapterAnswer(AdapterTable &adapters, FoundDeviceTable &found,
                       std::span<const std::string> listTexts, std::span<const std::uint8_t> bytes);
// The same for the row of this search that holds the answer's MAC text (FoundRowOf), found
// without reading the list; false when none does or the datagram is no adapter answer.
bool StoreAdapterAnswerOfFound(AdapterTable &adapters, FoundDeviceTable &found,
                               std::span<const std::uint8_t> bytes);

// Field codes of SetAdapterField.
enum AdapterFieldCode : int
{
    kAdapterServerNameField = 3,
    kAdapterHardwareSerialField = 4,
    kAdapterModelNumberField = 5,
    kAdapterCompanyNameField = 6,
    kAdapterPasswordField = 7,
    kAdapterIpAddressField = 8,
    kAdapterNetmaskField = 9,
    kAdapterGatewayField = 10,
};

// Edits the adapter record at index, only for a row whose RecordVersion is "2": the command word
// "UpdateLM", the field of the code (texts cut or zero padded to 16 bytes, addresses as four
// numbers), then the checksum. An unknown code, or an address text that is not four whole numbers
// 0..255, leaves the field unchanged but still writes the command word and checksum. Returns
// whether the record was edited.
bool SetAdapterField(AdapterTable &adapters, const FoundDeviceTable &found, int index, int code,
                     std::string_view text);

// The bytes of a datagram a write sends that carry the device's password, as [first, last]
// pairs: the password of a record write's first datagram or of an adapter update, and the
// checksums summed over it (a record write's second datagram, an adapter update's last byte),
// which would give the password away to one who knows the other bytes. None for any other
// datagram.
std::vector<std::pair<int, int>> PasswordBytes(std::span<const std::uint8_t> datagram);

} // namespace netvora
