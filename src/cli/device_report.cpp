/*
 * Turns what the engine found into output and decides which device a typed text names. Summarize
 * reads one table row through the engine's view without selecting it, SummarizeAll repeats that
 * for rows 1 to the listed count, and SummaryJson and SummaryTable render the summaries.
 * ListedParameters pairs each slot of the listed device with its label and key, for ParametersJson
 * and ParametersText. ReadDeviceSelector sorts typed text by its form alone, Selects compares the
 * result with a summary, and NamesDevice chains the two.
 */
#include "cli/device_report.h"

#include "cli/command_line.h"
#include "cli/engine_reads.h"
#include "core/devices/device_families.h"
#include "core/record/device_record.h"
#include "core/record/record_decoder.h"
#include "engine/latin1.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cstring>

namespace netvora::cli {
namespace {

// A zero-padded text field of the record, up to its first zero byte.
QString RecordText(const DeviceRecord &record, int offset, int size)
{
    // strnlen stops at `size`, so a field filled to its end with no zero byte still ends inside
    // its own bytes; a 16-byte field holding "1.2" and zeros gives "1.2".
    const auto *bytes = reinterpret_cast<const char *>(record.data()) + offset;
    return Latin1(std::string_view(bytes, strnlen(bytes, static_cast<std::size_t>(size))));
}

// A MAC address typed in any common form, as twelve upper-case hexadecimal digits; "" when the
// text is no MAC address.
} // namespace

QString MacDigits(const QString &text)
{
    // The backreference \2 makes every separator the same as the first, so "2-0-5e-12-34-56"
    // matches while "02:00-5E:12:34:56" does not.
    static const QRegularExpression separated("^([0-9A-Fa-f]{1,2})([:-])([0-9A-Fa-f]{1,2})"
                                              "\\2([0-9A-Fa-f]{1,2})\\2([0-9A-Fa-f]{1,2})"
                                              "\\2([0-9A-Fa-f]{1,2})\\2([0-9A-Fa-f]{1,2})$");
    static const QRegularExpression dotted("^[0-9A-Fa-f]{4}\\.[0-9A-Fa-f]{4}\\.[0-9A-Fa-f]{4}$");
    static const QRegularExpression plain("^[0-9A-Fa-f]{12}$");
    if (const QRegularExpressionMatch bytes = separated.match(text); bytes.hasMatch()) {
        QString digits;
        // Group 2 is the separator and is skipped; each byte is padded to two digits, so
        // "2-0-5e-12-34-56" becomes "02005E123456".
        for (const int group : {1, 3, 4, 5, 6, 7})
            digits += bytes.captured(group).rightJustified(2, '0');
        return digits.toUpper();
    }
    // The dotted and plain forms hold exactly twelve digits already, so removing the dots is
    // enough: "0200.5e12.3456" becomes "02005E123456".
    if (!dotted.match(text).hasMatch() && !plain.match(text).hasMatch())
        return {};
    QString digits = text;
    digits.remove('.');
    return digits.toUpper();
}

QString DottedQuad(const QString &text)
{
    static const QRegularExpression quad(
        "^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$");
    const QRegularExpressionMatch parts = quad.match(text);
    if (!parts.hasMatch())
        return {};
    QStringList numbers;
    for (int group = 1; group <= 4; ++group) {
        // The pattern admits digits only, so toInt sees no sign; "001" reads as 1.
        const int number = parts.captured(group).toInt();
        if (number > 255)
            return {};
        numbers << QString::number(number);
    }
    return numbers.join('.');
}

DeviceSelector ReadDeviceSelector(const QString &typed)
{
    const QString trimmed = typed.trimmed();
    // The MAC forms are tried first, so a name of twelve hexadecimal digits is read as a MAC
    // address.
    if (const QString digits = MacDigits(trimmed); !digits.isEmpty())
        return {DeviceSelector::Kind::Mac, digits};
    if (const QString address = DottedQuad(trimmed); !address.isEmpty())
        return {DeviceSelector::Kind::Address, address};
    // The name keeps the text as typed, not the trimmed one used for classifying it.
    return {DeviceSelector::Kind::Name, typed};
}

bool Selects(const DeviceSelector &selector, const DeviceSummary &device)
{
    switch (selector.kind) {
    case DeviceSelector::Kind::Mac:
        // The device's listed MAC is brought to the same twelve digits, so "02:00:5E:12:34:56"
        // matches a selector typed in any form.
        return selector.value == MacDigits(device.mac);
    case DeviceSelector::Kind::Address:
        // A device without an address or a name is never selected by an empty value.
        return !device.ip.isEmpty() && selector.value == device.ip;
    case DeviceSelector::Kind::Name:
        return !device.name.isEmpty() && selector.value == device.name;
    }
    // Reached only by a kind value outside the enumerators.
    return false;
}

namespace {

QString Padded(const QString &text, qsizetype width)
{
    // A text already at or beyond the width is left as it is.
    return text + QString(std::max<qsizetype>(0, width - text.size()), ' ');
}

} // namespace

DeviceSummary Summarize(const Engine &engine, int row)
{
    DeviceSummary device;
    device.row = row;
    // Read as the parameter list would show it, without selecting the device.
    const auto view = engine.viewOfRow(row);
    // Without a view the summary carries only its row; every other field keeps its default.
    if (!view)
        return device;
    const DeviceEntry &entry = FoundEntry(engine, row);
    const ParameterTexts &texts = view->texts;
    auto text = [&texts](int slot) { return Latin1(texts[static_cast<std::size_t>(slot)]); };
    device.mac = Latin1(view->handle.mac);
    device.complete = view->complete;
    // The presence of an adapter answer alone decides generation 2.
    device.generation = view->adapter ? 2 : 1;
    device.interfaceName = view->interfaceName;
    // Only segmented records give a model and a firmware; the firmware comes from the raw record
    // bytes, not from a listed slot.
    if (view->kind == RecordKind::SegmentedRecord) {
        device.kind = "segmented";
        device.ip = text(kIpAddressSlot);
        device.netmask = text(kNetmaskSlot);
        device.gateway = text(kGatewaySlot);
        device.name = text(kServerNameSlot);
        device.hardwareId = text(kHardwareIdSlot);
        device.model = text(kModelNumberSlot);
        device.firmware =
            RecordText(entry.DeviceRecord, kFirmwareVersionOffset, kFirmwareVersionSize);
    } else {
        device.kind = "compact";
        device.ip = text(kCompactIpv4AddressSlot);
        device.netmask = text(kCompactIpv4NetmaskSlot);
        device.gateway = text(kCompactIpv4GatewaySlot);
        device.name = text(kCompactServerNameSlot);
        device.hardwareId = text(kCompactHardwareIdSlot);
    }
    device.family = Latin1(FamilyName(view->family));
    // Each other place the MAC answered from becomes one (interface, sender) pair.
    for (const DeviceView::Place &place : view->elsewhere)
        device.conflicts.emplace_back(place.interfaceName, place.sender);
    return device;
}

std::vector<DeviceSummary> SummarizeAll(const Engine &engine)
{
    std::vector<DeviceSummary> devices;
    const qsizetype count = engine.listedDevices().size();
    // Rows count from 1, as DeviceSummary::row does.
    for (int row = 1; row <= count; ++row)
        devices.push_back(Summarize(engine, row));
    return devices;
}

QJsonObject SummaryJson(const DeviceSummary &device)
{
    QJsonObject object{
        {"mac", device.mac},
        {"ip", device.ip},
        {"netmask", device.netmask},
        {"gateway", device.gateway},
        {"name", device.name},
        {"family", device.family},
        {"kind", device.kind},
        {"generation", device.generation},
        {"hardware_id", device.hardwareId},
        {"model", device.model},
        {"firmware", device.firmware},
        {"interface", device.interfaceName},
        {"complete", device.complete},
    };
    // The "conflicts" key is present only when there are conflicts.
    if (!device.conflicts.empty()) {
        QJsonArray conflicts;
        for (const auto &[interfaceName, ip] : device.conflicts)
            conflicts.append(QJsonObject{{"interface", interfaceName}, {"ip", ip}});
        object.insert("conflicts", conflicts);
    }
    return object;
}

QString SummaryTable(const std::vector<DeviceSummary> &devices)
{
    // The interface column only where the devices answered on more than one.
    bool interfaces = false;
    // The column appears when any device's interface differs from the first one's; an empty list
    // skips the loop, so front() is never read.
    for (const DeviceSummary &d : devices)
        interfaces = interfaces || d.interfaceName != devices.front().interfaceName;
    using Row = std::vector<QString>;
    std::vector<Row> rows = {{"MAC", "IP", "NETMASK", "GATEWAY", "NAME", "FAMILY", "GEN",
                              "HARDWARE ID", "MODEL", "FIRMWARE"}};
    if (interfaces)
        rows.front().push_back("INTERFACE");
    for (const DeviceSummary &d : devices) {
        const QString family = d.family.isEmpty() ? "-" : d.family;
        // A record missing fragments shows as "2 (incomplete)"; conflicts are added to this same
        // cell.
        QString generation = QString::number(d.generation) + (d.complete ? "" : " (incomplete)");
        QStringList elsewhere;
        for (const auto &[interfaceName, ip] : d.conflicts)
            elsewhere << QString("%1 on %2").arg(ip, interfaceName.isEmpty() ? "?" : interfaceName);
        if (!elsewhere.isEmpty())
            generation += " (MAC also at " + elsewhere.join(", ") + ")";
        // The name, hardware ID, model and firmware come from devices, so they are escaped before
        // printing.
        rows.push_back({d.mac, d.ip, d.netmask, d.gateway, EscapedText(d.name), family, generation,
                        EscapedText(d.hardwareId), EscapedText(d.model), EscapedText(d.firmware)});
        if (interfaces)
            rows.back().push_back(d.interfaceName);
    }
    // Widths span the header and every row; all rows have the same number of cells, because the
    // interface cell is added to each one or to none.
    std::vector<qsizetype> width(rows.front().size());
    for (const Row &row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c)
            width[c] = std::max(width[c], row[c].size());
    }
    static const QRegularExpression trailingSpaces(" +$");
    QString out;
    for (const Row &row : rows) {
        QString line;
        for (std::size_t c = 0; c < row.size(); ++c)
            line += Padded(row[c], width[c] + 2);
        out += line.remove(trailingSpaces) + "\n";
    }
    return out;
}

