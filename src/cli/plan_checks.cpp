/*
 * Checks a plan table before any network use: the header must be "mac" followed by distinct keys
 * from PlanSlots, and every row needs a MAC whose digits no earlier row has. TemplateCell and
 * PlanCellValue are inverses around a spreadsheet: one adds a leading quote to guarded text, the
 * other removes it and decides whether a cell asks for a change. PlanCellProblem checks one value
 * against a device's record, and AddressClashes compares the addresses devices end with. All
 * checks collect BadCell entries instead of stopping at the first.
 */
#include "cli/plan_checks.h"

#include "cli/parameter_edits.h"
#include "core/record/parameter_encoder.h"
#include "core/record/record_decoder.h"

#include <algorithm>

namespace netvora::cli {

// Slots in increasing order filtered by IsEditableSlot; the template's columns and the accepted
// plan columns both come from here, so they match.
std::vector<int> PlanSlots()
{
    std::vector<int> planSlots;
    for (int slot = 0; slot < kParameterSlotCount; ++slot) {
        if (IsEditableSlot(slot))
            planSlots.push_back(slot);
    }
    return planSlots;
}

namespace {

// A spreadsheet takes a cell that begins with one of these for a formula; a leading quote marks a
// cell as text (and is not shown there).
bool FormulaStart(QChar c)
{
    // The quote itself is in the set so that a text already beginning with a quote survives the
    // round trip.
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r' || c == '\'';
}

} // namespace

QString TemplateCell(const QString &text)
{
    // "=A1" becomes "'=A1", "'x" becomes "''x", and "abc" is unchanged.
    return !text.isEmpty() && FormulaStart(text.front()) ? "'" + text : text;
}

std::optional<QString> PlanCellValue(const QString &cell, const std::optional<QString> &current)
{
    // The quote the template put before a text that would read as a formula is not the text's.
    const QString text =
        cell.size() >= 2 && cell.front() == '\'' && FormulaStart(cell[1]) ? cell.mid(1) : cell;
    // Compared after the quote is removed, so a template cell left untouched asks for nothing.
    if (text.isEmpty() || (current && text == *current))
        return std::nullopt;
    if (text != kEmptyTextCell)
        return text;
    // The marker against an already empty text is no change; with no current value it still
    // returns "", which PlanCellProblem then reports as a missing parameter.
    if (current && current->isEmpty())
        return std::nullopt;
    return QString();
}

std::vector<BadCell> CheckPlanTable(const CsvTable &table, std::vector<int> *columnSlots)
{
    std::vector<BadCell> bad;
    columnSlots->clear();
    if (QString::fromStdString(table.header.front())
            .trimmed()
            .compare("mac", Qt::CaseInsensitive) != 0)
        bad.push_back({0, 1, {}, {}, "the first column must be \"mac\""});
    const std::vector<int> planSlots = PlanSlots();
    for (std::size_t c = 1; c < table.header.size(); ++c) {
        const QString key = QString::fromStdString(table.header[c]).trimmed();
        const auto slot = std::find_if(planSlots.begin(), planSlots.end(),
                                       [&key](int s) { return KeyOf(s) == key; });
        if (slot == planSlots.end())
            bad.push_back(
                {0,
                 1,
                 {},
                 {},
                 QString("unknown column \"%1\" (plan template lists the columns)").arg(key)});
        else if (std::find(columnSlots->begin(), columnSlots->end(), *slot) != columnSlots->end())
            bad.push_back({0, 1, {}, {}, QString("column \"%1\" appears twice").arg(key)});
        // Pushed for every column, bad ones included, so index c - 1 always belongs to column c.
        columnSlots->push_back(slot == planSlots.end() ? -1 : *slot);
    }
    // Keyed by MacDigits, so two spellings with the same digits count as one MAC and the second
    // row names the first.
    std::map<QString, int> rowOfMac;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const QString mac = QString::fromStdString(table.rows[r].front()).trimmed();
        const QString digits = MacDigits(mac);
        const int row = static_cast<int>(r) + 1;
        if (digits.isEmpty())
            bad.push_back({row, table.rowLines[r], "mac", mac, "no MAC address"});
        else if (rowOfMac.count(digits))
            bad.push_back({row, table.rowLines[r], "mac", mac,
                           QString("also in row %1").arg(rowOfMac[digits])});
        else
            rowOfMac[digits] = row;
    }
    return bad;
}

QString PlanCellProblem(int slot, const QString &value, const std::optional<QString> &current,
                        const DeviceSummary &device, const DeviceRecord &record, std::string *bytes)
{
    // Order matters: a missing parameter is reported before short form, and only EditProblem fills
    // *bytes.
    if (!current)
        return "this device has no such parameter";
    if (device.kind != "segmented")
        return "the device answers in short form: read-only here";
    return EditProblem(slot, value, device, record, bytes);
}

std::vector<BadCell> AddressClashes(const std::vector<DevicePlan> &plans,
                                    const std::map<QString, QString> &finalIp)
{
    std::vector<BadCell> bad;
    for (const DevicePlan &plan : plans) {
        // Only plans that change the IP are checked, so a clash with an unchanged device is
        // reported once, on the plan that moves.
        if (std::none_of(plan.edits.begin(), plan.edits.end(),
                         [](const ParameterEdit &e) { return e.position == kIpAddressSlot; }))
            continue;
        const auto own = finalIp.find(plan.device.mac);
        const QString ip = own != finalIp.end() ? own->second : QString();
        for (const auto &[mac, other] : finalIp) {
            if (mac != plan.device.mac && other == ip) {
                bad.push_back({plan.row, plan.line, "ip_address", ip,
                               QString("also the address of %1").arg(mac)});
                // One bad cell per plan; two plans moving to the same address each get their own.
                break;
            }
        }
    }
    return bad;
}

} // namespace netvora::cli
