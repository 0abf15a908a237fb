// Measures the CPU time the tool uses during one "Update (7)" (about 12 s of wall time: the
// clear, the record write, the reset, the restart count-down and the rediscovery).
//
// Run it on the test LAN with simulated devices, for example:
//   scripts/test-lan --device-side "exec build/release/src/devsim/netvora-devsim
//       --bind 0.0.0.0 --generate 8" -- build/release/bench/netvora-bench-update
// (the device-side command on one line).
// It searches by broadcast, picks the first device, renames it and presses "Update (7)".

#include "app/main_window.h"
#include "cpu_seconds.h"
#include "engine/run_state.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace netvora;
using netvora::bench::CpuSeconds;

namespace {

template <typename T> T *Find(QWidget &window, const char *name)
{
    T *widget = window.findChild<T *>(name);
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    QFile settings(folder.filePath("Setting.ini"));
    if (!settings.open(QIODevice::WriteOnly))
        return 1;
    settings.write("[RunMode]\nAdvancedMode=1\n");
    settings.close();

    RunState run;
    run.deviceFamily = kFamilyKyraBox;
    MainWindow window(run, ProgramFiles{folder.path()});
    window.show();

    Find<QPushButton>(window, "Command1")->click(); // "Search (1)", broadcast
    QWidget *commandPanel = Find<QWidget>(window, "Frame6");
    if (!QTest::qWaitFor([&] { return commandPanel->isEnabled(); }, 20000))
        return 1;
    QListWidget *list1 = Find<QListWidget>(window, "List1");
    if (list1->count() == 0) {
        std::fprintf(stderr, "no device found: run this on the test LAN with the simulator\n");
        return 1;
    }
    const int devicesFound = list1->count();
    list1->setCurrentRow(0);
    Find<QListWidget>(window, "List5")->setCurrentRow(0);
    Find<QLineEdit>(window, "Text4")->setText("Bench");
    Find<QPushButton>(window, "Command6")->click();

    const double cpuBefore = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    Find<QPushButton>(window, "Command9")->click(); // returns when the sequence has run
    const double cpu = CpuSeconds() - cpuBefore;
    const double seconds = double(wall.elapsed()) / 1000.0;
    std::printf("Update (7): %.2f s wall, %.3f s CPU, %.2f %% of one core\n", seconds, cpu,
                100.0 * cpu / seconds);
    std::printf("devices found by the search before the update: %d\n", devicesFound);
    return 0;
}
