// plan template and plan apply: the parameters of many devices as one table, read back from a
// spreadsheet, checked whole before anything is sent, written several devices at a time and
// verified.

#include "cli/cli_session.h"
#include "cli/command_line.h"
#include "cli/device_report.h"
#include "cli/device_search.h"
#include "cli/engine_reads.h"
#include "cli/interruption.h"
#include "cli/parameter_edits.h"
#include "cli/plan_apply.h"
#include "cli/plan_checks.h"
#include "cli/subcommands.h"
#include "cli/verified_write.h"
#include "core/fleet/csv_table.h"
#include "core/protocol/parameter_apply.h"
#include "core/record/record_decoder.h"
#include "core/settings/safe_file.h"
#include "engine/latin1.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <map>

namespace netvora::cli {
namespace {

constexpr int kMaxParallel = 255;
constexpr int kMaxWaitSeconds = 3600;
constexpr double kCommandPauseSeconds = 0.5; // between the clears and the writes, as "Update"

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

int RefuseBadCells(const std::vector<BadCell> &bad)
{
    for (const BadCell &cell : bad) {
        if (cell.row == 0)
            PrintMessage(QString("line %1: %2").arg(cell.line).arg(cell.reason));
        else
            PrintMessage(QString("row %1 (line %2), %3 \"%4\": %5")
                             .arg(cell.row)
                             .arg(cell.line)
                             .arg(cell.column, Printed(cell.column, cell.value), cell.reason));
    }
    // The header's and the file's problems are no cells.
    const auto cells =
        std::count_if(bad.begin(), bad.end(), [](const BadCell &cell) { return cell.row > 0; });
    PrintMessage(cells == 0 ? QString("the plan was refused; nothing was sent")
                            : QString("the plan was refused (%1 bad cell%2); nothing was sent")
                                  .arg(cells)
                                  .arg(cells == 1 ? "" : "s"));
    return kExitUsage;
}

// The plan's rows against the devices found: for every row its device, found and whole, and
// the cells that change it, each checked. The plans of the devices with changes; the bad cells
// in *bad. *finalIp gets every device's address as it ends (the plan's where it changes it).
std::vector<DevicePlan> PlanDevices(Engine &engine, const CsvTable &table,
                                    const std::vector<int> &columnSlots,
                                    const std::vector<DeviceSummary> &devices,
                                    std::map<QString, QString> *finalIp, std::vector<BadCell> *bad)
{
    std::vector<DevicePlan> plans;
    // The devices by their MAC digits: a plan of thousands of rows against a segment of
    // thousands of devices looks each one up.
    QHash<QString, const DeviceSummary *> byDigits;
    for (const DeviceSummary &device : devices) {
        (*finalIp)[device.mac] = device.ip;
        byDigits.insert(MacDigits(device.mac), &device);
    }
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const int row = static_cast<int>(r) + 1;
        const int line = table.rowLines[r];
        const QString mac = QString::fromStdString(table.rows[r].front()).trimmed();
        const DeviceSummary *device = byDigits.value(MacDigits(mac), nullptr);
        if (!device) {
            bad->push_back({row, line, "mac", mac, "no such device answered"});
            continue;
        }
        if (!device->complete) {
            bad->push_back({row, line, "mac", mac, "its record is incomplete: search again"});
            continue;
        }
        engine.listDevice(device->row);
        const DeviceRecord &record = FoundEntry(engine, device->row).DeviceRecord;
        DevicePlan plan{*device, {}, row, line, {}, {}, {}};
        for (std::size_t c = 1; c < table.header.size(); ++c) {
            const int slot = columnSlots[c - 1];
            const QString cell = QString::fromStdString(table.rows[r][c]);
            const std::optional<QString> current = ListedValue(engine, *device, slot);
            const std::optional<QString> wanted = PlanCellValue(cell, current);
            if (!wanted)
                continue; // as it is
            const QString &value = *wanted;
            std::string bytes;
            if (const QString problem =
                    PlanCellProblem(slot, value, current, *device, record, &bytes);
                !problem.isEmpty()) {
                bad->push_back({row, line, KeyOf(slot), cell, problem});
                continue;
            }
            plan.edits.push_back({slot, bytes});
            if (slot == kIpAddressSlot)
                (*finalIp)[device->mac] = value;
        }
        if (!plan.edits.empty())
            plans.push_back(plan);
    }
    return plans;
}

// The check, before anything is sent: the table, the search, every cell against its device,
// the addresses the devices end with, and the record each device would list once written (a
// value the write itself replaces is refused). The plans of the devices with changes, each with
// what it should list and its changes; or nothing after the refusal was told (*code says how
// to end).
std::optional<std::vector<DevicePlan>> CheckPlan(CliSession &session, const CsvTable &table,
                                                 const PlanOptions &options, int *code)
{
    const auto refuse = [code](const std::vector<BadCell> &bad) {
        *code = RefuseBadCells(bad);
        return std::nullopt;
    };
    std::vector<int> columnSlots; // per column after the first
    std::vector<BadCell> bad = CheckPlanTable(table, &columnSlots);
    if (!bad.empty())
        return refuse(bad);
    // The addresses are checked against every device of the segment: the search runs whole.
    const auto devices = session.searchAll();
    if (!devices) {
        *code = session.exitCode();
        return std::nullopt;
    }
    // A device beyond the table could hold an address the plan gives, or be a row of it.
    if (TableOverflowed()) {
        PrintMessage("the plan was refused: not every device of the network could be listed to "
                     "check it against; nothing was sent");
        *code = kExitNotFound;
        return std::nullopt;
    }
    Engine &engine = session.engine();
    std::map<QString, QString> finalIp; // MAC -> the address it ends with (every device found)
    std::vector<DevicePlan> plans =
        PlanDevices(engine, table, columnSlots, *devices, &finalIp, &bad);
    // No two devices with one address at the end.
    for (const BadCell &clash : AddressClashes(plans, finalIp))
        bad.push_back(clash);
    if (!bad.empty())
        return refuse(bad);

    for (DevicePlan &plan : plans) {
        const PlannedWrite planned =
            engine.planWrite(*engine.handleOf(plan.device.row), plan.edits);
        if (!planned) {
            const WriteRefusal &refused = planned.error();
            PrintMessage(refused.slot < 0
                             ? QString("%1: %2").arg(plan.device.mac, refused.message)
                             : QString("%1: %2 refused (%3); nothing was sent")
                                   .arg(plan.device.mac, KeyOf(refused.slot), refused.message));
            *code = kExitUsage;
            return std::nullopt;
        }
        const std::vector<int> &stamped = planned->stamped;
        for (const ParameterEdit &edit : plan.edits) {
            if (std::find(stamped.begin(), stamped.end(), edit.position) != stamped.end())
                bad.push_back(
                    {plan.row, plan.line, KeyOf(edit.position), Latin1(edit.text),
                     QString("a record write sends \"%1\" there instead (port 1 always reads "
                             "4000)")
                         .arg(Latin1(planned->wanted[static_cast<std::size_t>(edit.position)]))});
        }
        plan.wanted = planned->wanted;
        plan.changes = planned->changes;
        if (const QString problem = AddressSettingsProblem(planned->wanted); !problem.isEmpty())
            bad.push_back({plan.row, plan.line, KeyOf(kIpAddressSlot),
                           Latin1(planned->wanted[kIpAddressSlot]), problem});
        // A device whose ports the write would change is the one refusal that does not stop the
        // others: it is reported and left as it is.
        if (!options.allowPortReset)
            plan.refused = PortResetRefusal(*planned);
    }
    if (!bad.empty())
        return refuse(bad);
    return plans;
}

// The changes per device, before they are written; with --dry-run and --json as JSON.
void PrintPlannedChanges(const Invocation &invocation, const std::vector<DevicePlan> &plans,
                         bool dryRun)
{
    if (invocation.json() && !dryRun)
        return;
    if (invocation.json()) {
        QJsonArray array;
        for (const DevicePlan &plan : plans) {
            QJsonObject object = WriteJson(plan.device, plan.changes, nullptr);
            if (!plan.refused.isEmpty())
                object.insert("refused", plan.refused);
            array.append(object);
        }
        PrintJson(QJsonDocument(array));
        return;
    }
    QString text;
    for (const DevicePlan &plan : plans)
        text += plan.device.mac + ":\n" + ChangesText(plan.changes, "  ") +
                (plan.refused.isEmpty() ? QString() : "  refused: " + plan.refused + "\n");
    PrintResult(text);
}

// The devices of a later turn found again (the verification's looks replaced the table), by the
// search's own way: a broadcast search also hears a second device that took a MAC address in the
// meantime, which a write to it must not reach. Each gets its row, 0 when it did not answer
// whole. False when the search could not run (told; the session's exit code says how to end).
bool FindAgain(CliSession &session, std::vector<DevicePlan> *group)
{
    const auto again = session.searchAll();
    if (!again)
        return false;
    for (DevicePlan &plan : *group) {
        const auto found =
            std::find_if(again->begin(), again->end(),
                         [&plan](const DeviceSummary &d) { return d.mac == plan.device.mac; });
        plan.device.row = found != again->end() && found->complete ? found->row : 0;
    }
    return true;
}

// The write: up to --parallel devices at a time, the clears, half a second, the writes and resets;
// all devices in flight are looked for together until each lists as wanted, and as soon as one
// ends, the next ones start (searched for again first: the looks replaced the table). Each write is
// journaled as sent right before its first datagram leaves (*journaled). After an interruption no
// further device is started (those get NotSent), while the devices already cleared get their
// writes. One report per device's MAC text; when a search between two groups could not run, the
// devices not written get NotSent and *code says how to end.
std::map<QString, WriteReport> WritePlans(CliSession &session, const std::vector<DevicePlan> &plans,
                                          const PlanOptions &options,
                                          std::map<QString, CliSession::JournaledWrite> *journaled,
                                          int *code)
{
    Engine &engine = session.engine();
    std::map<QString, WriteReport> reports;
    const auto notStarted = [&reports](const QString &mac) {
        reports[mac].result = WriteResult::NotSent;
        reports[mac].message = QString("%1 not written: interrupted before its turn").arg(mac);
    };
    const auto journalLeaving = [&session, journaled](const DevicePlan &plan) {
        return [&session, journaled, &plan] {
            if (!journaled->count(plan.device.mac))
                journaled->emplace(plan.device.mac, session.journalSent({{},
                                                                         "write",
                                                                         plan.device.mac,
                                                                         plan.device.interfaceName,
                                                                         plan.device.ip,
                                                                         plan.changes,
                                                                         {},
                                                                         {}}));
        };
    };
    // A sliding window: up to --parallel devices in flight; as soon as one is verified (or its
    // wait ends), the next ones start.
    QElapsedTimer clock;
    clock.start();
    std::vector<AwaitedDevice> inFlight;
    std::size_t next = 0;
    while (next < plans.size() || !inFlight.empty()) {
        const std::size_t room = static_cast<std::size_t>(options.parallel) - inFlight.size();
        const std::size_t end = std::min(plans.size(), next + room);
        std::vector<DevicePlan> group(plans.begin() + static_cast<std::ptrdiff_t>(next),
                                      plans.begin() + static_cast<std::ptrdiff_t>(end));
        const bool later = next > 0;
        next = end;
        if (!group.empty() && Interrupted()) {
            for (const DevicePlan &plan : group)
                notStarted(plan.device.mac);
            group.clear();
        }
        if (!group.empty() && later && !FindAgain(session, &group)) {
            *code = session.exitCode();
            for (auto plan = plans.begin() + static_cast<std::ptrdiff_t>(next - group.size());
                 plan != plans.end(); ++plan)
                reports[plan->device.mac] = {WriteResult::NotSent,
                                             {},
                                             0,
                                             QString("%1 not written: the search before its "
                                                     "write failed")
                                                 .arg(plan->device.mac),
                                             {}};
            next = plans.size();
            group.clear();
        }
        // Each write planned again from the device as the table holds it now (a later device
        // was searched for again), with the edits that were checked.
        std::map<QString, WritePlan> writes;
        for (const DevicePlan &plan : group) {
            if (!plan.refused.isEmpty()) {
                reports[plan.device.mac].message = plan.refused;
                continue;
            }
            if (plan.device.row) {
                const PlannedWrite planned =
                    engine.planWrite(*engine.handleOf(plan.device.row), plan.edits);
                if (const QString reset =
                        planned && !options.allowPortReset ? PortResetRefusal(*planned) : QString();
                    !reset.isEmpty()) {
                    reports[plan.device.mac].message = reset;
                    continue;
                }
                if (planned) {
                    writes.emplace(plan.device.mac, *planned);
                } else {
                    reports[plan.device.mac].message =
                        QString("%1: %2").arg(plan.device.mac, planned.error().message);
                    continue;
                }
            }
        }
        std::map<QString, AwaitedDevice> groupWanted;
        for (const DevicePlan &plan : group) {
            if (!plan.refused.isEmpty())
                continue;
            if (!plan.device.row) {
                reports[plan.device.mac].result = WriteResult::NotBack;
                reports[plan.device.mac].message =
                    QString("%1 did not answer before its write").arg(plan.device.mac);
                continue;
            }
            if (!writes.count(plan.device.mac))
                continue;
            if (Interrupted()) {
                notStarted(plan.device.mac);
                writes.erase(plan.device.mac);
                continue;
            }
            engine.listDevice(plan.device.row);
            if (plan.device.generation == 1)
                engine.sendCommand(CommandKind::ClearConfigBuffer, journalLeaving(plan));
            groupWanted[plan.device.mac] = {plan.device, ExpectationOf(writes.at(plan.device.mac)),
                                            0, -1};
        }
        if (!writes.empty()) {
            ShowProgress(QString("writing %1 device%2...")
                             .arg(groupWanted.size())
                             .arg(groupWanted.size() == 1 ? "" : "s"));
            engine.wait(kCommandPauseSeconds);
        }
        for (const DevicePlan &plan : group) {
            const auto write = writes.find(plan.device.mac);
            if (write == writes.end())
                continue;
            const QString &mac = plan.device.mac;
            // A device that was cleared gets its write whatever happened meanwhile; one that
            // was not (an adapter update has no clear) is not started after an interruption.
            if (Interrupted() && !journaled->count(mac)) {
                notStarted(mac);
                groupWanted.erase(mac);
                continue;
            }
            const WriteSent sent = engine.send(write->second, false, journalLeaving(plan));
            if (!sent.sent) {
                reports[mac].message = sent.refusal.isEmpty()
                                           ? QString("%1: the write could not be sent").arg(mac)
                                           : QString("%1: %2").arg(mac, sent.refusal);
                groupWanted.erase(mac);
            }
        }
        for (auto &[mac, device] : groupWanted) {
            device.started = clock.elapsed();
            inFlight.push_back(device);
        }
        if (inFlight.empty())
            continue;
        // Until one device ends while others wait their turn; to the end for the last ones.
        for (auto &[mac, report] :
             VerifyAll(engine, session.settings(), inFlight, options.waitSeconds * 1000, clock,
                       next < plans.size() && !Interrupted()))
            reports[mac] = report;
    }
    return reports;
}

// The report: a line per device (or its JSON object), each write's outcome journaled, and the
// exit status: 1 naming the devices that did not verify. milliseconds: since the first write.
int ReportPlan(CliSession &session, const std::vector<DevicePlan> &plans,
               std::map<QString, WriteReport> reports,
               std::map<QString, CliSession::JournaledWrite> &journaled, qint64 milliseconds)
{
    QStringList failed;
    QStringList interrupted; // written, not verified
    QJsonArray array;
    QString text;
    for (const DevicePlan &plan : plans) {
        WriteReport &report = reports[plan.device.mac];
        const bool verified = report.result == WriteResult::Verified;
        if (const auto line = journaled.find(plan.device.mac); line != journaled.end()) {
            // An interrupted write keeps "sent" as its last line.
            if (report.result != WriteResult::Interrupted)
                session.journalOutcome(line->second, ResultName(report.result));
            report.journal = line->second.status;
        }
        if (!verified)
            failed << plan.device.mac;
        if (report.result == WriteResult::Interrupted)
            interrupted << plan.device.mac;
        QJsonObject object = WriteJson(plan.device, plan.changes, &report);
        if (!plan.refused.isEmpty()) {
            object.insert("refused", plan.refused);
            array.append(object);
            text += plan.refused + "\n";
            continue;
        }
        array.append(object);
        text += verified ? QString("%1  verified (%2 change%3)\n")
                               .arg(plan.device.mac)
                               .arg(plan.changes.size())
                               .arg(plan.changes.size() == 1 ? "" : "s")
                         : QString("%1  NOT verified: %2\n%3")
                               .arg(plan.device.mac, report.message,
                                    DifferencesText(report.differences));
    }
    if (session.invocation().json())
        PrintJson(QJsonDocument(array));
    else
        PrintResult(text + QString("%1 of %2 devices verified in %3 s\n")
                               .arg(plans.size() - static_cast<std::size_t>(failed.size()))
                               .arg(plans.size())
                               .arg(double(milliseconds) / 1000.0, 0, 'f', 1));
    if (Interrupted())
        PrintMessage(QString("interrupted; written but not verified: %1")
                         .arg(interrupted.isEmpty() ? QString("none") : interrupted.join(", ")));
    if (!failed.isEmpty()) {
        PrintMessage(QString("not verified: %1").arg(failed.join(", ")));
        return kExitNotFound;
    }
    return kExitDone;
}

} // namespace

