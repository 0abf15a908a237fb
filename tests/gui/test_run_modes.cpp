// The main window arranged from "Setting.ini" and the device family: captions, views, command
// panel, logo, masking, model list and preset search target.

#include "app/main_window.h"
#include "engine/run_state.h"
#include "support/tool_window.h"
#include "ui/logo_image.h"
#include "ui/twips.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace netvora;
using netvora::test::FindControl;

// Each test opens its own window through Open; in the rows, family 2 is the KyraBox and 1 the
// LinkPuck, and heights and positions are compared in twips through GeometryTwips.
class TestRunModes : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void captionsAndViews_data();
    void captionsAndViews();
    void commandPanel_data();
    void commandPanel();
    void logo_data();
    void logo();
    void masking_data();
    void masking();
    void modelList_data();
    void modelList();
    void presetSearchTarget_data();
    void presetSearchTarget();
    void authenticationRoom_data();
    void authenticationRoom();
    void switchingViews();
    void rawBytesOpenUnderMore();
    void borderlessPanels_data();
    void borderlessPanels();
    void popUpPanels_data();
    void popUpPanels();
    void kyraBoxHeightByNumber_data();
    void kyraBoxHeightByNumber();
    void kyraBoxHeightFollowsView_data();
    void kyraBoxHeightFollowsView();
    void unusableSettingsTold();
    void defaultReadOnEveryClick();

private:
    // A null settings array: no "Setting.ini"; settingsPipe: a named pipe in its place.
    MainWindow &Open(int family, const QByteArray &settings, bool settingsPipe = false);
    // Finds the control by name through FindControl.
    template <typename T> T *Find(const char *name) { return FindControl<T>(*m_window, name); }
    // Asks whether the control would show once the window shows, so a control inside a hidden
    // panel counts as not shown.
    bool Shown(const char *name) { return Find<QWidget>(name)->isVisibleTo(m_window.get()); }

    // A fresh folder for each Open, holding Setting.ini and any logo files a test saves there.
    std::unique_ptr<QTemporaryDir> m_dir;
    RunState m_run;
    std::unique_ptr<MainWindow> m_window;
};

MainWindow &TestRunModes::Open(int family, const QByteArray &settings, bool settingsPipe)
{
    // Each call gets a new folder, so a file written for an earlier window in the same test cannot
    // be read by the next one.
    m_dir = std::make_unique<QTemporaryDir>();
    if (settingsPipe) {
        ::mkfifo(QFile::encodeName(m_dir->filePath("Setting.ini")).constData(), 0644);
    } else if (!settings.isNull()) {
        QFile file(m_dir->filePath("Setting.ini"));
        if (file.open(QIODevice::WriteOnly))
            file.write(settings);
    }
    // Starts from a default RunState so nothing from an earlier Open carries over; only the device
    // family is set.
    m_run = RunState{};
    m_run.deviceFamily = static_cast<std::int16_t>(family);
    // The window is made from this run state and folder; an earlier window, if any, is destroyed
    // by the assignment.
    m_window = std::make_unique<MainWindow>(m_run, ProgramFiles{m_dir->path()});
    m_window->show();
    return *m_window;
}

// Destroys the window after each test; the folder stays until the next Open replaces it.
void TestRunModes::cleanup()
{
    m_window.reset();
}

