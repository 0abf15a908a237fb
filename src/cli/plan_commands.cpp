// plan template and plan apply: the parameters of many devices as one table, read back from a
// spreadsheet, checked whole before anything is sent, written several devices at a time and
// verified.

#include "cli/cli_session.h"
#include "cli/command_line.h"
#include "cli/device_report.h"
#include "cli/device_search.h"
#include "cli/plan_apply.h"
#include "cli/subcommands.h"
#include "cli/verified_write.h"
#include "core/fleet/csv_table.h"
#include "core/protocol/parameter_apply.h"
#include "core/record/parameter_encoder.h"
#include "core/record/stored_value.h"
#include "core/settings/safe_file.h"
#include "engine/latin1.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <map>
#include <set>

namespace netvora::cli {
namespace {

constexpr int kMaxParallel = 255;
constexpr int kMaxWaitSeconds = 3600;
constexpr double kCommandPauseSeconds = 0.5; // between the clears and the writes, as "Update"

// The columns after "mac": the parameters the editor changes, in slot order.
std::vector<int> PlanSlots()
{
    std::vector<int> planSlots;
    for (int slot = 0; slot < kParameterSlotCount; ++slot) {
        if (IsEditableSlot(slot))
            planSlots.push_back(slot);
    }
    return planSlots;
}

QString KeyOf(int slot)
{
    return Latin1(kSegmentedSlotKeys[static_cast<std::size_t>(slot)]);
}

// The device's listed text for a slot of a segmented record; for a compact record the row with
// the same key, or nothing when it has none.
std::optional<QString> ListedValue(const Engine &engine, const DeviceSummary &device, int slot)
{
    const ParameterTexts &texts = ListedTexts(engine);
    if (device.kind == "segmented")
        return Latin1(texts[static_cast<std::size_t>(slot)]);
    const auto found = std::find(kCompactSlotKeys.begin(), kCompactSlotKeys.end(),
                                 kSegmentedSlotKeys[static_cast<std::size_t>(slot)]);
    if (found == kCompactSlotKeys.end())
        return std::nullopt;
    return Latin1(texts[static_cast<std::size_t>(found - kCompactSlotKeys.begin())]);
}

struct BadCell
{
    int row = 0;  // the plan's row (1 = the first after the header)
    int line = 0; // the file's line
    QString column;
    QString value;
    QString reason;
};

struct DevicePlan
{
    DeviceSummary device;
    std::vector<ParameterEdit> edits;
    int row = 0;
};

int RefuseBadCells(const std::vector<BadCell> &bad)
{
    for (const BadCell &cell : bad) {
        if (cell.row == 0)
            PrintMessage(QString("line %1: %2").arg(cell.line).arg(cell.reason));
        else
            PrintMessage(QString("row %1 (line %2), %3 \"%4\": %5")
                             .arg(cell.row)
                             .arg(cell.line)
                             .arg(cell.column, cell.value, cell.reason));
    }
    PrintMessage(QString("the plan was refused (%1 bad cell%2); nothing was sent")
                     .arg(bad.size())
                     .arg(bad.size() == 1 ? "" : "s"));
    return kExitUsage;
}

} // namespace

int ApplyPlan(CliSession &session, const CsvTable &table, const PlanOptions &options)
{
    const Invocation &invocation = session.invocation();
    const SearchSettings &settings = session.settings();
    std::vector<BadCell> bad;
    std::vector<int> columnSlots; // per column after the first
    if (QString::fromStdString(table.header.front()).trimmed() != "mac")
        bad.push_back({0, 1, {}, {}, "the first column must be \"mac\""});
    for (std::size_t c = 1; c < table.header.size(); ++c) {
        const QString key = QString::fromStdString(table.header[c]).trimmed();
        const std::vector<int> planSlots = PlanSlots();
        const auto slot = std::find_if(planSlots.begin(), planSlots.end(),
                                       [&key](int s) { return KeyOf(s) == key; });
        if (slot == planSlots.end())
            bad.push_back({0,
                           1,
                           {},
                           {},
                           QString("unknown column \"%1\" (plan template lists "
                                   "the columns)")
                               .arg(key)});
        else if (std::find(columnSlots.begin(), columnSlots.end(), *slot) != columnSlots.end())
            bad.push_back({0, 1, {}, {}, QString("column \"%1\" appears twice").arg(key)});
        columnSlots.push_back(slot == planSlots.end() ? -1 : *slot);
    }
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
    if (!bad.empty())
        return RefuseBadCells(bad);

    auto devices = session.searchAll();
    if (!devices)
        return session.exitCode();
    Engine &engine = session.engine();
    std::vector<DevicePlan> plans;
    std::map<QString, QString> finalIp; // MAC -> the address it ends with (every device found)
    for (const DeviceSummary &device : *devices)
        finalIp[device.mac] = device.ip;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const int row = static_cast<int>(r) + 1;
        const int line = table.rowLines[r];
        const QString mac = QString::fromStdString(table.rows[r].front()).trimmed();
        const auto device =
            std::find_if(devices->begin(), devices->end(), [&mac](const DeviceSummary &d) {
                return MacDigits(d.mac) == MacDigits(mac);
            });
        if (device == devices->end()) {
            bad.push_back({row, line, "mac", mac, "no such device answered"});
            continue;
        }
        if (!device->complete) {
            bad.push_back({row, line, "mac", mac, "its record is incomplete: search again"});
            continue;
        }
        engine.listDevice(device->row);
        const DeviceRecord &record = FoundEntry(engine, device->row).DeviceRecord;
        DevicePlan plan{*device, {}, row};
        for (std::size_t c = 1; c < table.header.size(); ++c) {
            const int slot = columnSlots[c - 1];
            const QString value = QString::fromStdString(table.rows[r][c]);
            const std::optional<QString> current = ListedValue(engine, *device, slot);
            if (value.isEmpty() || (current && value == *current))
                continue; // as it is
            const QString column = KeyOf(slot);
            const auto refuse = [&](const QString &reason) {
                bad.push_back({row, line, column, value, reason});
            };
            if (!current) {
                refuse("this device has no such parameter");
                continue;
            }
            if (device->kind != "segmented") {
                refuse("the device answers in short form: read-only here");
                continue;
            }
            if (device->generation == 2 && !AdapterRecordHolds(slot)) {
                refuse("a second-generation adapter's update does not carry it");
                continue;
            }
            const auto bytes = ExactLatin1(value);
            if (!bytes) {
                refuse("not Latin-1 (a character the device cannot store)");
                continue;
            }
            if (const auto problem = StoredValueProblem(slot, *bytes, record)) {
                refuse(Latin1(*problem));
                continue;
            }
            plan.edits.push_back({slot, *bytes});
            if (slot == kIpAddressSlot)
                finalIp[device->mac] = value;
        }
        if (!plan.edits.empty())
            plans.push_back(plan);
    }
    // No two devices with one address at the end.
    for (const DevicePlan &plan : plans) {
        const QString ip = finalIp[plan.device.mac];
        for (const auto &[mac, other] : finalIp) {
            if (mac != plan.device.mac && other == ip &&
                std::any_of(plan.edits.begin(), plan.edits.end(),
                            [](const ParameterEdit &e) { return e.position == kIpAddressSlot; })) {
                bad.push_back({plan.row, table.rowLines[static_cast<std::size_t>(plan.row - 1)],
                               "ip_address", ip, QString("also the address of %1").arg(mac)});
                break;
            }
        }
    }
    if (!bad.empty())
        return RefuseBadCells(bad);
    if (plans.empty()) {
        PrintResult("every device already holds the plan's values: nothing to write\n");
        return kExitDone;
    }

