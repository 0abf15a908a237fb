// Fuzzes the record write end to end: the two datagrams built from any record are recognised by
// a device, which then holds the record's bodies with the port blocks stamped as sent, and any
// single changed byte in either datagram makes the device refuse the write and keep its record.
//
// Input: a two-byte position and a one-byte xor mask for the changed byte (mask 0: no change),
// then the record (cut to 3001 bytes, zero padded).

#include "core/protocol/packets.h"
#include "core/record/device_record.h"
#include "fuzz_support.h"

#include <algorithm>

namespace netvora {
namespace {

using fuzz::InputReader;

constexpr std::uint8_t kUntouched = 0xA5;

// The record as the device should store it: port 1 reads 4000 and, unless the device has a
// single port, the second block is a copy of the first with port 4001 and four copies of port
// 1's number at block offsets 88..95.
DeviceRecord StampedRecord(const DeviceRecord &record)
{
    DeviceRecord want = record;
    want[174] = 0xA0;
    want[175] = 0x0F;
    if (record[76] != 1) {
        want[286] = 0xA1;
        want[287] = 0x0F;
        std::copy(want.begin() + 176, want.begin() + 286, want.begin() + 288);
        for (int i = 374; i < 382; i += 2) {
            want[i] = 0xA0;
            want[i + 1] = 0x0F;
        }
    }
    return want;
}

bool Written(int offset)
{
    return (offset >= 8 && offset < 1008) || (offset >= 1016 && offset < 1990);
}

} // namespace
} // namespace netvora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace netvora;
    InputReader input(data, size);
    const std::uint16_t position = input.Word();
    const std::uint8_t mask = input.Byte();
    DeviceRecord record{};
    const auto bytes = input.Take(record.size());
    std::copy(bytes.begin(), bytes.end(), record.begin());

    const RecordWriteDatagrams write = BuildRecordWrite(record);
    NETVORA_FUZZ_CHECK(write.first.size() == 1031 && write.second.size() == 1007);
    NETVORA_FUZZ_CHECK(RecordWriteDatagramNumber(write.first) == 1);
    NETVORA_FUZZ_CHECK(RecordWriteDatagramNumber(write.second) == 2);
    NETVORA_FUZZ_CHECK(write.second[1005] == RecordWriteChecksum(write.first, write.second));
    NETVORA_FUZZ_CHECK(write.second[1006] == 0);

    DeviceRecord device;
    device.fill(kUntouched);
    const auto identifier = ParseRecordWrite(write.first, write.second, device);
    NETVORA_FUZZ_CHECK(identifier.has_value());
    NETVORA_FUZZ_CHECK(std::equal(identifier->begin(), identifier->end(),
                                  record.begin() + kDeviceIdentifierOffset));
    const DeviceRecord want = StampedRecord(record);
    for (int i = 0; i < kRecordSize; ++i) {
        NETVORA_FUZZ_CHECK(device[i] == (Written(i) ? want[i] : kUntouched));
    }

    if (mask != 0) {
        Bytes first = write.first;
        Bytes second = write.second;
        const std::size_t at = position % (first.size() + second.size());
        if (at < first.size()) {
            first[at] ^= mask;
        } else {
            second[at - first.size()] ^= mask;
        }
        DeviceRecord refused;
        refused.fill(kUntouched);
        const DeviceRecord before = refused;
        NETVORA_FUZZ_CHECK(!ParseRecordWrite(first, second, refused).has_value());
        NETVORA_FUZZ_CHECK(refused == before);
    }
    return 0;
}
