// netvora-cli's figures, on the test LAN against the simulator:
//   netvora-bench-cli CLI discover RUNS EXPECTED
//       runs "CLI discover --json --until-quiet 300" RUNS times and prints each run's wall time
//       and CPU time (user + system of the process) and how many devices it listed;
//   netvora-bench-cli CLI set RUNS DEVICE
//       runs "CLI set DEVICE server_name=<alternating> --yes" RUNS times and prints the time
//       from start to verified (compare with the simulator's --restart-delay).
//   netvora-bench-cli CLI plan N
//       renames N devices with one plan of the default options (devices in short form are left,
//       so run the simulator with enough devices; N 0: every device that can be written) and prints
//       the time of its check alone (--dry-run), the time to all verified, then one device alone,
//       and the ratio (compare with the simulator's --restart-delay).
//   netvora-bench-cli CLI traffic LOG TAKER KEEPER N
//       the datagrams the simulated devices send (the simulator's traffic log LOG) while
//       netvora-cli verifies a write: "set" to TAKER (a device that takes its change), to KEEPER
//       (one that keeps its old record: KeepsOldRecord=1), and "plan apply" of N other devices'
//       names; each beside the replies to the command's own first search. Run the simulator with
//       --log LOG, for example with KEEPER from a configuration file and 254 generated devices:
//       --config keeper.ini --generate 254 --first-ip 192.168.1.3 (on --hosts 248).
//   netvora-bench-cli CLI inventory RUNS EXPECTED WALL CPU
//       runs "CLI discover --json" RUNS times and prints, for each run, the devices listed with a
//       whole record, wall and CPU time, the peak memory and what the search sent beyond its
//       first request; then in how many runs all EXPECTED devices were listed whole within WALL
//       seconds and CPU seconds. For large segments: run the simulator with --generate 4096 on
//       scripts/test-lan --prefix 19 --hosts 4096, with --drop-percent for loss; with
//       NETVORA_RECEIVE_BUFFER=212992 the tool gets the receive buffer of a stock kernel.
// Run it inside scripts/test-lan with the simulator on the device side, for example
//   scripts/test-lan --hosts 248 --device-side "exec netvora-devsim --bind 0.0.0.0 --generate 255"
//       -- netvora-bench-cli build/src/cli/netvora-cli discover 10 255

#include "cpu_seconds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using netvora::bench::CpuSeconds;

struct Timed
{
    int exitCode = -1;
    double wall = 0; // seconds
    double cpu = 0;  // seconds
    QByteArray out;
    QByteArray err;
};

