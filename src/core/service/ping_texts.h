#pragma once
// Ping: echo status texts, progress texts, the scan range and the address conversion.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace netvora {

// --- Echo request --------------------------------------------------------------------------------

inline constexpr std::string_view kEchoData = "Hello";
inline constexpr int kEchoReplyBufferSize = 278; // bytes
inline constexpr int kEchoTimeoutMs = 10;        // milliseconds
inline constexpr std::uint32_t kEchoSuccess = 0;

// --- Range scan ----------------------------------------------------------------------------------

inline constexpr std::string_view kScanPrefix = "192.168.1.";
inline constexpr int kScanFirst = 1;
inline constexpr int kScanLast = 100;
inline constexpr double kPingOneWaitSeconds = 0.1;   // before and after a single ping
inline constexpr double kScanStartWaitSeconds = 0.1; // before the first address
inline constexpr double kScanStepWaitSeconds = 0.01; // after each address

// --- Texts ---------------------------------------------------------------------------------------

inline constexpr std::string_view kPingCaption = "Ping";
inline constexpr std::string_view kStopCaption = "Stop";
inline constexpr std::string_view kScanningText = "Scanning...";
inline constexpr std::string_view kScanDoneText = "Scanning...Done";
inline constexpr std::string_view kUnknownStatusText = "unknown msg returned";

struct IcmpStatus
{
    std::uint32_t code;
    std::string_view text;
};

inline constexpr std::array<IcmpStatus, 27> kIcmpStatusTexts = {{
    {0, "ip success"},
    {10, "ping timeout"},
    {11001, "ip buf too_small"},
    {11002, "ip dest net unreachable"},
    {11003, "ip dest host unreachable"},
    {11004, "ip dest prot unreachable"},
    {11005, "ip dest port unreachable"},
    {11006, "ip no resources"},
    {11007, "ip bad option"},
    {11008, "ip hw_error"},
    {11009, "ip packet too_big"},
    {11010, "ip req timed out"},
    {11011, "ip bad req"},
    {11012, "ip bad route"},
    {11013, "ip ttl expired transit"},
    {11014, "ip ttl expired reassem"},
    {11015, "ip param_problem"},
    {11016, "ip source quench"},
    {11017, "ip option too_big"},
    {11018, "ip bad destination"},
    {11019, "ip addr deleted"},
    {11020, "ip spec mtu change"},
    {11021, "ip mtu_change"},
    {11022, "ip unload"},
    {11023, "ip addr added"},
    {11050, "ip general failure"},
    {11255, "ip pending"},
}};

// The text of an echo status code; "unknown msg returned" for a code not in the table.
std::string_view IcmpStatusText(std::uint32_t code);

// What the user sees: "11010 [ ip req timed out ]".
std::string PingStatusText(std::uint32_t code);

// "Scanning..." + address: shown while a single ping runs.
std::string PingOneStartText(std::string_view address);

// "Scanning...Done. IP=" + address + ", status=" + status text: after a single ping.
std::string PingOneDoneText(std::string_view address, std::uint32_t code);

// "Scanning..." + address + ", Status=" + status text: after each address of a range scan.
std::string PingRangeStepText(std::string_view address, std::uint32_t code);

// prefix + n in decimal: ("192.168.1.", 5) gives "192.168.1.5".
std::string ScanAddress(std::string_view prefix, int n);

// --- Destination ---------------------------------------------------------------------------------

// The echo destination of a dotted address text, first part first (network order). A text that
// is not exactly four parts separated by "." gives 0.0.0.0, which is no destination: such a ping
// reports "ip bad destination" and sends nothing. Each part gives the low 8 bits of its
// decimal value ("300" gives 44). A part that is not a decimal number (spaces around the digits
// are allowed; a sign, a hexadecimal prefix or any other character is not) gives 0, as an empty
// part does.
std::array<std::uint8_t, 4> PingDestination(std::string_view text);

} // namespace netvora
