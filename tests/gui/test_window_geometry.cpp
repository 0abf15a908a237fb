// The windows as a person sees them, in every run mode that Setting.ini can choose and after
// every view switch: every control inside the window, nothing over anything else, every caption
// whole, every button reachable by a click on its centre.
//
// The test is registered once per font and scale factor (both are fixed per process): the
// default font, a 12-point application font (NETVORA_TEST_FONT_POINTS=12) and QT_SCALE_FACTOR=2,
// each on a 1280x1024 offscreen screen. Where the window would exceed the screen, its content
// scrolls, and the checks hold for the scrolled content.

#include "app/application.h"
#include "app/device_select_window.h"
#include "app/main_window.h"
#include "gui/window_geometry.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace netvora;

namespace {

constexpr QSize kScreenPixels(1280, 1024);
// The longest texts of the simple view's status line (it also shows Label44's texts).
constexpr const char *kLongestStatus[] = {
    "Please enter password authentication for the setup device!",
    "Please select a mode, network and then click Search button.",
};
constexpr const char *kLongestAdvancedStatus =
    "C0:Failed to initial UDP connection! Please retry again.";

struct Family
{
    int startup; // StartupAutoDeviceType
    int chosen;  // the family picked in the start-up window when it asks
    const char *name;
};

} // namespace

class TestWindowGeometry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void runModes_data();
    void runModes();

private:
    void Check(const QWidget *window, const QString &state, QStringList &faults);
    void Click(QWidget *window, const char *name);
};

