#include "cli/subcommands.h"

#include "cli/command_line.h"
#include "cli/device_report.h"
#include "cli/device_search.h"
#include "engine/run_state.h"
#include "net/lan_interfaces.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>

namespace netvora::cli {
namespace {

const std::array<Subcommand, 3> kSubcommands = {{
    {"interfaces", "List the network interfaces a search can use.", RunInterfaces},
    {"discover", "Search the network and list the devices that answer.", RunDiscover},
    {"show", "Search for one device and list its parameters.", RunShow},
}};

void PrintJson(const QJsonDocument &document)
{
    PrintResult(QString::fromUtf8(document.toJson(QJsonDocument::Indented)));
}

// Parses the arguments; on a usage error returns its exit code, after --help kExitDone.
std::optional<int> Parse(QCommandLineParser &parser, const QStringList &arguments,
                         const char *subcommand, const QString &usage, const QString &description,
                         int positionalCount)
{
    const CommonOptions common;
    parser.addOption(common.help);
    if (!parser.parse(QStringList{kProgramName} + arguments))
        return UsageError(subcommand, parser.errorText());
    if (parser.isSet(common.help)) {
        PrintResult(SubcommandHelp(parser, usage, description));
        return kExitDone;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > positionalCount)
        return UsageError(subcommand,
                          QString("unexpected argument \"%1\"").arg(positional[positionalCount]));
    return std::nullopt;
}

// Runs the search of the settings; on failure the message is shown and the code returned.
std::optional<int> Search(Engine &engine, const SearchSettings &settings,
                          std::function<bool()> enough)
{
    DeviceSearch search(engine, settings, std::move(enough));
    QString error;
    const int code = search.Run(&error);
    if (code == kExitDone)
        return std::nullopt;
    PrintMessage(error);
    return code;
}

} // namespace

std::span<const Subcommand> Subcommands()
{
    return kSubcommands;
}

int RunInterfaces(const QStringList &arguments)
{
    QCommandLineParser parser;
    const CommonOptions common;
    parser.addOption(common.programFolder);
    parser.addOption(common.json);
    if (const auto done = Parse(parser, arguments, "interfaces", "interfaces [--json]",
                                "Lists the interfaces a search can use: up, not loopback, with "
                                "an IPv4 address (name, address/prefix, broadcast address).",
                                0))
        return *done;
    if (parser.isSet(common.json)) {
        QJsonArray array;
        for (const LanInterface &lan : UsableInterfaces())
            array.append(QJsonObject{{"name", lan.name},
                                     {"address", lan.address.toString()},
                                     {"prefix_length", lan.prefixLength},
                                     {"broadcast", lan.broadcast.toString()}});
        PrintJson(QJsonDocument(array));
        return kExitDone;
    }
    const QString listing = InterfaceListing();
    if (listing.isEmpty())
        PrintMessage("no interface is up with an IPv4 address");
    PrintResult(listing);
    return kExitDone;
}

int RunDiscover(const QStringList &arguments)
{
    QCommandLineParser parser;
    const CommonOptions common;
    parser.addOption(common.programFolder);
    parser.addOption(common.json);
    const SearchOptions searchOptions(parser);
    if (const auto done = Parse(
            parser, arguments, "discover",
            "discover [--json] [--target ADDR] [--interface NAME]... [--rounds N] "
            "[--until-quiet MS] [--timeout S]",
            "Searches the network as the window's \"Search\" does and lists every device that "
            "answers. The search ends once every device's record is complete and the network "
            "was quiet for --until-quiet milliseconds, at the end of the search cycle (5.7 s), "
            "or after --timeout seconds, whichever comes first. Exit status 1 when no device "
            "answered.",
            0))
        return *done;
    QString error;
    const auto settings = searchOptions.Read(parser, &error);
    if (!settings)
        return UsageError("discover", error);

    RunState run;
    Engine engine(run);
    if (const auto failed = Search(engine, *settings, [&engine] {
            return !engine.listedDevices().isEmpty() && engine.recordsComplete();
        }))
        return *failed;
    const std::vector<DeviceSummary> devices = SummarizeAll(engine);
    if (parser.isSet(common.json)) {
        QJsonArray array;
        for (const DeviceSummary &device : devices)
            array.append(SummaryJson(device));
        PrintJson(QJsonDocument(array));
    } else if (!devices.empty()) {
        PrintResult(SummaryTable(devices));
    }
    if (devices.empty()) {
        PrintMessage("no device answered");
        return kExitNotFound;
    }
    return kExitDone;
}

int RunShow(const QStringList &arguments)
{
    QCommandLineParser parser;
    const CommonOptions common;
    parser.addOption(common.programFolder);
    parser.addOption(common.json);
    const SearchOptions searchOptions(parser);
    parser.addPositionalArgument("DEVICE",
                                 "The device: its MAC address (colons, dashes or none; any "
                                 "case), its IP address or its server name.");
    if (const auto done = Parse(
            parser, arguments, "show",
            "show DEVICE [--json] [--target ADDR] [--interface NAME]... [--rounds N] "
            "[--until-quiet MS] [--timeout S]",
            "Searches as discover does and lists the device's parameters as the window lists "
            "them. The search ends as soon as the device's record is complete and the network "
            "was quiet for --until-quiet milliseconds. Exit status 1 when the device did not "
            "answer or its record stayed incomplete.",
            1))
        return *done;
    if (parser.positionalArguments().isEmpty())
        return UsageError("show", "missing DEVICE (a MAC address, IP address or name)");
    const QString wanted = parser.positionalArguments().constFirst();
    QString error;
    const auto settings = searchOptions.Read(parser, &error);
    if (!settings)
        return UsageError("show", error);

    RunState run;
    Engine engine(run);
    const auto matches = [&engine, &wanted](bool completeOnly) {
        std::vector<DeviceSummary> found;
        for (const DeviceSummary &device : SummarizeAll(engine)) {
            if ((device.complete || !completeOnly) && NamesDevice(wanted, device))
                found.push_back(device);
        }
        return found;
    };
    if (const auto failed = Search(engine, *settings, [&] { return !matches(true).empty(); }))
        return *failed;
    const std::vector<DeviceSummary> found = matches(false);
    if (found.empty()) {
        PrintMessage(QString("no device \"%1\" answered").arg(wanted));
        return kExitNotFound;
    }
    if (found.size() > 1) {
        QStringList macs;
        for (const DeviceSummary &device : found)
            macs << device.mac;
        PrintMessage(QString("%1 devices answer to \"%2\" (%3); name one by its MAC address")
                         .arg(found.size())
                         .arg(wanted, macs.join(", ")));
        return kExitNotFound;
    }
    const DeviceSummary &device = found.front();
    engine.listDevice(device.row);
    const std::vector<ListedParameter> parameters = ListedParameters(engine);
    if (parser.isSet(common.json)) {
        QJsonObject object = SummaryJson(device);
        object.insert("parameters", ParametersJson(parameters));
        PrintJson(QJsonDocument(object));
    } else {
        PrintResult(ParametersText(parameters));
    }
    if (!device.complete) {
        PrintMessage(QString("the record of %1 is incomplete: replies were lost; search again")
                         .arg(device.mac));
        return kExitNotFound;
    }
    return kExitDone;
}

} // namespace netvora::cli