Timed RunOnce(const QString &program, const QStringList &arguments)
{
    Timed timed;
    const double cpuBefore = CpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return timed;
    timed.wall = double(clock.nsecsElapsed()) / 1e9;
    timed.cpu = CpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    timed.exitCode = process.exitCode();
    timed.out = process.readAllStandardOutput();
    timed.err = process.readAllStandardError();
    return timed;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The peak resident memory of the largest child process so far, in MiB.
double PeakChildMiB()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

int InventoryFigures(const QString &cli, int runs, int expected, double wallLimit, double cpuLimit)
{
    qputenv("QT_LOGGING_RULES", "netvora.search.info=true");
    int good = 0;
    std::vector<double> walls;
    std::vector<double> cpus;
    for (int run = 1; run <= runs; ++run) {
        const Timed timed = RunOnce(cli, {"discover", "--json"});
        int listed = 0;
        int whole = 0;
        for (const QJsonValue &device : QJsonDocument::fromJson(timed.out).array()) {
            ++listed;
            whole += device.toObject().value("complete").toBool() ? 1 : 0;
        }
        QByteArray rounds;
        for (const QByteArray &line : timed.err.split('\n')) {
            if (line.contains("broadcasts after the first request"))
                rounds = line.mid(line.indexOf("; ") + 2);
        }
        const bool met = timed.exitCode == 0 && whole == expected && listed == expected &&
                         timed.wall <= wallLimit && timed.cpu <= cpuLimit;
        good += met ? 1 : 0;
        std::printf("run %d: exit %d, %d listed, %d whole, %.3f s wall, %.3f s CPU; %s%s\n", run,
                    timed.exitCode, listed, whole, timed.wall, timed.cpu, rounds.constData(),
                    met ? "" : "  <- not met");
        walls.push_back(timed.wall);
        cpus.push_back(timed.cpu);
    }
    std::printf("median %.3f s wall (max %.3f), %.3f s CPU (max %.3f); peak memory %.1f MiB\n",
                Median(walls), *std::max_element(walls.begin(), walls.end()), Median(cpus),
                *std::max_element(cpus.begin(), cpus.end()), PeakChildMiB());
    std::printf("%d of %d runs: %d devices whole within %.2f s wall and %.2f s CPU\n", good, runs,
                expected, wallLimit, cpuLimit);
    return good == runs ? 0 : 1;
}

// A plan that renames the first n devices that can be written (not in short form) of a
// discover --json listing (all of them for n 0); *count: how many it renames.
QString RenamePlan(const QByteArray &listing, int n, const QString &tag, const QString &path,
                   int *count = nullptr)
{
    QByteArray plan = "mac,server_name\r\n";
    int planned = 0;
    for (const QJsonValue &value : QJsonDocument::fromJson(listing).array()) {
        const QJsonObject device = value.toObject();
        if ((n > 0 && planned == n) || device.value("kind").toString() != "segmented")
            continue;
        plan += device.value("mac").toString().toLatin1() + "," + tag.toLatin1() +
                QByteArray::number(planned++) + "\r\n";
    }
    if (count)
        *count = planned;
    QFile file(path);
    if (planned == 0 || !file.open(QIODevice::WriteOnly) || file.write(plan) != plan.size())
        return {};
    return path;
}

// With the default options, as a user runs it (the ports the writes reset allowed).
int PlanFigures(const QString &cli, int n)
{
    QTemporaryDir dir;
    qputenv("NETVORA_PROGRAM_FOLDER", dir.path().toLocal8Bit());
    const Timed found = RunOnce(cli, {"discover", "--json"});
    const QString many = RenamePlan(found.out, n, "Bench-M", dir.filePath("many.csv"), &n);
    const QString one = RenamePlan(found.out, 1, "Bench-O", dir.filePath("one.csv"));
    if (many.isEmpty() || one.isEmpty())
        return 1;
    // The check alone: every row against its device and the segment, nothing sent.
    const Timed checked = RunOnce(cli, {"plan", "apply", many, "--dry-run", "--allow-port-reset"});
    std::printf("%d devices checked (--dry-run): exit %d, %.3f s wall, %.3f s CPU\n", n,
                checked.exitCode, checked.wall, checked.cpu);
    const Timed all = RunOnce(cli, {"plan", "apply", many, "--yes", "--allow-port-reset"});
    std::printf("%d devices renamed: exit %d, %.3f s wall, %.3f s CPU, peak memory %.1f MiB\n", n,
                all.exitCode, all.wall, all.cpu, PeakChildMiB());
    const Timed alone = RunOnce(cli, {"plan", "apply", one, "--yes", "--allow-port-reset"});
    if (alone.exitCode != 0)
        std::fprintf(stderr, "%s", alone.err.constData());
    std::printf("1 device renamed: exit %d, %.3f s wall, %.3f s CPU\n", alone.exitCode, alone.wall,
                alone.cpu);
    std::printf("ratio: %.2f\n", alone.wall > 0 ? all.wall / alone.wall : 0.0);
    return all.exitCode == 0 && alone.exitCode == 0 ? 0 : 1;
}

// The simulator's log lines from `from` on: RX and TX with their size.
struct LogLine
{
    bool received = false;
    qsizetype size = 0;
};

std::vector<LogLine> LogFrom(const QString &path, qint64 from)
{
    std::vector<LogLine> lines;
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly) || !log.seek(from))
        return lines;
    for (const QByteArray &line : log.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 7 || (fields[0] != "RX" && fields[0] != "TX"))
            continue;
        lines.push_back({fields[0] == "RX", fields[5].toLongLong()});
    }
    return lines;
}

// The replies to a command's first search (up to the first command that is not a search request:
// the discovery request is 23 bytes, the adapter query 173), and the replies from its last
// command (the last reset) on: the verification's.
struct Traffic
{
    qsizetype firstSearch = 0;
    qsizetype afterWrite = 0; // from the last command on
    qsizetype afterFirst = 0; // from the first command on (a plan's later groups included)
};

Traffic TrafficOf(const std::vector<LogLine> &lines)
{
    const auto isCommand = [](const LogLine &line) {
        return line.received && line.size != 23 && line.size != 173;
    };
    Traffic traffic;
    qsizetype lastCommand = -1;
    qsizetype firstCommand = -1;
    for (qsizetype i = 0; i < static_cast<qsizetype>(lines.size()); ++i) {
        if (isCommand(lines[static_cast<std::size_t>(i)])) {
            if (firstCommand < 0)
                firstCommand = i;
            lastCommand = i;
        }
    }
    for (qsizetype i = 0; i < static_cast<qsizetype>(lines.size()); ++i) {
        const LogLine &line = lines[static_cast<std::size_t>(i)];
        if (line.received)
            continue;
        if (firstCommand < 0 || i < firstCommand)
            ++traffic.firstSearch;
        else
            ++traffic.afterFirst;
        if (firstCommand >= 0 && i > lastCommand)
            ++traffic.afterWrite;
    }
    return traffic;
}

