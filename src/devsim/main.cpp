// netvora-devsim: simulated LinkPuck and KyraBox devices answering the tool's discovery on UDP.

#include "devsim/device_generator.h"
#include "devsim/device_settings.h"
#include "devsim/device_simulator.h"
#include "devsim/signal_watcher.h"
#include "devsim/version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace netvora;

namespace {

// The exit statuses returned by main, as listed at the end of the help text.
constexpr int kExitOk = 0;
constexpr int kExitRuntimeError = 1;      // a port cannot be bound, a file cannot be written
constexpr int kExitUsage = 2;             // bad options or configuration
// The alarm is armed at the run limit plus this, e.g. 300 + 10 = 310 s by default. SIGALRM is not
// among the watched signals, so its default action ends the process.
constexpr unsigned kBackstopSeconds = 10; // SIGALRM ends a run that somehow outlives its limit

// Printed as it stands for --help, in place of the parser's own help. The ranges it states match
// the checks in main (--pace 0..1000 is kMaxPace, --timeout 1..86400 is kMaxTimeoutSeconds).
constexpr const char kHelp[] = R"(Usage: netvora-devsim [OPTIONS]

Simulated network devices (LinkPuck adapters and KyraBox rack boxes) for trying and testing
Netvora utility without hardware. One process stands for any number of devices: it listens on
the discovery port 8888 and the command port 8890 and answers the tool's 23-byte discovery
request ("Vantrel Datalinks Inc." and 0x00) for every device, with record fragments 0, 1, 2
(1008, 982 and 845 bytes, "P" + MAC + fragment number) or with a 98-byte short reply. The
devices carry out the tool's commands (clear buffer, record write, reset) and restart; second-
generation adapters also answer on port 8880. With --baud-port they also take the tool's baud
command over TCP.

Devices come from a configuration file (--config), are generated (--generate), or both.

Options:
  --config FILE         Devices and settings, INI format (see below).
  --generate N          Add N made-up devices (1..9999): distinct MAC addresses 02:4E:47:..,
                        addresses from --first-ip upwards, LinkPuck and KyraBox, fragments and
                        short replies mixed; every third LinkPuck (the 5th, 12th, 17th, ..
                        device) is a second-generation adapter. The same N always gives the
                        same devices.
  --first-ip A.B.C.D    Address of the first generated device (default 192.168.1.2); the others
                        follow upwards, skipping each network's .255, .0 and .1. The MAC
                        addresses depend on it: 02:4E:47:00:.. from the default, others from any
                        other first address, so two simulators with different first addresses
                        never share a MAC address (for example one on each segment of
                        scripts/test-lan --segments 2).
  --bind ADDRESS        IPv4 address to listen on (default 127.0.0.1). Use 0.0.0.0 only inside a
                        test network namespace (scripts/test-lan); there devices whose IP is an
                        address of the namespace answer from that address.
  --discovery-port P    Broadcast discovery port (default 8888; 0 = any free port).
  --command-port P      Direct discovery and command port (default 8890; 0 = any free port).
  --adapter-port P      Second-generation adapter port (default 8880; 0 = any free port); bound
                        only when a device has Generation=2.
  --baud-port P         Listen for the tool's baud command on TCP port P (the devices' port is
                        5300; 0 = any free port). Without it no TCP port is listened on.
  --restart-delay S     Seconds a device stays silent after "reset" or an adapter update
                        (0..3600, at most three decimals, default 3).
  --pace N              Send at most about N answer datagrams per millisecond (default 2;
                        0 = send at once). A backlog that would take longer than 4 s is sent
                        faster, so every answer arrives within the tool's 5.7 s search.
  --drop-percent P      Drop each answer datagram with this chance (0..100 percent, at most
                        two decimals, default 0), as a lossy network would; the log notes each
                        dropped one ("# lost ..."). --loss P is the same option.
  --reply-jitter-ms MS  Hold each answer datagram back for a random 0..MS milliseconds (0..10000,
                        default 0) before it is paced, so that the answers of different devices
                        interleave as on a real LAN. Answers still held back when the run ends
                        (time limit or signal) are sent at once.
  --seed N              Seed of the drops and delays (0..2147483647, default 1): the same seed
                        drops and delays the same answers of the same sequence of requests, and
                        the delays never change which answers are dropped. When either is on,
                        the seed is printed on standard error at the start.
  --timeout S           End after S seconds (1..86400, default 300). SIGTERM and SIGINT end
                        the run at once, cleanly.
  --log FILE            Log every datagram received and sent, one line each ("-" = stdout):
                          RX <ms> <local port> <sender ip>:<port> <destination ip> <size> <hex>
                          TX <ms> <local port> <receiver ip>:<port> <source ip> <size> <hex>
                          TXERR <ms> <local port> <receiver ip>:<port> <source ip> <size> <error>
                          TCPRX <ms> <local port> <peer ip>:<port> <local ip> <size> <hex>
                          TCPTX <ms> <local port> <peer ip>:<port> <local ip> <size> <hex>
                          # <note>
                        ms counts from the start; "-" stands for an address left to the system.
                        TCPRX and TCPTX are one read from and one write to a connection of the
                        baud port; notes tell when a connection opens and closes.
                        Notes name the device ("Device1 00:1A:2B:3C:4D:01: ...") and tell what a
                        command did: configuration buffer cleared, record write kept, accepted
                        or rejected, reset and restart, adapter update accepted or rejected,
                        a device switched on by another's reset, and datagrams ignored because
                        a device is restarting or not switched on yet.
                        Lines are flushed as written; TX is written just before the send.
  --ready FILE          Once the ports are bound, write FILE (pid=, discovery-port=,
                        command-port=, adapter-port= (0: not bound), baud-port= (0: not
                        listened on), devices= lines); removed again when the run ends.
  --list                Print the devices (section, MAC, IP, reply, family, hardware ID) and
                        exit; the family of a second-generation adapter reads "LinkPuck-gen2".
  -h, --help            This text.
  -v, --version         The version.

