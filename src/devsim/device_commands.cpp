// Carrying out the tool's commands on the simulated devices.

#include "devsim/device_commands.h"

#include "core/protocol/packets.h"
#include "devsim/answer_pacer.h"
#include "devsim/port_responder.h"
#include "devsim/traffic_log.h"

#include <algorithm>
#include <span>

namespace netvora {
namespace {

// Borrows the array's buffer as unsigned bytes without copying, so the span must not outlive the
// data it points into.
std::span<const std::uint8_t> BytesOf(const QByteArray &data)
{
    return {reinterpret_cast<const std::uint8_t *>(data.constData()),
            static_cast<std::size_t>(data.size())};
}

QString Label(const SimulatedDevice &device)
{
    return QString::fromStdString(DeviceLabel(device));
}

// Renders bytes as upper-case hex pairs joined by colons; for example the bytes 0x02 and 0x4e
// become "02:4E". Notes use this to show identifiers and MAC addresses.
QString HexText(std::span<const std::uint8_t> bytes)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()))
            .toHex(':')
            .toUpper());
}

// Whole and fractional seconds both print: 3000 ms gives "3 s" and 1500 ms gives "1.5 s".
QString SecondsText(int ms)
{
    return QString::number(ms / 1000.0) + QStringLiteral(" s");
}

// The address and server name a record holds, as a note shows them: 192.168.1.9 "Name".
QString RecordSummary(const DeviceRecord &record)
{
    // The address is copied as raw bytes from its fixed offset in the record.
    Ipv4Bytes ip{};
    std::copy_n(record.begin() + kIpAddressOffset, kIpv4Size, ip.begin());
    const auto name = record.begin() + kServerNameOffset;
    // The name ends at the first zero byte, or after kTextFieldSize bytes if the field holds no
    // zero, so a name that fills the whole field still stops at the field's end.
    const auto nameEnd = std::find(name, name + kTextFieldSize, 0);
    return QString::fromStdString(Ipv4Text(ip)) + " \"" +
           QString::fromLatin1(reinterpret_cast<const char *>(&*name), nameEnd - name) + "\"";
}

// Copies the identifier's fixed number of bytes starting at offset, so it assumes the span holds
// at least offset plus that many bytes.
DeviceIdentifier IdentifierAt(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    DeviceIdentifier identifier{};
    std::copy_n(bytes.begin() + offset, identifier.size(), identifier.begin());
    return identifier;
}

} // namespace

// m_restartTimers starts with one empty slot per device and BeginRestart fills a slot on first
// use. Devices are addressed by index, so the referenced vector must outlive this object and keep
// its size.
DeviceCommands::DeviceCommands(std::vector<SimulatedDevice> &devices, QSet<quint32> localAddresses,
                               AnswerPacer &pacer, TrafficLog &log, int restartDelayMs,
                               QObject *parent)
    : QObject(parent), m_devices(devices), m_localAddresses(std::move(localAddresses)),
      m_pacer(pacer), m_log(log), m_restartDelayMs(restartDelayMs), m_restartTimers(devices.size())
{
}

DeviceCommands::~DeviceCommands() = default;

// Only timers that were created are stopped; FinishRestart is then never called for the devices
// they belonged to.
void DeviceCommands::Stop()
{
    for (const auto &timer : m_restartTimers) {
        if (timer)
            timer->stop();
    }
}

void DeviceCommands::Note(const SimulatedDevice &device, const QString &text)
{
    m_log.Note(Label(device) + ": " + text);
}

// The answer is not sent here: AnswerFrom builds it from the request and the local addresses, and
// the pacer queues it for the socket.
void DeviceCommands::Answer(QUdpSocket &socket, const QNetworkDatagram &request,
                            const SimulatedDevice &device, const Datagram &bytes)
{
    m_pacer.Enqueue(&socket, AnswerFrom(device, request, bytes, m_localAddresses));
}

// Walks the devices that the command-port selection picks by destination address and keeps those
// whose identifier matches. A matching device that is not answering gets its own note. If no
// device matched at all, a single note shows the identifier in hex.
std::vector<std::size_t> DeviceCommands::Receivers(const QNetworkDatagram &datagram,
                                                   const DeviceIdentifier &identifier,
                                                   const QString &what)
{
    std::vector<std::size_t> receivers;
    bool matched = false;
    for (const std::size_t index :
         SelectAddressed(PortRole::Command, m_devices, datagram.destinationAddress())) {
        const SimulatedDevice &device = m_devices[index];
        if (device.Identifier() != identifier)
            continue;
        matched = true;
        if (device.IsAnswering())
            receivers.push_back(index);
        else
            Note(device, what + ": " + StateText(device.State()) + ", ignored");
    }
    // matched stays false even when devices were addressed but all carried other identifiers.
    if (!matched)
        m_log.Note(what + " for identifier " + HexText(identifier) + ": no such device, ignored");
    return receivers;
}

