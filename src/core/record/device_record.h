#pragma once
// Byte layout of a device's configuration record: every offset the tool reads or writes.

#include <algorithm>
#include <array>
#include <cstdint>

namespace netvora {

// One device's configuration exactly as the device reported it (offsets 0..3000). Bytes that no
// reply covered stay 0.
inline constexpr int kRecordSize = 3001;
using DeviceRecord = std::array<std::uint8_t, kRecordSize>;

// The two record kinds share the buffer; byte 0 tells them apart.
enum class RecordKind
{
    SegmentedRecord, // assembled from the three "P" record fragments
    CompactRecord,   // one 98-byte short reply
};

inline constexpr int kRecordKindOffset = 0;
inline constexpr std::uint8_t kSegmentedKindTag = 0x50; // "P"

constexpr RecordKind RecordKindOf(std::uint8_t kindByte)
{
    return kindByte == kSegmentedKindTag ? RecordKind::SegmentedRecord : RecordKind::CompactRecord;
}

constexpr RecordKind RecordKindOf(const DeviceRecord &record)
{
    return RecordKindOf(record[kRecordKindOffset]);
}

// --- Fragments of a segmented record -----------------------------------------------------------

// Header at the start of every fragment datagram (offsets relative to the datagram).
inline constexpr int kFragmentHeaderSize = 8;
inline constexpr int kFragmentTagOffset = 0; // holds kSegmentedKindTag
inline constexpr int kFragmentMacOffset = 1;
inline constexpr int kMacSize = 6;
inline constexpr int kFragmentNumberOffset = 7;

// Where reception copies each fragment: the first replyBytes bytes of the datagram, header
// included, go to record offsets recordOffset onwards.
struct FragmentPlacement
{
    int replyBytes;
    int recordOffset;
};

inline constexpr int kFragmentCount = 3;
inline constexpr std::array<FragmentPlacement, kFragmentCount> kFragmentPlacements = {{
    {1008, 0},   // fragment 0: record 0..1007
    {982, 1008}, // fragment 1: record 1008..1989
    {845, 1990}, // fragment 2: record 1990..2834 (firmware, link and port status; read-only)
}};

// Offsets kFilledRecordEnd..3000 are never filled by any reply.
inline constexpr int kFilledRecordEnd = 2835;

// The record write sends back the bodies of fragments 0 and 1 only (first offset, byte count).
inline constexpr int kWriteBody0Offset = 8;
inline constexpr int kWriteBody0Size = 1000; // 8..1007
inline constexpr int kWriteBody1Offset = 1016;
inline constexpr int kWriteBody1Size = 974; // 1016..1989

// --- Fields of a segmented record (absolute offsets; sizes in bytes) ----------------------------

inline constexpr int kMacAddressOffset = 1;
inline constexpr int kDhcpOffset = 9;
inline constexpr int kTextFieldSize = 16; // size of the 16-character text fields below
inline constexpr int kServerNameOffset = 10;
inline constexpr int kHardwareSerialOffset = 26; // serial number (hardware)
inline constexpr int kPasswordOffset = 42;
inline constexpr int kIpv4Size = 4;
inline constexpr int kIpAddressOffset = 58;
inline constexpr int kNetmaskOffset = 62;
inline constexpr int kGatewayOffset = 66;
// Copied into every command packet and record-write datagram; never shown.
inline constexpr int kDeviceIdentifierOffset = 70;
inline constexpr int kDeviceIdentifierSize = 6;
inline constexpr int kSerialPortNumberOffset = 76;
inline constexpr int kProtocolOffset = 77;
inline constexpr int kCompanyNameOffset = 78;
inline constexpr int kCompanyNameSize = 48;
inline constexpr int kModelNumberOffset = 126;
inline constexpr int kHardwareIdOffset = 142;
inline constexpr int kMakerSerialOffset = 158; // serial number given by the maker

// A second-generation adapter's 16-byte company name is stored over the front of the company
// name field, and the rest of that field is zeroed so the old name does not show through.
inline constexpr int kAdapterCompanyNameOffset = kCompanyNameOffset;
inline constexpr int kAdapterCompanyNameSize = 16;
inline constexpr int kAdapterCompanyPaddingOffset = 94;
inline constexpr int kAdapterCompanyPaddingSize = 32; // 94..125

// Settings of one serial port; a record holds two blocks, only the first is shown.
inline constexpr int kFirstPortBlockOffset = 174;
inline constexpr int kSecondPortBlockOffset = 286;
inline constexpr int kPortBlockSize = 112;

// Offsets inside a port block. Multi-byte numbers are stored low byte first.
inline constexpr int kPortTcpUdpPort = 0;     // 2 bytes
inline constexpr int kPortConnectionMode = 2; // 0 Client, 1 Server, 2 Client (no HB)
inline constexpr int kPortBaudRate = 3;       // index into the baud rate table
inline constexpr int kPortDataBits = 4;       // 0..3 for 5..8 data bits
inline constexpr int kPortStopBits = 5;       // 0 one stop bit, 1 one and a half / two
inline constexpr int kPortParity = 6;
inline constexpr int kPortFlowControl = 7;
inline constexpr int kPortRemoteIp = 8;       // 4 bytes
inline constexpr int kPortSerialTimeout = 14; // 2 bytes
inline constexpr int kPortAliveTimeout = 16;  // TCP alive timeout
inline constexpr int kPortSerialMode = 17;    // RS232, RS422, ...
inline constexpr int kPortFirstDelimiter = 18;
inline constexpr int kPortSecondDelimiter = 19;
inline constexpr int kPortForceTransmit = 20;  // 2 bytes
inline constexpr int kPortConnectionAt = 22;   // 0 power up, 1 data arrival
inline constexpr int kPortMaxConnections = 23; // stored as connections - 1

// The first port block's fields as absolute record offsets.
inline constexpr int kTcpUdpPortOffset = kFirstPortBlockOffset + kPortTcpUdpPort;
inline constexpr int kConnectionModeOffset = kFirstPortBlockOffset + kPortConnectionMode;
inline constexpr int kBaudRateOffset = kFirstPortBlockOffset + kPortBaudRate;
inline constexpr int kDataBitsOffset = kFirstPortBlockOffset + kPortDataBits;
inline constexpr int kStopBitsOffset = kFirstPortBlockOffset + kPortStopBits;
inline constexpr int kParityOffset = kFirstPortBlockOffset + kPortParity;
inline constexpr int kFlowControlOffset = kFirstPortBlockOffset + kPortFlowControl;
inline constexpr int kRemoteIpOffset = kFirstPortBlockOffset + kPortRemoteIp;
inline constexpr int kSerialTimeoutOffset = kFirstPortBlockOffset + kPortSerialTimeout;
inline constexpr int kAliveTimeoutOffset = kFirstPortBlockOffset + kPortAliveTimeout;
inline constexpr int kSerialModeOffset = kFirstPortBlockOffset + kPortSerialMode;
inline constexpr int kFirstDelimiterOffset = kFirstPortBlockOffset + kPortFirstDelimiter;
inline constexpr int kSecondDelimiterOffset = kFirstPortBlockOffset + kPortSecondDelimiter;
inline constexpr int kForceTransmitOffset = kFirstPortBlockOffset + kPortForceTransmit;
inline constexpr int kConnectionAtOffset = kFirstPortBlockOffset + kPortConnectionAt;
inline constexpr int kMaxConnectionsOffset = kFirstPortBlockOffset + kPortMaxConnections;

// Fragment 2: firmware and live status, reported by the device and never written back.
inline constexpr int kFirmwareVersionOffset = 1998;
inline constexpr int kFirmwareVersionSize = 8;
inline constexpr int kFirmwareDateOffset = 2006;
inline constexpr int kFirmwareDateSize = 16;
inline constexpr int kLinkInStatusOffset = 2030;
inline constexpr int kLinkOutStatusOffset = 2031;
inline constexpr int kPortStatusOffset = 2058;

// The details listing decodes offsets 0 up to (not including) this one.
inline constexpr int kSegmentedListingEnd = 2834;

// --- Fields of a compact record (the whole short reply) ---------------------------------------

inline constexpr int kCompactRecordSize = 98;
inline constexpr int kCompactCheckCodeOffset = 0;
inline constexpr int kCompactCheckCodeSize = 8;
inline constexpr int kCompactHardwareIdOffset = 8;
inline constexpr int kCompactSerialOffset = 24;
inline constexpr int kCompactServerNameOffset = 40;
inline constexpr int kCompactMacAddressOffset = 56;
inline constexpr int kCompactIpv4AddressOffset = 62;
inline constexpr int kCompactIpv4NetmaskOffset = 66;
inline constexpr int kCompactIpv4GatewayOffset = 70;
inline constexpr int kIpv6Size = 8; // shown one decimal number per byte
inline constexpr int kCompactIpv6AddressOffset = 74;
inline constexpr int kCompactIpv6NetmaskOffset = 82;
inline constexpr int kCompactIpv6GatewayOffset = 90;

// Before a compact record is listed, everything a reply could have filled beyond the short
// reply is cleared, so nothing of an earlier segmented record of the same entry remains.
inline void ClearBeyondCompactRecord(DeviceRecord &record)
{
    std::fill(record.begin() + kCompactRecordSize, record.begin() + kFilledRecordEnd, 0);
}

// --- Consistency of the layout -------------------------------------------------------------------

static_assert(kFragmentPlacements[0].recordOffset == 0);
static_assert(kFragmentPlacements[1].recordOffset ==
              kFragmentPlacements[0].recordOffset + kFragmentPlacements[0].replyBytes);
static_assert(kFragmentPlacements[2].recordOffset ==
              kFragmentPlacements[1].recordOffset + kFragmentPlacements[1].replyBytes);
static_assert(kFragmentPlacements[2].recordOffset + kFragmentPlacements[2].replyBytes ==
              kFilledRecordEnd);
static_assert(kFilledRecordEnd <= kRecordSize);
static_assert(kWriteBody0Offset == kFragmentPlacements[0].recordOffset + kFragmentHeaderSize);
static_assert(kWriteBody0Offset + kWriteBody0Size == kFragmentPlacements[1].recordOffset);
static_assert(kWriteBody1Offset == kFragmentPlacements[1].recordOffset + kFragmentHeaderSize);
static_assert(kWriteBody1Offset + kWriteBody1Size == kFragmentPlacements[2].recordOffset);
static_assert(kFirmwareVersionOffset == kFragmentPlacements[2].recordOffset + kFragmentHeaderSize);
static_assert(kSecondPortBlockOffset == kFirstPortBlockOffset + kPortBlockSize);
static_assert(kAdapterCompanyPaddingOffset == kAdapterCompanyNameOffset + kAdapterCompanyNameSize);
static_assert(kAdapterCompanyNameSize + kAdapterCompanyPaddingSize == kCompanyNameSize);
static_assert(kCompactIpv6GatewayOffset + kIpv6Size == kCompactRecordSize);
static_assert(kSegmentedListingEnd < kFilledRecordEnd);

} // namespace netvora
