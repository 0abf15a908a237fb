#pragma once
// What one simulated device is configured to be and how it answers, read from the simulator's
// INI file (one [DeviceN] section per device, an optional [Simulator] section).

#include "core/devices/device_families.h"
#include "core/protocol/packets.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace netvora {

class IniDocument;

// Device numbers run 1..9999: MAC, address and name defaults are derived from them.
inline constexpr int kMaxSimulatedDevices = 9999;
inline constexpr int kMaxTimeoutSeconds = 86400;
inline constexpr int kMaxPace = 1000; // datagrams per millisecond
inline constexpr int kMaxRestartDelayMs = 3600 * 1000;

using MacAddress = std::array<std::uint8_t, 6>;
using Ipv4Bytes = std::array<std::uint8_t, 4>;
using Ipv6Bytes = std::array<std::uint8_t, 8>; // the 8-byte IPv6 fields of the short reply

// The shape of a device's discovery answer.
enum class AnswerForm
{
    Fragments,         // record fragments 0, 1, 2
    ShortReply,        // one 98-byte short reply
    Fragment0Only,     // record fragment 0 alone, as a device whose other fragments got lost
    ReversedFragments, // record fragments 2, 1, 0
};

struct ReplyStyle
{
    AnswerForm form = AnswerForm::Fragments;
    bool duplicate = false; // the whole answer is sent twice
};

// Settings of the first serial port block; numbers are the values stored in the record unless
// noted otherwise.
struct SerialPortSettings
{
    std::uint16_t tcpPort = 4000;
    std::uint8_t connectionMode = 1; // 0 Client, 1 Server, 2 Client (no HB)
    std::uint8_t baudIndex = 6;      // 9600
    std::uint8_t dataBits = 8;       // number of data bits 5..8 (the record stores 0..3)
    std::uint8_t stopBits = 0;
    std::uint8_t parity = 0;
    std::uint8_t flowControl = 0;
    Ipv4Bytes remoteIp = {0, 0, 0, 0};
    std::uint16_t serialTimeout = 0;
    std::uint8_t aliveTimeout = 0;
    std::uint8_t portMode = 0; // RS232
    std::uint8_t delimiter1 = 0;
    std::uint8_t delimiter2 = 0;
    std::uint16_t forceTransmit = 0;
    std::uint8_t connectAt = 0;
    int maxConnections = 1; // number of connections 1..256 (the record stores it minus 1)
};

// Everything one device reports. Texts are byte strings, one char per byte.
struct DeviceSettings
{
    std::string name; // section name, for messages and listings
    MacAddress mac{};
    ReplyStyle reply;
    Ipv4Bytes ip = {192, 168, 1, 2};
    Ipv4Bytes netmask = {255, 255, 255, 0};
    Ipv4Bytes gateway = {192, 168, 1, 1};
    std::uint8_t dhcp = 0; // 0 disabled, 1 enabled
    std::string serverName;
    std::string password;
    std::string serialNumber; // hardware serial number
    std::string hardwareId;
    std::string model;
    std::string company;
    std::string makerSerial;
    std::string firmware;
    std::string firmwareDate;
    std::uint8_t linkIn = 3; // 100/Full Duplex
    std::uint8_t linkOut = 4;
    std::uint8_t portStatus = 0;
    std::uint8_t serialPortNumber = 1;
    std::uint8_t protocol = 0; // 0 TCP, 1 UDP
    SerialPortSettings port;
    DeviceIdentifier identifier{};
    std::string checkCode; // short reply only
    Ipv6Bytes ipv6{};
    Ipv6Bytes ipv6Netmask{};
    Ipv6Bytes ipv6Gateway{};
    bool fillUnused = false; // fill the bytes no field covers with a position-dependent pattern
    int generation = 1;      // 2: a second-generation adapter, also answering on the adapter port
    std::optional<int> restartDelayMs; // silence after a reset; unset: the simulator's delay
    bool silentAfterReset = false;     // a faulty device that never answers again after a reset
    // A faulty device that acknowledges record writes and adapter updates but restarts with the
    // record it had before.
    bool keepsOldRecord = false;
    // Replies that a lossy segment takes from this device: its first lostAnswers answers to
    // discovery requests lose the datagrams at the positions in lostParts (0..2: fragments 0, 1
    // and 2, or 0 the short reply); lostParts empty: every datagram of those answers.
    int lostAnswers = 0;
    std::vector<int> lostParts;
    // The section of another device (as its [DeviceN] section is named): this one stays silent,
    // as if powered off, until that device is reset or takes an adapter update, like a second
    // module switched on by the same plant step. Empty: answers from the start.
    std::string silentUntilResetOf;
};

// Options that the [Simulator] section may set; the command line overrides each of them.
struct SimulatorFileOptions
{
    std::optional<std::string> bind;
    std::optional<int> discoveryPort;
    std::optional<int> commandPort;
    std::optional<int> pace;
    std::optional<int> timeout;
    std::optional<int> generate;
    std::optional<int> adapterPort;
    std::optional<int> baudPort;
    std::optional<int> restartDelayMs;
};

struct SimulatorConfig
{
    SimulatorFileOptions options;
    std::vector<DeviceSettings> devices;
};

// The device number as four digits with leading zeros ("0042"), for default names.
std::string NumberDigits(int number);

// Defaults of device number `number` (1-based) of a configuration file: a first-generation
// LinkPuck answering with record fragments, at 192.168.1.(1 + number).
DeviceSettings DefaultDeviceSettings(int number);

// Parses a whole configuration file. Device sections are [Device1], [Device2], ... in the order
// of their numbers; unknown sections, unknown keys, repeated keys and bad values are errors.
// Returns nothing and sets error to a message naming the section and key on failure.
std::optional<SimulatorConfig> ParseSimulatorConfig(const std::string &content, std::string &error);

// One token of a Reply value: "fragments", "short", "fragment0", "reverse", "duplicate" and
// combinations such as "short+duplicate". Nothing for an unknown text.
std::optional<ReplyStyle> ParseReplyStyle(const std::string &text);
std::string ReplyStyleText(const ReplyStyle &style);

// "aa:bb:cc:dd:ee:ff", "aa-bb-cc-dd-ee-ff" or "aabbccddeeff".
std::optional<MacAddress> ParseMacAddress(const std::string &text);
std::string MacText(const MacAddress &mac);

std::optional<Ipv4Bytes> ParseIpv4(const std::string &text);
std::string Ipv4Text(const Ipv4Bytes &ip);

// Decimal, or hexadecimal after "0x"; nothing unless the whole text is a number in lo..hi.
std::optional<long> ParseNumber(const std::string &text, long lo, long hi);

// Seconds with at most three decimals ("3", "0.25") as milliseconds; nothing unless the whole
// text is such a number and at most maxMs.
std::optional<int> ParseSecondsAsMs(const std::string &text, int maxMs);

} // namespace netvora