    // The changes, per device.
    std::map<QString, ParameterTexts> wanted;
    std::map<QString, std::vector<SlotChange>> changes;
    for (const DevicePlan &plan : plans) {
        engine.listDevice(plan.device.row);
        const ParameterTexts before = ListedTexts(engine);
        if (const auto refused = engine.applyParameters(plan.edits)) {
            PrintMessage(QString("%1: %2 refused (%3); nothing was sent")
                             .arg(plan.device.mac, KeyOf(refused->slot), Latin1(refused->message)));
            return kExitUsage;
        }
        const std::vector<int> stamped = ListAsWritten(engine, plan.device);
        for (const ParameterEdit &edit : plan.edits) {
            if (std::find(stamped.begin(), stamped.end(), edit.position) != stamped.end())
                bad.push_back({plan.row, table.rowLines[static_cast<std::size_t>(plan.row - 1)],
                               KeyOf(edit.position), Latin1(edit.text),
                               QString("a record write sends \"%1\" there instead (port 1 "
                                       "always reads 4000)")
                                   .arg(Latin1(ListedTexts(
                                       engine)[static_cast<std::size_t>(edit.position)]))});
        }
        wanted[plan.device.mac] = ListedTexts(engine);
        changes[plan.device.mac] = ChangesBetween(before, ListedTexts(engine));
    }
    if (!bad.empty())
        return RefuseBadCells(bad);
    if (!invocation.json() || options.dryRun) {
        QString text;
        for (const DevicePlan &plan : plans) {
            text += plan.device.mac + ":\n" + ChangesText(changes[plan.device.mac], "  ");
        }
        if (options.dryRun && invocation.json()) {
            QJsonArray array;
            for (const DevicePlan &plan : plans)
                array.append(WriteJson(plan.device, changes[plan.device.mac], nullptr));
            PrintJson(QJsonDocument(array));
        } else {
            PrintResult(text);
        }
    }
    if (options.dryRun)
        return kExitDone;
    if (const auto declined = Confirm(
            invocation,
            QString("Write %1 device%2?").arg(plans.size()).arg(plans.size() == 1 ? "" : "s")))
        return *declined;

