/*
 * Keeps the devices heard in the running search and the record of the listed one. Each discovery
 * reply is stored into its MAC's row of the found table, together with the interface and sender it
 * first came from. A reply for that MAC from another place is only fingerprinted and compared, and
 * a conflict is signalled once per place. Adapter answers are kept per MAC and stored again
 * whenever a record becomes complete. Edits apply only while the listed MAC is still the selected
 * one, and a write plan commits only to the row it was made for.
 */
#include "engine/device_table.h"

#include "core/protocol/packets.h"
#include "engine/latin1.h"
#include "engine/listing.h"
#include "net/lan_interfaces.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace netvora {
namespace {

// The span views the array's own bytes without copying, so it is valid only while data lives
// unchanged.
std::span<const std::uint8_t> BytesOf(const QByteArray &data)
{
    return {reinterpret_cast<const std::uint8_t *>(data.constData()),
            static_cast<std::size_t>(data.size())};
}

// A hash of the whole datagram serves as its fingerprint, so two replies with equal hashes count
// as the same content.
std::size_t Digest(const QByteArray &data)
{
    return std::hash<std::string_view>{}(std::string_view(data.constData(), data.size()));
}

} // namespace

DeviceTable::DeviceTable(QObject *parent) : QObject(parent) {}

// --- This search's devices -----------------------------------------------------------------------

void DeviceTable::reset()
{
    // Unlike startList, this also forgets the base decode; listDevice never uses index 0, so the
    // next listing decodes afresh.
    m_state.foundMacs.clear();
    m_adapterAnswers.clear();
    m_places.clear();
    m_baseIndex = 0;
    ResetFoundTables(m_state.found, m_state.adapters);
}

void DeviceTable::startList()
{
    // Only the count goes to zero: the entries and the adapter table are left as they are.
    m_state.found.FoundCount = 0;
    m_state.foundMacs.clear();
    // An answer of an earlier search (before a device's update, say) must not come back.
    m_adapterAnswers.clear();
    // Places and their conflict marks go too, so a conflict seen in a later search is signalled
    // again.
    m_places.clear();
}

QStringList DeviceTable::listedDevices() const
{
    QStringList listed;
    for (const std::string &mac : m_state.foundMacs)
        listed << Latin1(mac);
    return listed;
}

bool DeviceTable::recordsComplete() const
{
    // Rows count from 1; with FoundCount 0 the loop does not run and the records count as
    // complete.
    for (int index = 1; index <= m_state.found.FoundCount; ++index) {
        if (!RecordComplete(m_state.found.entries[static_cast<std::size_t>(index)]))
            return false;
    }
    return true;
}

int DeviceTable::rowOf(const DeviceHandle &device) const
{
    // One MAC text is one row of a search; the interface and sender travel with the handle so
    // that a command can leave where the device answered.
    return FoundRowOf(m_state.found, device.mac).value_or(0);
}

std::optional<DeviceHandle> DeviceTable::handleOf(int index) const
{
    // Rows past FoundCount are refused even when UsableEntry still returns an entry, as are
    // entries without MAC text.
    const DeviceEntry *entry = UsableEntry(m_state.found, index);
    if (!entry || entry->MacText.empty() || index > m_state.found.FoundCount)
        return std::nullopt;
    return DeviceHandle{entry->MacText, entry->interfaceIndex, entry->senderAddress};
}

std::optional<DeviceView> DeviceTable::view(const DeviceHandle &device) const
{
    const int row = rowOf(device);
    return row ? viewOfRow(row) : std::nullopt;
}

