/*
 * Holds the table of netvora-cli subcommands and the three that only read: interfaces, discover
 * and show. Each runner builds an Invocation with its usage, help text and option flags and lets
 * it parse the arguments. When parse returns a value, the runner returns it at once as the exit
 * code; otherwise it does its work and prints through PrintResult, PrintMessage or PrintJson. The
 * searching runners hand their Invocation to a CliSession, which runs the search and, when that
 * fails, supplies the exit code.
 */
#include "cli/subcommands.h"

#include "cli/cli_session.h"
#include "cli/command_line.h"
#include "cli/device_report.h"
#include "cli/device_search.h"
#include "net/lan_interfaces.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>

namespace netvora::cli {
namespace {

// The count 14 has to grow with each entry: aggregate initialization would fill missing entries
// with null name, summary and run pointers. The order here is the order the help lists them in.
const std::array<Subcommand, 14> kSubcommands = {{
    {"interfaces", "List the network interfaces a search can use.", RunInterfaces},
    {"discover", "Search the network and list the devices that answer.", RunDiscover},
    {"show", "Search for one device and list its parameters.", RunShow},
    {"set", "Change parameters of a device and verify that it took them.", RunSet},
    {"backup", "Save a device's record to a backup file.", RunBackup},
    {"restore", "Write a backed-up record to a device and verify it.", RunRestore},
    {"reset", "Restart a device and wait until it answers again.", RunReset},
    {"clear", "Clear a device's configuration buffer.", RunClear},
    {"ping", "Ping one address or a range of addresses.", RunPing},
    {"plan", "Write many devices from one table (template, apply).", RunPlan},
    {"snapshot", "Save every device's settings to a file.", RunSnapshot},
    {"drift", "Compare the devices with a snapshot.", RunDrift},
    {"rollback", "Write a snapshot's values back where devices drifted.", RunRollback},
    {"journal", "Print the journal of the writes to devices.", RunJournal},
}};

} // namespace

void PrintJson(const QJsonDocument &document)
{
    // JSON escapes the C0 controls itself; DEL and the C1 controls, which it may leave as they
    // are, are escaped the JSON way too (they occur only inside strings).
    QString text = QString::fromUtf8(document.toJson(QJsonDocument::Indented));
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= 0x7F && c.unicode() <= 0x9F)
            out += QString("\\u%1").arg(int(c.unicode()), 4, 16, QChar('0'));
        else
            out += c;
    }
    PrintResult(out);
}

std::span<const Subcommand> Subcommands()
{
    // The span views the static table, so it stays valid for the whole run.
    return kSubcommands;
}

int RunInterfaces(const QStringList &arguments)
{
    Invocation invocation("interfaces", "interfaces [--json]",
                          "Lists the interfaces a search can use: up, not loopback, with an IPv4 "
                          "address (name, address/prefix, broadcast address).",
                          Invocation::Json | Invocation::Folder);
    // The counts 0 and 0 allow no positional argument here; show passes 1 and 1 with its own
    // message for a missing device.
    if (const auto done = invocation.parse(arguments, 0, 0))
        return *done;
    if (invocation.json()) {
        QJsonArray array;
        // JSON mode lists the same interfaces as the text listing, field by field, and prints an
        // empty array when none is usable.
        for (const LanInterface &lan : UsableInterfaces())
            array.append(QJsonObject{{"name", lan.name},
                                     {"address", lan.address.toString()},
                                     {"prefix_length", lan.prefixLength},
                                     {"broadcast", lan.broadcast.toString()}});
        PrintJson(QJsonDocument(array));
        return kExitDone;
    }
    const QString listing = InterfaceListing();
    // An empty listing only adds a message on standard error; it is still printed and the exit
    // status stays kExitDone.
    if (listing.isEmpty())
        PrintMessage("no interface is up with an IPv4 address");
    PrintResult(listing);
    return kExitDone;
}

int RunDiscover(const QStringList &arguments)
{
    Invocation invocation(
        "discover",
        "discover [--json] [--target ADDR] [--interface NAME]... [--rounds N] [--until-quiet MS] "
        "[--timeout S] [--max-devices N]",
        "Searches the network as the window's \"Search\" does and lists every device that "
        "answers. Once the replies to a request have gone quiet, the search asks again at once "
        "where replies were lost (see --rounds). It ends once those rounds are sent and the "
        "network was quiet for --until-quiet milliseconds after them, at the end of the search "
        "cycle (5.7 s), or after --timeout seconds, whichever comes first; a device whose record "
        "stayed incomplete is listed as such. A search lists at most --max-devices devices "
        "(default 4096): when more answer, it says so on standard error and every searching "
        "subcommand ends with exit status 1. Exit status 1 also when no device answered.",
        Invocation::Json | Invocation::Searches);
    if (const auto done = invocation.parse(arguments, 0, 0))
        return *done;
    CliSession session(invocation);
    const auto found = session.searchAll();
    // searchAll gives no value when the search failed; the session then holds the exit code to
    // return.
    if (!found)
        return session.exitCode();
    const std::vector<DeviceSummary> &devices = *found;
    RememberDiscovered(devices);
    // In JSON mode an empty array is still printed; the text table is printed only for a non-empty
    // list.
    if (invocation.json()) {
        QJsonArray array;
        for (const DeviceSummary &device : devices)
            array.append(SummaryJson(device));
        PrintJson(QJsonDocument(array));
    } else if (!devices.empty()) {
        PrintResult(SummaryTable(devices));
    }
    // Even after printing, an empty result ends with kExitNotFound, as the help promises.
    if (devices.empty()) {
        PrintMessage("no device answered");
        return kExitNotFound;
    }
    return kExitDone;
}

int RunShow(const QStringList &arguments)
{
    Invocation invocation(
        "show",
        "show DEVICE [--json] [--show-secrets] [--target ADDR] [--interface NAME]... "
        "[--rounds N] [--until-quiet MS] [--timeout S]",
        "Searches as discover does and lists the device's parameters as the window lists them, "
        "its password as (hidden) unless --show-secrets is given. The search ends as soon as the "
        "device's record is complete and the network was quiet "
        "for --until-quiet milliseconds. Exit status 1 when the device did not answer or its "
        "record stayed incomplete.",
        Invocation::Json | Invocation::Searches | Invocation::Secrets);
    invocation.addPositional("DEVICE", kDeviceArgumentHelp);
    if (const auto done = invocation.parse(arguments, 1, 1, kMissingDevice))
        return *done;
    CliSession session(invocation);
    // needComplete false lets an incomplete record through, so its parameters are still printed
    // before the run ends with kExitNotFound below.
    const auto device = session.find(invocation.positional().constFirst(), {.needComplete = false});
    if (!device)
        return session.exitCode();
    std::vector<ListedParameter> parameters = ListedParameters(session.engine());
    // Each value goes through Printed with its key before either output form, so JSON and text
    // show the password the same way (hidden unless --show-secrets, as the help says).
    for (ListedParameter &parameter : parameters)
        parameter.value = Printed(parameter.key, parameter.value);
    if (invocation.json()) {
        QJsonObject object = SummaryJson(*device);
        object.insert("parameters", ParametersJson(parameters));
        PrintJson(QJsonDocument(object));
    } else {
        PrintResult(ParametersText(parameters));
    }
    if (!device->complete) {
        PrintMessage(QString("the record of %1 is incomplete: replies were lost; search again")
                         .arg(device->mac));
        return kExitNotFound;
    }
    return kExitDone;
}

} // namespace netvora::cli