int TrafficFigures(const QString &cli, const QString &log, const QString &taker,
                   const QString &keeper, int n)
{
    QTemporaryDir dir;
    qputenv("NETVORA_PROGRAM_FOLDER", dir.path().toLocal8Bit());
    const auto measure = [&](const char *what, const QStringList &arguments) {
        const qint64 from = QFileInfo(log).size();
        const Timed run = RunOnce(cli, arguments);
        const Traffic traffic = TrafficOf(LogFrom(log, from));
        std::printf("%s: exit %d, %.1f s; replies to its first search %lld; after its last "
                    "command %lld (%.2f times), after its first command %lld (%.2f times)\n",
                    what, run.exitCode, run.wall, static_cast<long long>(traffic.firstSearch),
                    static_cast<long long>(traffic.afterWrite),
                    traffic.firstSearch ? double(traffic.afterWrite) / traffic.firstSearch : 0.0,
                    static_cast<long long>(traffic.afterFirst),
                    traffic.firstSearch ? double(traffic.afterFirst) / traffic.firstSearch : 0.0);
    };
    // The devices that can be written (whole records, not in short form); "auto" as TAKER: the
    // first of them.
    const Timed found = RunOnce(cli, {"discover", "--json"});
    QStringList writable;
    for (const QJsonValue &value : QJsonDocument::fromJson(found.out).array()) {
        const QJsonObject device = value.toObject();
        const QString mac = device.value("mac").toString();
        if (mac != keeper && device.value("kind").toString() == "segmented")
            writable << mac;
    }
    const QString took = taker == "auto" ? writable.value(0) : taker;
    writable.removeAll(took);
    measure("set, a device that takes its change",
            {"set", took, "server_name=Bench-Took", "--yes", "--allow-port-reset"});
    measure("set, a device that keeps its old record",
            {"set", keeper, "server_name=Bench-Kept", "--yes", "--allow-port-reset"});
    // The plan: the names of n other devices.
    QByteArray plan = "mac,server_name\r\n";
    int planned = 0;
    for (const QString &mac : writable.mid(0, n))
        plan += mac.toLatin1() + ",Bench-Plan-" + QByteArray::number(planned++) + "\r\n";
    QFile file(dir.filePath("names.csv"));
    if (!file.open(QIODevice::WriteOnly) || file.write(plan) != plan.size())
        return 1;
    file.close();
    measure(qPrintable(QString("plan apply, %1 devices").arg(planned)),
            {"plan", "apply", file.fileName(), "--yes", "--allow-port-reset"});
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The discoveries' cache for the shell's completion stays out of the user's own.
    const QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    if (args.size() == 7 && args[2] == "traffic")
        return TrafficFigures(args[1], args[3], args[4], args[5], args[6].toInt());
    if (args.size() == 7 && args[2] == "inventory")
        return InventoryFigures(args[1], std::max(1, args[3].toInt()), args[4].toInt(),
                                args[5].toDouble(), args[6].toDouble());
    if (args.size() == 4 && args[2] == "plan")
        return PlanFigures(args[1], args[3].toInt());
    if (args.size() != 5 || (args[2] != "discover" && args[2] != "set")) {
        std::fprintf(stderr, "usage: netvora-bench-cli CLI discover RUNS EXPECTED | CLI set RUNS "
                             "DEVICE\n");
        return 2;
    }
    const QString cli = args[1];
    const int runs = std::max(1, args[3].toInt());
    std::vector<double> walls;
    std::vector<double> cpus;
    for (int run = 1; run <= runs; ++run) {
        Timed timed;
        if (args[2] == "discover") {
            timed = RunOnce(cli, {"discover", "--json", "--until-quiet", "300"});
            const qsizetype listed = QJsonDocument::fromJson(timed.out).array().size();
            std::printf("run %d: exit %d, %lld devices (expected %s), %.3f s wall, %.3f s CPU\n",
                        run, timed.exitCode, static_cast<long long>(listed), qPrintable(args[4]),
                        timed.wall, timed.cpu);
        } else {
            const QString name = run % 2 ? "Bench-Odd" : "Bench-Even";
            timed = RunOnce(cli, {"set", args[4], "server_name=" + name, "--yes"});
            std::printf("run %d: exit %d, verified after %.3f s wall, %.3f s CPU\n", run,
                        timed.exitCode, timed.wall, timed.cpu);
        }
        walls.push_back(timed.wall);
        cpus.push_back(timed.cpu);
    }
    std::printf("median of %d runs: %.3f s wall, %.3f s CPU (max %.3f s wall, %.3f s CPU)\n", runs,
                Median(walls), Median(cpus), *std::max_element(walls.begin(), walls.end()),
                *std::max_element(cpus.begin(), cpus.end()));
    return 0;
}
