#pragma once
// Decoding of a device record into the parameter texts of the details listing.

#include "core/record/device_record.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace netvora {

// The decoded value texts of the device listed last, one slot per parameter row. Slot numbers are
// shared by every view that reads or edits the rows.
inline constexpr int kParameterSlotCount = 33;
using ParameterTexts = std::array<std::string, kParameterSlotCount>;

// --- Slots of a segmented record -----------------------------------------------------------------

inline constexpr int kServerNameSlot = 0;
inline constexpr int kHardwareSerialSlot = 1;
inline constexpr int kPasswordSlot = 2;
inline constexpr int kDhcpSlot = 3;
inline constexpr int kIpAddressSlot = 4;
inline constexpr int kNetmaskSlot = 5;
inline constexpr int kGatewaySlot = 6;
inline constexpr int kMacAddressSlot = 7;
inline constexpr int kVersionDateSlot = 8;
inline constexpr int kLinkInStatusSlot = 9;
inline constexpr int kHardwareIdSlot = 10;
inline constexpr int kSerialPortSlot = 11;
inline constexpr int kBaudRateSlot = 12;
inline constexpr int kDataStopBitsSlot = 13;
inline constexpr int kParitySlot = 14;
inline constexpr int kFlowControlSlot = 15;
inline constexpr int kProtocolSlot = 16;
inline constexpr int kSerialTimeoutSlot = 17;
inline constexpr int kAliveTimeoutSlot = 18;
inline constexpr int kConnectionModeSlot = 19;
inline constexpr int kFirstDelimiterSlot = 20;
inline constexpr int kSecondDelimiterSlot = 21;
inline constexpr int kForceTransmitSlot = 22;
inline constexpr int kPortStatusSlot = 23;
inline constexpr int kTcpUdpPortSlot = 24;
inline constexpr int kSerialModeSlot = 25;
inline constexpr int kConnectionAtSlot = 26;
inline constexpr int kMaxConnectionsSlot = 27;
inline constexpr int kRemoteIpSlot = 28;
inline constexpr int kModelNumberSlot = 29;
inline constexpr int kCompanyNameSlot = 30;
inline constexpr int kMakerSerialSlot = 31;
inline constexpr int kLinkOutStatusSlot = 32;

// Row names of the details listing for a segmented record, in slot order.
inline constexpr std::array<std::string_view, kParameterSlotCount> kSegmentedSlotLabels = {
    "Server name:",
    "Serial No. (Hardware):",
    "Password:",
    "DHCP:",
    "IP address:",
    "Netmask:",
    "Gateway:",
    "MAC address:",
    "Version & Date:",
    "Link-IN status:",
    "Hardware ID:",
    "Serial port:",
    "Baud rate:",
    "Data/Stop bits:",
    "Parity:",
    "Flow control:",
    "Protocol:",
    "Serial timeout:",
    "TCP alive timeout:",
    "Connection mode:",
    "Delimiter HEX:",
    "Delimiter HEX:",
    "Force transmit:",
    "Port status:",
    "TCP/UDP port:",
    "Serial port mode:",
    "Connection at",
    "Maximum connection:",
    "Remote IP address:",
    "Model No.:",
    "Company Name:",
    "Serial No. (Tessel):",
    "Link-OUT status:",
};

// Stable machine names of the segmented slots, in slot order (the command line's JSON keys). A
// name never changes meaning; the same field of a compact record has the same name.
inline constexpr std::array<std::string_view, kParameterSlotCount> kSegmentedSlotKeys = {
    "server_name",
    "hardware_serial",
    "password",
    "dhcp",
    "ip_address",
    "netmask",
    "gateway",
    "mac_address",
    "version_date",
    "link_in_status",
    "hardware_id",
    "serial_port",
    "baud_rate",
    "data_stop_bits",
    "parity",
    "flow_control",
    "protocol",
    "serial_timeout",
    "tcp_alive_timeout",
    "connection_mode",
    "first_delimiter",
    "second_delimiter",
    "force_transmit",
    "port_status",
    "tcp_udp_port",
    "serial_port_mode",
    "connection_at",
    "max_connections",
    "remote_ip_address",
    "model_number",
    "company_name",
    "maker_serial",
    "link_out_status",
};

// A password is shown, journaled and printed as this text unless the user asks for it.
inline constexpr std::string_view kHiddenText = "(hidden)";

// Whether the slot of this key holds a secret (the device's password): its value is hidden.
constexpr bool IsSecretKey(std::string_view key)
{
    return key == kSegmentedSlotKeys[kPasswordSlot];
}

// --- Slots of a compact record (slots 11..32 stay empty) -----------------------------------------