    // Several at a time: the clears, half a second, the writes and resets; then all are looked
    // for together. Later groups are searched for again first (the looks replaced the table).
    std::map<QString, WriteReport> reports;
    QElapsedTimer clock;
    clock.start();
    for (std::size_t first = 0; first < plans.size();
         first += static_cast<std::size_t>(options.parallel)) {
        const std::size_t end =
            std::min(plans.size(), first + static_cast<std::size_t>(options.parallel));
        std::vector<DevicePlan> group(plans.begin() + static_cast<std::ptrdiff_t>(first),
                                      plans.begin() + static_cast<std::ptrdiff_t>(end));
        if (first > 0) {
            const auto again = session.searchAll();
            if (!again)
                return session.exitCode();
            for (DevicePlan &plan : group) {
                const auto found =
                    std::find_if(again->begin(), again->end(), [&plan](const DeviceSummary &d) {
                        return d.mac == plan.device.mac;
                    });
                plan.device.row = found != again->end() && found->complete ? found->row : 0;
                if (plan.device.row) {
                    engine.listDevice(plan.device.row);
                    engine.applyParameters(plan.edits);
                }
            }
        }
        std::map<QString, ParameterTexts> groupWanted;
        for (const DevicePlan &plan : group) {
            if (!plan.device.row) {
                reports[plan.device.mac].result = WriteResult::NotBack;
                reports[plan.device.mac].message =
                    QString("%1 did not answer before its write").arg(plan.device.mac);
                continue;
            }
            engine.listDevice(plan.device.row);
            if (plan.device.generation == 1)
                engine.sendCommand(CommandKind::ClearConfigBuffer);
            groupWanted[plan.device.mac] = wanted[plan.device.mac];
        }
        ShowProgress(QString("writing %1 device%2...")
                         .arg(groupWanted.size())
                         .arg(groupWanted.size() == 1 ? "" : "s"));
        engine.wait(kCommandPauseSeconds);
        for (const DevicePlan &plan : group) {
            if (!plan.device.row)
                continue;
            engine.listDevice(plan.device.row);
            if (!engine.writeSelected(false)) {
                reports[plan.device.mac].message =
                    QString("%1: the write could not be sent").arg(plan.device.mac);
                groupWanted.erase(plan.device.mac);
            }
        }
        QElapsedTimer groupClock;
        groupClock.start();
        for (auto &[mac, report] :
             VerifyAll(engine, settings, groupWanted, options.waitSeconds * 1000, groupClock))
            reports[mac] = report;
    }

