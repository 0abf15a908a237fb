// Start-up time and peak memory of the tool beside a minimal Qt Widgets program.
//
//   netvora-bench-startup [runs]      start-up: process start to main window shown, offscreen
//                                     (41 runs of each unless given, as single runs vary);
//                                     the tool (with the default Setting.ini and with one listing
//                                     32767 models) and the minimal program alternate, medians
//                                     shown; then the time the Simple 1 view's model list takes
//                                     to open with 32767 models
//   netvora-bench-startup --memory    CPU during a search and peak memory after it; run it on
//                                     the test LAN with
//                                     255 simulated devices, for example
//       scripts/test-lan --device-side "exec build/release/src/devsim/netvora-devsim
//           --bind 0.0.0.0 --generate 255" -- build/release/bench/netvora-bench-startup --memory
//     (the device-side command on one line).

#include "app/application.h"
#include "app/main_window.h"
#include "cpu_seconds.h"
#include "engine/run_state.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace netvora;
using netvora::bench::CpuSeconds;

namespace {

// Quits the application once a top-level window named `name` has been shown.
class QuitWhenShown : public QObject
{
public:
    explicit QuitWhenShown(const QString &name) : m_name(name) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == m_name)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return false;
    }

private:
    QString m_name;
};

// Peak resident memory of this process, in KiB.
long PeakKib()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

int RunTool(int argc, char *argv[], const QString &folder)
{
    QApplication app(argc, argv);
    QuitWhenShown quit("MainWindow");
    app.installEventFilter(&quit);
    Application tool(ProgramFiles{folder});
    tool.Start();
    return QApplication::exec();
}

int RunMinimal(int argc, char *argv[], bool printPeak)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setObjectName("Minimal");
    QuitWhenShown quit("Minimal");
    app.installEventFilter(&quit);
    window.show();
    const int result = QApplication::exec();
    if (printPeak)
        std::printf("%ld\n", PeakKib());
    return result;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The bench's default settings file: the KyraBox main window opens directly, in the Simple 2
// view.
constexpr const char *kDefaultSettings = "[RunMode]\r\nStartupAutoDeviceType=2\r\n";
constexpr int kManyModels = 32767; // the most "Count" can hold

// The default settings with a model list of kManyModels entries.
QByteArray ManyModelsSettings(const QByteArray &runMode)
{
    QByteArray text = runMode + "[ModelSelection]\r\nCount=" + QByteArray::number(kManyModels) +
                      "\r\nDefault=1\r\nSelectable=YES\r\n";
    for (int i = 1; i <= kManyModels; ++i)
        text += QByteArray::number(i) + "=KB-" + QByteArray::number(100000 + i) + "\r\n";
    return text;
}

bool WriteSettings(const QTemporaryDir &folder, const QByteArray &content)
{
    QFile settings(folder.filePath("Setting.ini"));
    return settings.open(QIODevice::WriteOnly) && settings.write(content) == content.size();
}

// In a child process: the Simple 1 view with kManyModels models; prints the milliseconds from
// the click on the model list to its pop-up shown with its entries laid out.
int ModelListPopup(int argc, char *argv[], const QString &folder)
{
    QApplication app(argc, argv);
    RunState run;
    run.deviceFamily = kFamilyKyraBox;
    MainWindow window(run, ProgramFiles{folder});
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    auto *list = window.findChild<QComboBox *>("Combo1");
    if (!list || list->count() != kManyModels + 1)
        return 1;
    QElapsedTimer timer;
    timer.start();
    list->showPopup();
    QCoreApplication::processEvents();
    const double opened = double(timer.nsecsElapsed()) / 1e6;
    if (!list->view()->isVisible())
        return 1;
    std::printf("%.1f\n", opened);
    return 0;
}

