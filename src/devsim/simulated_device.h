#pragma once
// One simulated device: its configuration record as it reports it, and the datagrams it answers
// with. Commands that change the record (clear buffer, record write, reset) belong here as well.

#include "core/record/device_record.h"
#include "devsim/device_settings.h"

#include <array>
#include <cstdint>
#include <vector>

namespace netvora {

using Datagram = std::vector<std::uint8_t>;

class SimulatedDevice
{
public:
    explicit SimulatedDevice(DeviceSettings settings);

    const DeviceSettings &Settings() const { return m_settings; }
    const MacAddress &Mac() const { return m_settings.mac; }
    const Ipv4Bytes &Ip() const { return m_settings.ip; }

    // The segmented record (offsets 0..2834 filled) and the 98-byte short reply.
    const DeviceRecord &Record() const { return m_record; }
    const std::array<std::uint8_t, kCompactRecordSize> &ShortReply() const { return m_shortReply; }

    // Record fragment 0, 1 or 2 exactly as sent (1008, 982 or 845 bytes).
    Datagram Fragment(int number) const;

    // The datagrams answering one discovery request, in sending order, as the reply style says.
    std::vector<Datagram> DiscoveryAnswer() const;

private:
    void BuildRecord();
    void BuildShortReply();

    DeviceSettings m_settings;
    DeviceRecord m_record{};
    std::array<std::uint8_t, kCompactRecordSize> m_shortReply{};
};

} // namespace netvora