void DeviceCommands::HandleCommandDatagram(QUdpSocket &socket, const QNetworkDatagram &datagram)
{
    const auto bytes = BytesOf(datagram.data());
    // A parsed command packet is always handled here and never tried again as a record write.
    if (const auto command = ParseCommandPacket(bytes)) {
        const QString word = QString::fromStdString(command->commandWord);
        // Clearing only resets the buffer and sends no answer; HandleRecordWrite later checks
        // whether this happened before a first write.
        if (command->commandWord == kClearConfigWord) {
            for (const std::size_t index : Receivers(datagram, command->identifier, word)) {
                m_devices[index].ClearConfigBuffer();
                Note(m_devices[index], "clrCfgBuf: configuration buffer cleared");
            }
        } else if (command->commandWord == kResetWord) {
            // Each receiver restarts on its own timer, and a reset may also switch on devices
            // waiting for that receiver.
            for (const std::size_t index : Receivers(datagram, command->identifier, word))
                BeginRestart(index, QStringLiteral("reset"));
        } else {
            m_log.Note("command \"" + word + "\" on the command port: not handled, ignored");
        }
        return;
    }
    if (const auto number = RecordWriteDatagramNumber(bytes)) {
        HandleRecordWrite(socket, datagram, *number);
        return;
    }
    m_log.Note(QStringLiteral("%1 bytes on the command port: neither discovery nor a command, "
                              "ignored")
                   .arg(datagram.data().size()));
}

void DeviceCommands::HandleRecordWrite(QUdpSocket &socket, const QNetworkDatagram &datagram,
                                       int number)
{
    const auto bytes = BytesOf(datagram.data());
    // For example, number 2 gives "record write 2 of 2".
    const QString what = QStringLiteral("record write %1 of 2").arg(number);
    const auto receivers =
        Receivers(datagram, IdentifierAt(bytes, kRecordWriteIdentifierOffset), what);
    for (const std::size_t index : receivers) {
        SimulatedDevice &device = m_devices[index];
        // The first half is only stored and never answered; the second half is judged by
        // CompleteWrite against it.
        if (number == kFirstWriteNumber) {
            // Taken without a "clrCfgBuf" before it too; the note tells a test that it was missing.
            const bool cleared = device.ConfigBufferCleared();
            device.KeepFirstWrite(bytes);
            Note(device, what + " kept" + (cleared ? "" : " (no clrCfgBuf before it)"));
            continue;
        }
        // The kept first half is copied before CompleteWrite, so the checksum note below
        // recomputes the sum over the same halves that were checked.
        const Datagram first = device.KeptFirstWrite();
        switch (device.CompleteWrite(bytes)) {
        // Only an accepted write is acknowledged; the note says the saved record takes effect
        // after the next restart.
        case WriteOutcome::Accepted:
            Note(device, "record write accepted, in use after the next restart: " +
                             RecordSummary(device.SavedRecord()) + "; acknowledged");
            Answer(socket, datagram, device, device.Acknowledgement());
            break;
        case WriteOutcome::NoFirstHalf:
            Note(device, "record write 2 of 2 without 1 of 2: dropped");
            break;
        case WriteOutcome::BadChecksum:
            Note(device, QStringLiteral("record write rejected: checksum %1, the bodies sum to "
                                        "%2; record unchanged, not acknowledged")
                             .arg(bytes[kSecondWriteChecksumOffset])
                             .arg(RecordWriteChecksum(first, bytes)));
            break;
        case WriteOutcome::Inconsistent:
            Note(device, "record write rejected: the datagrams do not match (identifier or "
                         "closing byte); record unchanged, not acknowledged");
            break;
        }
    }
}

void DeviceCommands::HandleAdapterDatagram(QUdpSocket &socket, const QNetworkDatagram &datagram)
{
    const auto bytes = BytesOf(datagram.data());
    // The update is tested before the query, so a datagram that fits both is treated as an update.
    if (IsAdapterUpdate(bytes)) {
        HandleAdapterUpdate(socket, datagram);
        return;
    }
    if (!IsAdapterQuery(bytes)) {
        m_log.Note(QStringLiteral("%1 bytes on the adapter port: neither the adapter query nor "
                                  "an update, ignored")
                       .arg(bytes.size()));
        return;
    }
    bool anyAdapter = false;
    for (const std::size_t index :
         SelectAddressed(PortRole::Adapter, m_devices, datagram.destinationAddress())) {
        const SimulatedDevice &device = m_devices[index];
        // First-generation devices are skipped without a note and do not set anyAdapter, so a
        // query that reaches only them gets the single "no second-generation adapter" note.
        if (!device.IsSecondGeneration())
            continue;
        anyAdapter = true;
        if (!device.IsAnswering()) {
            Note(device,
                 QStringLiteral("adapter query: %1, ignored").arg(StateText(device.State())));
            continue;
        }
        const AdapterRecord answer = device.AdapterAnswer();
        Answer(socket, datagram, device, Datagram(answer.begin(), answer.end()));
    }
    if (!anyAdapter)
        m_log.Note("adapter query: no second-generation adapter addressed");
}

