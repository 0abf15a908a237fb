#pragma once
// The devices of this search: the found-device and adapter tables, filled by the replies that
// come in, the device listed last with its parameter texts, and every change to a device's
// record (edits, restored backups, raw bytes), each told by a signal. Read from outside through
// const views only; a device is read by its handle without being selected.

#include "core/devices/device_families.h"
#include "core/protocol/parameter_apply.h"
#include "engine/device_view.h"
#include "engine/tool_state.h"
#include "engine/write_plan.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace netvora {

class DeviceTable : public QObject
{
    Q_OBJECT
public:
    explicit DeviceTable(QObject *parent = nullptr);

    const ToolState &state() const { return m_state; }
    const FoundDeviceTable &found() const { return m_state.found; }
    const AdapterTable &adapters() const { return m_state.adapters; }

    // Whether a record's kind follows the reply that filled it (see Engine::setKindByReply).
    void setKindByReply(bool byReply) { m_kindByReply = byReply; }
    bool kindByReply() const { return m_kindByReply; }

    // The last row a search may fill (255, the window's table; more for the command line), from
    // the next search on. A device beyond it is not listed and the reception tells
    // receptionFailed.
    void setLastRow(int lastRow) { m_state.found.lastRow = lastRow; }
    int lastRow() const { return m_state.found.lastRow; }

    // --- This search's devices -----------------------------------------------------------------

    // Before a search: every row emptied, nothing kept of the last search.
    void reset();
    // A discovery request is about to leave: the found list starts afresh.
    void startList();

    // The MAC texts in the order the devices were first heard from (position k: row k + 1).
    const std::vector<std::string> &foundMacs() const { return m_state.foundMacs; }
    QStringList listedDevices() const;
    int count() const { return m_state.found.FoundCount; }
    bool recordsComplete() const;
    // The row of the device (1..), or 0 when this search has no such device.
    int rowOf(const DeviceHandle &device) const;
    // The handle of the device of row index, when the row holds one.
    std::optional<DeviceHandle> handleOf(int index) const;
    std::optional<DeviceView> view(const DeviceHandle &device) const;
    std::optional<DeviceView> viewOfRow(int index) const;
    // Where else the device's MAC address answered in this search when that is not the same
    // device heard twice: another sender address, or the same sender on another interface with
    // a record that differs (a cloned or misconfigured device). Empty for one device.
    std::vector<DevicePlace> otherPlacesOf(int index) const;
    // The other devices of this search whose record holds the device's IPv4 address.
    std::vector<std::string> conflictsOf(const DeviceHandle &device) const;
    // The name of the interface the device of row index answered on ("" when unknown).
    QString deviceInterface(int index) const;

    // --- Reception -------------------------------------------------------------------------------

    void receiveDiscoveryReply(const QByteArray &data, const QHostAddress &sender,
                               int interfaceIndex);
    void receiveAdapterAnswer(const QByteArray &data);

    // --- The listed device -----------------------------------------------------------------------

    // Selects the device of table row index (clamped to 1..lastRow) and decodes its record into
    // the listed texts: 33 rows for a segmented record, 11 for a compact one. Gives the kind.
    RecordKind listDevice(int index);
    int selectedIndex() const { return m_state.found.SelectedDeviceIndex; }
    // The MAC text of the device whose values were listed last ("" before any): the device the
    // user sees and edits. A rediscovery rebuilds the rows in reply order, so the selected row
    // may come to hold another device while the list still shows this one.
    const std::string &listedMac() const { return m_listedMac; }
    // Whether the selected row still holds the device whose values are listed.
    bool listedStillSelected() const;
    const ParameterTexts &listedTexts() const { return m_state.parameterTexts; }
    int listedRowCount() const { return m_state.listedRowCount; }
    // The texts of the listed device as they were when it was first listed, since the search or
    // its last write (the "old" values of the journal's changes); none when another device was
    // listed meanwhile.
    const ParameterTexts *baseTexts(int index) const;
    // The next write's changes start from what this one sent.
    void rebase(int index);

    // --- Changes to the listed device
    // -------------------------------------------------------------

    ApplyResult applyParameter(int slot, std::string_view text);
    std::optional<SlotEditRefusal> applyParameters(std::span<const ParameterEdit> edits);
    // Replaces bytes of the record of the device; false (nothing changed) when the device is not
    // in this search or the bytes do not lie inside the record.
    bool setRecordBytes(const DeviceHandle &device, int offset,
                        std::span<const std::uint8_t> bytes);

    // --- Writes
    // ------------------------------------------------------------------------------------

    // The device takes the plan's record and is selected and listed with it, as a send needs.
    // False when the device is no longer at the plan's row.
    bool commit(const WritePlan &plan);

signals:
    void placeConflict(const QString &mac); // the MAC answered from a second place (see above)
    void datagramArrived();                 // any datagram on the discovery or the adapter endpoint
    // A device's first reply in this search, and the interface it came in on ("" unknown).
    void deviceFound(const QString &mac, const QString &interfaceName);
    void shortReplyCounted(const QString &count); // after a short reply: its row index + 1
    void receptionFailed(); // a datagram too short for its format, a full table
    // A listed parameter took a new text (a slot without a record field only shows it).
    void parameterEdited(int slot, const QString &text);
    void recordChanged(int row); // bytes of a record changed by hand (raw bytes, a backup)

private:
    void storeKeptAdapterAnswer(const std::string &mac);
    // The texts of the record of row index as they would be listed; true when compact.
    bool decodeRow(int index, ParameterTexts &texts) const;

    ToolState m_state;
    bool m_kindByReply = false;
    // This search's last adapter answer per MAC text (at most lastRow devices).
    std::map<std::string, QByteArray> m_adapterAnswers;
    // A reply of a listed MAC from another place than the row's: kept beside the table (its
    // parts by number, -1 the short reply) and never combined with the row's. A part is kept as
    // a digest of its bytes, enough to tell whether two places sent the same: a segment of
    // thousands of devices would otherwise hold every datagram twice.
    struct Elsewhere
    {
        DevicePlace place;
        std::map<int, std::size_t> parts;
        bool conflict = false; // told (placeConflict) once
    };
    struct Places
    {
        std::map<int, std::size_t> own; // the row's parts as they last came
        std::vector<Elsewhere> elsewhere;
    };
    void receiveElsewhere(const ReplyIdentity &identity, const DevicePlace &place,
                          const QByteArray &data, std::uint32_t rowSender);
    void checkPlaces(const std::string &mac, std::uint32_t rowSender);
    std::unordered_map<std::string, Places> m_places; // by MAC text
    std::string m_listedMac;
    ParameterTexts m_baseTexts;
    int m_baseIndex = 0;
};

} // namespace netvora