Who answers:
  Port 8888: every device answers every valid request, except one sent to a device's own
  address (not a loopback address): then only the devices with that address answer.
  Port 8890: the devices whose IP is the request's destination address; for 255.255.255.255
  every device and for a network broadcast address the devices of that network. When nothing
  matches and the destination is a loopback address (or unknown), every device answers.
  Port 8880: the second-generation adapters chosen as on port 8890.
  Answers go to the request's sender address and port. Other datagrams are only logged.
  A device that is restarting or not switched on yet answers nothing and ignores every command.

Commands (port 8890): a command is for the devices chosen as for discovery on port 8890 whose
identifier (see Identifier below) equals the one it carries, so commands sent to a broadcast
address reach the device they name.
  "clrCfgBuf"   59 bytes: the configuration buffer is emptied.
  Record write  datagram 1 (1031 bytes) is kept until datagram 2 (1007 bytes) arrives. With the
                same identifier in both and the right checksum the record is stored, to be used
                from the next restart, and the sender gets the 16-byte acknowledgement: 0x50,
                MAC, 0x00, "Receivec". A wrong checksum changes nothing and is not
                acknowledged; datagram 2 without datagram 1 is dropped. No "clrCfgBuf" is
                needed before a write (the log notes its absence).
  "reset"       59 bytes: the device is silent for its restart delay and then answers with the
                record last written, in its reply form (a short reply shows the written
                address, netmask, gateway, server name, serial number and hardware ID).
Second-generation adapters (Generation=2, port 8880):
  The 173-byte query ("TesselLM", then zeros) is answered with the 173-byte adapter record:
  "A" and zeros, MAC (8..13), server name (32), hardware serial (48), model (64), company
  (80), password (96), IP (112), netmask (116), gateway (120), checksum of 0..171 (172).
  A 173-byte record beginning with "UpdateLM", carrying the adapter's MAC address and a right
  checksum, is stored (discovery then shows its fields too) and answered with the adapter
  record beginning with "U"; then the adapter restarts as after "reset". A wrong checksum
  changes nothing.
Baud command (TCP, --baud-port):
  Every connection and every byte received is logged. Each 64 bytes of a connection are one
  packet: the "setbaud" packet (signature, ident block, identifier, "setbaud" at 46, 0x0A 0x01
  at 58) for a device, chosen by the connection's local address and the identifier as commands
  on port 8890 are, is noted and answered with the 4 bytes "OK" CR LF; anything else is noted
  and ignored. A connection is closed after 60 s; at most 16 are open at once.

