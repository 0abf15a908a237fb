// netvora-cli's figures, on the test LAN against the simulator:
//   netvora-bench-cli CLI discover RUNS EXPECTED
//       runs "CLI discover --json --until-quiet 300" RUNS times and prints each run's wall time
//       and CPU time (user + system of the process) and how many devices it listed;
//   netvora-bench-cli CLI set RUNS DEVICE
//       runs "CLI set DEVICE server_name=<alternating> --yes" RUNS times and prints the time
//       from start to verified (compare with the simulator's --restart-delay).
//   netvora-bench-cli CLI plan N FIRST
//       re-addresses N devices with one plan (from "plan template": ip_address FIRST, FIRST+1, ...
//       in the last octet; devices in short form are left, so run the simulator with twice N) and
//       prints the time to all verified, then one device alone, and the ratio (compare with the
//       simulator's --restart-delay).
// Run it inside scripts/test-lan with the simulator on the device side, for example
//   scripts/test-lan --hosts 248 --device-side "exec netvora-devsim --bind 0.0.0.0 --generate 255"
//       -- netvora-bench-cli build/src/cli/netvora-cli discover 10 255

#include "cpu_seconds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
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
    return timed;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A plan from the template with the first n devices that can be written (not in short form)
// given new addresses from `first` on.
QString PlanOf(const QByteArray &templateCsv, int n, int first, const QString &path)
{
    QList<QByteArray> lines = templateCsv.split('\n');
    const QList<QByteArray> header = lines.value(0).trimmed().split(',');
    const qsizetype ip = header.indexOf("ip_address");
    const qsizetype dhcp = header.indexOf("dhcp"); // empty for a device in short form
    QByteArray plan = lines.value(0).trimmed() + "\r\n";
    int changed = 0;
    for (const QByteArray &line : lines.mid(1)) {
        QList<QByteArray> cells = line.trimmed().split(',');
        if (cells.size() != header.size())
            continue;
        if (changed < n && ip > 0 && dhcp > 0 && !cells[dhcp].isEmpty()) {
            QList<QByteArray> parts = cells[ip].split('.');
            parts.last() = QByteArray::number(first + changed++);
            cells[ip] = parts.join('.');
        }
        plan += cells.join(',') + "\r\n";
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(plan) != plan.size())
        return {};
    return path;
}

int PlanFigures(const QString &cli, int n, int first)
{
    QTemporaryDir dir;
    qputenv("NETVORA_PROGRAM_FOLDER", dir.path().toLocal8Bit());
    const Timed made = RunOnce(cli, {"plan", "template"});
    if (made.exitCode != 0)
        return 1;
    const Timed many =
        RunOnce(cli, {"plan", "apply", PlanOf(made.out, n, first, dir.filePath("many.csv")),
                      "--yes", "--parallel", QString::number(std::max(16, n))});
    std::printf("%d devices re-addressed: exit %d, %.3f s wall, %.3f s CPU\n", n, many.exitCode,
                many.wall, many.cpu);
    const Timed again = RunOnce(cli, {"plan", "template"});
    const Timed one = RunOnce(
        cli, {"plan", "apply", PlanOf(again.out, 1, first + n, dir.filePath("one.csv")), "--yes"});
    std::printf("1 device re-addressed: exit %d, %.3f s wall, %.3f s CPU\n", one.exitCode, one.wall,
                one.cpu);
    std::printf("ratio: %.2f\n", one.wall > 0 ? many.wall / one.wall : 0.0);
    return many.exitCode == 0 && one.exitCode == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The discoveries' cache for the shell's completion stays out of the user's own.
    const QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    if (args.size() == 5 && args[2] == "plan")
        return PlanFigures(args[1], args[3].toInt(), args[4].toInt());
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
