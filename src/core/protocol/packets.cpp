// The datagrams the tool sends to the devices, built byte by byte, and the device-side parsers
// that recognise them again.

#include "core/protocol/packets.h"

#include "core/protocol/byte_reader.h"
#include "core/settings/whole_number.h"

#include <algorithm>
#include <array>

namespace netvora {

namespace {

// Builds the datagrams the tool sends to devices (discovery request, command and setbaud packets,
// and the two-datagram record write) and parses them back the way a device would. A table indexed
// by each CommandKind's number gives the kind's endpoint, remote port source, ports and failure
// text. The record write copies two bodies of the record into two datagrams, stamps serial port
// blocks into the first, and puts a byte sum of both bodies into the second. ParseRecordWrite
// checks the numbers, identifiers and that sum before copying the bodies back. RecordAsWritten and
// StampedRanges run a record through this build and parse to find the bytes the write itself
// changes.
constexpr int kFirstKindNumber = 0;
constexpr int kLastKindNumber = 8;

// Indexed by the kind's number.
constexpr std::array<CommandKindInfo, kLastKindNumber + 1> kCommandKinds = {{
    {CommandKind::DiscoverBroadcast, Endpoint::UDP8888, RemotePortSource::PortField, 0,
     kBroadcastSearchLocalPort, "C0:Failed to initial UDP connection! Please retry again."},
    {CommandKind::DiscoverDirect, Endpoint::UDP8888, RemotePortSource::Fixed, kCommandPort,
     kDirectSearchLocalPort, "C1:Failed to initial UDP connection! Please retry again."},
    {CommandKind::ResetDevice, Endpoint::UDP8890, RemotePortSource::Fixed, kCommandPort,
     kResetLocalPort, "C2:Failed to initial UDP connection! Please retry again."},
    {CommandKind::ClearConfigBuffer, Endpoint::UDP8890, RemotePortSource::Fixed, kCommandPort,
     kClearBufferLocalPort, "C3:Failed to initial UDP connection! Please retry again."},
    // The record write's message is numbered C5; there is no C4.
    {CommandKind::WriteRecord, Endpoint::UDP8890, RemotePortSource::Fixed, kCommandPort,
     kRecordWriteLocalPort, "C5:Failed to initial UDP connection! Please retry again."},
    {CommandKind::NoCommand, Endpoint::None, RemotePortSource::None, 0, 0, ""},
    {CommandKind::SetBaud, Endpoint::TCP5300Cmd, RemotePortSource::Connected, 0, 0, ""},
    {CommandKind::AdapterQuery, Endpoint::UDPsck, RemotePortSource::None, 0, 0, ""},
    {CommandKind::AdapterUpdate, Endpoint::UDPsck, RemotePortSource::None, 0, 0, ""},
}};

// The setbaud tail follows the command word: 0x0A, then 0x01, then zeros. ParseCommandPacket looks
// for this same pair to tell a setbaud packet from a plain command.
constexpr std::uint8_t kSetBaudLineFeed = 0x0A;
constexpr std::uint8_t kSetBaudOne = 0x01;
constexpr int kSetBaudTailOffset = kCommandWordOffset + kCommandWordSize; // 58
// The checksum is the byte sum reduced modulo 256, which is the low byte of the sum.
constexpr int kChecksumModulus = 256;

// The record write copies record offset r to datagram offset r + this (first datagram).
constexpr int kFirstWriteShift = kRecordWriteBodyOffset - kWriteBody0Offset;
// Port block offsets are given within the record, so they get the same shift as the body.
// StampPortBlocks therefore writes over the copied body bytes of the first datagram.
constexpr int kFirstBlockInWrite = kFirstPortBlockOffset + kFirstWriteShift;   // 197
constexpr int kSecondBlockInWrite = kSecondPortBlockOffset + kFirstWriteShift; // 309
constexpr int kPortNumberSize = 2;
// The port-number repeats lie inside the second block, at its repeat offset.
constexpr int kRepeatInWrite = kSecondBlockInWrite + kPortNumberRepeatOffset; // 397

// The second port block ends inside the first datagram, so StampPortBlocks stays within its 1031
// bytes.
static_assert(kFirstWriteSize == 1031 && kSecondWriteSize == 1007);
static_assert(kSecondBlockInWrite + kPortBlockSize <= kFirstWriteSize);

// No terminator is written; the zero bytes already in the packet end the text.
void PutText(Bytes &packet, std::size_t offset, std::string_view text)
{
    std::copy(text.begin(), text.end(), packet.begin() + offset);
}

std::uint8_t LowByte(std::uint16_t value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

std::uint8_t HighByte(std::uint16_t value)
{
    return static_cast<std::uint8_t>(value >> 8);
}

// A datagram shorter than the signature yields no slice and fails the test.
bool StartsWithSignature(const ByteReader &reader)
{
    const auto signature = reader.Slice(0, kSignatureSize);
    return signature && std::equal(signature->begin(), signature->end(), kProtocolSignature.begin(),
                                   kProtocolSignature.end());
}

bool AllZero(std::span<const std::uint8_t> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// Signature, the two zero bytes, ident block, device identifier and command word: the part the
// command packet and the setbaud packet share.
Bytes CommandHead(std::size_t size, const IdentBlockBytes &identBlock, const DeviceRecord &record,
                  std::string_view commandWord)
{
    Bytes packet(size, 0);
    PutText(packet, 0, kProtocolSignature);
    // The ident block is copied whole. The identifier is taken from the record at
    // kDeviceIdentifierOffset.
    std::copy(identBlock.begin(), identBlock.end(), packet.begin() + kCommandIdentBlockOffset);
    std::copy_n(record.begin() + kDeviceIdentifierOffset, kDeviceIdentifierSize,
                packet.begin() + kCommandIdentifierOffset);
    // A word longer than kCommandWordSize is cut; a shorter one is padded by the packet's zero
    // bytes.
    PutText(packet, kCommandWordOffset, commandWord.substr(0, kCommandWordSize));
    return packet;
}

Bytes RecordWriteHead(std::size_t size, const DeviceRecord &record, std::uint8_t number)
{
    Bytes datagram(size, 0);
    PutText(datagram, 0, kProtocolSignature);
    // The marker follows the signature and the next byte stays zero; RecordWriteDatagramNumber
    // requires both.
    datagram[kSignatureSize] = kRecordWriteMarker;
    std::copy_n(record.begin() + kDeviceIdentifierOffset, kDeviceIdentifierSize,
                datagram.begin() + kRecordWriteIdentifierOffset);
    datagram[kRecordWriteNumberOffset] = number;
    return datagram;
}

// Port 1 always reads 4000. A device with more than one port also gets a second block: a copy
// of the first with port 4001, then four copies of port 1's number at block offsets 88..95
// (written after the copy, so they win over it).
void StampPortBlocks(Bytes &first, std::uint8_t serialPortNumber)
{
    first[kFirstBlockInWrite] = LowByte(kFirstSerialPortNumber);
    first[kFirstBlockInWrite + 1] = HighByte(kFirstSerialPortNumber);
    // A single-port device gets only the first block stamped.
    if (serialPortNumber == kSinglePortDevice) {
        return;
    }
    first[kSecondBlockInWrite] = LowByte(kSecondSerialPortNumber);
    first[kSecondBlockInWrite + 1] = HighByte(kSecondSerialPortNumber);
    // The rest of the first block after its 2-byte port number is copied, so the second block
    // differs from the first only in its port number.
    std::copy_n(first.begin() + kFirstBlockInWrite + kPortNumberSize,
                kPortBlockSize - kPortNumberSize,
                first.begin() + kSecondBlockInWrite + kPortNumberSize);
    // Each repeat is 2 bytes: i = 0 writes 397..398, i = 1 writes 399..400, and so on.
    for (int i = 0; i < kPortNumberRepeatCount; ++i) {
        const int at = kRepeatInWrite + i * kPortNumberSize;
        first[at] = first[kFirstBlockInWrite];
        first[at + 1] = first[kFirstBlockInWrite + 1];
    }
}

std::optional<DeviceIdentifier> IdentifierAt(const ByteReader &reader, std::size_t offset)
{
    const auto bytes = reader.Slice(offset, kDeviceIdentifierSize);
    if (!bytes) {
        return std::nullopt;
    }
    DeviceIdentifier identifier{};
    std::copy(bytes->begin(), bytes->end(), identifier.begin());
    return identifier;
}

} // namespace

std::optional<CommandKind> CommandKindFromNumber(std::int16_t number)
{
    // Numbers 0..8 map straight onto the enum, in the table's order: 5 gives NoCommand, while 9 or
    // -1 gives nothing.
    if (number < kFirstKindNumber || number > kLastKindNumber) {
        return std::nullopt;
    }
    return static_cast<CommandKind>(number);
}

const CommandKindInfo &CommandKindDetails(CommandKind kind)
{
    // at() throws std::out_of_range for a kind beyond the table instead of reading past it.
    return kCommandKinds.at(static_cast<std::size_t>(kind));
}

std::optional<std::int16_t> RemotePortFromText(std::string_view text)
{
    // Whatever ParseWholeNumber rejects gives no port.
    return ParseWholeNumber(text);
}

Bytes BuildDiscoveryRequest(CommandKind kind, std::int16_t remotePort)
{
    if (kind != CommandKind::DiscoverBroadcast && kind != CommandKind::DiscoverDirect) {
        return {};
    }
    // A direct search always sends the signature. A broadcast sends it only when the remote port
    // is the discovery or the command port; otherwise it sends the lone zero byte.
    const bool listeningPort = remotePort == kDiscoveryPort || remotePort == kCommandPort;
    const std::string_view text =
        kind == CommandKind::DiscoverDirect || listeningPort ? kProtocolSignature : "";
    // The request is its text and a closing 0x00, so an empty text leaves a lone zero byte.
    Bytes request(text.size() + 1, 0);
    PutText(request, 0, text);
    return request;
}

bool IsDiscoveryRequest(std::span<const std::uint8_t> bytes)
{
    const ByteReader reader(bytes);
    // The request must be exactly the signature followed by one zero byte.
    return reader.size() == kDiscoveryRequestSize && StartsWithSignature(reader) &&
           reader.At(kSignatureSize) == 0;
}

Bytes BuildCommandPacket(const IdentBlockBytes &identBlock, const DeviceRecord &record,
                         std::string_view commandWord)
{
    return CommandHead(kCommandPacketSize, identBlock, record, commandWord);
}

Bytes BuildSetBaudPacket(const IdentBlockBytes &identBlock, const DeviceRecord &record)
{
    Bytes packet = CommandHead(kSetBaudPacketSize, identBlock, record, kSetBaudWord);
    // The tail takes offsets 58 and 59; the rest of the packet stays zero.
    packet[kSetBaudTailOffset] = kSetBaudLineFeed;
    packet[kSetBaudTailOffset + 1] = kSetBaudOne;
    return packet;
}

std::optional<ReceivedCommand> ParseCommandPacket(std::span<const std::uint8_t> bytes)
{
    const ByteReader reader(bytes);
    // Only the two packet sizes are accepted; any other length is not a command.
    if (reader.size() != kCommandPacketSize && reader.size() != kSetBaudPacketSize) {
        return std::nullopt;
    }
    if (!StartsWithSignature(reader) || reader.At(kSignatureSize) != 0 ||
        reader.At(kSignatureSize + 1) != 0) {
        return std::nullopt;
    }
    const auto ident = reader.Slice(kCommandIdentBlockOffset, kIdentBlockSize);
    const auto identifier = IdentifierAt(reader, kCommandIdentifierOffset);
    const auto word = reader.Slice(kCommandWordOffset, kCommandWordSize);
    // The tail runs from offset 58 to the packet's end. For a plain command packet it must be all
    // zero.
    const auto tail = reader.Slice(kSetBaudTailOffset, reader.size() - kSetBaudTailOffset);
    if (!ident || !identifier || !word || !tail) {
        return std::nullopt;
    }
    ReceivedCommand command{};
    std::copy(ident->begin(), ident->end(), command.identBlock.begin());
    command.identifier = *identifier;
    // The command word ends at its first zero byte. Every byte after that inside the word field
    // must also be zero, so a zero followed by a stray letter is rejected.
    const auto wordEnd = std::find(word->begin(), word->end(), 0);
    command.commandWord.assign(word->begin(), wordEnd);
    if (!AllZero(std::span(wordEnd, word->end()))) {
        return std::nullopt;
    }
    // The tail tells the two packet kinds apart: one zero byte, or 0x0A 0x01 and four zeros
    // behind "setbaud".
    if (reader.size() == kCommandPacketSize) {
        return AllZero(*tail) ? std::optional(command) : std::nullopt;
    }
    const bool setBaudTail =
        (*tail)[0] == kSetBaudLineFeed && (*tail)[1] == kSetBaudOne && AllZero(tail->subspan(2));
    // A setbaud-sized packet counts only when its word is the setbaud word.
    if (!setBaudTail || command.commandWord != kSetBaudWord) {
        return std::nullopt;
    }
    return command;
}

RecordWriteDatagrams BuildRecordWrite(const DeviceRecord &record)
{
    RecordWriteDatagrams write;
    write.first = RecordWriteHead(kFirstWriteSize, record, kFirstWriteNumber);
    std::copy_n(record.begin() + kWriteBody0Offset, kWriteBody0Size,
                write.first.begin() + kRecordWriteBodyOffset);
    // Stamping comes after the body copy so that its bytes overwrite the copied ones.
    StampPortBlocks(write.first, record[kSerialPortNumberOffset]);

    write.second = RecordWriteHead(kSecondWriteSize, record, kSecondWriteNumber);
    std::copy_n(record.begin() + kWriteBody1Offset, kWriteBody1Size,
                write.second.begin() + kRecordWriteBodyOffset);
    // The checksum is computed once both bodies and the stamps are in place, so it covers the
    // stamped values.
    write.second[kSecondWriteChecksumOffset] = RecordWriteChecksum(write.first, write.second);
    return write;
}

std::uint8_t RecordWriteChecksum(std::span<const std::uint8_t> first,
                                 std::span<const std::uint8_t> second)
{
    const ByteReader firstReader(first);
    const ByteReader secondReader(second);
    const auto body0 = firstReader.Slice(kRecordWriteBodyOffset, kWriteBody0Size);
    const auto body1 = secondReader.Slice(kRecordWriteBodyOffset, kWriteBody1Size);
    // Wide enough for 1974 bytes of 255; a 16-bit sum would overflow.
    std::uint32_t sum = 0;
    for (const auto &body : {body0, body1}) {
        // A body that the datagram is too short to hold adds nothing to the sum. ParseRecordWrite
        // rejects such datagrams beforehand through the size check.
        if (body) {
            for (const std::uint8_t byte : *body) {
                sum += byte;
            }
        }
    }
    // For example, a sum of 1000 gives 1000 % 256 = 232.
    return static_cast<std::uint8_t>(sum % kChecksumModulus);
}

std::optional<int> RecordWriteDatagramNumber(std::span<const std::uint8_t> bytes)
{
    const ByteReader reader(bytes);
    if (!StartsWithSignature(reader) || reader.At(kSignatureSize) != kRecordWriteMarker ||
        reader.At(kSignatureSize + 1) != 0) {
        return std::nullopt;
    }
    const auto number = reader.At(kRecordWriteNumberOffset);
    // The number and the size must match together: a datagram numbered as the first but with the
    // second's size gives nothing.
    if (number == kFirstWriteNumber && reader.size() == kFirstWriteSize) {
        return kFirstWriteNumber;
    }
    if (number == kSecondWriteNumber && reader.size() == kSecondWriteSize) {
        return kSecondWriteNumber;
    }
    return std::nullopt;
}

DeviceRecord RecordAsWritten(const DeviceRecord &record)
{
    DeviceRecord written = record;
    const RecordWriteDatagrams write = BuildRecordWrite(record);
    // Only the two body ranges are overwritten. Bytes outside them keep the record's own values.
    ParseRecordWrite(write.first, write.second, written);
    return written;
}

std::vector<RecordRange> DifferingRanges(const DeviceRecord &a, const DeviceRecord &b, int first,
                                         int last)
{
    std::vector<RecordRange> ranges;
    for (int i = first; i <= last; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (a[at] == b[at])
            continue;
        // Adjacent differing bytes extend the last range. Differences at 3, 4, 5 and 9 give the
        // ranges {3,5} and {9,9}.
        if (!ranges.empty() && ranges.back().last == i - 1)
            ranges.back().last = i;
        else
            ranges.push_back({i, i});
    }
    return ranges;
}

std::vector<RecordRange> StampedRanges(const DeviceRecord &record)
{
    // The whole record is compared, so the ranges are exactly the bytes the write alters, such as
    // the stamped port blocks.
    return DifferingRanges(RecordAsWritten(record), record, 0, static_cast<int>(record.size()) - 1);
}

std::optional<DeviceIdentifier> ParseRecordWrite(std::span<const std::uint8_t> first,
                                                 std::span<const std::uint8_t> second,
                                                 DeviceRecord &record)
{
    // This checks marker, number and size for both datagrams, and also that they arrive in the
    // right roles.
    if (RecordWriteDatagramNumber(first) != kFirstWriteNumber ||
        RecordWriteDatagramNumber(second) != kSecondWriteNumber) {
        return std::nullopt;
    }
    const ByteReader firstReader(first);
    const ByteReader secondReader(second);
    const auto identifier = IdentifierAt(firstReader, kRecordWriteIdentifierOffset);
    // Both datagrams must carry the same device identifier.
    if (!identifier || IdentifierAt(secondReader, kRecordWriteIdentifierOffset) != identifier) {
        return std::nullopt;
    }
    // The checksum byte must match the recomputed sum, and the byte after it must be zero.
    if (secondReader.At(kSecondWriteChecksumOffset) != RecordWriteChecksum(first, second) ||
        secondReader.At(kSecondWriteChecksumOffset + 1) != 0) {
        return std::nullopt;
    }
    const auto body0 = firstReader.Slice(kRecordWriteBodyOffset, kWriteBody0Size);
    const auto body1 = secondReader.Slice(kRecordWriteBodyOffset, kWriteBody1Size);
    if (!body0 || !body1) {
        return std::nullopt;
    }
    std::copy(body0->begin(), body0->end(), record.begin() + kWriteBody0Offset);
    std::copy(body1->begin(), body1->end(), record.begin() + kWriteBody1Offset);
    return identifier;
}

} // namespace netvora