Configuration file:
  [Simulator]           Optional: Bind, DiscoveryPort, CommandPort, AdapterPort, BaudPort, Pace,
                        Timeout, Generate, RestartDelay (the options above; the command line
                        wins).
  [Device1], [Device2]  One section per device, in the order of their numbers. Every key is
                        optional; unknown sections and keys are errors.
    MAC=02:4E:43:00:00:01   (also 02-4E-.. or 024E43000001; default 02:4E:43:00:<number>)
    Reply=fragments     fragments | short | fragment0 | reverse (2, 1, 0) | duplicate;
                        "+duplicate" sends any answer twice, e.g. short+duplicate
    IP, Netmask, Gateway    dotted (default 192.168.1.<1 + number>, 255.255.255.0, 192.168.1.1)
    DHCP=0              0 disabled, 1 enabled
    Texts (at most 16 bytes unless noted; <XX> writes the byte XX, e.g. A<00>B):
      ServerName, Password, SerialNumber (hardware), HardwareID (PCB-5501.. LinkPuck,
      PCB-5502.. or 58302917.. KyraBox), Model, Company (48), MakerSerial, Firmware (8),
      FirmwareDate, CheckCode (8, short reply; default the first 8 bytes of HardwareID)
    LinkIn=3, LinkOut=4, PortStatus=0   status bytes (0..4, 0..4, 0/1)
    Identifier          6 bytes like MAC, record bytes 70..75 (default: the MAC address)
                        that commands must carry. The tool takes them from the record it holds,
                        so a device answering in short form answers to short reply bytes
                        70..75 instead (gateway and the first two IPv6 bytes).
    Serial port (first port block; the second is the same on TcpPort + 1):
      Port=1 (serial port number), Protocol=0 (TCP)/1 (UDP), TcpPort=4000,
      ConnectionMode=1, Baud=6 (index: 6 = 9600), DataBits=8 (5..8), StopBits=0, Parity=0,
      Flow=0, RemoteIP=0.0.0.0, SerialTimeout=0, AliveTimeout=0, PortMode=0, Delimiter1=0,
      Delimiter2=0, ForceTransmit=0, ConnectAt=0, MaxConnections=1 (1..256)
    IPv6, IPv6Netmask, IPv6Gateway   8 dotted bytes for the short reply (default all 0)
    FillUnused=0        1 fills the record bytes no field covers with a changing pattern
    Generation=1        2 makes the device a second-generation adapter (port 8880)
    RestartDelay        seconds silent after a reset (default --restart-delay); wins over it
    SilentAfterReset=0  1: a faulty device that never answers again after a reset
    KeepsOldRecord=0    1: a faulty device that acknowledges a record write or adapter update
                        but restarts with the record it had before
    LostAnswers=0       N: the segment loses the first N answers of this device to discovery
                        requests (on any port), each one whole or the datagrams in LostParts
    LostParts           positions in an answer that are lost, e.g. 1 or 0,2 (0..2: fragments
                        0, 1 and 2; 0 is the short reply); default: every datagram. Each
                        is noted in the log: "# lost ..." with the device and the part
    SilentUntilResetOf  the section of another device (e.g. Device1): this one answers
                        nothing, as if switched off, until that device is reset or takes an
                        adapter update; then it answers as configured (a second module switched
                        on by the same step, for example a clone with the same MAC address)
  Numbers are decimal or 0x-hexadecimal; one-byte values are stored as given (0..255),
  two-byte values low byte first (0..65535).

Exit status: 0 after the time limit or a termination signal, 1 when a port cannot be bound or a
file cannot be written, 2 for bad options or configuration.

Example:
  netvora-devsim --generate 300 --log devsim.log --timeout 60
)";

// A percentage 0..100 with at most two decimals ("10", "12.5", "0.25"), in hundredths; read
// as --restart-delay reads its decimals.
std::optional<int> ParseHundredths(const std::string &text)
{
    // ParseSecondsAsMs reads up to three decimals as thousandths, and the cap of 100000
    // thousandths is 100 percent. "12.5" gives 12500 and then 1250 hundredths. "0.125" gives 125,
    // which is not a multiple of 10, so a nonzero third decimal is rejected while "0.250" is
    // accepted as 25.
    const auto thousandths = ParseSecondsAsMs(text, 100 * 1000);
    if (!thousandths || *thousandths % 10 != 0)
        return std::nullopt;
    return *thousandths / 10;
}

