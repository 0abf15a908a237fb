// The windows as a person sees them, in every run mode that Setting.ini can choose and after
// every view switch: every control inside the window, nothing over anything else, every caption
// whole, every button reachable by a click on its centre.
//
// The same with devices listed and selected, in each view, for both families and both kinds of
// record, and with the window made larger than designed (the lists take the extra height).
//
// The test is registered once per font, scale factor and screen (all fixed per process): the
// default font, a 12-point application font (NETVORA_TEST_FONT_POINTS=12) and QT_SCALE_FACTOR=2
// on a 1280x1024 offscreen screen, and the default font on a 1366x768 one. Every window gets a
// window manager's frame (a title bar and borders), which must fit the screen's available area
// with it. Where the window would exceed that, its content scrolls, and the checks hold for the
// scrolled content.

#include "app/application.h"
#include "app/device_select_window.h"
#include "app/main_window.h"
#include "core/record/device_record.h"
#include "gui/window_geometry.h"
#include "support/replies.h"
#include "support/tool_window.h"
#include "ui/twips.h"
#include "ui/window_canvas.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace netvora;
using namespace netvora::test;

namespace {

constexpr QSize kScreens[] = {{1280, 1024}, {1366, 768}};
// A window manager's frame: borders and a title bar.
constexpr QMargins kFrame(4, 26, 4, 4);
constexpr int kDevices = 6;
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
    void devicesListed_data();
    void devicesListed();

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
    if (std::find(std::begin(kScreens), std::end(kScreens), pixels) == std::end(kScreens))
        QSKIP(qPrintable(
            QStringLiteral("the checks need a 1280x1024 or 1366x768 screen, this one is %1x%2")
                .arg(pixels.width())
                .arg(pixels.height())));
    WindowCanvas::SetExpectedFrame(kFrame);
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
    const QRect available = window->screen()->availableGeometry().marginsRemoved(kFrame);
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
        // The longest texts the status lines show (the advanced panel's where it is built).
        auto text = [&](const char *name, const char *value) {
            auto *label = window->findChild<QLabel *>(name);
            if (!label)
                return QString();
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
        const QWidget *panel = window->findChild<QWidget *>(name);
        return panel && panel->isVisibleTo(window); // a panel no view has needed is not built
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

void TestWindowGeometry::devicesListed_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("segmented");
    const struct
    {
        const char *name;
        const char *settings;
    } views[] = {
        {"advanced", "[RunMode]\nAdvancedMode=1\nAdvLPKMode=1\n"},
        {"advanced, reduced", "[RunMode]\nAdvancedMode=1\n"},
        {"simple 1", "[RunMode]\nAdvancedMode=2\n"},
        {"simple 2", "[RunMode]\n"},
        {"simple 2, password", "[RunMode]\nShowPassword=1\nSkipPassword=1\n"},
        {"simple 2, logo", "[RunMode]\nOEMLogo=1\nShowPassword=1\n"},
    };
    for (const auto &view : views) {
        for (const auto &[family, familyName] :
             {std::pair{kFamilyLinkPuck, "LinkPuck"}, std::pair{kFamilyKyraBox, "KyraBox"}}) {
            for (bool segmented : {true, false})
                QTest::addRow("%s, %s, %s record", view.name, familyName,
                              segmented ? "segmented" : "compact")
                    << int(family) << QByteArray(view.settings) << segmented;
        }
    }
}

void TestWindowGeometry::devicesListed()
{
    QFETCH(int, family);
    QFETCH(QByteArray, settings);
    QFETCH(bool, segmented);
    ToolWindow tool;
    tool.Open(static_cast<std::int16_t>(family), settings);
    tool.ResetTables();
    for (int i = 1; i <= kDevices; ++i) {
        const Mac mac = {0x02, 0, 0x5E, 0, 0, static_cast<std::uint8_t>(i)};
        if (!segmented) {
            tool.Deliver(ShortReply(mac));
            continue;
        }
        QByteArray f0 = Fragment(mac, 0, 1008);
        Put(f0, kServerNameOffset, "Unit-000" + QByteArray::number(i));
        Put(f0, kIpAddressOffset, QByteArray("\xC0\xA8\x01", 3) + char(10 + i));
        Put(f0, kNetmaskOffset, QByteArray("\xFF\xFF\xFF\x00", 4));
        Put(f0, kCompanyNameOffset, "Room-12");
        Put(f0, kHardwareIdOffset, family == kFamilyLinkPuck ? "PCB-5501-A" : "PCB-5502-B");
        tool.Deliver(f0);
        tool.Deliver(Fragment(mac, 1, 982));
        tool.Deliver(Fragment(mac, 2, 845));
    }
    MainWindow &window = tool.Window();
    auto shown = [&](const char *name) { return tool.Find<QWidget>(name)->isVisibleTo(&window); };
    // The search's end, as the watch finds it: the found lists fill, the first device is picked.
    tool.Find<QTimer>("Timer3")->start();
    QTRY_VERIFY_WITH_TIMEOUT(tool.Find<QLabel>("Label54(1)")->text().startsWith("Found..."), 5000);
    QStringList faults;
    QListWidget *found = nullptr;
    if (shown("Frame14")) {
        found = tool.Find<QListWidget>("List1");
        QTRY_COMPARE(found->count(), kDevices);
        found->setCurrentRow(1);
        QVERIFY(shown("Frame1"));
    } else if (shown("Frame19")) {
        found = tool.Find<QListWidget>("List6");
        QTRY_COMPARE(found->count(), kDevices);
        found->setCurrentRow(0);
        QVERIFY(shown("Frame13"));
    } else {
        found = tool.Find<QListWidget>("List7");
    }
    Check(&window, "device listed", faults);
    if (shown("Frame14") && shown("Command13")) {
        Click(&window, "Command13"); // "More..>"
        Check(&window, "device listed, More", faults);
        Click(&window, "Command14"); // "Hide..<"
    }

    // Made larger than designed, up to the screen: the found list shows more rows, and the view
    // holds together.
    const QRect available = window.screen()->availableGeometry().marginsRemoved(kFrame);
    const int before = found->height();
    const QSize designed = window.size();
    window.resize(available.size());
    Check(&window, "enlarged", faults);
    const QWidget *canvas = geometry_check::Content(&window);
    if (found->isVisibleTo(&window) && window.height() > PlacedPixels(canvas)->height())
        QVERIFY2(found->height() > before,
                 qPrintable(QString("the found list keeps its %1 px").arg(before)));
    window.resize(designed);
    QApplication::processEvents();
    QCOMPARE(found->height(), before);
    Check(&window, "made small again", faults);

    for (const QString &fault : faults)
        qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QString("%1 faults, listed above").arg(faults.size())));
}

QTEST_MAIN(TestWindowGeometry)
#include "test_window_geometry.moc"