    // A line per device, the journal, the exit status.
    QStringList failed;
    QJsonArray array;
    QString text;
    for (const DevicePlan &plan : plans) {
        const WriteReport &report = reports[plan.device.mac];
        const bool verified = report.result == WriteResult::Verified;
        if (report.result != WriteResult::NotSent)
            session.journal({{},
                             "write",
                             plan.device.mac,
                             plan.device.interfaceName,
                             plan.device.ip,
                             changes[plan.device.mac],
                             verified ? "verified" : "not_verified"});
        if (!verified)
            failed << plan.device.mac;
        array.append(WriteJson(plan.device, changes[plan.device.mac], &report));
        text += verified ? QString("%1  verified (%2 change%3)\n")
                               .arg(plan.device.mac)
                               .arg(changes[plan.device.mac].size())
                               .arg(changes[plan.device.mac].size() == 1 ? "" : "s")
                         : QString("%1  NOT verified: %2\n%3")
                               .arg(plan.device.mac, report.message,
                                    DifferencesText(report.differences));
    }
    if (invocation.json())
        PrintJson(QJsonDocument(array));
    else
        PrintResult(text + QString("%1 of %2 devices verified in %3 s\n")
                               .arg(plans.size() - static_cast<std::size_t>(failed.size()))
                               .arg(plans.size())
                               .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1));
    if (!failed.isEmpty()) {
        PrintMessage(QString("not verified: %1").arg(failed.join(", ")));
        return kExitNotFound;
    }
    return kExitDone;
}

PlanOptionSet::PlanOptionSet(Invocation &invocation)
{
    invocation.addOption(m_dryRun);
    invocation.addOption(m_parallel);
    invocation.addOption(m_wait);
}

std::optional<PlanOptions> PlanOptionSet::Read(const Invocation &invocation, int *code) const
{
    const QCommandLineParser &parser = invocation.parser();
    PlanOptions options;
    options.dryRun = parser.isSet(m_dryRun);
    bool ok = false;
    options.parallel = parser.value(m_parallel).trimmed().toInt(&ok);
    if (!ok || options.parallel < 1 || options.parallel > kMaxParallel) {
        *code = invocation.usageError(QString("--parallel \"%1\" is not a whole number 1..%2")
                                          .arg(parser.value(m_parallel))
                                          .arg(kMaxParallel));
        return std::nullopt;
    }
    options.waitSeconds = parser.value(m_wait).trimmed().toInt(&ok);
    if (!ok || options.waitSeconds < 1 || options.waitSeconds > kMaxWaitSeconds) {
        *code =
            invocation.usageError(QString("--wait \"%1\" is not a whole number of seconds 1..%2")
                                      .arg(parser.value(m_wait))
                                      .arg(kMaxWaitSeconds));
        return std::nullopt;
    }
    return options;
}