std::vector<ListedParameter> ListedParameters(const Engine &engine)
{
    const int rows = ListedRowCount(engine);
    // A listing with the full segmented slot count uses the segmented labels and keys; any other
    // count uses the compact ones.
    const bool segmented = rows == kParameterSlotCount;
    std::vector<ListedParameter> parameters;
    for (int slot = 0; slot < rows; ++slot) {
        const auto index = static_cast<std::size_t>(slot);
        parameters.push_back(
            {slot, Latin1(segmented ? kSegmentedSlotLabels[index] : kCompactSlotLabels[index]),
             Latin1(segmented ? kSegmentedSlotKeys[index] : kCompactSlotKeys[index]),
             Latin1(ListedTexts(engine)[index])});
    }
    return parameters;
}

QJsonArray ParametersJson(const std::vector<ListedParameter> &parameters)
{
    QJsonArray array;
    for (const ListedParameter &p : parameters)
        array.append(
            QJsonObject{{"slot", p.slot}, {"name", p.name}, {"key", p.key}, {"value", p.value}});
    return array;
}

QString ParametersText(const std::vector<ListedParameter> &parameters)
{
    qsizetype width = 0;
    for (const ListedParameter &p : parameters)
        width = std::max(width, p.name.size());
    QString out;
    for (const ListedParameter &p : parameters)
        out +=
            (p.value.isEmpty() ? p.name : Padded(p.name, width + 2) + EscapedText(p.value)) + "\n";
    return out;
}

bool NamesDevice(const QString &typed, const DeviceSummary &device)
{
    // Each call reclassifies the typed text, so the same text gives the same choice as
    // ReadDeviceSelector.
    return Selects(ReadDeviceSelector(typed), device);
}

} // namespace netvora::cli
