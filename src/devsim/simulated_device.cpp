// Builds a simulated device's record and discovery answers from its settings.

#include "devsim/simulated_device.h"

#include <algorithm>

namespace netvora {
namespace {

// Bytes that no field covers get a value that changes with every offset, so that a receiver
// storing a fragment one byte off is caught by comparing bytes.
std::uint8_t FillerByte(int offset)
{
    return static_cast<std::uint8_t>((offset * 31 + 7) & 0xFF);
}

template <typename Buffer>
void PutText(Buffer &buffer, int offset, int size, const std::string &text)
{
    for (int i = 0; i < size; ++i) {
        buffer[offset + i] =
            i < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[i]) : 0;
    }
}

template <typename Buffer, typename Bytes>
void PutBytes(Buffer &buffer, int offset, const Bytes &bytes)
{
    std::copy(bytes.begin(), bytes.end(), buffer.begin() + offset);
}

template <typename Buffer> void PutWord(Buffer &buffer, int offset, std::uint16_t value)
{
    buffer[offset] = static_cast<std::uint8_t>(value & 0xFF); // low byte first
    buffer[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutPortBlock(DeviceRecord &record, int block, const SerialPortSettings &port,
                  std::uint16_t tcpPort)
{
    PutWord(record, block + kPortTcpUdpPort, tcpPort);
    record[block + kPortConnectionMode] = port.connectionMode;
    record[block + kPortBaudRate] = port.baudIndex;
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
    record[block + kPortMaxConnections] = static_cast<std::uint8_t>(port.maxConnections - 1);
}

void PutFragmentHeader(DeviceRecord &record, int fragment, const MacAddress &mac)
{
    const int offset = kFragmentPlacements[fragment].recordOffset;
    record[offset + kFragmentTagOffset] = kSegmentedKindTag;
    PutBytes(record, offset + kFragmentMacOffset, mac);
    record[offset + kFragmentNumberOffset] = static_cast<std::uint8_t>(fragment);
}

} // namespace

SimulatedDevice::SimulatedDevice(DeviceSettings settings) : m_settings(std::move(settings))
{
    BuildRecord();
    BuildShortReply();
}

void SimulatedDevice::BuildRecord()
{
    const DeviceSettings &s = m_settings;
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

void SimulatedDevice::BuildShortReply()
{
    const DeviceSettings &s = m_settings;
    PutText(m_shortReply, kCompactCheckCodeOffset, kCompactCheckCodeSize, s.checkCode);
    PutText(m_shortReply, kCompactHardwareIdOffset, kTextFieldSize, s.hardwareId);
    PutText(m_shortReply, kCompactSerialOffset, kTextFieldSize, s.serialNumber);
    PutText(m_shortReply, kCompactServerNameOffset, kTextFieldSize, s.serverName);
    PutBytes(m_shortReply, kCompactMacAddressOffset, s.mac);
    PutBytes(m_shortReply, kCompactIpv4AddressOffset, s.ip);
    PutBytes(m_shortReply, kCompactIpv4NetmaskOffset, s.netmask);
    PutBytes(m_shortReply, kCompactIpv4GatewayOffset, s.gateway);
    PutBytes(m_shortReply, kCompactIpv6AddressOffset, s.ipv6);
    PutBytes(m_shortReply, kCompactIpv6NetmaskOffset, s.ipv6Netmask);
    PutBytes(m_shortReply, kCompactIpv6GatewayOffset, s.ipv6Gateway);
}

Datagram SimulatedDevice::Fragment(int number) const
{
    const FragmentPlacement placement = kFragmentPlacements.at(static_cast<std::size_t>(number));
    const auto begin = m_record.begin() + placement.recordOffset;
    return Datagram(begin, begin + placement.replyBytes);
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
        const std::size_t once = answer.size();
        for (std::size_t i = 0; i < once; ++i)
            answer.push_back(answer[i]);
    }
    return answer;
}

} // namespace netvora
