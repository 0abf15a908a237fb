#pragma once
// The found-device table and the reception of discovery replies into it.

#include "core/protocol/packets.h"
#include "core/record/device_record.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace netvora {

struct AdapterTable;

inline constexpr int kFoundTableSize = 256;
inline constexpr int kLastFoundIndex = kFoundTableSize - 1; // rows 1..255 hold devices
// The most rows a table can be given (FoundDeviceTable::lastRow): the row numbers are 16-bit.
inline constexpr int kMostFoundRows = 32767;

// RecordVersion values.
inline constexpr std::string_view kShortReplyVersion = "1.2";
inline constexpr std::string_view kFragmentVersion = "1";
inline constexpr std::string_view kAdapterVersion = "2"; // second-generation adapter

// Texts the views show for reception events.
inline constexpr std::string_view kReceptionErrorText = "Error occured when connecting device!";
inline constexpr std::string_view kUpdateOkText = "Update..OK";

// One found device, keyed by its MAC text.
struct DeviceEntry
{
    std::string MacText; // "00:1A:2B:3C:4D:5E"; empty in a row never filled
    IdentBlockBytes IdentBlock{};
    ::netvora::DeviceRecord DeviceRecord{};
    std::string RecordVersion;
    // False until the first search resets the table; such a row cannot receive data.
    bool allocated = false;
    // The replies of this search that filled the row (ReplyArrival bits).
    std::uint8_t arrived = 0;
    // Where the device answered from in this search: the PC's interface (its system index; 0
    // unknown) and the sender's IPv4 address (first octet in the high byte; 0 unknown), taken
    // from its first reply (located). Only replies from there fill the row; later commands to
    // the device leave by that interface.
    int interfaceIndex = 0;
    std::uint32_t senderAddress = 0;
    bool located = false;
};

// Whether the row holds the device's whole record: a short reply, or all three fragments.
bool RecordComplete(const DeviceEntry &entry);

// Bits of DeviceEntry::arrived.
enum ReplyArrival : std::uint8_t
{
    kFragment0Arrived = 1 << 0,
    kFragment1Arrived = 1 << 1,
    kFragment2Arrived = 1 << 2,
    kShortReplyArrived = 1 << 3,
};

// Every device found by the current search, rows 1..FoundCount in order of first reply; list
// position k of the found-device list is row k + 1. Row 0 is never filled by a reply.
struct FoundDeviceTable
{
    std::vector<DeviceEntry> entries = std::vector<DeviceEntry>(kFoundTableSize);
    std::int16_t FoundCount = 0;
    std::int16_t SelectedDeviceIndex = 0;
    // The last row a search may fill: 255 for the window; the command line may set more (up to
    // kMostFoundRows). ResetFoundTables sizes the rows to it.
    int lastRow = kLastFoundIndex;
    // The row of each MAC text stored by StoreDiscoveryReply, so that a reply finds its row
    // without reading the others. Only rows 1..FoundCount that still hold the text count.
    std::unordered_map<std::string, int> rowsByMac;
};

// Before a search: rows 0..lastRow get zeroed buffers and empty texts, and so does every adapter
// entry. FoundCount is left to the discovery request that follows.
void ResetFoundTables(FoundDeviceTable &table, AdapterTable &adapters);

// The row (1..FoundCount) holding the MAC text, found without reading the other rows; nothing
// when this search has no such device.
std::optional<int> FoundRowOf(const FoundDeviceTable &table, const std::string &macText);

// The row at index when it can be read or written: inside the table and allocated.
const DeviceEntry *UsableEntry(const FoundDeviceTable &table, int index);

// Six MAC bytes as "00:1A:2B:3C:4D:5E".
std::string MacTextFromBytes(std::span<const std::uint8_t, kMacSize> mac);

// --- Discovery replies ---------------------------------------------------------------------------