void DeviceCommands::HandleAdapterUpdate(QUdpSocket &socket, const QNetworkDatagram &datagram)
{
    const auto bytes = BytesOf(datagram.data());
    // The update picks its adapter by the MAC address carried at this offset, not by the
    // identifier used on the command port.
    const auto mac = bytes.subspan(kAdapterRecordMacOffset, kMacSize);
    bool matched = false;
    for (const std::size_t index :
         SelectAddressed(PortRole::Adapter, m_devices, datagram.destinationAddress())) {
        SimulatedDevice &device = m_devices[index];
        if (!device.IsSecondGeneration() ||
            !std::equal(mac.begin(), mac.end(), device.Mac().begin()))
            continue;
        matched = true;
        if (!device.IsAnswering()) {
            Note(device,
                 QStringLiteral("adapter update: %1, ignored").arg(StateText(device.State())));
            continue;
        }
        switch (device.ApplyAdapterUpdate(bytes)) {
        case AdapterUpdateOutcome::Accepted: {
            Note(device, "adapter update accepted: " + RecordSummary(device.SavedRecord()));
            const AdapterRecord answer = device.AdapterUpdateAnswer();
            Answer(socket, datagram, device, Datagram(answer.begin(), answer.end()));
            // The answer is queued before the restart begins, and the restart may also switch on
            // devices waiting for this one.
            BeginRestart(index, QStringLiteral("adapter update"));
            break;
        }
        case AdapterUpdateOutcome::BadChecksum:
            Note(device, QStringLiteral("adapter update rejected: checksum %1, bytes 0..171 sum "
                                        "to %2; record unchanged")
                             .arg(bytes[kAdapterChecksumOffset])
                             .arg(AdapterRecordChecksum(bytes)));
            break;
        case AdapterUpdateOutcome::OtherDevice:
            // matched is already true here, so this case adds no note at all.
            break;
        }
    }
    if (!matched)
        m_log.Note("adapter update for " + HexText(mac) + ": no such adapter addressed, ignored");
}

void DeviceCommands::BeginRestart(std::size_t index, const QString &why)
{
    SimulatedDevice &device = m_devices[index];
    // A device's own RestartDelay wins over the run-wide delay.
    const int delayMs = device.Settings().restartDelayMs.value_or(m_restartDelayMs);
    device.BeginRestart();
    Note(device, why + ": restarting, silent for " + SecondsText(delayMs));
    std::unique_ptr<QTimer> &timer = m_restartTimers[index];
    // One single-shot timer per device is created lazily and then reused. Calling start on a
    // running timer starts it over, so a second restart during the silence gives a full delay from
    // now.
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        // The lambda captures the index rather than a reference, and the connection uses this as
        // its context.
        connect(timer.get(), &QTimer::timeout, this, [this, index] { FinishRestart(index); });
    }
    timer->start(delayMs);
    // The devices switched on by this device's reset (SilentUntilResetOf) answer from now on.
    for (SimulatedDevice &other : m_devices) {
        // Only devices still Off are switched on, and the comparison uses the section name that
        // ParseSimulatorConfig stored. For example, with SilentUntilResetOf=device2 resolved to
        // "Device2", a reset of Device2 switches the waiting device on.
        if (other.State() == DeviceState::Off &&
            other.Settings().silentUntilResetOf == device.Settings().name) {
            other.SwitchOn();
            Note(other, "switched on (SilentUntilResetOf=" +
                            QString::fromStdString(device.Settings().name) + "), answering as " +
                            RecordSummary(other.Record()));
        }
    }
}

void DeviceCommands::FinishRestart(std::size_t index)
{
    SimulatedDevice &device = m_devices[index];
    // Whether the device answers again is decided by the device; false is the SilentAfterReset
    // case.
    if (device.FinishRestart())
        Note(device, "restarted, answering as " + RecordSummary(device.Record()));
    else
        Note(device, "restart delay over; stays silent (SilentAfterReset)");
}

} // namespace netvora