std::optional<DeviceView> DeviceTable::viewOfRow(int index) const
{
    const auto handle = handleOf(index);
    if (!handle)
        return std::nullopt;
    const DeviceEntry &entry = m_state.found.entries[static_cast<std::size_t>(index)];
    DeviceView view;
    view.handle = *handle;
    view.row = index;
    // The layout is chosen per entry; the compact one takes its IP and hardware id from the
    // compact slots, the segmented one from the parameter slots.
    if (ListsCompact(entry, m_kindByReply)) {
        DeviceRecord record = entry.DeviceRecord;
        // A copy is cleared, so the stored record keeps its bytes beyond the compact part.
        if (DropsFragments(entry))
            ClearBeyondCompactRecord(record);
        DecodeCompactRecord(record, view.texts);
        view.kind = RecordKind::CompactRecord;
        view.rows = kCompactSlotCount;
        view.ip = view.texts[kCompactIpv4AddressSlot];
        view.family = FamilyOfHardwareId(view.texts[kCompactHardwareIdSlot]);
    } else {
        DecodeSegmentedRecord(entry.DeviceRecord, view.texts);
        view.kind = RecordKind::SegmentedRecord;
        view.rows = kParameterSlotCount;
        view.ip = view.texts[kIpAddressSlot];
        view.family = FamilyOfHardwareId(view.texts[kHardwareIdSlot]);
    }
    view.interfaceName = deviceInterface(index);
    view.complete = RecordComplete(entry);
    view.adapter = entry.RecordVersion == kAdapterVersion;
    // Only places marked as conflicting are listed as elsewhere.
    for (const DevicePlace &place : otherPlacesOf(index))
        view.elsewhere.push_back(
            {InterfaceName(place.interfaceIndex), QHostAddress(place.sender).toString()});
    return view;
}

std::vector<std::string> DeviceTable::conflictsOf(const DeviceHandle &device) const
{
    const auto own = view(device);
    std::vector<std::string> conflicts;
    if (!own)
        return conflicts;
    for (int other = 1; other <= m_state.found.FoundCount; ++other) {
        const auto found = other == own->row ? std::nullopt : viewOfRow(other);
        if (found && found->ip == own->ip)
            conflicts.push_back(found->handle.mac);
    }
    return conflicts;
}

QString DeviceTable::deviceInterface(int index) const
{
    const DeviceEntry *entry = UsableEntry(m_state.found, index);
    return entry ? InterfaceName(entry->interfaceIndex) : QString();
}

// --- Reception -----------------------------------------------------------------------------------

void DeviceTable::receiveDiscoveryReply(const QByteArray &data, const QHostAddress &sender,
                                        int interfaceIndex)
{
    // Emitted for every datagram, ignored ones included, so any reply restarts the cycle's quiet
    // timer.
    emit datagramArrived();
    bool ipv4 = false;
    // A sender that is not IPv4 is kept as address 0.
    const quint32 address = sender.toIPv4Address(&ipv4);
    const DevicePlace place{interfaceIndex, ipv4 ? address : 0};
    // A device's place is where its first reply of this search came from, and only replies from
    // there fill its row: the same MAC answering from another place is kept apart, so that two
    // devices sharing a MAC never mix into one record.
    const auto identity = IdentifyReply(BytesOf(data));
    // Row 0 means an unidentified reply or a MAC without a row yet; both go on to be stored
    // normally.
    if (const int row = identity ? rowOf(DeviceHandle{identity->macText}) : 0) {
        const DeviceEntry &entry = m_state.found.entries[static_cast<std::size_t>(row)];
        if (entry.located && DevicePlace{entry.interfaceIndex, entry.senderAddress} != place) {
            receiveElsewhere(*identity, place, data, entry.senderAddress);
            return;
        }
    }
    const ReplyResult result = StoreDiscoveryReply(m_state.found, m_state.adapters, BytesOf(data));
    if (result.kind == ReplyResultKind::Stored) {
        DeviceEntry &entry = m_state.found.entries[static_cast<std::size_t>(result.rowIndex)];
        // The place is set by the first stored reply and never overwritten afterwards.
        if (!entry.located) {
            entry.senderAddress = place.sender;
            entry.interfaceIndex = place.interfaceIndex;
            entry.located = true;
        }
        if (identity) {
            Places &places = m_places[identity->macText];
            // Each part of the row's own place keeps its latest fingerprint, for comparison with
            // other places.
            places.own[identity->part] = Digest(data);
            checkPlaces(identity->macText, entry.senderAddress);
        }
    }
    switch (result.kind) {
    case ReplyResultKind::Ignored:
        return;
    case ReplyResultKind::Error:
        emit receptionFailed();
        return;
    case ReplyResultKind::Stored:
        // A new row's MAC is appended once, keeping foundMacs in discovery order.
        if (result.newRow)
            m_state.foundMacs.push_back(result.macText);
        // A fragment 0 or short reply marks the record first-generation again.
        if (RecordComplete(m_state.found.entries[static_cast<std::size_t>(result.rowIndex)]))
            storeKeptAdapterAnswer(result.macText);
        // deviceFound comes after any kept adapter answer was stored again for the row.
        if (result.newRow)
            emit deviceFound(Latin1(result.macText), deviceInterface(result.rowIndex));
        if (result.label21)
            emit shortReplyCounted(Latin1(*result.label21));
        return;
    }
}

