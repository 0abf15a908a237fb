#pragma once
// The datagrams the tool sends to the devices, built byte by byte, and the device-side parsers
// that recognise them again.

#include "core/record/device_record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace netvora {

using Bytes = std::vector<std::uint8_t>;

// Every packet of the device protocol starts with these 22 ASCII bytes.
inline constexpr std::string_view kProtocolSignature = "Vantrel Datalinks Inc.";
inline constexpr int kSignatureSize = 22;
static_assert(kProtocolSignature.size() == kSignatureSize);

// --- Ports and endpoints -------------------------------------------------------------------------

inline constexpr std::uint16_t kDiscoveryPort = 8888; // UDP, broadcast discovery
inline constexpr std::uint16_t kCommandPort = 8890;   // UDP, direct discovery and commands
inline constexpr std::uint16_t kBroadcastSearchLocalPort = 8889; // UDP
inline constexpr std::uint16_t kDirectSearchLocalPort = 8891;    // UDP
inline constexpr std::uint16_t kResetLocalPort = 8882;           // UDP
inline constexpr std::uint16_t kClearBufferLocalPort = 8883;     // UDP
inline constexpr std::uint16_t kRecordWriteLocalPort = 8884;     // UDP
inline constexpr std::uint16_t kBaudCommandPort = 5300;          // TCP

// The socket endpoints of the main window, by their control names.
enum class Endpoint
{
    None,
    UDP8888,    // discovery requests and replies
    UDP8890,    // device commands and their acknowledgement
    TCP5300Cmd, // the baud command stream
    UDPsck,     // second-generation adapter exchange
};

// What SendDeviceCommand is asked to do; the numbers are the ones callers pass.
enum class CommandKind : std::int16_t
{
    DiscoverBroadcast = 0,
    DiscoverDirect = 1,
    ResetDevice = 2,
    ClearConfigBuffer = 3,
    WriteRecord = 4,
    NoCommand = 5, // a valid kind that does nothing
    SetBaud = 6,
    AdapterQuery = 7,
    AdapterUpdate = 8,
};

// Where a kind's remote port comes from.
enum class RemotePortSource
{
    None,      // the kind sets no remote port (nothing sent, or the adapter exchange decides)
    PortField, // the number in the connection panel's port field
    Fixed,     // CommandKindInfo::remotePort
    Connected, // the stream is already connected
};

struct CommandKindInfo
{
    CommandKind kind;
    Endpoint endpoint;
    RemotePortSource remotePortSource;
    std::uint16_t remotePort;        // when remotePortSource is Fixed, else 0
    std::uint16_t localPort;         // the port the endpoint binds; 0 when the kind binds none
    std::string_view failureMessage; // shown when the endpoint cannot be closed; empty if none
};

// The kind with the number, or no value for numbers outside 0..8 (which do nothing).
std::optional<CommandKind> CommandKindFromNumber(std::int16_t number);
const CommandKindInfo &CommandKindDetails(CommandKind kind);

// The port field's text as a number: a decimal whole number that fits a signed 16-bit value,
// spaces around it allowed. No value otherwise; callers then send nothing and say why.
std::optional<std::int16_t> RemotePortFromText(std::string_view text);

// --- Discovery request ---------------------------------------------------------------------------

inline constexpr int kDiscoveryRequestSize = kSignatureSize + 1; // signature and a closing 0x00

// Kind 0 sends the signature request only to the two ports devices listen on and a lone 0x00
// byte to any other port; kind 1 always sends the signature request. Other kinds: no bytes.
Bytes BuildDiscoveryRequest(CommandKind kind, std::int16_t remotePort);

// True for the 23-byte request, as a device recognises it.
bool IsDiscoveryRequest(std::span<const std::uint8_t> bytes);

// --- Command packets ("reset", "clrCfgBuf", "setbaud") -------------------------------------------

inline constexpr int kIdentBlockSize = 16;
using IdentBlockBytes = std::array<std::uint8_t, kIdentBlockSize>;
using DeviceIdentifier = std::array<std::uint8_t, kDeviceIdentifierSize>;

inline constexpr std::string_view kResetWord = "reset";
inline constexpr std::string_view kClearConfigWord = "clrCfgBuf";
inline constexpr std::string_view kSetBaudWord = "setbaud";