// AdvancedMode 1 shows Frame14 with the shorter captions, 2 shows Frame19, and any other text or
// no file shows Frame20; spaces around values and case in names do not count, as the Simple 1 and
// EC box rows show.
void TestRunModes::captionsAndViews_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("listCaption");
    QTest::addColumn<QString>("view"); // the panel shown: Frame14, Frame19 or Frame20
    QTest::addColumn<bool>("nameField");
    QTest::addColumn<QString>("nameCaption");

    // With no file the KyraBox gets the family captions and the Simple 2 view, Frame20.
    QTest::newRow("no settings file, KyraBox")
        << 2 << QByteArray() << "Netvora utilities for KyraBox (Ver. Q313V1)"
        << "KyraBox list"
        << "Frame20" << false << "Rack No.";
    QTest::newRow("KyraBox, advanced view")
        << 2 << QByteArray("[RunMode]\nAdvancedMode=1\n") << "Netvora utilities (Ver. Q313V1)"
        << "Device list"
        << "Frame14" << false << "Rack No.";
    QTest::newRow("KyraBox, Simple 1 view") << 2 << QByteArray("[RunMode]\nAdvancedMode= 2 \n")
                                            << "Netvora utilities for KyraBox (Ver. Q313V1)"
                                            << "KyraBox list"
                                            << "Frame19" << false << "Rack No.";
    // KyraCoolMode picks the product in LinkPuck captions: 0 the LinkPuck, 1 the fan unit, 2 the
    // EC box.
    QTest::newRow("LinkPuck") << 1 << QByteArray("[RunMode]\nKyraCoolMode=0\n")
                              << "Netvora utilities for LinkPuck (Ver. Q313V1)"
                              << "LinkPuck list"
                              << "Frame20" << true << "Name";
    QTest::newRow("LinkPuck, Master IP fan unit")
        << 1 << QByteArray("[RunMode]\nKyraCoolMode=1\n")
        << "Netvora utilities for Master IP fan unit (Ver. Q313V1)"
        << "Master IP fan unit"
        << "Frame20" << true << "Name";
    QTest::newRow("LinkPuck, Master EC box") << 1 << QByteArray("[runmode]\nkyracoolmode= 2\n")
                                             << "Netvora utilities for Master EC box (Ver. Q313V1)"
                                             << "Master EC box"
                                             << "Frame20" << true << "Name";
    // "AdvancedMode" chooses the view by its text and the captions by its value as a number.
    QTest::newRow("KyraBox, AdvancedMode 1.0: Simple 2 view, captions of 1")
        << 2 << QByteArray("[RunMode]\nAdvancedMode=1.0\n") << "Netvora utilities (Ver. Q313V1)"
        << "Device list"
        << "Frame20" << false << "Rack No.";
    QTest::newRow("KyraBox, AdvancedMode 1e0")
        << 2 << QByteArray("[RunMode]\nAdvancedMode= 1e0\n") << "Netvora utilities (Ver. Q313V1)"
        << "Device list"
        << "Frame20" << false << "Rack No.";
    // "1,0" is neither the text "1" nor a number, so view and captions both fall back as with no
    // file.
    QTest::newRow("KyraBox, AdvancedMode 1,0 is no number")
        << 2 << QByteArray("[RunMode]\nAdvancedMode=1,0\n")
        << "Netvora utilities for KyraBox (Ver. Q313V1)"
        << "KyraBox list"
        << "Frame20" << false << "Rack No.";
    // An editor's UTF-8 byte-order mark before the first section does not hide it.
    QTest::newRow("KyraBox, advanced view behind a byte-order mark")
        << 2 << QByteArray("\xEF\xBB\xBF[RunMode]\r\nAdvancedMode=1\r\n")
        << "Netvora utilities (Ver. Q313V1)"
        << "Device list"
        << "Frame14" << false << "Rack No.";
}

void TestRunModes::captionsAndViews()
{
    QFETCH(int, family);
    QFETCH(QByteArray, settings);
    QFETCH(QString, caption);
    QFETCH(QString, listCaption);
    QFETCH(QString, view);
    QFETCH(bool, nameField);
    QFETCH(QString, nameCaption);
    MainWindow &window = Open(family, settings);
    QCOMPARE(window.windowTitle(), caption);
    QCOMPARE(Find<QGroupBox>("Frame21")->title(), listCaption);
    // Exactly one of the three view panels shows, the one named in the row.
    for (const char *panel : {"Frame14", "Frame19", "Frame20"})
        QCOMPARE(Shown(panel), view == panel);
    // Text12(6) shows only for the LinkPuck, whose caption for Label53(6) reads Name rather than
    // Rack No.
    QCOMPARE(Shown("Text12(6)"), nameField);
    QCOMPARE(Find<QLabel>("Label53(6)")->text(), nameCaption);
    // Controls that nothing in the tool shows.
    for (const char *hidden : {"Frame27", "Command26", "Command25", "Command34(1)", "Command34(3)",
                               "Command34(5)", "Command34(6)", "Command39"})
        QVERIFY2(!Shown(hidden), hidden);
    // Panels made when they are first opened ("More", "Advance", "Misc.", the serial composer) or
    // never (the empty "Serial Port Details").
    for (const char *unopened : {"Frame9", "Frame10", "Frame11", "Frame17", "Frame18"}) {
        // A panel that has never been opened may not exist yet; null passes as well as a hidden
        // panel.
        const auto *panel = m_window->findChild<QWidget *>(unopened);
        QVERIFY2(!panel || !panel->isVisibleTo(m_window.get()), unopened);
    }
    // The status line reads Ready in every row; an unreadable settings file puts its reason there
    // instead, as unusableSettingsTold shows.
    QCOMPARE(Find<QLabel>("Label54(1)")->text(), QString("Ready"));
}

