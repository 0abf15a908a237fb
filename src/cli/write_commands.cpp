// The subcommands that write to a device: set, backup, restore, reset and clear.

#include "cli/cli_session.h"
#include "cli/command_line.h"
#include "cli/device_report.h"
#include "cli/device_search.h"
#include "cli/engine_reads.h"
#include "cli/interruption.h"
#include "cli/parameter_edits.h"
#include "cli/subcommands.h"
#include "cli/verified_write.h"
#include "core/protocol/parameter_apply.h"
#include "core/record/parameter_encoder.h"
#include "core/service/backup.h"
#include "core/settings/safe_file.h"
#include "engine/latin1.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

namespace netvora::cli {
namespace {

// Upper bound for --wait. WaitMs multiplies by 1000, so the largest accepted value gives 3,600,000
// ms, which still fits the int it returns.
constexpr int kMaxWaitSeconds = 3600;
// %1 takes the device's MAC text in WritableDevice, which refuses every device whose kind is not
// "segmented" before anything is planned or sent.
constexpr const char *kShortFormRefusal =
    "%1 answers in short form: its parameters are read-only here (a record write would not "
    "reach the fields it lists)";

// The options of the subcommands that write and wait for the device.
struct WriteOptions
{
    // Checked in WriteChanges only after the clash, port-reset and unchanged checks. So a dry run
    // of an unchanged plan reports "unchanged", and a clashing address still ends with the usage
    // status.
    QCommandLineOption dryRun{"dry-run",
                              "Print the change and the datagrams it would send; send nothing."};
    // Read by WaitMs. The default text "30" matches kDefaultRestartWaitSeconds, and a missing
    // --wait yields 30000 ms.
    QCommandLineOption wait{"wait",
                            "Seconds to wait for the device to answer again after its restart "
                            "(default 30).",
                            "seconds", "30"};
    // When given, WriteChanges lets through a plan for which PortResetRefusal names a reason;
    // without it that plan ends with the usage status, nothing sent.
    QCommandLineOption allowPortReset{kAllowPortResetOption, kAllowPortResetHelp};

    // reset passes withDryRun false and so registers only --wait; set and restore register all
    // three. Each Run function builds this before invocation.parse, so the options exist when the
    // arguments are read.
    explicit WriteOptions(Invocation &invocation, bool withDryRun = true)
    {
        if (withDryRun) {
            invocation.addOption(dryRun);
            invocation.addOption(allowPortReset);
        }
        invocation.addOption(wait);
    }

