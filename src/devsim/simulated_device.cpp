// Builds a simulated device's record and answers from its settings, and carries out the tool's
// commands on it.

#include "devsim/simulated_device.h"

#include "core/protocol/packets.h"

#include <algorithm>
#include <string_view>

namespace netvora {
namespace {

// Bytes that no field covers get a value that changes with every offset, so that a receiver
// storing a fragment one byte off is caught by comparing bytes.
std::uint8_t FillerByte(int offset)
{
    // (offset * 31 + 7) mod 256: offset 0 gives 7, offset 1 gives 38, and offset 9 gives 286 &
    // 0xFF = 30. Because 31 is odd, neighbouring offsets never share a value, and any 256
    // consecutive offsets all differ.
    return static_cast<std::uint8_t>((offset * 31 + 7) & 0xFF);
}

// Writes exactly size bytes: the text, then zero padding, so "ab" with size 4 gives 'a', 'b', 0,
// 0. Longer text is cut off at size with no terminator. offset + size must lie inside the buffer.
template <typename Buffer>
void PutText(Buffer &buffer, int offset, int size, const std::string &text)
{
    for (int i = 0; i < size; ++i) {
        buffer[offset + i] =
            i < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[i]) : 0;
    }
}

// The number of bytes copied is the source's full length, so offset plus that length must fit in
// the buffer.
template <typename Buffer, typename Bytes>
void PutBytes(Buffer &buffer, int offset, const Bytes &bytes)
{
    std::copy(bytes.begin(), bytes.end(), buffer.begin() + offset);
}

// Little-endian: 0x1F90 is stored as 0x90, then 0x1F.
template <typename Buffer> void PutWord(Buffer &buffer, int offset, std::uint16_t value)
{
    buffer[offset] = static_cast<std::uint8_t>(value & 0xFF); // low byte first
    buffer[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Field offsets are relative to the block's start. Two fields are stored with a bias, so a value
// below the bias wraps through the uint8_t cast: dataBits 4 becomes 255.
void PutPortBlock(DeviceRecord &record, int block, const SerialPortSettings &port,
                  std::uint16_t tcpPort)
{
    PutWord(record, block + kPortTcpUdpPort, tcpPort);
    record[block + kPortConnectionMode] = port.connectionMode;
    record[block + kPortBaudRate] = port.baudIndex;
    // Stored as dataBits - 5: 8 data bits are written as 3.
    record[block + kPortDataBits] = static_cast<std::uint8_t>(port.dataBits - 5);
    record[block + kPortStopBits] = port.stopBits;
    record[block + kPortParity] = port.parity;
    record[block + kPortFlowControl] = port.flowControl;
    PutBytes(record, block + kPortRemoteIp, port.remoteIp);
    PutWord(record, block + kPortSerialTimeout, port.serialTimeout);
    record[block + kPortAliveTimeout] = port.aliveTimeout;
    record[block + kPortSerialMode] = port.portMode;
    record[block + kPortFirstDelimiter] = port.delimiter1;
    record[block + kPortSecondDelimiter] = port.delimiter2;
    PutWord(record, block + kPortForceTransmit, port.forceTransmit);
    record[block + kPortConnectionAt] = port.connectAt;
    // Stored as maxConnections - 1: one connection is written as 0.
    record[block + kPortMaxConnections] = static_cast<std::uint8_t>(port.maxConnections - 1);
}

void PutFragmentHeader(DeviceRecord &record, int fragment, const MacAddress &mac)
{
    // Fragment() sends slices of m_record, so each fragment's header has to be written into the
    // record at that fragment's own place.
    const int offset = kFragmentPlacements[fragment].recordOffset;
    record[offset + kFragmentTagOffset] = kSegmentedKindTag;
    PutBytes(record, offset + kFragmentMacOffset, mac);
    record[offset + kFragmentNumberOffset] = static_cast<std::uint8_t>(fragment);
}

// Copies count bytes from one buffer's offset to another's.
template <typename To, typename From>
void CopyField(To &to, int toOffset, const From &from, int fromOffset, int count)
{
    // Copies with no bounds check; both ranges must lie inside their buffers.
    std::copy_n(from.begin() + fromOffset, count, to.begin() + toOffset);
}

// Copied without a terminator directly after the fragment header in Acknowledgement().
constexpr std::string_view kAcknowledgementWord = "Receivec";
// The acknowledgement's bytes after the word stay zero.
constexpr int kAcknowledgementSize = 16;

// Where the fields of an adapter record live in the segmented record (offset there, offset in
// the adapter record, size).
struct AdapterFieldPlace
{
    int recordOffset;
    int adapterOffset;
    int size;
};

// Used in both directions: AdapterRecordOf copies record to adapter, and ApplyAdapterUpdate copies
// adapter to saved record. A change to a row therefore changes both. Each size is the adapter's
// size, so only that many bytes of the record's field move.
constexpr AdapterFieldPlace kAdapterFieldPlaces[] = {
    {kServerNameOffset, kAdapterServerNameOffset, kAdapterTextSize},
    {kHardwareSerialOffset, kAdapterHardwareSerialOffset, kAdapterTextSize},
    {kModelNumberOffset, kAdapterModelNumberOffset, kAdapterTextSize},
    {kAdapterCompanyNameOffset, kAdapterRecordCompanyOffset, kAdapterCompanyNameSize},
    {kPasswordOffset, kAdapterPasswordOffset, kAdapterTextSize},
    {kIpAddressOffset, kAdapterIpAddressOffset, kIpv4Size},
    {kNetmaskOffset, kAdapterNetmaskOffset, kIpv4Size},
    {kGatewayOffset, kAdapterGatewayOffset, kIpv4Size},
};

// Adapter record bytes 14..31 and 124..171 belong to no field; the adapter keeps a fixed pattern
// there, which the tool has to send back unchanged.
constexpr int kAdapterOpenBytes[][2] = {{14, 32}, {124, kAdapterChecksumOffset}};

} // namespace

std::string DeviceLabel(const SimulatedDevice &device)
{
    // The name and MAC come from the settings, not the record, so writes and adapter updates never
    // change the label.
    return device.Settings().name + " " + MacText(device.Mac());
}

const char *StateText(DeviceState state)
{
    switch (state) {
    case DeviceState::Running:
        return "running";
    case DeviceState::Restarting:
        return "restarting";
    case DeviceState::Off:
        return "not switched on yet";
    case DeviceState::Silent:
        break;
    }
    // Silent and any value outside the four cases both end up here.
    return "silent after reset";
}

bool IsAdapterQuery(std::span<const std::uint8_t> bytes)
{
    // Needs the exact size, the access tag at the start, and zero in every later byte, so a record
    // with any field set is not taken as a query.
    if (bytes.size() != kAdapterRecordSize ||
        !std::equal(kAdapterAccessTag.begin(), kAdapterAccessTag.end(), bytes.begin()))
        return false;
    return std::all_of(bytes.begin() + kAdapterAccessTag.size(), bytes.end(),
                       [](std::uint8_t b) { return b == 0; });
}

bool IsAdapterUpdate(std::span<const std::uint8_t> bytes)
{
    // The MAC and the checksum are checked later, in ApplyAdapterUpdate.
    return bytes.size() == kAdapterRecordSize &&
           std::equal(kAdapterUpdateWord.begin(), kAdapterUpdateWord.end(), bytes.begin());
}

std::uint8_t AdapterRecordChecksum(std::span<const std::uint8_t> record)
{
    unsigned sum = 0;
    // The checksum byte itself is excluded, so the sum can be stored at its offset and checked
    // again. A shorter span stops at its end. Bytes 0x80 and 0x90 give 0x110, stored as 0x10.
    for (std::size_t i = 0; i < record.size() && i < std::size_t(kAdapterChecksumOffset); ++i)
        sum += record[i];
    return static_cast<std::uint8_t>(sum & 0xFF);
}

SimulatedDevice::SimulatedDevice(DeviceSettings settings) : m_settings(std::move(settings))
{
    // The record must be built before the short reply, which copies from it. m_saved starts equal
    // to it, so a restart with no write brings back the same record.
    BuildRecord();
    m_saved = m_record;
    BuildShortReply();
    // Stays Off until SwitchOn; other states are never changed to Off here.
    if (!m_settings.silentUntilResetOf.empty())
        m_state = DeviceState::Off;
}

// Reads the running record, so an accepted write shows here only after FinishRestart.
Ipv4Bytes SimulatedDevice::Ip() const
{
    Ipv4Bytes ip{};
    CopyField(ip, 0, m_record, kIpAddressOffset, kIpv4Size);
    return ip;
}

Ipv4Bytes SimulatedDevice::Netmask() const
{
    Ipv4Bytes netmask{};
    CopyField(netmask, 0, m_record, kNetmaskOffset, kIpv4Size);
    return netmask;
}

// The tool copies the identifier from bytes 70..75 of the record it holds. For a device answering
// in short form that record is the short reply, where those bytes are the gateway and the first
// two IPv6 bytes.
DeviceIdentifier SimulatedDevice::Identifier() const
{
    DeviceIdentifier identifier{};
    if (m_settings.reply.form == AnswerForm::ShortReply)
        CopyField(identifier, 0, m_shortReply, kDeviceIdentifierOffset, kDeviceIdentifierSize);
    else
        CopyField(identifier, 0, m_record, kDeviceIdentifierOffset, kDeviceIdentifierSize);
    return identifier;
}

void SimulatedDevice::BuildRecord()
{
    const DeviceSettings &s = m_settings;
    // Runs while m_record is still all zero. Filler goes in first so the field writes below
    // overwrite it; with fillUnused off, uncovered bytes stay zero.
    if (s.fillUnused) {
        for (int offset = 0; offset < kFilledRecordEnd; ++offset)
            m_record[offset] = FillerByte(offset);
    }
    for (int fragment = 0; fragment < kFragmentCount; ++fragment)
        PutFragmentHeader(m_record, fragment, s.mac);

    m_record[kDhcpOffset] = s.dhcp;
    PutText(m_record, kServerNameOffset, kTextFieldSize, s.serverName);
    PutText(m_record, kHardwareSerialOffset, kTextFieldSize, s.serialNumber);
    PutText(m_record, kPasswordOffset, kTextFieldSize, s.password);
    PutBytes(m_record, kIpAddressOffset, s.ip);
    PutBytes(m_record, kNetmaskOffset, s.netmask);
    PutBytes(m_record, kGatewayOffset, s.gateway);
    PutBytes(m_record, kDeviceIdentifierOffset, s.identifier);
    m_record[kSerialPortNumberOffset] = s.serialPortNumber;
    m_record[kProtocolOffset] = s.protocol;
    PutText(m_record, kCompanyNameOffset, kCompanyNameSize, s.company);
    PutText(m_record, kModelNumberOffset, kTextFieldSize, s.model);
    PutText(m_record, kHardwareIdOffset, kTextFieldSize, s.hardwareId);
    PutText(m_record, kMakerSerialOffset, kTextFieldSize, s.makerSerial);
    // The first block gets tcpPort as set and the second gets tcpPort + 1, e.g. 4001 and 4002. A
    // tcpPort of 65535 wraps the second to 0 through the uint16_t cast.
    PutPortBlock(m_record, kFirstPortBlockOffset, s.port, s.port.tcpPort);
    // The second port has the same settings on the next TCP port, as two-port modules ship.
    PutPortBlock(m_record, kSecondPortBlockOffset, s.port,
                 static_cast<std::uint16_t>(s.port.tcpPort + 1));

    PutText(m_record, kFirmwareVersionOffset, kFirmwareVersionSize, s.firmware);
    PutText(m_record, kFirmwareDateOffset, kFirmwareDateSize, s.firmwareDate);
    m_record[kLinkInStatusOffset] = s.linkIn;
    m_record[kLinkOutStatusOffset] = s.linkOut;
    m_record[kPortStatusOffset] = s.portStatus;
}

// The short reply shows the running record's fields, so that a device answering in short form
// shows a written record as one answering with fragments does. The check code and the IPv6
// fields exist in the short reply only.
void SimulatedDevice::BuildShortReply()
{
    const DeviceSettings &s = m_settings;
    // The check code, the MAC and the IPv6 fields come from the settings, so no write changes
    // them. The other fields are copied from m_record, so this must run again after m_record
    // changes.
    PutText(m_shortReply, kCompactCheckCodeOffset, kCompactCheckCodeSize, s.checkCode);
    CopyField(m_shortReply, kCompactHardwareIdOffset, m_record, kHardwareIdOffset, kTextFieldSize);
    CopyField(m_shortReply, kCompactSerialOffset, m_record, kHardwareSerialOffset, kTextFieldSize);
    CopyField(m_shortReply, kCompactServerNameOffset, m_record, kServerNameOffset, kTextFieldSize);
    PutBytes(m_shortReply, kCompactMacAddressOffset, s.mac);
    CopyField(m_shortReply, kCompactIpv4AddressOffset, m_record, kIpAddressOffset, kIpv4Size);
    CopyField(m_shortReply, kCompactIpv4NetmaskOffset, m_record, kNetmaskOffset, kIpv4Size);
    CopyField(m_shortReply, kCompactIpv4GatewayOffset, m_record, kGatewayOffset, kIpv4Size);
    PutBytes(m_shortReply, kCompactIpv6AddressOffset, s.ipv6);
    PutBytes(m_shortReply, kCompactIpv6NetmaskOffset, s.ipv6Netmask);
    PutBytes(m_shortReply, kCompactIpv6GatewayOffset, s.ipv6Gateway);
}

Datagram SimulatedDevice::Fragment(int number) const
{
    // .at() throws std::out_of_range for a number outside the placement table. The datagram is
    // replyBytes long, starting at the fragment's header.
    const FragmentPlacement placement = kFragmentPlacements.at(static_cast<std::size_t>(number));
    const auto begin = m_record.begin() + placement.recordOffset;
    return Datagram(begin, begin + placement.replyBytes);
}

std::vector<bool> SimulatedDevice::TakeAnswerLosses(std::size_t datagrams)
{
    std::vector<bool> lost(datagrams, false);
    // Every call counts; only the first lostAnswers answers lose anything. Positions are in
    // sending order, so with ReversedFragments position 0 is fragment 2. Example: lostAnswers 2
    // and lostParts {1} lose position 1 in answers 1 and 2, and nothing after that. An empty
    // lostParts loses every datagram of those answers.
    if (++m_answersGiven > m_settings.lostAnswers)
        return lost;
    for (std::size_t position = 0; position < datagrams; ++position) {
        lost[position] = m_settings.lostParts.empty() ||
                         std::ranges::find(m_settings.lostParts, static_cast<int>(position)) !=
                             m_settings.lostParts.end();
    }
    return lost;
}

std::vector<Datagram> SimulatedDevice::DiscoveryAnswer() const
{
    std::vector<Datagram> answer;
    switch (m_settings.reply.form) {
    case AnswerForm::Fragments:
        answer = {Fragment(0), Fragment(1), Fragment(2)};
        break;
    case AnswerForm::ShortReply:
        answer = {Datagram(m_shortReply.begin(), m_shortReply.end())};
        break;
    case AnswerForm::Fragment0Only:
        answer = {Fragment(0)};
        break;
    case AnswerForm::ReversedFragments:
        answer = {Fragment(2), Fragment(1), Fragment(0)};
        break;
    }
    if (m_settings.reply.duplicate) {
        // The size is taken before appending, so a duplicated Fragments answer is 0, 1, 2, 0, 1,
        // 2.
        const std::size_t once = answer.size();
        for (std::size_t i = 0; i < once; ++i)
            answer.push_back(answer[i]);
    }
    return answer;
}

void SimulatedDevice::ClearConfigBuffer()
{
    m_cleared = true;
    // Dropping the kept half makes a following CompleteWrite return NoFirstHalf.
    m_firstWrite.clear();
}

void SimulatedDevice::KeepFirstWrite(std::span<const std::uint8_t> first)
{
    m_firstWrite.assign(first.begin(), first.end());
}

WriteOutcome SimulatedDevice::CompleteWrite(std::span<const std::uint8_t> second)
{
    if (m_firstWrite.empty())
        return WriteOutcome::NoFirstHalf;
    // The moved-from vector is cleared so that it reliably reads as "none kept", whatever the
    // outcome.
    const Datagram first = std::move(m_firstWrite);
    m_firstWrite.clear();
    if (ParseRecordWrite(first, second, m_saved)) {
        m_cleared = false;
        return WriteOutcome::Accepted;
    }
    // BadChecksum is reported only when the second datagram is long enough to hold the checksum
    // byte and that byte differs. A shorter datagram counts as Inconsistent.
    const bool checksumWrong =
        second.size() > std::size_t(kSecondWriteChecksumOffset) &&
        second[kSecondWriteChecksumOffset] != RecordWriteChecksum(first, second);
    return checksumWrong ? WriteOutcome::BadChecksum : WriteOutcome::Inconsistent;
}

Datagram SimulatedDevice::Acknowledgement() const
{
    Datagram ack(kAcknowledgementSize, 0);
    // Has the same header layout as fragment 0: the tag, this device's MAC, then number 0.
    ack[kFragmentTagOffset] = kSegmentedKindTag;
    PutBytes(ack, kFragmentMacOffset, m_settings.mac);
    ack[kFragmentNumberOffset] = 0;
    std::copy(kAcknowledgementWord.begin(), kAcknowledgementWord.end(),
              ack.begin() + kFragmentHeaderSize);
    return ack;
}

void SimulatedDevice::BeginRestart()
{
    m_state = DeviceState::Restarting;
    // The kept first half is dropped, so a write split across a reset can never complete.
    m_firstWrite.clear();
}

bool SimulatedDevice::FinishRestart()
{
    // Neither record is touched; the device stays Silent until a later BeginRestart.
    if (m_settings.silentAfterReset) {
        m_state = DeviceState::Silent;
        return false;
    }
    if (m_settings.keepsOldRecord)
        m_saved = m_record; // what was written and acknowledged is lost
    // The short reply is rebuilt after this assignment because it copies from m_record.
    m_record = m_saved;
    BuildShortReply();
    m_cleared = false;
    m_state = DeviceState::Running;
    return true;
}

void SimulatedDevice::SwitchOn()
{
    // A device that is restarting or silent is left as it is.
    if (m_state == DeviceState::Off)
        m_state = DeviceState::Running;
}

AdapterRecord SimulatedDevice::AdapterRecordOf(const DeviceRecord &record, std::uint8_t tag) const
{
    // The fields start at zero. The open ranges get filler computed from the adapter offset, so
    // {14, 32} fills bytes 14 to 31. The checksum is written last because it covers every byte
    // before it.
    AdapterRecord adapter{};
    adapter[kAdapterWordOffset] = tag;
    PutBytes(adapter, kAdapterRecordMacOffset, m_settings.mac);
    for (const auto &[begin, end] : kAdapterOpenBytes) {
        for (int offset = begin; offset < end; ++offset)
            adapter[offset] = FillerByte(offset);
    }
    for (const AdapterFieldPlace &place : kAdapterFieldPlaces)
        CopyField(adapter, place.adapterOffset, record, place.recordOffset, place.size);
    adapter[kAdapterChecksumOffset] = AdapterRecordChecksum(adapter);
    return adapter;
}

AdapterRecord SimulatedDevice::AdapterAnswer() const
{
    return AdapterRecordOf(m_record, kAdapterAnswerTag);
}

AdapterRecord SimulatedDevice::AdapterUpdateAnswer() const
{
    // Built from the saved record, so it shows an accepted update before the restart makes it the
    // running record.
    return AdapterRecordOf(m_saved, kAdapterUpdatedTag);
}

AdapterUpdateOutcome SimulatedDevice::ApplyAdapterUpdate(std::span<const std::uint8_t> update)
{
    // IsAdapterUpdate is checked first and short-circuits, so the record is known to have its full
    // size before the MAC bytes are read.
    if (!IsAdapterUpdate(update) || !std::equal(m_settings.mac.begin(), m_settings.mac.end(),
                                                update.begin() + kAdapterRecordMacOffset))
        return AdapterUpdateOutcome::OtherDevice;
    if (update[kAdapterChecksumOffset] != AdapterRecordChecksum(update))
        return AdapterUpdateOutcome::BadChecksum;
    // Only the saved record changes; the running record and the answers keep their old values
    // until FinishRestart. Bytes in the open ranges are ignored.
    for (const AdapterFieldPlace &place : kAdapterFieldPlaces)
        CopyField(m_saved, place.recordOffset, update, place.adapterOffset, place.size);
    // The adapter's company name is 16 bytes; the rest of the record's field is emptied so that
    // no tail of the old name shows.
    std::fill_n(m_saved.begin() + kAdapterCompanyPaddingOffset, kAdapterCompanyPaddingSize, 0);
    return AdapterUpdateOutcome::Accepted;
}

} // namespace netvora