// AdvLPKMode missing or 0 gives the reduced command panel; present, even when empty, or 1 gives
// the full one.
void TestRunModes::commandPanel_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("reduced");
    QTest::newRow("missing: reduced") << QByteArray("[RunMode]\nAdvancedMode=1\n") << true;
    QTest::newRow("0: reduced") << QByteArray("[RunMode]\nAdvancedMode=1\nAdvLPKMode= 0\n") << true;
    QTest::newRow("empty: full") << QByteArray("[RunMode]\nAdvancedMode=1\nAdvLPKMode=\n") << false;
    QTest::newRow("1: full") << QByteArray("[RunMode]\nAdvancedMode=1\nAdvLPKMode=1\n") << false;
}

// In the reduced panel seven buttons hide and others take their places, so left and top edges are
// compared in twips.
void TestRunModes::commandPanel()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, reduced);
    Open(2, settings);
    for (const char *name :
         {"Command7", "Command36", "Command37", "Command38", "Command13", "Command24", "Command35"})
        QCOMPARE(Shown(name), !reduced);
    // The upgrade button's text differs between the two panels.
    QCOMPARE(Find<QPushButton>("Command28")->text(),
             QString(reduced ? "Fill Upgrade" : "Fill LAN Upgrade"));
    if (reduced) {
        QCOMPARE(GeometryTwips(Find<QWidget>("Command20")).left,
                 GeometryTwips(Find<QWidget>("Command7")).left);
        QCOMPARE(GeometryTwips(Find<QWidget>("Command12")).left,
                 GeometryTwips(Find<QWidget>("Command37")).left);
        QCOMPARE(GeometryTwips(Find<QWidget>("Command28")).top,
                 GeometryTwips(Find<QWidget>("Command36")).top);
    }
}

// file is the logo name chosen from OEMLogo and KyraCoolMode: OEMLogo 1 picks a name for each
// product, 2 the plain name, and missing or empty hides Image1.
void TestRunModes::logo_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("file");

    QTest::newRow("missing: hidden") << 2 << QByteArray() << false << "";
    QTest::newRow("empty: hidden") << 2 << QByteArray("[RunMode]\nOEMLogo=\n") << false << "";
    QTest::newRow("1, KyraBox") << 2 << QByteArray("[RunMode]\nOEMLogo=1\n") << true
                                << "OEMLogo.bmp";
    QTest::newRow("1, fan unit") << 1 << QByteArray("[RunMode]\nOEMLogo=1\nKyraCoolMode=1\n")
                                 << true << "IPFANOEMLogo.bmp";
    QTest::newRow("1, EC box") << 1 << QByteArray("[RunMode]\nOEMLogo=1\nKyraCoolMode=2\n") << true
                               << "KGDOEMLogo.bmp";
    QTest::newRow("2, fan unit: the plain file")
        << 1 << QByteArray("[RunMode]\nOEMLogo=2\nKyraCoolMode=1\n") << true << "LPKOEMLogo.bmp";
}