    // The wait in milliseconds, or nothing after a usage error (*code set).
    std::optional<int> WaitMs(const Invocation &invocation, int *code) const
    {
        bool ok = false;
        // The text is trimmed first, so " 45 " is read as 45. "4.5", "", "abc" and "0" are refused
        // with the untrimmed text quoted; "45" yields 45000.
        const int seconds = invocation.parser().value(wait).trimmed().toInt(&ok);
        if (!ok || seconds < 1 || seconds > kMaxWaitSeconds) {
            *code = invocation.usageError(
                QString("--wait \"%1\" is not a whole number of seconds 1..%2")
                    .arg(invocation.parser().value(wait))
                    .arg(kMaxWaitSeconds));
            // *code now holds what usageError returned, and the caller returns that code
            // unchanged.
            return std::nullopt;
        }
        return seconds * 1000;
    }
};

// The --dry-run --json form of the planned datagrams: one object per datagram, in plan order. hex
// joins PrintedBytes without separators, so each byte is two characters and password bytes read
// "**" unless --show-secrets.
QJsonArray DatagramsJson(const std::vector<PlannedDatagram> &planned)
{
    QJsonArray array;
    for (const PlannedDatagram &datagram : planned) {
        array.append(QJsonObject{{"what", datagram.what},
                                 {"address", datagram.destination.address.toString()},
                                 {"port", datagram.port},
                                 {"interface_index", datagram.destination.interfaceIndex},
                                 {"hex", PrintedBytes(datagram.bytes).join(QString())}});
    }
    return array;
}

// The rest of set and restore, once the engine's selected record holds the new values: shows
// the change, sends nothing (--dry-run), asks, writes, verifies and reports.
// A write that would give the device the address of another device the search found: why it is
// refused, or "" when it is not (the device keeps its address, or no other device holds it).
QString AddressClash(const Engine &engine, const DeviceSummary &device, const WritePlan &plan)
{
    const QString wanted = Latin1(plan.wanted[kIpAddressSlot]);
    if (wanted.isEmpty() || wanted == device.ip)
        return {};
    for (const DeviceSummary &other : SummarizeAll(engine)) {
        if (other.mac != device.mac && other.ip == wanted)
            return QString("ip_address \"%1\" is already the address of %2; nothing was sent")
                .arg(wanted, other.mac);
    }
    return {};
}

// Refusals come first (address clash, port reset), then the unchanged and dry-run answers, then
// the confirmation, the write and the report. This way nothing is asked for a write that would be
// refused, and nothing is journaled for a dry run.
int WriteChanges(CliSession &session, const WriteOptions &options, const DeviceSummary &device,
                 const WritePlan &plan, int waitMs)
{
    const Invocation &invocation = session.invocation();
    Engine &engine = session.engine();
    const std::vector<SlotChange> &changes = plan.changes;
    const bool json = invocation.json();
    // Runs before the unchanged and dry-run branches, so a clashing plan is never printed as a
    // would-be write.
    if (const QString clash = AddressClash(engine, device, plan); !clash.isEmpty()) {
        PrintMessage(clash);
        return kExitUsage;
    }
    if (const QString reset = PortResetRefusal(plan);
        !reset.isEmpty() && !invocation.parser().isSet(options.allowPortReset)) {
        PrintMessage(reset);
        return kExitUsage;
    }
    // No slot differs from what the device holds: WriteJson's result is overwritten with
    // "unchanged" and the exit is kExitDone; nothing is sent or journaled.
    if (changes.empty()) {
        if (json) {
            QJsonObject object = WriteJson(device, changes, nullptr);
            object.insert("result", "unchanged");
            PrintJson(QJsonDocument(object));
        } else {
            PrintResult(
                QString("%1 already holds these values: nothing to write\n").arg(device.mac));
        }
        return kExitDone;
    }
    // Shows the datagrams the plan holds and returns before Confirm, CatchInterruptions or any
    // journal line.
    if (invocation.parser().isSet(options.dryRun)) {
        const std::vector<PlannedDatagram> &planned = plan.datagrams;
        if (json) {
            QJsonObject object = WriteJson(device, changes, nullptr);
            object.insert("datagrams", DatagramsJson(planned));
            PrintJson(QJsonDocument(object));
        } else {
            PrintResult(ChangesText(changes) + "\nWould send (nothing was sent):\n" +
                        PlannedDatagramsText(planned));
        }
        return kExitDone;
    }
    // In text mode the changes are printed before the question, so the person confirming sees what
    // will change; the JSON form prints only at the end.
    if (!json)
        PrintResult(ChangesText(changes));
    const QString name =
        device.name.isEmpty() ? QString() : QString(" (%1)").arg(EscapedText(device.name));
    // Reads e.g. "Write 1 change to MAC (name)?" or "Write 3 changes to MAC?". A value from
    // Confirm is an exit code to return (declined, or no terminal and no --yes); nothing means go
    // on.
    if (const auto declined = Confirm(invocation, QString("Write %1 change%2 to %3%4?")
                                                      .arg(changes.size())
                                                      .arg(changes.size() == 1 ? "" : "s")
                                                      .arg(device.mac, name)))
        return *declined;

    // Installed before the write so that a signal arriving after the datagram left ends the
    // verification as Interrupted instead of leaving the write unreported.
    CatchInterruptions();
    std::optional<CliSession::JournaledWrite> journaled;
    // The lambda runs right before the first datagram leaves, so the "sent" journal line always
    // precedes the write. When nothing leaves, journaled stays empty and no outcome line is
    // written.
    WriteReport report = WriteAndVerify(engine, plan, device, session.settings(), waitMs, [&] {
        journaled = session.journalSent(
            {{}, "write", device.mac, device.interfaceName, device.ip, changes, {}, {}});
    });
    if (journaled) {
        // An interrupted write keeps "sent" as its last line: what became of it is not known.
        if (report.result != WriteResult::Interrupted)
            session.journalOutcome(*journaled, ResultName(report.result));
        // Whatever journalSent reported (written, or why not) goes into the report, so WriteJson
        // shows it under "journal".
        report.journal = journaled->status;
    }
    // In JSON mode the whole report is printed whatever the result. In text mode a verified write
    // reports its time with one decimal (2345 ms prints 2.3), and a write not taken lists its
    // differences.
    if (json) {
        PrintJson(QJsonDocument(WriteJson(device, changes, &report)));
    } else if (report.result == WriteResult::Verified) {
        PrintResult(QString("verified: %1 holds the new values (%2 s)\n")
                        .arg(device.mac)
                        .arg(double(report.milliseconds) / 1000.0, 0, 'f', 1));
    } else if (!report.differences.empty()) {
        PrintResult(DifferencesText(report.differences));
    }
    // Every result other than Verified also prints the report's message, in JSON mode too.
    if (report.result != WriteResult::Verified)
        PrintMessage(report.message);
    // The exit status follows the result, as WriteReport::exitCode maps it.
    return report.exitCode();
}

// An edit the engine refused after the checks: told, nothing sent.
int RefusedWrite(const WriteRefusal &refused)
{
    // A refusal with slot below zero concerns no single parameter and is printed as it stands.
    // Otherwise the key and slot number are put in front, e.g. "netmask (slot N): reason; nothing
    // was sent".
    if (refused.slot < 0)
        PrintMessage(refused.message);
    else
        PrintMessage(QString("%1 (slot %2): %3; nothing was sent")
                         .arg(KeyOf(refused.slot))
                         .arg(refused.slot)
                         .arg(refused.message));
    return kExitUsage;
}

// The device a write goes to: found, whole, and in a form this tool writes; nothing after a
// message (*code holds the exit code).
std::optional<DeviceSummary> WritableDevice(CliSession &session, const QString &wanted, int *code,
                                            FindScope scope = {})
{
    // On failure find has already told why; its exit code is kept in the session and passed back
    // through *code.
    auto device = session.find(wanted, scope);
    if (!device) {
        *code = session.exitCode();
        return std::nullopt;
    }
    // Only a device answering in the segmented form is written; a short-form device is refused
    // with the usage status before any plan is made.
    if (device->kind != "segmented") {
        PrintMessage(QString(kShortFormRefusal).arg(device->mac));
        *code = kExitUsage;
        return std::nullopt;
    }
    return device;
}

// Appended to the help of set and restore, which both end in WriteChanges and so share these
// checks, the confirmation, the journal lines and the exit statuses.
const QString kWriteHelp =
    "Before anything is sent every value is checked with the editor's rules and against what "
    "the record can hold; a refused value ends with exit status 2 and nothing is sent. On a "
    "terminal the change is shown and confirmed; scripts give --yes (without a terminal and "
    "without --yes nothing is written). The record is then written as the window's \"Update\" "
    "writes it (a second-generation adapter by its adapter update), the device restarts, and it "
    "is searched for again until it answers: exit status 0 when it holds every new value and "
    "nothing else changed, 1 with the differences when it does not, or when it did not answer "
    "again within --wait seconds. The write is journaled as sent before it leaves, and again "
    "with its outcome. Interrupted (SIGINT, SIGTERM, SIGHUP), the tool still finishes the write "
    "it began, names the device and ends with exit status 1. A password is printed as (hidden), "
    "and the datagram bytes that carry it as **, unless --show-secrets is given; the journal "
    "never holds it.";

} // namespace

// The order is: parse, read KEY=VALUE pairs and --wait, find the device, check each value against
// its record, plan the write, refuse stamped slots and bad address settings, then hand over to
// WriteChanges.
int RunSet(const QStringList &arguments)
{
    Invocation invocation("set",
                          "set DEVICE KEY=VALUE... [--yes] [--dry-run] [--json] [--wait S] "
                          "[--show-secrets] [search options]",
                          "Changes parameters of a device: KEY is a slot number (0..32) or the "
                          "key that show --json lists (server_name, ip_address, netmask, "
                          "baud_rate, ...), VALUE the text the window would list. " +
                              kWriteHelp,
                          Invocation::Json | Invocation::Searches | Invocation::Confirmed |
                              Invocation::Secrets);
    invocation.addPositional("DEVICE", kDeviceArgumentHelp);
    invocation.addPositional("KEY=VALUE", "A parameter and its new value; several may follow.");
    const WriteOptions options(invocation);
    // At least two positionals (DEVICE and one KEY=VALUE); -1 sets no upper count.
    if (const auto done =
            invocation.parse(arguments, 2, -1, "give DEVICE and at least one KEY=VALUE"))
        return *done;
    QString error;
    // Every positional after DEVICE is read as an assignment; a malformed one ends as a usage
    // error before any search.
    const auto assignments = ReadAssignments(invocation.positional().mid(1), &error);
    if (!assignments)
        return invocation.usageError(error);
    int code = kExitDone;
    const auto waitMs = options.WaitMs(invocation, &code);
    if (!waitMs)
        return code;

    // The session is made only after every argument check passed, so a usage error never waits on
    // the network.
    CliSession session(invocation);
    // A new address is checked against every device of the segment, so the search runs whole.
    const bool readdressed =
        std::any_of(assignments->begin(), assignments->end(),
                    [](const Assignment &assignment) { return assignment.slot == kIpAddressSlot; });
    // wholeSearch is set only when some assignment targets the IP address slot, so that
    // AddressClash can see every device that holds an address.
    const auto device = WritableDevice(session, invocation.positional().constFirst(), &code,
                                       {.wholeSearch = readdressed});
    if (!device)
        return code;
    Engine &engine = session.engine();
    // The device's current record, against which EditProblem checks each new value and encodes it
    // into bytes.
    const DeviceRecord &record = FoundEntry(engine, device->row).DeviceRecord;
    std::vector<ParameterEdit> edits;
    QStringList refusals;
    // Every assignment is checked before any is refused, so all bad values are listed in one run.
    // A refused edit is still pushed, but the list is dropped by the return below.
    for (const Assignment &assignment : *assignments) {
        std::string bytes;
        const QString problem =
            EditProblem(assignment.slot, assignment.value, *device, record, &bytes);
        if (!problem.isEmpty())
            refusals << QString("%1 (slot %2) \"%3\": %4")
                            .arg(KeyOf(assignment.slot))
                            .arg(assignment.slot)
                            .arg(Printed(KeyOf(assignment.slot), assignment.value), problem);
        edits.push_back({assignment.slot, bytes});
    }
    if (!refusals.isEmpty()) {
        for (const QString &refusal : refusals)
            PrintMessage(refusal);
        PrintMessage("nothing was sent");
        return kExitUsage;
    }
    // The engine builds the datagrams and wanted texts from the found device's handle and the
    // encoded edits; a refusal it raises goes to RefusedWrite with nothing sent.
    const PlannedWrite plan = engine.planWrite(*engine.handleOf(device->row), edits);
    if (!plan)
        return RefusedWrite(plan.error());
    // A value the write itself replaces (port 1 of a record write always reads 4000) is refused,
    // nothing sent.
    for (const Assignment &assignment : *assignments) {
        // Slots in plan->stamped are overwritten by the write itself. Any assignment to one is
        // refused, quoting the value the plan puts there instead.
        if (std::find(plan->stamped.begin(), plan->stamped.end(), assignment.slot) ==
            plan->stamped.end())
            continue;
        PrintMessage(QString("%1 (slot %2) \"%3\": a record write sends \"%4\" there instead "
                             "(port 1 always reads 4000); nothing was sent")
                         .arg(KeyOf(assignment.slot))
                         .arg(assignment.slot)
                         .arg(assignment.value,
                              Latin1(plan->wanted[static_cast<std::size_t>(assignment.slot)])));
        return kExitUsage;
    }
    // A check of the plan's wanted texts as a whole (the address settings together), after the
    // single values passed.
    if (const QString problem = AddressSettingsProblem(plan->wanted); !problem.isEmpty()) {
        PrintMessage(problem + "; nothing was sent");
        return kExitUsage;
    }
    return WriteChanges(session, options, *device, *plan, *waitMs);
}

// Saves the found device's record through WriteBackup. A bad file name is a usage error before any
// search, and a failed write exits with the environment status.
int RunBackup(const QStringList &arguments)
{
    Invocation invocation(
        "backup", "backup DEVICE FILE [--target ADDR] [--interface NAME]...",
        "Saves the device's whole record to FILE in the backup format of the window's "
        "\"BackupSetting\" (an INI file: section NDX with the MAC address and the byte count, "
        "and a section named by the MAC address with the record in hexadecimal, 16 bytes per "
        "line). FILE gets the extension \".ini\" when it has none; other devices' sections in "
        "it are kept. Exit status 1 when the device did not answer, 3 when the file could not be "
        "written.",
        Invocation::Searches);
    invocation.addPositional("DEVICE", kDeviceArgumentHelp);
    invocation.addPositional("FILE", "The backup file.");
    if (const auto done = invocation.parse(arguments, 2, 2, "give DEVICE and FILE"))
        return *done;
    // The name is checked without its extension: "Lab.INI" and "Lab.ini" are both checked as
    // "Lab". A name without ".ini" is checked as given.
    const QFileInfo file(invocation.positional()[1]);
    QString name = file.fileName();
    if (name.endsWith(".ini", Qt::CaseInsensitive))
        name.chop(4);
    // The name must convert exactly to Latin-1, and CheckBackupName must return nothing; otherwise
    // the usage error quotes its reason or the Latin-1 rule.
    const auto typedName = ExactLatin1(name);
    if (!typedName || CheckBackupName(*typedName))
        return invocation.usageError(
            QString("\"%1\": %2")
                .arg(file.fileName(), typedName ? Latin1(*CheckBackupName(*typedName))
                                                : QString("the file name must be Latin-1")));
    CliSession session(invocation);
    const auto device = session.find(invocation.positional().constFirst());
    if (!device)
        return session.exitCode();
    const DeviceEntry &entry = FoundEntry(session.engine(), device->row);
    // The directory and the checked name go in separately, so the file written is built from the
    // absolute directory and the name without its extension.
    const BackupResult result = WriteBackup(QFile::encodeName(file.absolutePath()).toStdString(),
                                            *typedName, entry.MacText, entry.DeviceRecord);
    if (result.status != BackupStatus::Written) {
        PrintMessage(QString::fromLocal8Bit(result.message));
        return kExitEnvironment;
    }
    // A file others may read only adds a warning; the backup still counts as saved.
    if (const auto exposed = OthersMayRead(result.path))
        PrintMessage(QString::fromLocal8Bit(*exposed));
    PrintResult(
        QString("%1: record of %2 saved\n").arg(QString::fromLocal8Bit(result.path), device->mac));
    return kExitDone;
}

// The section is chosen first, then the record is read and checked, then --wait is parsed, then
// the device is found by a whole search and the restore planned. Every refusal before the write
// ends with the usage status.
int RunRestore(const QStringList &arguments)
{
    Invocation invocation(
        "restore",
        "restore FILE [--device MAC] [--to DEVICE] [--yes] [--dry-run] [--json] [--wait S] "
        "[--show-secrets] [search options]",
        "Writes the record of a backup file (see backup) back to the device whose MAC address "
        "the file names (--device picks one when the file holds several), or with --to the "
        "settings the editor changes to another device of the same family, which keeps its "
        "own MAC address, identifier, serial numbers and hardware ID. A second-generation "
        "adapter takes the parameters its adapter update carries (name, serial number, "
        "password, addresses, model, company). " +
            kWriteHelp,
        Invocation::Json | Invocation::Searches | Invocation::Confirmed | Invocation::Secrets);
    invocation.addPositional("FILE", "The backup file.");
    const QCommandLineOption to("to", "Write the backup to this device instead (MAC, IP or name).",
                                "device");
    const QCommandLineOption from(
        "device",
        "The device whose record to take, by its MAC address, when the file holds several.", "mac");
    invocation.addOption(to);
    invocation.addOption(from);
    const WriteOptions options(invocation);
    if (const auto done = invocation.parse(arguments, 1, 1, "missing FILE (a backup file)"))
        return *done;
    const QString path = invocation.positional().constFirst();
    const std::string file = QFile::encodeName(path).toStdString();
    // A backup file keeps a section for every device saved into it: the one to take must be
    // clear, never only the one saved last.
    std::string section;
    // With --device, the sections are compared by MacDigits, so separators or case in the file's
    // section names do not matter; a MAC no section matches is refused.
    if (invocation.parser().isSet(from)) {
        const DeviceSelector wanted = ReadDeviceSelector(invocation.parser().value(from));
        if (wanted.kind != DeviceSelector::Kind::Mac)
            return invocation.usageError(
                QString("--device \"%1\" is no MAC address").arg(invocation.parser().value(from)));
        for (const std::string &device : BackupDevices(file)) {
            if (MacDigits(Latin1(device)) == wanted.value)
                section = device;
        }
        if (section.empty()) {
            PrintMessage(QString("%1 holds no record of %2; nothing was sent")
                             .arg(path, invocation.parser().value(from)));
            return kExitUsage;
        }
    } else if (const std::vector<std::string> devices = BackupDevices(file); devices.size() > 1) {
        QStringList macs;
        for (const std::string &device : devices)
            macs << Latin1(device);
        PrintMessage(QString("%1 holds the records of %2 devices (%3); name one with --device; "
                             "nothing was sent")
                         .arg(path)
                         .arg(devices.size())
                         .arg(macs.join(", ")));
        return kExitUsage;
    }
    const BackupReadResult backup = ReadBackup(file, section);
    // The warning that others may read the file is printed only when the record was read from it.
    if (const auto exposed = OthersMayRead(file); exposed && backup.content)
        PrintMessage(QString::fromLocal8Bit(*exposed)); // it holds the device's password
    if (!backup.content) {
        PrintMessage(
            QString("%1: %2; nothing was sent").arg(path, QString::fromLocal8Bit(backup.reason)));
        return kExitUsage;
    }
    // Only a segmented record can be written back; a short-form record is refused here before any
    // search.
    if (RecordKindOf(backup.content->record) != RecordKind::SegmentedRecord) {
        PrintMessage(
            QString("%1 holds a short-form record, which cannot be written back").arg(path));
        return kExitUsage;
    }
    const QString fileMac = Latin1(backup.content->macText);
    int code = kExitDone;
    const auto waitMs = options.WaitMs(invocation, &code);
    if (!waitMs)
        return code;

    CliSession session(invocation);
    // Without --to, the device is looked up by the MAC the backup holds.
    const QString target = invocation.parser().isSet(to) ? invocation.parser().value(to) : fileMac;
    // The backup's address is checked against every device of the segment.
    const auto device = WritableDevice(session, target, &code, {.wholeSearch = true});
    if (!device)
        return code;
    // Without --to, the device found must be the one the backup names.
    if (!invocation.parser().isSet(to) && device->mac != fileMac) {
        PrintMessage(QString("%1 is not the device of the backup (%2); give --to to write it "
                             "there")
                         .arg(device->mac, fileMac));
        return kExitUsage;
    }
    Engine &engine = session.engine();
    // The engine plans the restore from the backup's record onto this device's handle; what a --to
    // target keeps is decided there.
    const PlannedWrite plan =
        engine.planRestore(*engine.handleOf(device->row), backup.content->record);
    if (!plan)
        return RefusedWrite(plan.error());
    return WriteChanges(session, options, *device, *plan, *waitMs);
}

namespace {

// reset and clear: one command to the device, confirmed like a write.
int RunCommand(const QStringList &arguments, CommandKind kind)
{
    // reset waits for the device to answer again; clear only sends, since the device does not
    // answer it.
    const bool reset = kind == CommandKind::ResetDevice;
    Invocation invocation(
        reset ? "reset" : "clear",
        QString("%1 DEVICE [--yes]%2 [--target ADDR] [--interface NAME]...")
            .arg(reset ? "reset" : "clear", reset ? " [--wait S]" : ""),
        reset ? QString("Restarts the device as the window's \"Reset\" does and waits until it "
                        "answers again: exit status 0 once it did, 1 when it did not within "
                        "--wait seconds. On a terminal the restart is confirmed; scripts give "
                        "--yes.")
              : QString("Clears the device's configuration buffer as the window's \"Clear\" "
                        "does (the device does not answer it). On a terminal it is confirmed; "
                        "scripts give --yes."),
        Invocation::Searches | Invocation::Confirmed);
    invocation.addPositional("DEVICE", kDeviceArgumentHelp);
    // Only reset has --wait. For clear, waitMs is a constant 0 that is never used, because clear
    // returns before the wait.
    std::optional<WriteOptions> options;
    if (reset)
        options.emplace(invocation, false);
    if (const auto done = invocation.parse(arguments, 1, 1, kMissingDevice))
        return *done;
    int code = kExitDone;
    const auto waitMs = options ? options->WaitMs(invocation, &code) : std::optional<int>(0);
    if (!waitMs)
        return code;

    CliSession session(invocation);
    const auto device = session.find(invocation.positional().constFirst());
    if (!device)
        return session.exitCode();
    const QString name =
        device->name.isEmpty() ? QString() : QString(" (%1)").arg(EscapedText(device->name));
    if (const auto declined = Confirm(invocation, QString("%1 %2%3?")
                                                      .arg(reset ? "Restart"
                                                                 : "Clear the configuration "
                                                                   "buffer of",
                                                           device->mac, name)))
        return *declined;
    Engine &engine = session.engine();
    QString failure;
    // Keeps the engine's last preparation failure text, so that a send that fails can say why.
    QObject::connect(&engine, &Engine::preparationFailed,
                     [&failure](const QString &text) { failure = text; });
    CatchInterruptions();
    std::optional<CliSession::JournaledWrite> journaled;
    // As with a write, the journal's "sent" line is written in the callback right before the
    // command leaves.
    const WriteSent sent = engine.sendCommand(kind, [&] {
        journaled = session.journalSent({{},
                                         reset ? "reset" : "clear",
                                         device->mac,
                                         device->interfaceName,
                                         device->ip,
                                         {},
                                         {},
                                         {}});
    });
    // Nothing left: a journal line already written gets "not_sent" as its outcome. The message is
    // the engine's refusal if there is one, else the preparation failure, else a plain text; the
    // exit is the environment status.
    if (!sent.sent) {
        if (journaled)
            session.journalOutcome(*journaled, "not_sent");
        PrintMessage(!sent.refusal.isEmpty() ? sent.refusal
                     : !failure.isEmpty()    ? EndpointFailure(failure)
                                             : QString("nothing could be sent"));
        return kExitEnvironment;
    }
    if (!reset) {
        // The device does not answer a clear: "sent" is all there is to know.
        PrintResult(QString("%1: configuration buffer cleared\n").arg(device->mac));
        return kExitDone;
    }
    // The wait's time counts from here, once the command was sent.
    QElapsedTimer clock;
    clock.start();
    // With no expectation, any whole answer from the device ends the wait as Verified.
    const WriteReport report =
        WaitUntilBack(engine, *device, session.settings(), *waitMs, nullptr, clock);
    // As with a write, an interrupted wait keeps "sent" as the journal's last line.
    if (journaled && report.result != WriteResult::Interrupted)
        session.journalOutcome(*journaled, ResultName(report.result));
    // Every result other than Verified (no answer in time, interrupted) exits with kExitNotFound
    // after its message.
    if (report.result != WriteResult::Verified) {
        PrintMessage(report.message);
        return kExitNotFound;
    }
    PrintResult(QString("%1 restarted and answered again (%2 s)\n")
                    .arg(device->mac)
                    .arg(double(report.milliseconds) / 1000.0, 0, 'f', 1));
    return kExitDone;
}

} // namespace

// Restart, then wait up to --wait seconds for the device to answer again.
int RunReset(const QStringList &arguments)
{
    return RunCommand(arguments, CommandKind::ResetDevice);
}

// Sends the clear command once; no wait follows.
int RunClear(const QStringList &arguments)
{
    return RunCommand(arguments, CommandKind::ClearConfigBuffer);
}

} // namespace netvora::cli