inline constexpr int kCommandIdentBlockOffset = 24;
inline constexpr int kCommandIdentifierOffset = 40; // record bytes 70..75
inline constexpr int kCommandWordOffset = 46;
inline constexpr int kCommandWordSize = 12; // zero padded
inline constexpr int kCommandPacketSize = 59;
inline constexpr int kSetBaudPacketSize = 64;

// The 59-byte command packet. The ident block comes from the selected device and the record
// (bytes 70..75) from the device named by the command's index; callers pass both. A command word
// longer than 12 characters is cut.
Bytes BuildCommandPacket(const IdentBlockBytes &identBlock, const DeviceRecord &record,
                         std::string_view commandWord);

// The 64-byte "setbaud" packet sent over the baud command stream.
Bytes BuildSetBaudPacket(const IdentBlockBytes &identBlock, const DeviceRecord &record);

// A command packet as the device receives it.
struct ReceivedCommand
{
    IdentBlockBytes identBlock;
    DeviceIdentifier identifier;
    std::string commandWord; // without its zero padding
};

// Recognises a 59-byte command packet or a 64-byte "setbaud" packet; no value for anything else.
std::optional<ReceivedCommand> ParseCommandPacket(std::span<const std::uint8_t> bytes);

// --- Record write --------------------------------------------------------------------------------

inline constexpr std::uint8_t kRecordWriteMarker = 0x7F;
inline constexpr int kRecordWriteIdentifierOffset = 24; // record bytes 70..75
inline constexpr int kRecordWriteNumberOffset = 30;
inline constexpr int kRecordWriteBodyOffset = 31;
inline constexpr std::uint8_t kFirstWriteNumber = 1;
inline constexpr std::uint8_t kSecondWriteNumber = 2;
inline constexpr int kFirstWriteSize = kRecordWriteBodyOffset + kWriteBody0Size; // 1031
inline constexpr int kSecondWriteChecksumOffset = kRecordWriteBodyOffset + kWriteBody1Size;
inline constexpr int kSecondWriteSize = kSecondWriteChecksumOffset + 2; // checksum and 0x00

// The port numbers the record write stamps into the two port blocks.
inline constexpr std::uint16_t kFirstSerialPortNumber = 4000;
inline constexpr std::uint16_t kSecondSerialPortNumber = 4001;
// With this serial port number the device has one port and gets no second block.
inline constexpr std::uint8_t kSinglePortDevice = 1;
// Inside the second block, four copies of the first port number (block offsets 88..95).
inline constexpr int kPortNumberRepeatOffset = 88;
inline constexpr int kPortNumberRepeatCount = 4;

struct RecordWriteDatagrams
{
    Bytes first;  // 1031 bytes: record 8..1007, port blocks stamped
    Bytes second; // 1007 bytes: record 1016..1989 and the checksum over both
};

RecordWriteDatagrams BuildRecordWrite(const DeviceRecord &record);

// Sum of the bodies of both datagrams, modulo 256.
std::uint8_t RecordWriteChecksum(std::span<const std::uint8_t> first,
                                 std::span<const std::uint8_t> second);

// 1 or 2 for a well-framed record-write datagram (right size, signature, marker, number), so
// that a device can tell which half it holds; no value otherwise.
std::optional<int> RecordWriteDatagramNumber(std::span<const std::uint8_t> bytes);

// A device's view of a complete record write: checks both datagrams, that they name the same
// device and that the checksum matches, then copies the bodies into record offsets 8..1007 and
// 1016..1989. Returns the device identifier they carry; on any failure no value, and the record
// is left as it was.
// The record as a device holds it after taking the record write of record: the write's bodies
// as it sends them (port 1 reads 4000, a second port block is stamped as a copy of the first),
// the rest as it was.
DeviceRecord RecordAsWritten(const DeviceRecord &record);

// A stretch of record bytes, both ends included.
struct RecordRange
{
    int first = 0;
    int last = 0;
    bool operator==(const RecordRange &) const = default;
};

// The stretches of bytes first..last where the two records differ, in order.
std::vector<RecordRange> DifferingRanges(const DeviceRecord &a, const DeviceRecord &b, int first,
                                         int last);

// The bytes that a record write changes by itself: where RecordAsWritten differs from the
// record (port 1 not 4000, a second port block that is not the copy of the first).
std::vector<RecordRange> StampedRanges(const DeviceRecord &record);

std::optional<DeviceIdentifier> ParseRecordWrite(std::span<const std::uint8_t> first,
                                                 std::span<const std::uint8_t> second,
                                                 DeviceRecord &record);

} // namespace netvora