void TestRunModes::logo()
{
    QFETCH(int, family);
    QFETCH(QByteArray, settings);
    QFETCH(bool, shown);
    QFETCH(QString, file);
    Open(family, settings);
    // logoFile holds the chosen name even though no such file exists yet in either folder.
    auto *image = Find<LogoImage>("Image1");
    QCOMPARE(Shown("Image1"), shown);
    QCOMPARE(image->property("logoFile").toString(), file);
    // With no such file the built-in banner stays.
    QVERIFY(image->ShowsBanner());

    if (!file.isEmpty()) {
        // A readable picture of the chosen name replaces the banner: the installed example when
        // the program folder has none, the program folder's own when it has one.
        const auto showsLogo = [&](Qt::GlobalColor colour, const QString &folder,
                                   const QString &shared) {
            // Saves a 40 by 10 picture of one colour under the chosen name in the given folder.
            const auto save = [&](const QString &in) {
                QImage logo(40, 10, QImage::Format_RGB32);
                logo.fill(colour);
                return logo.save(QDir(in).filePath(file), "BMP");
            };
            QVERIFY(save(folder));
            m_window.reset();
            // Rebuilds the window so the logo is looked for again, with shared as the second
            // folder to look in.
            m_window = std::make_unique<MainWindow>(m_run, ProgramFiles(m_dir->path(), shared));
            QVERIFY(!Find<LogoImage>("Image1")->ShowsBanner());
            const QImage shownLogo = Find<QLabel>("Image1")->pixmap().toImage();
            // The centre pixel tells which of the two saved pictures is shown.
            QCOMPARE(shownLogo.pixelColor(shownLogo.width() / 2, shownLogo.height() / 2),
                     QColor(colour));
        };
        QTemporaryDir shared;
        // Only the shared folder has the file, so its blue picture must be used.
        showsLogo(Qt::blue, shared.path(), shared.path());
        // A failing QVERIFY inside the lambda returns only from the lambda, so the failure is
        // checked here before going on.
        if (QTest::currentTestFailed())
            return;
        // The blue file stays in shared while a red one is added to the program folder, so red
        // shows that the program folder is looked in first.
        showsLogo(Qt::red, m_dir->path(), shared.path());
    }
}

// PasswordMask -1 and any other nonzero number mask the fields; 0 and text that is not a number
// leave them plain.
void TestRunModes::masking_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("masked");
    QTest::newRow("-1 keeps the designed mask") << QByteArray("-1") << true;
    QTest::newRow("0 unmasks") << QByteArray("0") << false;
    QTest::newRow("5 masks") << QByteArray("5") << true;
    QTest::newRow("not a number: as missing") << QByteArray("x") << false;
}

void TestRunModes::masking()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, masked);
    // The same value applies to all three Text12 fields checked below.
    Open(2, "[RunMode]\nPasswordMask=" + value + "\n");
    for (const char *name : {"Text12(3)", "Text12(4)", "Text12(5)"}) {
        QLineEdit *field = Find<QLineEdit>(name);
        QCOMPARE(field->echoMode() == QLineEdit::Password, masked);
        // What the field shows: one "*" per character when masked, whatever the style's mask.
        field->setText("ab1");
        QCOMPARE(field->displayText(), masked ? QString("***") : QString("ab1"));
    }
}

// items is the whole Combo1 list, starting with "Undefined Device"; an entry missing from
// ModelSelection is listed as "0", and Selectable decides whether the box can be used.
void TestRunModes::modelList_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("simple1Index");
    // Empty: the window opens in the Simple 1 view; else the button that opens it later.
    QTest::addColumn<QByteArray>("opener");

    // No ModelSelection section: only "Undefined Device", and the box is disabled.
    QTest::newRow("none") << QByteArray("[RunMode]\nAdvancedMode=2\n")
                          << QStringList{"Undefined Device"} << false << 0 << QByteArray();
    QTest::newRow("three, default 2, not selectable")
        << QByteArray("[RunMode]\nAdvancedMode=2\n[ModelSelection]\nCount=3\nDefault=2\n"
                      "Selectable=NO\n1=KB-2200\n2=KB-840\n3=LP-100\n")
        << QStringList{"Undefined Device", "KB-2200", "KB-840", "LP-100"} << false << 2
        << QByteArray();
    QTest::newRow("missing entry, selectable")
        << QByteArray("[RunMode]\nAdvancedMode=2\n[ModelSelection]\nCount=2\nSelectable=YES\n"
                      "1=KB-2200\n")
        << QStringList{"Undefined Device", "KB-2200", "0"} << true << 0 << QByteArray();
    // Count and Default both at 32767; the last row puts the same list behind the Simple 1 button
    // of the full advanced panel.
    QByteArray many = "[RunMode]\nAdvancedMode=2\n[ModelSelection]\nCount=32767\nDefault=32767\n"
                      "Selectable=YES\n";
    QStringList manyItems{"Undefined Device"};
    for (int i = 1; i <= 32767; ++i) {
        many += QByteArray::number(i) + "=KB-" + QByteArray::number(i) + "\n";
        manyItems << "KB-" + QString::number(i);
    }
    QTest::newRow("32767 models, the last one the default")
        << many << manyItems << true << 32767 << QByteArray();
    // The list is made when the box first shows: here after the window has opened.
    QTest::newRow("32767 models, Simple 1 opened from the advanced view")
        << QByteArray(many).replace("AdvancedMode=2", "AdvancedMode=1\nAdvLPKMode=1") << manyItems
        << true << 32767 << QByteArray("Command24");
}

