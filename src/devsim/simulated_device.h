#pragma once
// One simulated device: its configuration record as it reports it, the datagrams it answers
// with, and what the tool's commands do to it: clear buffer, record write, reset and restart,
// and for second-generation adapters the 173-byte adapter record and its update.
//
// A device keeps two records: the running one, which its answers show, and the saved one, which
// writes and adapter updates change. A restart makes the saved record the running one, as a real
// device stores a new configuration and takes it up when it boots.

#include "core/protocol/adapter.h"
#include "core/record/device_record.h"
#include "devsim/device_settings.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace netvora {

using Datagram = std::vector<std::uint8_t>;

enum class DeviceState
{
    Running,    // answers
    Restarting, // silent until its restart delay is over
    Silent,     // restarted with SilentAfterReset: never answers again
    Off,        // SilentUntilResetOf: not switched on until the device it names is reset
};

enum class WriteOutcome
{
    Accepted,
    NoFirstHalf,  // the second datagram came without a kept first one
    BadChecksum,  // the checksum byte does not match the bodies
    Inconsistent, // the halves name different devices, or the closing byte is not 0x00
};

enum class AdapterUpdateOutcome
{
    Accepted,
    OtherDevice, // not an update, or one carrying another MAC address
    BadChecksum,
};

// How the log names a device: its section and MAC address ("Device1 00:1A:2B:3C:4D:01").
class SimulatedDevice;
std::string DeviceLabel(const SimulatedDevice &device);
// "running", "restarting", "silent after reset" or "not switched on yet".
const char *StateText(DeviceState state);

// The tool's 173-byte adapter query: the access tag, every other byte zero.
bool IsAdapterQuery(std::span<const std::uint8_t> bytes);
// A 173-byte adapter record beginning with the update word (checksum not checked).
bool IsAdapterUpdate(std::span<const std::uint8_t> bytes);
// The sum of adapter record bytes 0..171, modulo 256 (the checksum at byte 172).
std::uint8_t AdapterRecordChecksum(std::span<const std::uint8_t> record);

class SimulatedDevice
{
public:
    explicit SimulatedDevice(DeviceSettings settings);

    const DeviceSettings &Settings() const { return m_settings; }
    const MacAddress &Mac() const { return m_settings.mac; }
    bool IsSecondGeneration() const { return m_settings.generation == 2; }

    // Address and netmask of the running record.
    Ipv4Bytes Ip() const;
    Ipv4Bytes Netmask() const;
    // What the device's commands must carry: bytes 70..75 of the record as the tool holds it,
    // the running record's or, for a device answering in short form, the short reply's.
    DeviceIdentifier Identifier() const;

    // The running segmented record (offsets 0..2834 filled) and the 98-byte short reply built
    // from it.
    const DeviceRecord &Record() const { return m_record; }
    const DeviceRecord &SavedRecord() const { return m_saved; }
    const std::array<std::uint8_t, kCompactRecordSize> &ShortReply() const { return m_shortReply; }

    // Record fragment 0, 1 or 2 exactly as sent (1008, 982 or 845 bytes).
    Datagram Fragment(int number) const;

    // The datagrams answering one discovery request, in sending order, as the reply style says.
    std::vector<Datagram> DiscoveryAnswer() const;
    // Counts one more answer to a discovery request and tells which of its datagrams (by
    // position) the segment loses (see DeviceSettings::lostAnswers).
    std::vector<bool> TakeAnswerLosses(std::size_t datagrams);

    // --- Commands --------------------------------------------------------------------------------

    DeviceState State() const { return m_state; }
    bool IsAnswering() const { return m_state == DeviceState::Running; }

    // "clrCfgBuf": the configuration buffer is emptied; a half-received write is dropped.
    void ClearConfigBuffer();
    // Whether "clrCfgBuf" came since the last accepted write or restart.
    bool ConfigBufferCleared() const { return m_cleared; }

    // Keeps record-write datagram 1 until datagram 2 arrives; a newer one replaces it.
    void KeepFirstWrite(std::span<const std::uint8_t> first);
    const Datagram &KeptFirstWrite() const { return m_firstWrite; } // empty: none
    // Checks datagram 2 against the kept datagram 1 and, when both are right, stores their bodies
    // in the saved record. The kept datagram is used up either way.
    WriteOutcome CompleteWrite(std::span<const std::uint8_t> second);

    // The acknowledgement of an accepted write: "P", the MAC address, 0x00, "Receivec".
    Datagram Acknowledgement() const;

    // "reset" (or an adapter update): silent from now until FinishRestart.
    void BeginRestart();
    // The restart delay is over: the saved record becomes the running one, unless the device is
    // set to stay silent. Returns whether the device answers again.
    bool FinishRestart();

    // A device that was off (SilentUntilResetOf) answers from now on, with its configured record.
    void SwitchOn();

    // --- Second-generation adapter exchange ------------------------------------------------------

    // The answer to the adapter query: "A" and zeros, MAC address, the fields of the running
    // record, checksum.
    AdapterRecord AdapterAnswer() const;
    // The answer to an accepted update: the same layout with "U", from the saved record.
    AdapterRecord AdapterUpdateAnswer() const;
    // A record from IsAdapterUpdate: when it carries this device's MAC address and a right
    // checksum, its fields go into the saved record.
    AdapterUpdateOutcome ApplyAdapterUpdate(std::span<const std::uint8_t> update);

private:
    int m_answersGiven = 0; // answers to discovery requests so far
    void BuildRecord();
    void BuildShortReply();
    AdapterRecord AdapterRecordOf(const DeviceRecord &record, std::uint8_t tag) const;

    DeviceSettings m_settings;
    DeviceRecord m_record{};
    DeviceRecord m_saved{};
    std::array<std::uint8_t, kCompactRecordSize> m_shortReply{};
    DeviceState m_state = DeviceState::Running;
    bool m_cleared = false;
    Datagram m_firstWrite; // empty: none kept
};

} // namespace netvora
