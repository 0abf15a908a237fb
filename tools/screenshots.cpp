// Screenshots of the windows, as a person sees them.
//
//   netvora-screenshots OUTPUT_FOLDER [--modes-only]
//
// Renders every run mode and view into OUTPUT_FOLDER, once with the default font and once with
// a 12-point font, one file per mode ("default-linkpuck-simple2-password.png", ...): the views
// that Setting.ini can choose, the views after each view switch, the pop-up panels of the
// advanced view and the DEBUG growth. Then, unless --modes-only is given, it searches the
// simulated devices and takes the README's views with devices listed ("readme-*.png") and every
// view with devices listed, in both fonts ("searched-*.png"); run it through scripts/screenshots,
// which starts the simulator on the test LAN.

#include "app/main_window.h"
#include "engine/run_state.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <functional>

using namespace netvora;

namespace {

struct Mode
{
    const char *name;
    const char *settings;
    std::vector<const char *> clicks; // buttons pressed before the picture, in order
};

// The run modes and views; each is taken for both families.
const std::vector<Mode> &Modes()
{
    static const std::vector<Mode> modes = {
        {"simple2", "[RunMode]\n", {}},
        {"simple2-password", "[RunMode]\nShowPassword=1\n", {}},
        {"simple2-logo", "[RunMode]\nOEMLogo=1\n", {}},
        {"simple2-fan-unit", "[RunMode]\nKyraCoolMode=1\n", {}},
        {"simple2-ec-box", "[RunMode]\nKyraCoolMode=2\nShowPassword=1\n", {}},
        {"simple2-debug", "[RunMode]\nShowPassword=1\n", {"Command34(6)"}},
        {"simple1", "[RunMode]\nAdvancedMode=2\n", {}},
        {"advanced-reduced", "[RunMode]\nAdvancedMode=1\n", {}},
        {"advanced-full", "[RunMode]\nAdvancedMode=1\nAdvLPKMode=1\n", {}},
        {"advanced-more", "[RunMode]\nAdvancedMode=1\nAdvLPKMode=1\n", {"Command13"}},
        {"advanced-raw-bytes",
         "[RunMode]\nAdvancedMode=1\nAdvLPKMode=1\n",
         {"Command13", "Command16", "Command14"}},
        {"advanced-misc", "[RunMode]\nAdvancedMode=1\nAdvLPKMode=1\n", {"Command26"}},
        {"simple1-composer", "[RunMode]\nAdvancedMode=2\n", {"Command32"}},
        {"switched-simple1", "[RunMode]\nAdvancedMode=1\nAdvLPKMode=1\n", {"Command24"}},
        {"switched-simple2", "[RunMode]\nAdvancedMode=1\nAdvLPKMode=1\n", {"Command35"}},
        {"unknown-values", "[RunMode]\nAdvancedMode=7\nShowPassword=abc\nAdvLPKMode=-4\n", {}},
    };
    return modes;
}

bool WriteSettings(const QTemporaryDir &folder, const QByteArray &settings)
{
    QFile ini(folder.filePath("Setting.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write(settings);
    return true;
}

bool ShootMode(const QString &file, std::int16_t family, const Mode &mode)
{
    QTemporaryDir folder;
    if (!WriteSettings(folder, mode.settings))
        return false;
    RunState run;
    run.deviceFamily = family;
    MainWindow window(run, ProgramFiles{folder.path()});
    window.show();
    for (const char *name : mode.clicks) {
        auto *button = window.findChild<QPushButton *>(name);
        if (!button)
            return false;
        button->click(); // DEBUG and the view buttons of a reduced panel are hidden
    }
    QTest::qWait(50);
    const bool saved = window.grab().save(file);
    window.close();
    return saved;
}

// Runs `shoot(font name, family, family name)` with the default font and with a 12-point font,
// for both families; false if any picture could not be taken.
bool InBothFontsAndFamilies(
    const std::function<bool(const char *, std::int16_t, const char *)> &shoot)
{
    bool ok = true;
    const QFont defaultFont = QApplication::font();
    for (const char *fontName : {"default", "12pt"}) {
        QFont font = defaultFont;
        if (QByteArray(fontName) == "12pt")
            font.setPointSize(12);
        QApplication::setFont(font);
        for (const auto &[family, familyName] :
             {std::pair{kFamilyLinkPuck, "linkpuck"}, std::pair{kFamilyKyraBox, "kyrabox"}})
            ok = shoot(fontName, family, familyName) && ok;
    }
    QApplication::setFont(defaultFont);
    return ok;
}

bool Saved(bool taken, const QString &file)
{
    if (!taken)
        std::fprintf(stderr, "could not take %s\n", qPrintable(file));
    return taken;
}

bool ShootModes(const QString &output)
{
    return InBothFontsAndFamilies(
        [&](const char *fontName, std::int16_t family, const char *familyName) {
            bool ok = true;
            for (const Mode &mode : Modes()) {
                const QString file = QDir(output).filePath(
                    QStringLiteral("%1-%2-%3.png").arg(fontName, familyName, mode.name));
                ok = Saved(ShootMode(file, family, mode), file) && ok;
            }
            return ok;
        });
}

// A view after a search of the simulated devices: the first device picked in its found list.
bool ShootSearched(const QString &file, std::int16_t family, const char *settings, bool advanced)
{
    QTemporaryDir folder;
    if (!WriteSettings(folder, settings))
        return false;
    RunState run;
    run.deviceFamily = family;
    MainWindow window(run, ProgramFiles{folder.path()});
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
    } else if (auto *list6 = window.findChild<QListWidget *>("List6"); list6->isVisible()) {
        list6->setCurrentRow(0);
    }
    QTest::qWait(200);
    const bool saved = window.grab().save(file);
    window.close();
    return saved;
}

// Every view with the simulated devices listed, with the default font and a 12-point one.
bool ShootSearchedViews(const QString &output)
{
    const struct
    {
        const char *name;
        const char *settings;
        bool advanced;
    } views[] = {
        {"simple2", "[RunMode]\n", false},
        {"simple2-password", "[RunMode]\nShowPassword=1\nSkipPassword=1\n", false},
        {"simple2-logo", "[RunMode]\nOEMLogo=1\n", false},
        {"simple1", "[RunMode]\nAdvancedMode=2\n", false},
        {"advanced", "[RunMode]\nAdvancedMode=1\nAdvLPKMode=1\n", true},
    };
    return InBothFontsAndFamilies(
        [&](const char *fontName, std::int16_t family, const char *familyName) {
            bool ok = true;
            for (const auto &view : views) {
                const QString file = QDir(output).filePath(
                    QStringLiteral("searched-%1-%2-%3.png").arg(fontName, familyName, view.name));
                ok = Saved(ShootSearched(file, family, view.settings, view.advanced), file) && ok;
            }
            return ok;
        });
}

bool ShootReadme(const QString &output)
{
    const QDir dir(output);
    bool ok = ShootSearched(dir.filePath("readme-simple2-linkpuck.png"), kFamilyLinkPuck,
                            "[RunMode]\nOEMLogo=1\n", false);
    ok = ShootSearched(dir.filePath("readme-simple2-kyrabox.png"), kFamilyKyraBox,
                       "[RunMode]\nOEMLogo=1\nShowPassword=1\nSkipPassword=1\n", false) &&
         ok;
    ok = ShootSearched(dir.filePath("readme-advanced.png"), kFamilyKyraBox,
                       "[RunMode]\nAdvancedMode=1\nAdvLPKMode=1\n", true) &&
         ok;
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2 || arguments[1].startsWith("-")) {
        std::fprintf(stderr, "usage: netvora-screenshots OUTPUT_FOLDER [--modes-only]\n");
        return 2;
    }
    const QString output = arguments[1];
    QDir().mkpath(output);
    bool ok = ShootModes(output);
    if (!arguments.contains("--modes-only")) {
        ok = ShootReadme(output) && ok;
        ok = ShootSearchedViews(output) && ok;
    }
    return ok ? 0 : 1;
}