void TestRunModes::modelList()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, items);
    QFETCH(bool, enabled);
    QFETCH(int, simple1Index);
    QFETCH(QByteArray, opener);
    Open(2, settings);
    // With an opener the box must be hidden first, so the click is what shows it.
    if (!opener.isEmpty()) {
        QVERIFY(!Shown("Combo1"));
        QTest::mouseClick(Find<QPushButton>(opener.constData()), Qt::LeftButton);
    }
    QVERIFY(Shown("Combo1"));
    auto *combo = Find<QComboBox>("Combo1");
    QStringList got;
    for (int i = 0; i < combo->count(); ++i)
        got << combo->itemText(i);
    QCOMPARE(got, items);
    QCOMPARE(combo->isEnabled(), enabled);
    QCOMPARE(combo->currentIndex(), simple1Index);
    // With Default=2 the current item is KB-840 at index 2, since index 0 is "Undefined Device".
    QCOMPARE(combo->currentText(), items[simple1Index]);
    // The list drops down below the box with every entry, one line each, and neither the box
    // nor the list measures the entries one by one: so it opens at once also with 32767 models,
    // and its scroll bar reaches them all.
    auto *view = qobject_cast<QListView *>(combo->view());
    QVERIFY(view && view->uniformItemSizes());
    QCOMPARE(combo->sizeAdjustPolicy(), QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QStyleOptionComboBox option;
    option.initFrom(combo);
    // A nonzero hint would make the popup open over the current item instead of dropping down
    // below the box.
    QCOMPARE(combo->style()->styleHint(QStyle::SH_ComboBox_Popup, &option, combo), 0);
    if (enabled) {
        combo->showPopup();
        QTRY_VERIFY(view->isVisible());
        QCOMPARE(view->model()->rowCount(), items.size());
        QCOMPARE(view->currentIndex().row(), simple1Index);
        // The scroll bar shows only when the items outnumber maxVisibleItems, as with the 32768
        // entries of the large rows.
        QCOMPARE(view->verticalScrollBar()->isVisible(), items.size() > combo->maxVisibleItems());
        combo->hidePopup();
    }

    // The Simple 2 view sets the model back to "Undefined Device".
    if (!opener.isEmpty())
        return;
    // settings is this row's fetched copy, so replace changes only it; the new window replaces the
    // old one.
    Open(2, settings.replace("AdvancedMode=2", "AdvancedMode=0"));
    QCOMPARE(Find<QComboBox>("Combo1")->currentIndex(), 0);
}

// Mode 1 checks Option1(0) and disables both fields, ignoring Parameter; Mode 2 puts the trimmed
// Parameter in Text6(4); Mode 3 puts it in Text6(5); no file and Mode 4 check nothing and leave
// both fields usable.
void TestRunModes::presetSearchTarget_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("option"); // -1: none selected
    QTest::addColumn<QString>("network");
    QTest::addColumn<bool>("networkEnabled");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("addressEnabled");

    QTest::newRow("none") << QByteArray() << -1 << "" << true << "" << true;
    QTest::newRow("any network") << QByteArray("[DefaultNetwork]\nMode=1\nParameter=1.2.3.4\n") << 0
                                 << "" << false << "" << false;
    QTest::newRow("specified network")
        << QByteArray("[DefaultNetwork]\nMode=2\nParameter= 192.168.5.255 \n") << 1
        << "192.168.5.255" << true << "" << false;
    QTest::newRow("specified address")
        << QByteArray("[DefaultNetwork]\nMode=3\nParameter=192.168.0.50\n") << 2 << "" << false
        << "192.168.0.50" << true;
    QTest::newRow("mode 4: none") << QByteArray("[DefaultNetwork]\nMode=4\n") << -1 << "" << true
                                  << "" << true;
}

