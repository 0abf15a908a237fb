#pragma once
// Reply datagrams as devices send them, for tests that feed the tool's reception directly.

#include "core/protocol/adapter.h"
#include "core/record/device_record.h"

#include <QByteArray>
#include <array>
#include <cstdint>

namespace netvora::test {

using Mac = std::array<std::uint8_t, 6>;

inline void Put(QByteArray &bytes, int offset, const QByteArray &value)
{
    bytes.replace(offset, value.size(), value);
}

// Record fragment `number` (0, 1, 2) of `size` bytes: "P", the MAC address, the number.
inline QByteArray Fragment(const Mac &mac, int number, int size)
{
    QByteArray bytes(size, '\0');
    bytes[0] = 'P';
    for (int i = 0; i < 6; ++i)
        bytes[1 + i] = static_cast<char>(mac[i]);
    bytes[7] = static_cast<char>(number);
    return bytes;
}

// The password of FamilyDeviceFragment's device.
inline constexpr const char *kFamilyDevicePassword = "secret12";

// A segmented record of one device of the family (1 LinkPuck, 2 KyraBox, told by its hardware ID),
// with a password, name, addresses and location.
inline QByteArray FamilyDeviceFragment(int family)
{
    QByteArray f0 = Fragment({0x02, 0, 0x5E, 1, 2, 3}, 0, 1008);
    Put(f0, kServerNameOffset, "Unit-0001");
    Put(f0, kPasswordOffset, kFamilyDevicePassword);
    Put(f0, kIpAddressOffset, QByteArray("\xC0\xA8\x01\x05", 4));
    Put(f0, kNetmaskOffset, QByteArray("\xFF\xFF\xFF\x00", 4));
    Put(f0, kGatewayOffset, QByteArray("\xC0\xA8\x01\x01", 4));
    Put(f0, kCompanyNameOffset, "Room-12");
    Put(f0, kHardwareIdOffset, family == 1 ? "PCB-5501-A" : "PCB-5502-B");
    return f0;
}

// A 98-byte short reply with a few fields set.
inline QByteArray ShortReply(const Mac &mac)
{
    QByteArray bytes(98, '\0');
    Put(bytes, 0, "CHK12345");
    Put(bytes, 8, "PCB-5502-A");
    Put(bytes, 24, "SN-0001");
    Put(bytes, 40, "Rack 7");
    for (int i = 0; i < 6; ++i)
        bytes[56 + i] = static_cast<char>(mac[i]);
    Put(bytes, 62, QByteArray("\xC0\xA8\x01\x05", 4));
    Put(bytes, 66, QByteArray("\xFF\xFF\xFF\x00", 4));
    return bytes;
}

// A second-generation adapter's 173-byte answer for the MAC, with its 16-character company name.
inline QByteArray AdapterAnswer(const Mac &mac, const QByteArray &company = {})
{
    QByteArray bytes(kAdapterRecordSize, '\0');
    bytes[0] = 'A';
    for (int i = 0; i < 6; ++i)
        bytes[kAdapterRecordMacOffset + i] = static_cast<char>(mac[static_cast<std::size_t>(i)]);
    Put(bytes, kAdapterServerNameOffset, "Adapter-1");
    Put(bytes, kAdapterIpAddressOffset, QByteArray("\xC0\xA8\x01\x07", 4));
    Put(bytes, kAdapterRecordCompanyOffset, company);
    return bytes;
}

} // namespace netvora::test
