#pragma once
// How the engine names a device of this search and what a client reads of it, without selecting
// it.

#include "core/devices/device_families.h"
#include "core/record/record_decoder.h"

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace netvora {

// A device of this search as the tool addresses it: its MAC text and where its replies came
// from (the PC's interface, by its system index, and the sender's IPv4 address; 0 unknown).
struct DeviceHandle
{
    std::string mac;
    int interfaceIndex = 0;
    std::uint32_t sender = 0;

    bool operator==(const DeviceHandle &) const = default;
};

// A place a device answered from: the PC's interface (system index) and the sender's address.
struct DevicePlace
{
    int interfaceIndex = 0;
    std::uint32_t sender = 0;

    bool operator==(const DevicePlace &) const = default;
};

// What the tool knows of one device of this search, read without selecting it.
struct DeviceView
{
    DeviceHandle handle;
    int row = 0; // its row of the found-device table (1..)
    RecordKind kind = RecordKind::CompactRecord;
    ParameterTexts texts;                         // as the parameter list would show them
    int rows = 0;                                 // listed rows: 11 compact, 33 segmented
    HardwareFamily family = HardwareFamily::None; // by its hardware ID row
    std::string ip;                               // its record's IPv4 address text
    QString interfaceName; // the interface its replies came in on ("" unknown)
    bool complete = false; // its whole record arrived in this search
    bool adapter = false;  // a second-generation adapter (written by its adapter update)
    // Other places its MAC address answered from in this search (another device with the same
    // MAC): no command goes to it while there are any.
    struct Place
    {
        QString interfaceName;
        QString sender;
    };
    std::vector<Place> elsewhere;
};

} // namespace netvora