int RunPlan(const QStringList &arguments)
{
    const QString action = arguments.value(0);
    if (action == "template") {
        Invocation invocation(
            "plan template", "plan template [--json] [search options]",
            "Searches as discover does and prints a plan: a CSV table (UTF-8, a header row) "
            "with one row per device, sorted by MAC address: the column mac, then one column "
            "per parameter the editor changes, named by the keys of show --json, holding the "
            "values the device lists now (empty where a device in short form has no such "
            "parameter). Edit it in a spreadsheet and give it to plan apply; cells left as they "
            "are change nothing.",
            Invocation::Json | Invocation::Searches);
        if (const auto done = invocation.parse(arguments.mid(1), 0, 0))
            return *done;
        CliSession session(invocation);
        auto devices = session.searchAll();
        if (!devices)
            return session.exitCode();
        Engine &engine = session.engine();
        std::sort(devices->begin(), devices->end(),
                  [](const DeviceSummary &a, const DeviceSummary &b) { return a.mac < b.mac; });
        const std::vector<int> planSlots = PlanSlots();
        std::vector<std::string> header{"mac"};
        for (const int slot : planSlots)
            header.push_back(KeyOf(slot).toStdString());
        std::string csv = CsvRow(header);
        QJsonArray array;
        for (const DeviceSummary &device : *devices) {
            engine.listDevice(device.row);
            std::vector<std::string> cells{device.mac.toStdString()};
            QJsonObject object{{"mac", device.mac}};
            for (const int slot : planSlots) {
                const QString value = ListedValue(engine, device, slot).value_or(QString());
                cells.push_back(value.toUtf8().toStdString());
                object.insert(KeyOf(slot), value);
            }
            csv += CsvRow(cells);
            array.append(object);
        }
        if (invocation.json())
            PrintJson(QJsonDocument(array));
        else
            PrintResult(QString::fromUtf8(csv));
        if (devices->empty()) {
            PrintMessage("no device answered");
            return kExitNotFound;
        }
        return kExitDone;
    }
    if (action != "apply") {
        const QString help = "plan template [--json] | plan apply FILE [--yes] [--dry-run] "
                             "[--parallel N] [--json]";
        if (action == "--help" || action == "-h") {
            PrintResult(QString("Usage: %1 %2\n\nSee plan template --help and plan apply "
                                "--help.\n")
                            .arg(kProgramName, help));
            return kExitDone;
        }
        return UsageError("plan", action.isEmpty() ? QString("give template or apply")
                                                   : QString("unknown action \"%1\"").arg(action));
    }

    Invocation invocation(
        "plan apply",
        "plan apply FILE [--yes] [--dry-run] [--parallel N] [--json] [--wait S] [search options]",
        "Reads a plan (see plan template: a CSV table with the column mac and parameter "
        "columns; an empty cell leaves the parameter as it is) and checks every cell before "
        "anything is sent: every MAC address must answer, once; every changed value must pass "
        "the rules set checks; no two devices may end with the same IP address (in the plan or "
        "against the other devices found). One bad cell refuses the whole plan (exit status 2, "
        "every bad cell listed with its row, column, value and reason). Otherwise only the "
        "devices with changed cells are written, only their changed parameters, --parallel at "
        "a time (default 16; their restart waits overlap), each verified as set verifies it: "
        "exit status 0 when every device verified, 1 otherwise (naming them; the others stay "
        "written). Every write is journaled.",
        Invocation::Json | Invocation::Searches | Invocation::Confirmed);
    invocation.addPositional("FILE", "The plan (CSV).");
    const PlanOptionSet optionSet(invocation);
    if (const auto done = invocation.parse(arguments.mid(1), 1, 1, "missing FILE (a plan)"))
        return *done;
    int code = kExitDone;
    const auto options = optionSet.Read(invocation, &code);
    if (!options)
        return code;
    CliSession session(invocation);
    if (!session.readSettings())
        return session.exitCode();

    // The file, whole, before anything is sent.
    const QString path = invocation.positional().constFirst();
    const FileRead file = ReadWholeFile(QFile::encodeName(path).toStdString(), kCsvMaxBytes);
    if (!file.content) {
        PrintMessage(QString("%1: %2; nothing was sent")
                         .arg(path, file.Missing() ? QString("no such file")
                                                   : QString::fromLocal8Bit(file.reason)));
        return kExitUsage;
    }
    const CsvReadResult read = ReadCsv(*file.content);
    if (!read.table)
        return RefuseBadCells({{0, read.line, {}, {}, QString::fromStdString(read.error)}});
    return ApplyPlan(session, *read.table, *options);
}

} // namespace netvora::cli