void TestWindowGeometry::initTestCase()
{
    const QByteArray points = qgetenv("NETVORA_TEST_FONT_POINTS");
    if (!points.isEmpty()) {
        QFont font = QApplication::font();
        font.setPointSizeF(points.toDouble());
        QApplication::setFont(font);
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const QSize pixels = screen->geometry().size() * screen->devicePixelRatio();
    if (pixels != kScreenPixels)
        QSKIP(qPrintable(QStringLiteral("the checks need a 1280x1024 screen, this one is %1x%2")
                             .arg(pixels.width())
                             .arg(pixels.height())));
    qInfo("font %s, scale factor %g", qPrintable(QApplication::font().toString()),
          screen->devicePixelRatio());
}

void TestWindowGeometry::runModes_data()
{
    QTest::addColumn<int>("startup");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QByteArray>("settings");

    const Family families[] = {
        {1, 1, "LinkPuck"}, {2, 2, "KyraBox"}, {0, 1, "asked, LinkPuck"}, {0, 2, "asked, KyraBox"}};
    const char *advancedModes[] = {"0", "1", "2", "7"};
    const char *advLpkModes[] = {"0", "1", nullptr};
    const char *showPasswords[] = {"0", "1"};
    const char *coolModes[] = {"0", "1", "2"};
    for (const Family &family : families) {
        for (const char *advanced : advancedModes) {
            for (const char *advLpk : advLpkModes) {
                for (const char *showPassword : showPasswords) {
                    for (const char *cool : coolModes) {
                        QByteArray settings = "[RunMode]\nStartupAutoDeviceType=" +
                                              QByteArray::number(family.startup) + "\n";
                        settings += QByteArray("AdvancedMode=") + advanced + "\n";
                        if (advLpk)
                            settings += QByteArray("AdvLPKMode=") + advLpk + "\n";
                        settings += QByteArray("ShowPassword=") + showPassword + "\n";
                        settings += QByteArray("KyraCoolMode=") + cool + "\n";
                        QTest::addRow("%s, AdvancedMode %s, AdvLPKMode %s, ShowPassword %s, "
                                      "KyraCoolMode %s",
                                      family.name, advanced, advLpk ? advLpk : "missing",
                                      showPassword, cool)
                            << family.startup << family.chosen << settings;
                    }
                }
            }
        }
    }
    // Values that no view knows show one of the defined views.
    const char *badValues[] = {
        "AdvancedMode=-3\nShowPassword=abc\n",
        "AdvancedMode=99999\nShowPassword=-1\nAdvLPKMode=\n",
        "AdvancedMode=1.5\nShowPassword=70000\nKyraCoolMode=x\nAdvLPKMode=2\n",
        "AdvancedMode= 1 \nShowPassword= 1 \nAdvLPKMode= 7\nOEMLogo=1\n",
    };
    int n = 0;
    for (const char *bad : badValues) {
        for (int family : {1, 2}) {
            QTest::addRow("unknown values %d, family %d", ++n, family)
                << family << family
                << QByteArray("[RunMode]\nStartupAutoDeviceType=" + QByteArray::number(family) +
                              "\n" + bad);
        }
    }
}

void TestWindowGeometry::Check(const QWidget *window, const QString &state, QStringList &faults)
{
    QApplication::processEvents();
    const QRect available = window->screen()->availableGeometry();
    QStringList found = geometry_check::WindowFaults(window, available);
    found += geometry_check::Faults(geometry_check::Content(window));
    for (const QString &fault : found)
        faults << state + ": " + fault;
}

void TestWindowGeometry::Click(QWidget *window, const char *name)
{
    auto *button = window->findChild<QPushButton *>(name);
    QVERIFY2(button, name);
    // Buttons that no run mode shows (DEBUG, and the view buttons of a reduced panel) are
    // pressed from code, so the layout they make is checked too.
    if (button->isVisible())
        QTest::mouseClick(button, Qt::LeftButton);
    else
        button->click();
}

void TestWindowGeometry::runModes()
{
    QFETCH(int, startup);
    QFETCH(int, chosen);
    QFETCH(QByteArray, settings);
    QTemporaryDir folder;
    QFile file(folder.filePath("Setting.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(settings);
    file.close();

    QStringList faults;
    Application tool(ProgramFiles{folder.path()});
    tool.Start();
    if (startup == 0) {
        DeviceSelectWindow *select = tool.SelectWindow();
        QVERIFY(select->isVisible());
        Check(select, "start-up window", faults);
        select->findChild<QRadioButton *>(chosen == 1 ? "Option1(0)" : "Option1(1)")->click();
        QTest::mouseClick(select->findChild<QPushButton *>("Command11"), Qt::LeftButton);
    }
    MainWindow *window = tool.Main();
    QVERIFY(window && window->isVisible());
    Check(window, "at start", faults);
    {
        // The longest texts the status lines show.
        auto text = [&](const char *name, const char *value) {
            auto *label = window->findChild<QLabel *>(name);
            const QString before = label->text();
            label->setText(value);
            return before;
        };
        const QString advancedStatus = text("Label1", kLongestAdvancedStatus);
        QString status;
        for (const char *longest : kLongestStatus) {
            status = text("Label54(1)", longest);
            Check(window, QStringLiteral("status \"%1\"").arg(longest), faults);
            text("Label54(1)", qPrintable(status));
        }
        text("Label1", qPrintable(advancedStatus));
    }

    auto shown = [&](const char *name) {
        return window->findChild<QWidget *>(name)->isVisibleTo(window);
    };
    if (shown("Frame14")) {
        Click(window, "Command13"); // "More..>"
        Check(window, "More", faults);
        Click(window, "Command16"); // "Advance": the raw byte view
        Check(window, "More, raw bytes", faults);
        Click(window, "Command14"); // "Hide..<"
        Check(window, "raw bytes", faults);
        Click(window, "Command18"); // "Hide"
        Click(window, "Command24"); // "Simple 1..."
        Check(window, "Simple 1...", faults);
    }
    if (shown("Frame19")) {
        Click(window, "Command23"); // "Advance..."
        Check(window, "Advance...", faults);
        Click(window, "Command35"); // "Simple 2..."
        Check(window, "Simple 2...", faults);
    }
    QVERIFY(shown("Frame20"));
    Click(window, "Command34(6)"); // "DEBUG"
    Check(window, "DEBUG", faults);
    for (const QString &fault : faults)
        qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QString("%1 faults, listed above").arg(faults.size())));
}

QTEST_MAIN(TestWindowGeometry)
#include "test_window_geometry.moc"
