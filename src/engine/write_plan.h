#pragma once
// A write planned as a value before anything is sent: the record (or adapter record) the device
// gets, what it will list afterwards, the changes, and the datagrams that carry it; or why it
// may not be written. The window's Update, its simple Save and the command line's writes plan
// the same way, so a value refused in one is refused in the other with the same words.

#include "core/protocol/adapter.h"
#include "core/protocol/found_devices.h"
#include "core/protocol/packets.h"
#include "core/record/device_record.h"
#include "core/record/record_decoder.h"
#include "engine/device_view.h"
#include "engine/journal.h"
#include "net/udp_endpoint.h"

#include <QString>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

namespace netvora {

// Either a value or why there is none (the standard's expected arrives with C++23).
template <typename T, typename E> class Expected
{
public:
    Expected(T value) : m_data(std::in_place_index<0>, std::move(value)) {}
    Expected(E error) : m_data(std::in_place_index<1>, std::move(error)) {}

    bool has_value() const { return m_data.index() == 0; }
    explicit operator bool() const { return has_value(); }
    const T &value() const { return std::get<0>(m_data); }
    const T &operator*() const { return value(); }
    const T *operator->() const { return &value(); }
    const E &error() const { return std::get<1>(m_data); }

private:
    std::variant<T, E> m_data;
};

// One datagram a write would send: where to (address, port, interface) and its bytes.
struct PlannedDatagram
{
    QString what; // "clear", "record write 1/2", "record write 2/2", "reset", "adapter update"
    Destination destination;
    quint16 port = 0;
    std::vector<std::uint8_t> bytes;
};

// Why a write was refused: the slot of a refused value (its message says why), or -1 when the
// device itself may not be written (not found, or its record is not wholly its own).
struct WriteRefusal
{
    int slot = -1;
    QString message;
};

struct WritePlan
{
    DeviceHandle device;
    int row = 0;
    bool adapter = false;  // a second-generation adapter: its adapter update carries the write
    bool compact = false;  // a compact record (11 rows)
    ParameterTexts before; // what the device listed when it was listed (the changes' "old")
    ParameterTexts edited; // what the record lists with the edits
    ParameterTexts wanted; // what the device lists once it took the write
    // Slots that the write itself sets to another text than edited (a record write sends port 1
    // as 4000 and copies the second port block where the record says so).
    std::vector<int> stamped;
    // The record bytes that a record write changes by itself, beyond the edits (empty for an
    // adapter update).
    std::vector<RecordRange> stampedBytes;
    std::vector<SlotChange> changes; // before -> wanted
    DeviceRecord record{};           // the record the table holds once the write is sent
    AdapterRecord adapterRecord{};
    std::vector<PlannedDatagram> datagrams; // in the order they leave
};

using PlannedWrite = Expected<WritePlan, WriteRefusal>;

// The datagrams of a write of row index of the tables, to destination.
std::vector<PlannedDatagram> PlanDatagrams(const FoundDeviceTable &found,
                                           const AdapterTable &adapters, int index,
                                           const Destination &destination);

} // namespace netvora