void TestRunModes::presetSearchTarget()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, option);
    QFETCH(QString, network);
    QFETCH(bool, networkEnabled);
    QFETCH(QString, address);
    QFETCH(bool, addressEnabled);
    Open(2, settings);
    // All three options are checked, so exactly the expected one, or none, may be checked.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(Find<QRadioButton>(qPrintable(QString("Option1(%1)").arg(i)))->isChecked(),
                 i == option);
    QCOMPARE(Find<QLineEdit>("Text6(4)")->text(), network);
    QCOMPARE(Find<QLineEdit>("Text6(4)")->isEnabled(), networkEnabled);
    QCOMPARE(Find<QLineEdit>("Text6(5)")->text(), address);
    QCOMPARE(Find<QLineEdit>("Text6(5)")->isEnabled(), addressEnabled);
}

// ShowPassword counts as 1 when its trimmed text reads as the number 1, as " 1 ", " 1.00 " and
// "1e0" do, but 1.5 does not; showing Frame24 moves the buttons from 3640 to 6380 twips, 2740
// lower, and the LinkPuck places them 1050 lower still in both cases.
void TestRunModes::authenticationRoom_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QByteArray>("showPassword");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("buttonsTop");
    QTest::newRow("KyraBox, hidden") << 2 << QByteArray("0") << false << 3640;
    QTest::newRow("KyraBox, shown") << 2 << QByteArray(" 1 ") << true << 6380;
    QTest::newRow("LinkPuck, hidden") << 1 << QByteArray("0") << false << 3640 + 1050;
    QTest::newRow("LinkPuck, shown") << 1 << QByteArray("1") << true << 6380 + 1050;
    QTest::newRow("KyraBox, 1.00 shown") << 2 << QByteArray(" 1.00 ") << true << 6380;
    QTest::newRow("LinkPuck, 1e0 shown") << 1 << QByteArray("1e0") << true << 6380 + 1050;
    QTest::newRow("KyraBox, 1.5 hidden") << 2 << QByteArray("1.5") << false << 3640;
}

void TestRunModes::authenticationRoom()
{
    QFETCH(int, family);
    QFETCH(QByteArray, showPassword);
    QFETCH(bool, shown);
    QFETCH(int, buttonsTop);
    Open(family, "[RunMode]\nShowPassword=" + showPassword + "\n");
    QCOMPARE(Shown("Frame24"), shown);
    for (const char *name : {"Command34(3)", "Command34(5)", "Command34(6)"})
        QCOMPARE(GeometryTwips(Find<QWidget>(name)).top, buttonsTop);
}

void TestRunModes::switchingViews()
{
    Open(2, "[RunMode]\nAdvancedMode=1\nAdvLPKMode=1\n");
    QVERIFY(Shown("Frame14"));
    // 10350 twips is the tall KyraBox height that the height tests compare with.
    QCOMPARE(GeometryTwips(Find<QWidget>("MainCanvas")).height, 10350);
    QTest::mouseClick(Find<QPushButton>("Command13"), Qt::LeftButton); // "More..>"
    QVERIFY(Shown("Frame10"));
    QTest::mouseClick(Find<QPushButton>("Command24"), Qt::LeftButton); // "Simple 1..."
    // Simple 1 hides Frame14 and Command23 but leaves the More panel, Frame10, open in its parent.
    QVERIFY(Shown("Frame19") && !Shown("Frame14") && !Shown("Command23"));
    // Pop-up panels keep their visibility across view switches.
    QVERIFY(Find<QWidget>("Frame10")->isVisibleTo(Find<QWidget>("Frame14")));
}

// "Advance" in the "More" panel opens the raw byte view where a person sees it, below the panel.
void TestRunModes::rawBytesOpenUnderMore()
{
    Open(2, "[RunMode]\nAdvancedMode=1\nAdvLPKMode=1\n");
    QTest::mouseClick(Find<QPushButton>("Command13"), Qt::LeftButton); // "More..>"
    QTest::mouseClick(Find<QPushButton>("Command16"), Qt::LeftButton); // "Advance"
    // Both panels are open at once, the raw byte panel beneath More.
    QVERIFY(Find<QWidget>("Frame10")->isVisible());
    QVERIFY(Find<QWidget>("Frame11")->isVisible());
    QVERIFY(!Find<QWidget>("List5")->isVisible());                     // under "More"
    QTest::mouseClick(Find<QPushButton>("Command14"), Qt::LeftButton); // "Hide..<"
    // Closing More uncovers the raw byte panel and the value list together.
    QVERIFY(Find<QWidget>("Frame11")->isVisible() && Find<QWidget>("List5")->isVisible());
}