int ApplyPlan(CliSession &session, const CsvTable &table, const PlanOptions &options)
{
    int code = kExitDone;
    const auto plans = CheckPlan(session, table, options, &code);
    if (!plans)
        return code;
    if (plans->empty()) {
        if (session.invocation().json())
            PrintJson(QJsonDocument(QJsonArray()));
        else
            PrintResult("every device already holds the plan's values: nothing to write\n");
        return kExitDone;
    }
    PrintPlannedChanges(session.invocation(), *plans, options.dryRun);
    if (options.dryRun)
        return kExitDone;
    const auto writable = std::count_if(plans->begin(), plans->end(), [](const DevicePlan &plan) {
        return plan.refused.isEmpty();
    });
    if (writable > 0) {
        if (const auto declined =
                Confirm(session.invocation(),
                        QString("Write %1 device%2?").arg(writable).arg(writable == 1 ? "" : "s")))
            return *declined;
    }
    CatchInterruptions();
    QElapsedTimer clock;
    clock.start();
    std::map<QString, CliSession::JournaledWrite> journaled;
    const auto reports = WritePlans(session, *plans, options, &journaled, &code);
    const int reported = ReportPlan(session, *plans, reports, journaled, clock.elapsed());
    return code != kExitDone ? code : reported;
}

