// Takes the README's screenshots: the Simple 2 view for both families and the advanced view
// listing a device, each after a search of the simulated devices.
//
// Run through scripts/screenshots, which starts the simulator on the test LAN.
//   netvora-screenshots OUTPUT_FOLDER

#include "app/main_window.h"
#include "state/run_state.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace netvora;

namespace {

bool Shoot(const QString &output, const QString &file, std::int16_t family, const char *settings,
           bool advanced)
{
    QTemporaryDir folder;
    QFile ini(folder.filePath("Setting.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write(settings);
    ini.close();
    RunState run;
    run.deviceFamily = family;
    MainWindow window(run, folder.path());
    window.show();
    auto *search = window.findChild<QPushButton *>(advanced ? "Command1" : "Command34(0)");
    search->click();
    QWidget *commandPanel = window.findChild<QWidget *>("Frame6");
    if (!QTest::qWaitFor([&] { return commandPanel->isEnabled(); }, 20000))
        return false;
    QTest::qWait(1500); // the watch builds the lists on its next tick
    if (advanced) {
        auto *list1 = window.findChild<QListWidget *>("List1");
        list1->setCurrentRow(0);
    }
    QTest::qWait(200);
    const bool saved = window.grab().save(QDir(output).filePath(file));
    window.close();
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(".");
    QDir().mkpath(output);
    bool ok =
        Shoot(output, "simple2-linkpuck.png", kFamilyLinkPuck, "[RunMode]\nOEMLogo=1\n", false);
    ok =
        Shoot(output, "simple2-kyrabox.png", kFamilyKyraBox, "[RunMode]\nOEMLogo=1\n", false) && ok;
    ok = Shoot(output, "advanced.png", kFamilyKyraBox, "[RunMode]\nAdvancedMode=1\nAdvLPKMode=1\n",
               true) &&
         ok;
    return ok ? 0 : 1;
}