// The panels drawn without a border draw nothing of their own: no line runs along their top
// edge, through the captions of the panels there.
void TestRunModes::borderlessPanels_data()
{
    // A RunMode section with nothing in it gives the Simple 2 view.
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("panel");
    for (const char *panel : {"Frame12", "Frame20", "Frame23"})
        QTest::addRow("Simple 2, %s", panel) << QByteArray("[RunMode]\n") << QByteArray(panel);
    QTest::addRow("Simple 1, Frame19")
        << QByteArray("[RunMode]\nAdvancedMode=2\n") << QByteArray("Frame19");
}

void TestRunModes::borderlessPanels()
{
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, panel);
    Open(2, settings);
    QWidget *widget = Find<QWidget>(panel.constData());
    QVERIFY(widget->isVisible());
    QImage drawn(widget->size(), QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    widget->render(&drawn, {}, {}, QWidget::RenderFlags()); // the panel alone, no background
    // Every pixel must stay fully transparent; the first one drawn is reported with its position.
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x)
            QVERIFY2(qAlpha(drawn.pixel(x, y)) == 0,
                     qPrintable(QStringLiteral("drawn at %1,%2").arg(x).arg(y)));
    }
}

// The pop-up panels made when first opened: each opens at its place, closes with its "X" and opens
// again as the same panel.
void TestRunModes::popUpPanels_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("opener");
    QTest::addColumn<QByteArray>("panel");
    QTest::addColumn<QByteArray>("closer");
    // The three panels open at different places: More at the configuration's corner, Misc. further
    // in, the serial composer at the found-device list.
    QTest::addColumn<int>("left"); // twips, in the panel's parent
    QTest::addColumn<int>("top");
    QTest::newRow("More, over the configuration")
        << QByteArray("[RunMode]\nAdvancedMode=1\n") << QByteArray("Command13")
        << QByteArray("Frame10") << QByteArray("Command14") << 120 << 240;
    QTest::newRow("Misc.") << QByteArray("[RunMode]\nAdvancedMode=1\nAdvLPKMode=1\n")
                           << QByteArray("Command26") << QByteArray("Frame17")
                           << QByteArray("Command27") << 3960 << 3000;
    QTest::newRow("serial composer, at the found-device list")
        << QByteArray("[RunMode]\nAdvancedMode=2\n") << QByteArray("Command32")
        << QByteArray("Frame18") << QByteArray("Command31") << 120 << 3300;
}

void TestRunModes::popUpPanels()
{
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, opener);
    QFETCH(QByteArray, panel);
    QFETCH(QByteArray, closer);
    QFETCH(int, left);
    QFETCH(int, top);
    Open(2, settings);
    // Clicked from code: some openers are buttons that no view shows.
    Find<QPushButton>(opener.constData())->click();
    QVERIFY(Shown(panel.constData()));
    QWidget *opened = Find<QWidget>(panel.constData());
    QCOMPARE(GeometryTwips(opened).left, left);
    QCOMPARE(GeometryTwips(opened).top, top);
    QTest::mouseClick(Find<QPushButton>(closer.constData()), Qt::LeftButton);
    QVERIFY(!Shown(panel.constData()));
    Find<QPushButton>(opener.constData())->click();
    QVERIFY(Shown(panel.constData()));
    // The pointer is unchanged, so closing only hides the panel and the second opening shows the
    // same one rather than making a new one.
    QCOMPARE(Find<QWidget>(panel.constData()), opened);
}

// A KyraBox window is 10350 twips high where "AdvancedMode" as a number is not 0, also in the
// Simple 2 view that a text other than "1" and "2" chooses.
void TestRunModes::kyraBoxHeightByNumber_data()
{
    // "1.0" and "3" are nonzero numbers, so the window is tall though the text picks Simple 2;
    // "0.0" is zero and "1.0.0" no number, so the window takes the simple view's height.
    QTest::addColumn<QByteArray>("advancedMode");
    QTest::addColumn<bool>("tall");
    QTest::newRow("1.0") << QByteArray("1.0") << true;
    QTest::newRow("3") << QByteArray("3") << true;
    QTest::newRow("0.0") << QByteArray("0.0") << false;
    QTest::newRow("not a number") << QByteArray("1.0.0") << false;
}

