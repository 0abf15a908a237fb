// Deterministic device fleets for load and list tests.

#include "devsim/device_generator.h"

#include "core/record/device_record.h"

#include <cstdint>
#include <iterator>

namespace netvora {
namespace {

struct Variant
{
    const char *hardwareId;
    const char *model;
    AnswerForm form;
};

// Every third LinkPuck is a second-generation adapter, so that fleets of a few devices already
// hold one of each reply form (the 5th device answers with fragments, the 12th in short form).
constexpr int kSecondGenerationEvery = 3;

constexpr Variant kVariants[] = {
    {"PCB-5501-A1", "LP-100", AnswerForm::Fragments},
    {"PCB-5502-B2", "KB-2200", AnswerForm::ShortReply},
    {"58302917-C3", "KB-840", AnswerForm::Fragments},
    {"PCB-5501-A2", "LP-200", AnswerForm::ShortReply},
};

std::uint32_t Ipv4Value(const Ipv4Bytes &ip)
{
    return (std::uint32_t(ip[0]) << 24) | (std::uint32_t(ip[1]) << 16) |
           (std::uint32_t(ip[2]) << 8) | ip[3];
}

Ipv4Bytes Ipv4Of(std::uint32_t value)
{
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// The address after `ip`, skipping a network's broadcast (.255), network (.0) and gateway (.1)
// addresses. 64 bits, so that running past 255.255.255.255 shows.
std::uint64_t NextAddress(std::uint64_t ip)
{
    ++ip;
    if ((ip & 0xFF) == 0xFF)
        ip += 3;
    return ip;
}

// The device number takes the MAC address's low 14 bits (1..9999). The distance of the first
// address from the default one takes 32 more: its low 26 bits the bits above the number, its
// high 6 bits the first byte's upper bits, so the first byte keeps its locally-administered,
// unicast bits. XORed onto 02:4E:47:00:00:00, the default first address keeps the plain form.
constexpr std::uint64_t kGeneratedMacBase = 0x024E47000000ULL; // "G" for generated
constexpr int kNumberBits = 14;
static_assert(kMaxSimulatedDevices < (1 << kNumberBits));

MacAddress GeneratedMac(int number, std::uint32_t distance)
{
    const std::uint64_t spread = (std::uint64_t(distance & 0x3FFFFFFU) << kNumberBits) |
                                 (std::uint64_t(distance >> 26) << 42) | std::uint64_t(number);
    const std::uint64_t value = kGeneratedMacBase ^ spread;
    MacAddress mac{};
    for (std::size_t i = 0; i < mac.size(); ++i)
        mac[i] = static_cast<std::uint8_t>(value >> (8 * (mac.size() - 1 - i)));
    return mac;
}

} // namespace

bool GeneratedAddressesFit(int count, const Ipv4Bytes &firstIp)
{
    if (firstIp[3] == 0 || firstIp[3] == 255)
        return false;
    std::uint64_t ip = Ipv4Value(firstIp);
    for (int number = 2; number <= count; ++number)
        ip = NextAddress(ip);
    return ip < 0xFFFFFFFFULL;
}

std::vector<DeviceSettings> GenerateDeviceSettings(int count, const Ipv4Bytes &firstIp)
{
    std::vector<DeviceSettings> devices;
    devices.reserve(static_cast<std::size_t>(count));
    int linkPucks = 0;
    const std::uint32_t distance = Ipv4Value(firstIp) - Ipv4Value(kDefaultFirstIp);
    std::uint64_t ip = Ipv4Value(firstIp);
    for (int number = 1; number <= count; ++number, ip = NextAddress(ip)) {
        const Variant &variant = kVariants[(number - 1) % std::size(kVariants)];
        const std::string digits = NumberDigits(number);
        DeviceSettings d = DefaultDeviceSettings(number);
        d.name = "Generated" + digits;
        d.mac = GeneratedMac(number, distance);
        d.ip = Ipv4Of(static_cast<std::uint32_t>(ip));
        d.identifier = d.mac;
        d.reply.form = variant.form;
        d.hardwareId = variant.hardwareId;
        d.checkCode = d.hardwareId.substr(0, kCompactCheckCodeSize);
        d.model = variant.model;
        d.serverName = "GEN-" + digits;
        d.serialNumber = "GS2024" + digits;
        d.makerSerial = "GT2024-" + digits;
        d.port.tcpPort = static_cast<std::uint16_t>(4000 + (number % 100));
        if (FamilyOfHardwareId(d.hardwareId) == HardwareFamily::LinkPuck &&
            ++linkPucks % kSecondGenerationEvery == 0)
            d.generation = 2;
        devices.push_back(std::move(d));
    }
    return devices;
}

} // namespace netvora