inline constexpr int kShortReplySize = kCompactRecordSize;           // 98, whatever its content
inline constexpr int kIdentBlockInShortReply = kCompactSerialOffset; // 24..39
inline constexpr int kIdentBlockInFragment = kHardwareSerialOffset;  // 26..41
inline constexpr int kLastFragmentNumber = kFragmentCount - 1;

enum class ReplyFormat
{
    Ignored,        // stray traffic: dropped without a trace
    ShortReply,     // exactly 98 bytes
    RecordFragment, // "P", MAC, fragment number 0..2, and the bytes the fragment supplies
    Malformed,      // starts like a fragment but is too short for it: an error
};

ReplyFormat ClassifyReply(std::span<const std::uint8_t> bytes);

// The MAC text and the part (fragment 0..2, or -1 for a short reply) of a reply that
// StoreDiscoveryReply would store; nothing for any other datagram.
struct ReplyIdentity
{
    std::string macText;
    int part = -1;
};
std::optional<ReplyIdentity> IdentifyReply(std::span<const std::uint8_t> bytes);

enum class ReplyResultKind
{
    Ignored,
    Stored,
    Error, // the views show kReceptionErrorText
};

// What the views do after a reply: append macText to the found-device list when newRow is set,
// and show label21 (row index + 1) after a short reply.
struct ReplyResult
{
    ReplyResultKind kind = ReplyResultKind::Ignored;
    int rowIndex = 0;
    bool newRow = false;
    std::string macText;
    std::optional<std::string> label21;
};

// Stores one datagram of the discovery endpoint in the row of its MAC text, taking the next row
// for a MAC text not yet in rows 0..FoundCount. Errors change nothing at all: a datagram too
// short for its format, a new device with rows 1..lastRow in use, a row that was never allocated.
// A row taken anew is emptied first (device row and adapter entry: nothing of an earlier search
// stays in it) and gets the MAC text at once, whichever reply takes it, so every later reply of
// that device finds the same row, in any order of arrival.
ReplyResult StoreDiscoveryReply(FoundDeviceTable &table, AdapterTable &adapters,
                                std::span<const std::uint8_t> bytes);

// --- Acknowledgement on the command endpoint -----------------------------------------------------

inline constexpr std::string_view kAcknowledgementText = "Receivec";
inline constexpr int kAcknowledgementTextOffset = 8;
inline constexpr int kAcknowledgementMinSize = 16; // bytes 16 and later may hold anything

bool IsAcknowledgement(std::span<const std::uint8_t> bytes);

// --- Whether a row may be sent to its device ----------------------------------------------------

enum class RowCheck
{
    Ready,
    NoDevice,    // no row of this search at the index: nothing to send
    OtherDevice, // the row holds another device than the one listed for it
    Incomplete,  // replies whose bytes the command sends back have not arrived in this search
};

// Checks the row at index before a command of the kind is sent from it, for the device listed
// as listedMac. The row must belong to this search (1..FoundCount), hold that MAC text, and have
// received what the command sends back: a record write the bytes of fragments 0 and 1 (or a
// short reply, complete by itself); reset, clear and setbaud the ident block and identifier of
// fragment 0 or the short reply; the adapter update the adapter's own answer for that MAC.
RowCheck CheckDeviceRow(const FoundDeviceTable &table, const AdapterTable &adapters, int index,
                        std::string_view listedMac, CommandKind kind);

// The status text for a refusal (empty for Ready): what is wrong and that nothing was sent.
std::string RowRefusalText(RowCheck check, std::string_view listedMac);

// --- Commands built from table rows --------------------------------------------------------------

// The datagrams of a command that reads the table (reset, clear buffer, record write, setbaud):
// the ident block of the row at SelectedDeviceIndex and the record of the row at index. No value
// when either row is outside the table or was never allocated, or for any other kind.
std::optional<std::vector<Bytes>> BuildEntryCommand(const FoundDeviceTable &table, CommandKind kind,
                                                    int index);

} // namespace netvora