void TestRunModes::kyraBoxHeightByNumber()
{
    QFETCH(QByteArray, advancedMode);
    QFETCH(bool, tall);
    Open(2, "[RunMode]\nAdvancedMode=" + advancedMode + "\n");
    QVERIFY(Shown("Frame20"));
    // Frame12's height serves as the short height of the simple view.
    const int simpleHeight = GeometryTwips(Find<QWidget>("Frame12")).height;
    QVERIFY(simpleHeight < 10350);
    QCOMPARE(GeometryTwips(Find<QWidget>("MainCanvas")).height, tall ? 10350 : simpleHeight);
}

void TestRunModes::kyraBoxHeightFollowsView_data()
{
    QTest::addColumn<QByteArray>("switchButton");
    QTest::addColumn<bool>("tall");
    // Command24 opens Simple 1, Command35 Simple 2, both from the full advanced panel.
    QTest::newRow("Simple 1...: still tall") << QByteArray("Command24") << true;
    QTest::newRow("Simple 2...: as tall as the simple view") << QByteArray("Command35") << false;
}

void TestRunModes::kyraBoxHeightFollowsView()
{
    // A KyraBox window is 10350 twips high while the view shown is not Simple 2; the view that
    // counts is the one shown now, not the one the settings file started with.
    QFETCH(QByteArray, switchButton);
    QFETCH(bool, tall);
    Open(2, "[RunMode]\nAdvancedMode=1\nAdvLPKMode=1\n");
    QTest::mouseClick(Find<QPushButton>(switchButton.constData()), Qt::LeftButton);
    const int height = GeometryTwips(Find<QWidget>("MainCanvas")).height;
    const int simpleHeight = GeometryTwips(Find<QWidget>("Frame12")).height;
    QVERIFY(simpleHeight < 10350);
    QCOMPARE(height, tall ? 10350 : simpleHeight);
}

void TestRunModes::unusableSettingsTold()
{
    // The window opens without waiting for a writer, arranged as without the file, and tells why
    // where "Ready" would be.
    Open(2, QByteArray(), true);
    // Frame20, the view a window with no file shows.
    QVERIFY(Shown("Frame20"));
    QCOMPARE(Find<QLabel>("Label54(1)")->text(),
             QString("Setting.ini not read: it is a named pipe, not a file."));
}

// The network settings' "Default" reads the settings file on every click: an edit made while the
// tool runs counts at the next click, also in a file of 32767 models.
void TestRunModes::defaultReadOnEveryClick()
{
    // The model list goes before the device section, so the section is read past 32767 model
    // lines, all with CRLF line ends.
    QByteArray models = "[ModelSelection]\r\nCount=32767\r\n";
    for (int i = 1; i <= 32767; ++i)
        models += QByteArray::number(i) + "=KB-" + QByteArray::number(i) + "\r\n";
    const QByteArray head = "[RunMode]\r\nAdvancedMode=2\r\n" + models;
    // DHCP=1 makes item 0 of Combo2 the current one.
    Open(2, head + "[DefaultDeviceSetting]\r\nIP=10.0.0.5\r\nDHCP=1\r\n");
    auto *defaultButton = Find<QPushButton>("Command22");
    defaultButton->click();
    QCOMPARE(Find<QLineEdit>("Text6(0)")->text(), QString("10.0.0.5"));
    QCOMPARE(Find<QComboBox>("Combo2")->currentIndex(), 0);

    QFile file(m_dir->filePath("Setting.ini"));
    // Truncate rewrites the file in place while the window runs.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Section and key names now lower-case, and DHCP left out.
    file.write(head + "[defaultdevicesetting]\r\nip=10.0.0.6\r\n");
    file.close();
    defaultButton->click();
    QCOMPARE(Find<QLineEdit>("Text6(0)")->text(), QString("10.0.0.6"));
    QCOMPARE(Find<QComboBox>("Combo2")->currentIndex(), 1); // "DHCP" now missing: "0"
    QCOMPARE(Find<QLineEdit>("Text6(1)")->text(), QString("0"));
}

QTEST_MAIN(TestRunModes)
#include "test_run_modes.moc"
