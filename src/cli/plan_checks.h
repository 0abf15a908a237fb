#pragma once
// The checks of a plan (a table with a "mac" column and one column per parameter, one row per
// device) that need no network: its columns and MAC addresses, one cell against a device's
// record, and the addresses the devices end with. plan apply runs them all before anything is
// sent; one bad cell refuses the whole plan.

#include "cli/device_report.h"
#include "core/fleet/csv_table.h"
#include "core/protocol/parameter_apply.h"
#include "core/record/device_record.h"
#include "engine/journal.h"

#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace netvora::cli {

// A cell that refuses the plan, told with its place.
struct BadCell
{
    int row = 0;  // the plan's row (1 = the first after the header; 0: the header or the file)
    int line = 0; // the file's line
    QString column;
    QString value;
    QString reason;
};

// What the checked plan writes to one device.
struct DevicePlan
{
    DeviceSummary device;
    std::vector<ParameterEdit> edits; // only the cells that change the device
    int row = 0;                      // the plan's row
    int line = 0;                     // the file's line
    ParameterTexts wanted;            // what the device lists once it took the write
    std::vector<SlotChange> changes;  // from what it lists now to wanted
    // Why this device alone is not written while the others are (a record write that would
    // change its ports); empty when it is written.
    QString refused;
};

// The cell that asks for an empty text (an empty cell leaves the parameter as it is). plan
// template writes it where a device lists an empty text, so its table applies unchanged; a text
// that is exactly this cannot be written by a plan (set writes it).
inline constexpr const char *kEmptyTextCell = "<empty>";

// The cell plan template writes for a device's text: a text that a spreadsheet would take for a
// formula (it begins with =, +, -, @, a tab or a carriage return) or that begins with a quote
// gets one leading quote, which PlanCellValue takes off again.
QString TemplateCell(const QString &text);

// What a cell asks of a parameter whose listed value is current (none when the device has no
// such parameter): nothing when it leaves it as it is (an empty cell, or the value it lists),
// else the value to write ("" for kEmptyTextCell). One leading quote before a character that
// TemplateCell guards (or before a quote) is not part of the value.
std::optional<QString> PlanCellValue(const QString &cell, const std::optional<QString> &current);

// The columns a plan may have after "mac": the parameters the editor changes, in slot order.
std::vector<int> PlanSlots();

// The header and the MAC addresses: the first column "mac" (in any case), the others parameter
// keys of PlanSlots() each at most once, every row a MAC address (in any form) that no other row
// has.
// The bad cells, none when the table passes. *columnSlots gets the slot of every column after
// "mac" (-1 for an unknown one).
std::vector<BadCell> CheckPlanTable(const CsvTable &table, std::vector<int> *columnSlots);

// Why a cell's value cannot be written to the device; empty when it can, and *bytes then holds
// the value to store. current: what the device lists for the column; none when it has no such
// parameter (a device in short form lists fewer).
QString PlanCellProblem(int slot, const QString &value, const std::optional<QString> &current,
                        const DeviceSummary &device, const DeviceRecord &record,
                        std::string *bytes);

// The plans that would leave a device with the address of another: finalIp holds every device
// found (MAC text -> the address it ends with, the plan's where it changes it). One bad cell per
// plan that changes its address to one that another device ends with.
std::vector<BadCell> AddressClashes(const std::vector<DevicePlan> &plans,
                                    const std::map<QString, QString> &finalIp);

} // namespace netvora::cli