PlanOptionSet::PlanOptionSet(Invocation &invocation)
{
    invocation.addOption(m_dryRun);
    invocation.addOption(m_parallel);
    invocation.addOption(m_wait);
    invocation.addOption(m_allowPortReset);
}

std::optional<PlanOptions> PlanOptionSet::read(const Invocation &invocation, int *code) const
{
    const QCommandLineParser &parser = invocation.parser();
    PlanOptions options;
    options.dryRun = parser.isSet(m_dryRun);
    options.allowPortReset = parser.isSet(m_allowPortReset);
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

int RunPlan(const QStringList &given)
{
    QStringList arguments = given;
    // The program's --program-folder may come before the action ("--program-folder DIR plan
    // template"): it is an option of the action.
    qsizetype at = 0;
    while (at < arguments.size() && arguments[at].startsWith("--program-folder"))
        at += arguments[at].contains('=') ? 1 : 2;
    const QString action = arguments.value(at);
    if (at < arguments.size())
        arguments.move(at, 0);
    if (action == "template") {
        Invocation invocation(
            "plan template", "plan template [--json] [--show-secrets] [search options]",
            "Searches as discover does and prints a plan: a CSV table (UTF-8, a header row) "
            "with one row per device, sorted by MAC address: the column mac, then one column "
            "per parameter the editor changes, named by the keys of show --json, holding the "
            "values the device lists now (<empty> where it lists an empty text; empty where a "
            "device in short form has no such parameter). Edit it in a spreadsheet and give it "
            "to plan apply; cells left as they are change nothing. The password column is left "
            "empty (which leaves each password as it is; --json: \"(hidden)\") unless "
            "--show-secrets is given; a password written into it is set.",
            Invocation::Json | Invocation::Searches | Invocation::Secrets);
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
                const std::optional<QString> listed = ListedValue(engine, device, slot);
                const QString value = listed.value_or(QString());
                // An empty text the device lists is written so that it reads back as one.
                QString cell =
                    listed && value.isEmpty() ? QString(kEmptyTextCell) : TemplateCell(value);
                // A hidden password's cell stays empty: it leaves the password as it is.
                if (!SecretsShown() && IsSecretKey(KeyOf(slot).toStdString()))
                    cell.clear();
                cells.push_back(cell.toUtf8().toStdString());
                object.insert(KeyOf(slot), Printed(KeyOf(slot), value));
            }
            csv += CsvRow(cells);
            array.append(object);
        }
        if (invocation.json())
            PrintJson(QJsonDocument(array));
        else
            PrintData(QByteArray::fromStdString(csv));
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
        "plan apply FILE [--yes] [--dry-run] [--parallel N] [--json] [--wait S] [--show-secrets] "
        "[search options]",
        "Reads a plan (see plan template: a CSV table with the column mac and parameter "
        "columns; an empty cell leaves the parameter as it is, the cell <empty> asks for an "
        "empty text) and checks every cell before "
        "anything is sent: every MAC address must answer, once; every changed value must pass "
        "the rules set checks; no two devices may end with the same IP address (in the plan or "
        "against the other devices found). One bad cell refuses the whole plan (exit status 2, "
        "every bad cell listed with its row, column, value and reason). Otherwise only the "
        "devices with changed cells are written, only their changed parameters, up to "
        "--parallel at a time (default 255, so all at once; their restart waits overlap; with "
        "fewer, the next device starts as soon as one ends), each verified as set verifies it: "
        "exit status 0 when every device verified, 1 otherwise (naming them; the others stay "
        "written). Every write is journaled as sent before it leaves, and again with its "
        "outcome. Interrupted (SIGINT, SIGTERM, SIGHUP), the tool starts no further device, "
        "finishes the writes it began, names the devices written and ends with exit status 1. "
        "Passwords print as (hidden) unless --show-secrets is given.",
        Invocation::Json | Invocation::Searches | Invocation::Confirmed | Invocation::Secrets);
    invocation.addPositional("FILE", "The plan (CSV).");
    const PlanOptionSet optionSet(invocation);
    if (const auto done = invocation.parse(arguments.mid(1), 1, 1, "missing FILE (a plan)"))
        return *done;
    int code = kExitDone;
    const auto options = optionSet.read(invocation, &code);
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
        // An error of the whole text (not UTF-8, too large) is told at the file's first line.
        return RefuseBadCells(
            {{0, std::max(1, read.line), {}, {}, QString::fromStdString(read.error)}});
    return ApplyPlan(session, *read.table, *options);
}

} // namespace netvora::cli