void DeviceTable::receiveElsewhere(const ReplyIdentity &identity, const DevicePlace &place,
                                   const QByteArray &data, std::uint32_t rowSender)
{
    // operator[] creates the MAC's places on its first reply from elsewhere.
    Places &places = m_places[identity.macText];
    auto other = std::find_if(places.elsewhere.begin(), places.elsewhere.end(),
                              [&place](const Elsewhere &e) { return e.place == place; });
    // One entry exists per distinct place; later replies from that place overwrite its part
    // fingerprints.
    if (other == places.elsewhere.end())
        other = places.elsewhere.insert(places.elsewhere.end(), Elsewhere{place, {}, false});
    other->parts[identity.part] = Digest(data);
    checkPlaces(identity.macText, rowSender);
}

void DeviceTable::checkPlaces(const std::string &mac, std::uint32_t rowSender)
{
    Places &places = m_places[mac];
    for (Elsewhere &other : places.elsewhere) {
        // A place already in conflict is skipped, so placeConflict fires at most once per place
        // until m_places is cleared.
        if (other.conflict)
            continue;
        // Another sender is another device. The same sender heard on a second interface is the
        // same device unless what it sent there differs.
        bool conflict = other.place.sender != rowSender;
        // Only parts heard at both places are compared: with own parts 0 and 1 and other parts 1
        // and 2, only part 1 decides.
        for (const auto &[part, digest] : other.parts) {
            const auto own = places.own.find(part);
            conflict = conflict || (own != places.own.end() && own->second != digest);
        }
        if (conflict) {
            other.conflict = true;
            emit placeConflict(Latin1(mac));
        }
    }
}

std::vector<DevicePlace> DeviceTable::otherPlacesOf(int index) const
{
    std::vector<DevicePlace> places;
    const DeviceEntry *entry = UsableEntry(m_state.found, index);
    if (!entry || index > m_state.found.FoundCount)
        return places;
    const auto found = m_places.find(entry->MacText);
    if (found == m_places.end())
        return places;
    for (const Elsewhere &other : found->second.elsewhere) {
        if (other.conflict)
            places.push_back(other.place);
    }
    return places;
}

void DeviceTable::receiveAdapterAnswer(const QByteArray &data)
{
    emit datagramArrived();
    StoreAdapterAnswerOfFound(m_state.adapters, m_state.found, BytesOf(data));
    // Once an adapter has answered in this search it stays second-generation: its answer can
    // come before its device's record is whole, and the search's later rounds bring fragment 0
    // again after it, which would take the mark and the adapter's company name away (and turn
    // the adapter's update into a record write). The answer is kept and stored again whenever
    // the record is complete after a reply.
    const std::span<const std::uint8_t> bytes = BytesOf(data);
    // An answer that is shorter or carries another tag was still passed to the store above, but it
    // is not kept.
    if (bytes.size() < kAdapterRecordSize || bytes[kAdapterWordOffset] != kAdapterAnswerTag)
        return;
    const std::string mac =
        MacTextFromBytes(bytes.subspan(kAdapterRecordMacOffset).first<kMacSize>());
    // A known MAC always keeps its newest answer; a new MAC is kept only while fewer answers than
    // lastRow are held, so with lastRow 4 and four kept, a fifth MAC is dropped.
    if (m_adapterAnswers.count(mac) || std::ssize(m_adapterAnswers) < m_state.found.lastRow)
        m_adapterAnswers[mac] = data;
}

void DeviceTable::storeKeptAdapterAnswer(const std::string &mac)
{
    const auto kept = m_adapterAnswers.find(mac);
    if (kept != m_adapterAnswers.end())
        StoreAdapterAnswerOfFound(m_state.adapters, m_state.found, BytesOf(kept->second));
}

// --- The listed device ---------------------------------------------------------------------------

bool DeviceTable::decodeRow(int index, ParameterTexts &texts) const
{
    // The texts are cleared first, so a missing entry leaves them empty; true means a compact
    // record was decoded.
    const DeviceEntry *entry = UsableEntry(m_state.found, index);
    texts.fill({});
    if (!entry)
        return false;
    if (RecordKindOf(entry->DeviceRecord) == RecordKind::SegmentedRecord) {
        DecodeSegmentedRecord(entry->DeviceRecord, texts);
        return false;
    }
    DecodeCompactRecord(entry->DeviceRecord, texts);
    return true;
}

