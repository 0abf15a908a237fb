// Deterministic device fleets for load and list tests.

#include "devsim/device_generator.h"

#include "core/record/device_record.h"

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

} // namespace

std::vector<DeviceSettings> GenerateDeviceSettings(int count)
{
    std::vector<DeviceSettings> devices;
    devices.reserve(static_cast<std::size_t>(count));
    int linkPucks = 0;
    for (int number = 1; number <= count; ++number) {
        const Variant &variant = kVariants[(number - 1) % std::size(kVariants)];
        const std::string digits = NumberDigits(number);
        DeviceSettings d = DefaultDeviceSettings(number);
        d.name = "Generated" + digits;
        // "G" for generated, so these never collide with the defaults of configured devices.
        d.mac = {0x02,
                 0x4E,
                 0x47,
                 static_cast<std::uint8_t>((number >> 16) & 0xFF),
                 static_cast<std::uint8_t>((number >> 8) & 0xFF),
                 static_cast<std::uint8_t>(number & 0xFF)};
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