// Returns kExitUsage, so each caller can end main with return UsageError(...).
int UsageError(const QString &message)
{
    std::fprintf(stderr, "netvora-devsim: %s (see --help)\n", qPrintable(message));
    return kExitUsage;
}

// Reads the whole file into content as raw bytes; on failure, error names the path and the
// system's reason.
bool ReadFile(const QString &path, std::string &content, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    content = file.readAll().toStdString();
    return true;
}

// One line per device in the order of the vector: configuration-file devices first, then generated
// ones.
void ListDevices(const std::vector<DeviceSettings> &devices)
{
    for (const auto &d : devices) {
        const std::string_view family = FamilyName(FamilyOfHardwareId(d.hardwareId));
        // A family name that comes back empty prints as "-". Generation 2 appends "-gen2" right
        // after the family, as in "LinkPuck-gen2".
        std::printf("%s %s %s %s %s%s %s\n", d.name.c_str(), MacText(d.mac).c_str(),
                    Ipv4Text(d.ip).c_str(), ReplyStyleText(d.reply).c_str(),
                    family.empty() ? "-" : std::string(family).c_str(),
                    d.generation == 2 ? "-gen2" : "", d.hardwareId.c_str());
    }
}

} // namespace

// Arguments are parsed first, then the configuration file, and each option is merged from command
// line, file and default. Devices are then assembled, and the run either lists them and exits or
// starts the simulator. The event loop runs until a signal or the time limit.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("netvora-devsim"));

    // The descriptions given here are never printed, since --help prints kHelp instead of the
    // parser's help text.
    QCommandLineParser parser;
    const QCommandLineOption help({"h", "help"}, "Help.");
    const QCommandLineOption config("config", "Configuration file.", "FILE");
    const QCommandLineOption generate("generate", "Generated devices.", "N");
    const QCommandLineOption bind("bind", "Listen address.", "ADDRESS");
    const QCommandLineOption discoveryPort("discovery-port", "Discovery port.", "P");
    const QCommandLineOption commandPort("command-port", "Command port.", "P");
    const QCommandLineOption adapterPort("adapter-port", "Adapter port.", "P");
    const QCommandLineOption baudPort("baud-port", "Baud command port (TCP).", "P");
    const QCommandLineOption restartDelay("restart-delay", "Restart delay.", "S");
    const QCommandLineOption pace("pace", "Datagrams per millisecond.", "N");
    const QCommandLineOption firstIp("first-ip", "First generated address.", "A.B.C.D");
    // One option with two names, so --loss P and --drop-percent P set the same value.
    const QCommandLineOption drop({"drop-percent", "loss"}, "Answers dropped, in percent.", "P");
    const QCommandLineOption jitter("reply-jitter-ms", "Most an answer is held back.", "MS");
    const QCommandLineOption seed("seed", "Seed of the drops and delays.", "N");
    const QCommandLineOption timeout("timeout", "Run time limit.", "S");
    const QCommandLineOption log("log", "Traffic log.", "FILE");
    const QCommandLineOption ready("ready", "Ready marker.", "FILE");
    const QCommandLineOption list("list", "List devices.");
    const QCommandLineOption version({"v", "version"}, "Version.");
    parser.addOptions({help, version, config, generate, bind, discoveryPort, commandPort,
                       adapterPort, baudPort, restartDelay, pace, firstIp, drop, jitter, seed,
                       timeout, log, ready, list});
    // Fails on an unknown option or on an option that lacks its value.
    if (!parser.parse(QCoreApplication::arguments()))
        return UsageError(parser.errorText());
    // Help is checked before version, so with both given only the help is printed.
    if (parser.isSet(help)) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (parser.isSet(version)) {
        std::printf("netvora-devsim %s\n", netvora::kVersionString);
        return kExitOk;
    }
    if (!parser.positionalArguments().isEmpty())
        return UsageError("unexpected argument " + parser.positionalArguments().first());

    // Without --config, fileConfig keeps its defaults: no file options set and no devices.
    SimulatorConfig fileConfig;
    if (parser.isSet(config)) {
        std::string content;
        QString readError;
        if (!ReadFile(parser.value(config), content, readError))
            return UsageError(readError);
        std::string parseError;
        auto parsed = ParseSimulatorConfig(content, parseError);
        if (!parsed)
            return UsageError(parser.value(config) + ": " + QString::fromStdString(parseError));
        fileConfig = std::move(*parsed);
    }
    const SimulatorFileOptions &fileOptions = fileConfig.options;

    // Each option: the command line, else the [Simulator] section, else the default.
    auto number = [&](const QCommandLineOption &option, std::optional<int> fromFile, long lo,
                      long hi, int fallback, int &out) {
        // When the option is not on the command line, the file's value, or else the fallback, is
        // taken without the lo..hi check done here.
        if (!parser.isSet(option)) {
            out = fromFile.value_or(fallback);
            return true;
        }
        // On a bad or out-of-range value, out is left unchanged and the lambda returns false, so
        // the caller reports a usage error.
        const auto n = ParseNumber(parser.value(option).toStdString(), lo, hi);
        if (n)
            out = static_cast<int>(*n);
        return n.has_value();
    };
    int generated = 0;
    int discovery = 0;
    int command = 0;
    int adapter = 0;
    int baud = 0;
    SimulatorOptions options;
    // Zero is allowed, so a run may take all its devices from the configuration file.
    if (!number(generate, fileOptions.generate, 0, kMaxSimulatedDevices, 0, generated))
        return UsageError("--generate takes 0..9999");
    // The baud fallback only fills baud. The port is used only when the option or the file sets it
    // (see below).
    if (!number(discoveryPort, fileOptions.discoveryPort, 0, 65535, kDiscoveryPort, discovery) ||
        !number(commandPort, fileOptions.commandPort, 0, 65535, kCommandPort, command) ||
        !number(adapterPort, fileOptions.adapterPort, 0, 65535, kAdapterPort, adapter) ||
        !number(baudPort, fileOptions.baudPort, 0, 65535, kBaudCommandPort, baud))
        return UsageError("ports are 0..65535");
    if (!number(pace, fileOptions.pace, 0, kMaxPace, kDefaultPace, options.pace))
        return UsageError("--pace takes 0..1000");
    // The seed is read as an int, hence the upper bound 2147483647, and then stored as quint32.
    int seedValue = 1;
    // The drop chance has no [Simulator] key; it comes only from the command line, in hundredths,
    // 0..10000.
    if (parser.isSet(drop)) {
        const auto hundredths = ParseHundredths(parser.value(drop).toStdString());
        if (!hundredths)
            return UsageError("--drop-percent takes 0..100 percent, at most two decimals");
        options.dropHundredths = *hundredths;
    }
    // Jitter and seed pass std::nullopt, so they are read only from the command line.
    if (!number(jitter, std::nullopt, 0, kMaxReplyJitterMs, 0, options.replyJitterMs))
        return UsageError("--reply-jitter-ms takes 0..10000 milliseconds");
    if (!number(seed, std::nullopt, 0, 2147483647, 1, seedValue))
        return UsageError("--seed takes 0..2147483647");
    options.seed = static_cast<quint32>(seedValue);
    // The lower bound is 1, so a run always has a time limit.
    if (!number(timeout, fileOptions.timeout, 1, kMaxTimeoutSeconds, kDefaultTimeoutSeconds,
                options.timeoutSeconds))
        return UsageError("--timeout takes 1..86400 seconds");
    // The 0..65535 checks above keep these narrowing casts lossless.
    options.discoveryPort = static_cast<quint16>(discovery);
    options.commandPort = static_cast<quint16>(command);
    options.adapterPort = static_cast<quint16>(adapter);
    // Without --baud-port or a BaudPort key, options.baudPort stays empty and no TCP port is
    // listened on.
    if (parser.isSet(baudPort) || fileOptions.baudPort)
        options.baudPort = static_cast<quint16>(baud);
    // The file's RestartDelay, or the default, is overridden by --restart-delay. For example,
    // "2.5" becomes 2500 ms, and anything above 3600 s is rejected.
    options.restartDelayMs = fileOptions.restartDelayMs.value_or(kDefaultRestartDelayMs);
    if (parser.isSet(restartDelay)) {
        const auto ms =
            ParseSecondsAsMs(parser.value(restartDelay).toStdString(), kMaxRestartDelayMs);
        if (!ms)
            return UsageError("--restart-delay takes 0..3600 seconds, at most three decimals");
        options.restartDelayMs = *ms;
    }
    // Precedence is command line, then [Simulator] Bind, then 127.0.0.1.
    const QString bindText = parser.isSet(bind) ? parser.value(bind)
                             : fileOptions.bind ? QString::fromStdString(*fileOptions.bind)
                                                : QStringLiteral("127.0.0.1");
    options.bind = QHostAddress(bindText);
    // Text that does not parse as an address, and any IPv6 address, fails this check and ends with
    // a usage error.
    if (options.bind.protocol() != QAbstractSocket::IPv4Protocol)
        return UsageError("the bind address must be IPv4, not " + bindText);
    // An unset option gives an empty value, which means no log and no ready marker.
    options.logPath = parser.value(log);
    options.readyPath = parser.value(ready);

    Ipv4Bytes firstAddress = kDefaultFirstIp;
    if (parser.isSet(firstIp)) {
        const auto parsed = ParseIpv4(parser.value(firstIp).toStdString());
        // A last byte of 0 or 255 is refused, since generated addresses must start at a host
        // address.
        if (!parsed || (*parsed)[3] == 0 || (*parsed)[3] == 255)
            return UsageError("--first-ip takes a host address A.B.C.D (D not 0 or 255)");
        firstAddress = *parsed;
    }
    // The whole range is checked before any device is generated, so an overflowing --generate
    // fails early.
    if (!GeneratedAddressesFit(generated, firstAddress))
        return UsageError("--generate " + QString::number(generated) + " from --first-ip " +
                          parser.value(firstIp) + " runs past 255.255.255.254");

    // Generated devices are appended after the file's devices, so file sections keep the first
    // positions.
    std::vector<DeviceSettings> devices = std::move(fileConfig.devices);
    for (auto &device : GenerateDeviceSettings(generated, firstAddress))
        devices.push_back(std::move(device));
    if (devices.empty())
        return UsageError("no devices: give --config FILE with [Device1].. or --generate N");
    // The cap applies to the sum of file and generated devices, e.g. 5000 + 5000 is rejected.
    if (devices.size() > static_cast<std::size_t>(kMaxSimulatedDevices))
        return UsageError("more than 9999 devices");
    // Listing ends the run before any port is bound, log is opened or marker is written.
    if (parser.isSet(list)) {
        ListDevices(devices);
        return kExitOk;
    }

    // Printed on standard error before the start, so a run with drops or jitter can be replayed
    // with the same seed.
    if (options.dropHundredths > 0 || options.replyJitterMs > 0) {
        QStringList what;
        if (options.dropHundredths > 0)
            what << "dropping " + PercentText(options.dropHundredths) + "% of answers";
        if (options.replyJitterMs > 0)
            what << QStringLiteral("holding each answer back 0..%1 ms").arg(options.replyJitterMs);
        std::fprintf(stderr, "netvora-devsim: %s, seed %u (replay with --seed %u)\n",
                     qPrintable(what.join(", ")), unsigned(options.seed), unsigned(options.seed));
    }
    DeviceSimulator simulator(std::move(devices), options);
    // Watching before the ready marker exists, so a test that stops the simulator as soon as
    // it is ready always gets a clean end.
    SignalWatcher signalWatcher({SIGTERM, SIGINT});
    // Both handlers capture simulator by reference. It lives in main until app.exec returns, and
    // Stop runs before quit, so held answers and the marker are dealt with while the loop still
    // runs.
    QObject::connect(&signalWatcher, &SignalWatcher::caught, &app, [&](int number) {
        simulator.Stop(QStringLiteral("signal %1").arg(number));
        QCoreApplication::quit();
    });
    QObject::connect(&simulator, &DeviceSimulator::timedOut, &app, [&] {
        simulator.Stop(QStringLiteral("time limit"));
        QCoreApplication::quit();
    });
    QString error;
    // A failed Start returns 1 before the alarm is armed. The simulator's destructor then calls
    // Stop once more.
    if (!simulator.Start(error)) {
        std::fprintf(stderr, "netvora-devsim: %s\n", qPrintable(error));
        return kExitRuntimeError;
    }
    ::alarm(static_cast<unsigned>(options.timeoutSeconds) + kBackstopSeconds);
    std::fprintf(stderr, "netvora-devsim: %zu devices on %s, ports %u and %u, ending after %d s\n",
                 simulator.Devices().size(), qPrintable(options.bind.toString()),
                 unsigned(simulator.DiscoveryPort()), unsigned(simulator.CommandPort()),
                 options.timeoutSeconds);
    // quit() ends the loop with status 0, which is the exit status after a signal or the time
    // limit.
    return app.exec();
}