RecordKind DeviceTable::listDevice(int index)
{
    // An index of 0 or below lists row 1, and one past lastRow lists lastRow.
    index = std::clamp(index, 1, m_state.found.lastRow);
    const DeviceEntry *entry = UsableEntry(m_state.found, index);
    const std::string mac = entry ? entry->MacText : std::string();
    // The base is decoded again only when the row or its MAC changed; relisting the same device
    // keeps the base as it was, and rebase refreshes it.
    if (index != m_baseIndex || mac != m_listedMac) {
        m_baseIndex = index;
        decodeRow(index, m_baseTexts);
    }
    m_listedMac = mac;
    return ListRow(m_state, index, m_kindByReply);
}

bool DeviceTable::listedStillSelected() const
{
    const DeviceEntry *entry = UsableEntry(m_state.found, m_state.found.SelectedDeviceIndex);
    return entry && !m_listedMac.empty() && entry->MacText == m_listedMac;
}

// --- Writes ------------------------------------------------------------------------------------

bool DeviceTable::commit(const WritePlan &plan)
{
    // The plan's MAC must still map to the row the plan was made for; after a relisting that moved
    // it, nothing is written.
    const int row = rowOf(plan.device);
    if (!row || row != plan.row)
        return false;
    m_state.found.entries[static_cast<std::size_t>(row)].DeviceRecord = plan.record;
    if (plan.adapter)
        m_state.adapters.entries[static_cast<std::size_t>(row)].AdapterRecord = plan.adapterRecord;
    // When this row was already listed, the base keeps its decode from before the write.
    listDevice(row);
    for (int slot = 0; slot < m_state.listedRowCount; ++slot) {
        const auto k = static_cast<std::size_t>(slot);
        // Only slots whose text differs from the plan's are changed and signalled.
        if (m_state.parameterTexts[k] != plan.edited[k]) {
            m_state.parameterTexts[k] = plan.edited[k];
            emit parameterEdited(slot, Latin1(plan.edited[k]));
        }
    }
    emit recordChanged(row);
    return true;
}

const ParameterTexts *DeviceTable::baseTexts(int index) const
{
    // Only the current base row has base texts; any other index gives nullptr.
    return index == m_baseIndex ? &m_baseTexts : nullptr;
}

void DeviceTable::rebase(int index)
{
    // A rebase of any row other than the base changes nothing.
    if (index == m_baseIndex)
        decodeRow(index, m_baseTexts);
}

// --- Changes to the listed device ----------------------------------------------------------------

ApplyResult DeviceTable::applyParameter(int slot, std::string_view text)
{
    // The selection may have moved to another MAC since listing; the edit is then refused
    // untouched.
    if (!listedStillSelected())
        return {false, kListChangedEditText};
    const ApplyResult result =
        ApplyParameter(m_state.found, m_state.adapters, m_state.parameterTexts, slot, text,
                       m_state.found.SelectedDeviceIndex);
    if (result.ok)
        emit parameterEdited(slot, Latin1(text));
    return result;
}

std::optional<SlotEditRefusal> DeviceTable::applyParameters(std::span<const ParameterEdit> edits)
{
    // Position -1 marks a refusal that concerns no single slot.
    if (!listedStillSelected())
        return SlotEditRefusal{-1, kListChangedEditText};
    const auto refused =
        ApplyParametersWhole(m_state.found, m_state.adapters, m_state.parameterTexts,
                             m_state.listedRowCount, edits, m_state.found.SelectedDeviceIndex);
    if (refused)
        return refused;
    // Signals go out only after the whole batch was accepted, and none after a refusal.
    for (const ParameterEdit &edit : edits)
        emit parameterEdited(edit.position, Latin1(edit.text));
    return std::nullopt;
}

bool DeviceTable::setRecordBytes(const DeviceHandle &device, int offset,
                                 std::span<const std::uint8_t> bytes)
{
    const int row = rowOf(device);
    // The bytes must fit the record: 4 bytes at offset kRecordSize - 4 fit, at kRecordSize - 3
    // they are refused, as is an unknown device.
    if (!row || offset < 0 || offset + std::ssize(bytes) > kRecordSize)
        return false;
    DeviceRecord &record = m_state.found.entries[static_cast<std::size_t>(row)].DeviceRecord;
    std::copy(bytes.begin(), bytes.end(), record.begin() + offset);
    emit recordChanged(row);
    return true;
}

} // namespace netvora