inline constexpr int kCompactSlotCount = 11;
inline constexpr int kCompactServerNameSlot = 0;
inline constexpr int kCompactHardwareIdSlot = 1;
inline constexpr int kCompactSerialSlot = 2;
inline constexpr int kCompactMacAddressSlot = 3;
inline constexpr int kCompactIpv4AddressSlot = 4;
inline constexpr int kCompactIpv4NetmaskSlot = 5;
inline constexpr int kCompactIpv4GatewaySlot = 6;
inline constexpr int kCompactIpv6AddressSlot = 7;
inline constexpr int kCompactIpv6NetmaskSlot = 8;
inline constexpr int kCompactIpv6GatewaySlot = 9;
inline constexpr int kCompactCheckCodeSlot = 10;

inline constexpr std::array<std::string_view, kCompactSlotCount> kCompactSlotLabels = {
    "Server name:",    "Hardware ID:", "Serial No.",   "MAC address:",
    "IP address(v4):", "Netmask(v4):", "Gateway(v4):", "IP address(v6):",
    "Netmask(v6):",    "Gateway(v6):", "Checkcode:",
};

// Their machine names, as kSegmentedSlotKeys.
inline constexpr std::array<std::string_view, kCompactSlotCount> kCompactSlotKeys = {
    "server_name", "hardware_id",  "hardware_serial", "mac_address",  "ip_address", "netmask",
    "gateway",     "ipv6_address", "ipv6_netmask",    "ipv6_gateway", "check_code",
};

// --- Value tables --------------------------------------------------------------------------------

// Index = the stored byte value. The editor stores the index of the text it is given.
inline constexpr std::array<std::string_view, 2> kDhcpTexts = {"Disable", "Enable"};
inline constexpr std::array<std::string_view, 2> kProtocolTexts = {"TCP", "UDP"};
inline constexpr std::array<std::string_view, 3> kConnectionModeTexts = {"Client", "Server",
                                                                         "Client (no HB)"};
inline constexpr std::array<std::string_view, 15> kBaudRateTexts = {
    "110",   "300",   "600",   "1200",  "2400",   "4800",   "9600", "14400",
    "19200", "28800", "38400", "57600", "115200", "230400", "5787",
};
inline constexpr std::array<std::string_view, 5> kParityTexts = {"None", "Even", "Odd", "Mark",
                                                                 "Space"};
inline constexpr std::array<std::string_view, 3> kFlowControlTexts = {"None", "RTS/CTS",
                                                                      "Xon/Xoff"};
inline constexpr std::array<std::string_view, 6> kSerialModeTexts = {
    "RS232", "RS422", "RS485H", "Console", "Upgrade", "Default"};
inline constexpr std::array<std::string_view, 2> kConnectionAtTexts = {"Power Up", "Data Arrived"};
inline constexpr std::array<std::string_view, 5> kLinkStatusTexts = {
    "0)10/Half Duplex", "1)10/Full Duplex", "2)100/Half Duplex", "3)100/Full Duplex",
    "4)Link down"};
inline constexpr std::array<std::string_view, 2> kPortStatusTexts = {"Not Connected", "Connected"};

// Data/stop bits are read from the two bytes together, keyed by their four hexadecimal digits
// (data-bits byte first). A stop-bits byte 1 means 1.5 stop bits with 5 data bits, else 2.
struct DataStopBitsText
{
    std::string_view hexText;
    std::string_view shown;
};
inline constexpr std::array<DataStopBitsText, 8> kDataStopBitsTexts = {{
    {"0000", "5-1"},
    {"0001", "5-1.5"},
    {"0100", "6-1"},
    {"0101", "6-2"},
    {"0200", "7-1"},
    {"0201", "7-2"},
    {"0300", "8-1"},
    {"0301", "8-2"},
}};

// The value table of the one-byte field starting at fieldOffset; empty for fields without one
// (data/stop bits included, which has its own keyed table).
std::span<const std::string_view> ValueTableTexts(int fieldOffset);

// Display text of a table field from its hexadecimal text (ByteToHex of the byte; for data/stop
// bits both bytes' digits). An index beyond the table, or a text without a value, shows
// "Unknown (0x<hexText>)"; a data/stop pair outside its eight texts shows the empty text. A
// fieldOffset that starts no table field gives the empty text.
std::string ValueText(int fieldOffset, std::string_view hexText);

// --- Decoders ------------------------------------------------------------------------------------

// Rewrites the slot of the segmented-record field starting at offset (0..2833), then removes
// every zero character from that slot (from slot 0 when no field starts there). Any other offset
// changes nothing.
void DecodeRecordField(const DeviceRecord &record, int offset, ParameterTexts &texts);

// The same for a compact record, offsets 0..97.
void DecodeCompactField(const DeviceRecord &record, int offset, ParameterTexts &texts);

// The details listing's decoding pass: all slots cleared, then every offset decoded in ascending
// order.
void DecodeSegmentedRecord(const DeviceRecord &record, ParameterTexts &texts);
void DecodeCompactRecord(const DeviceRecord &record, ParameterTexts &texts);

} // namespace netvora