int StartupFigures(const QString &self, int runs)
{
    QTemporaryDir plain;
    QTemporaryDir many;
    QTemporaryDir manySimple1;
    if (!WriteSettings(plain, kDefaultSettings) ||
        !WriteSettings(many, ManyModelsSettings(kDefaultSettings)) ||
        !WriteSettings(manySimple1,
                       ManyModelsSettings(QByteArray(kDefaultSettings) + "AdvancedMode=2\r\n")))
        return 1;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    auto timeOne = [&](const QStringList &arguments) {
        QProcess child;
        child.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        child.start(self, arguments);
        child.waitForFinished(60000);
        return double(timer.nsecsElapsed()) / 1e6;
    };
    std::vector<double> tool;
    std::vector<double> toolMany;
    std::vector<double> minimal;
    timeOne({"--child-minimal"}); // warm the caches for all
    timeOne({"--child-tool", plain.path()});
    timeOne({"--child-tool", many.path()});
    for (int i = 0; i < runs; ++i) {
        minimal.push_back(timeOne({"--child-minimal"}));
        tool.push_back(timeOne({"--child-tool", plain.path()}));
        toolMany.push_back(timeOne({"--child-tool", many.path()}));
    }
    std::printf("start-up to the shown window (median of %d, offscreen): tool %.1f ms, "
                "minimal Qt Widgets program %.1f ms, ratio %.2f\n",
                runs, Median(tool), Median(minimal), Median(tool) / Median(minimal));
    std::printf("start-up with a Setting.ini of %d models: %.1f ms, %.2f times the default\n",
                kManyModels, Median(toolMany), Median(toolMany) / Median(tool));

    std::vector<double> popup;
    for (int i = 0; i < std::max(1, runs / 4); ++i) {
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(self, {"--child-popup", manySimple1.path()});
        child.waitForFinished(60000);
        if (child.exitCode() != 0)
            return 1;
        popup.push_back(child.readAllStandardOutput().trimmed().toDouble());
    }
    std::printf("model list of %d models, Simple 1 view: pop-up shown %.1f ms after the click "
                "(median of %zu)\n",
                kManyModels, Median(popup), popup.size());
    return 0;
}

int MemoryFigures(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QProcess minimal;
    minimal.start(QString::fromLocal8Bit(argv[0]), {"--child-minimal-peak"});
    minimal.waitForFinished(60000);
    const long minimalPeak = minimal.readAllStandardOutput().trimmed().toLong();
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
    // The window's first paint (the logo is scaled on worker threads) is start-up, not search.
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QTest::qWait(1000);
    const double cpuBefore = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // Waiting in an event loop that the search's end quits, so that the figure holds the tool's
    // own work and no polling.
    QEventLoop loop;
    QObject::connect(&window.DeviceEngine(), &Engine::commandsReadyChanged, &loop,
                     [&loop](bool ready) {
                         if (ready)
                             loop.quit();
                     });
    QTimer::singleShot(30000, &loop, [&loop] { loop.exit(1); });
    window.findChild<QPushButton *>("Command1")->click(); // "Search (1)"
    const double cpuClick = CpuSeconds() - cpuBefore;
    if (loop.exec() != 0)
        return 1;
    const double cpu = CpuSeconds() - cpuBefore;
    const double seconds = double(wall.elapsed()) / 1000.0;
    auto *list1 = window.findChild<QListWidget *>("List1");
    if (!qEnvironmentVariableIsSet("NETVORA_BENCH_SEARCH_ONLY")) {
        for (int row = 0; row < list1->count(); ++row)
            list1->setCurrentRow(row); // list every device once, as the simple view's lists do
    }
    std::printf("devices found: %d\n", list1->count());
    std::printf("CPU during the search: %.3f s in %.1f s, %.2f %% of one core (the click itself "
                "%.3f s)\n",
                cpu, seconds, 100.0 * cpu / seconds, cpuClick);
    std::printf("peak memory: tool after the search %ld KiB; minimal Qt Widgets program %ld KiB\n",
                PeakKib(), minimalPeak);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == "--child-tool" && argc > 2)
        return RunTool(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (mode == "--child-popup" && argc > 2)
        return ModelListPopup(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (mode == "--child-minimal" || mode == "--child-minimal-peak")
        return RunMinimal(argc, argv, mode == "--child-minimal-peak");
    if (mode == "--memory")
        return MemoryFigures(argc, argv);
    const int runs = mode.isEmpty() ? 41 : std::max(1, mode.toInt());
    return StartupFigures(QString::fromLocal8Bit(argv[0]), runs);
}
