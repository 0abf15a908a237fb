/*
 * Lays out the main window for the run mode and the device family, and again whenever a view is
 * chosen. setUp reads the settings file once, keeps its run mode and view mode, hands the advanced
 * and Simple 1 panels their part through WhenBuilt callbacks, and ends in viewLayout. viewLayout
 * picks the view from m_viewMode ("1", "2", anything else the Simple 2 view), then places the row
 * shared by every view, sizes the canvas and emits viewLaidOut. fitAuthentication grows the Simple
 * 2 view for the "Authentication" panel and keeps that growth in m_authenticationGrowth, so hiding
 * the panel takes off exactly what showing added.
 */
#include "controllers/shell/run_modes.h"

#include "controllers/discovery/search_target.h"
#include "core/service/serial_composer.h"
#include "core/settings/settings_file.h"
#include "core/settings/whole_number.h"
#include "engine/latin1.h"
#include "engine/run_state.h"
#include "ui/advanced_panel.h"
#include "ui/controls.h"
#include "ui/logo_image.h"
#include "ui/simple_panels.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>

namespace netvora {
namespace {

// Layout values, in twips.
constexpr int kLinkPuckFamilyOffset = 1050;
constexpr int kLogoHeight = 1020;
constexpr int kAdvancedWindowWidth = 12255;
constexpr int kSimple1Height = 5175;
constexpr int kSimple2Width = 9540;
constexpr int kSimple2Top = 1080;
// Added to the Simple 2 panel's height and to the low buttons' top, and part of the container's
// growth when no logo shows.
constexpr int kSimple2Growth = 1700;
constexpr int kLowButtonsTop = 3640;
constexpr int kLowButtonsDesignedTop = 4680;
// The canvas height for every non-LinkPuck family whose view mode reads as a non-zero number,
// whatever the container's height.
constexpr int kKyraBoxTallWindow = 10350;
constexpr int kGap = 150;
constexpr int kStatusMargin = 60;
constexpr int kDesignedWindowWidth = 11100;
constexpr int kDesignedWindowHeight = 6000;

// QString::replace swaps every occurrence of it for the family name.
constexpr const char *kNotePlaceholder = "XXXX";

// Example: a LinkPuck with cool mode "2" gives "Master EC box"; any other cool mode, empty
// included, gives "LinkPuck list". Other families give "Device list" in view one, else "KyraBox
// list".
QString FamilyListCaption(std::int16_t family, const std::string &coolMode, bool viewOne)
{
    if (family == kFamilyLinkPuck) {
        if (coolMode == "1")
            return "Master IP fan unit";
        if (coolMode == "2")
            return "Master EC box";
        return QString("LinkPuck") + " list";
    }
    return viewOne ? QString("Device") + " list" : QString("KyraBox") + " list";
}

// Chosen as FamilyListCaption chooses, with the version appended; a LinkPuck with no cool mode and
// version "2.1" gives "Netvora utilities for LinkPuck (Ver. 2.1)".
QString WindowCaption(std::int16_t family, const std::string &coolMode, bool viewOne,
                      const QString &version)
{
    const QString ver = " (Ver. " + version + ")";
    if (family == kFamilyLinkPuck) {
        if (coolMode == "1")
            return "Netvora utilities for Master IP fan unit" + ver;
        if (coolMode == "2")
            return "Netvora utilities for Master EC box" + ver;
        return "Netvora utilities for LinkPuck" + ver;
    }
    return viewOne ? "Netvora utilities" + ver : "Netvora utilities for KyraBox" + ver;
}

} // namespace

RunModes::RunModes(const Parts &parts, QObject *parent) : QObject(parent), m_(parts)
{
    // Each wiring is handed to WhenBuilt, so it runs for a panel only once that panel is built.
    m_.advanced.WhenBuilt(this, [this](AdvancedPanel &advanced) { wireAdvanced(advanced); });
    m_.misc.WhenBuilt(this, [this](MiscPanel &misc) {
        connect(misc.Command27, &QPushButton::clicked, this, [&misc] { misc.hide(); });
    });
    m_.simple.Frame19.WhenBuilt(this, [this](Simple1Panel &simple1) {
        // Switches to view "1": the advanced panel is placed at 120,120 twips before viewLayout
        // shows it.
        connect(simple1.Command23, &QPushButton::clicked, this, [this] {
            MoveTwips(&*m_.advanced, 120, 120);
            m_viewMode = "1";
            viewLayout();
        });
    });
}

void RunModes::wireAdvanced(AdvancedPanel &advanced)
{
    CommandPanel &panel = *advanced.Frame6;
    // The MorePanel's own buttons are wired only when it is built: Command14 hides it, Command16
    // opens the raw-bytes panel inside Frame1.
    connect(panel.Command13, &QPushButton::clicked, this,
            [this] { m_.advanced->Frame10.Get().show(); });
    advanced.Frame10.WhenBuilt(this, [this](MorePanel &more) {
        connect(more.Command14, &QPushButton::clicked, this, [&more] { more.hide(); });
        connect(more.Command16, &QPushButton::clicked, this,
                [this] { m_.advanced->Frame1->Frame11.Get().show(); });
    });
    advanced.Frame1->Frame11.WhenBuilt(this, [this](RawBytesPanel &raw) {
        connect(raw.Command18, &QPushButton::clicked, this, [&raw] { raw.hide(); });
    });
    connect(panel.Command26, &QPushButton::clicked, this, [this] { m_.misc.Get().show(); });
    connect(panel.Command24, &QPushButton::clicked, this, [this] {
        // View "2" sets no canvas width and the final resize of viewLayout keeps the width, so the
        // designed 11100 × 6000 size is set here; view "1" left the canvas 12255 wide.
        ResizeTwips(&m_.canvas, kDesignedWindowWidth, kDesignedWindowHeight);
        m_viewMode = "2";
        m_.simple.show();
        m_.advanced->hide();
        viewLayout();
    });
    connect(panel.Command35, &QPushButton::clicked, this, [this] {
        // View "0" is the Simple 2 view; its branch sets the container's width and height but not
        // its position, so the origin is set here.
        MoveTwips(&m_.simple, 0, 0);
        m_viewMode = "0";
        viewLayout();
    });
}

int RunModes::FamilyOffset() const
{
    // Added once to the Simple 2 panel's growth and to the low buttons' top, twice to the
    // container's growth when no logo shows.
    return m_.run.deviceFamily == kFamilyLinkPuck ? kLinkPuckFamilyOffset : 0;
}

void RunModes::setUp()
{
    Simple2Panel &simple2 = *m_.simple.Frame20;

    ResizeTwips(&m_.canvas, kDesignedWindowWidth, kDesignedWindowHeight);
    // The file is read once for the whole initialisation.
    const SettingsFile settings(ProgramFile(m_.files.folder, kSettingsFileName).toStdString());
    const InitialisationSettings initial = settings.ReadInitialisation();
    m_.runMode = initial.runMode;
    const RunModeSettings &mode = m_.runMode;
    // A string; viewLayout compares it with "1" and "2" and treats any other value as the Simple 2
    // view.
    m_viewMode = mode.advancedMode;

    // The advanced and Simple 1 panels get their part of the set-up when they are built (at once
    // where the view shows them).
    m_.advanced.WhenBuilt(this, [this](AdvancedPanel &advanced) {
        // Runs when the advanced panel is built and reads m_.runMode, which setUp has filled by
        // then; an advanced LinkPuck mode of "0" cuts the command panel down.
        advanced.Frame7->Label21->clear();
        if (m_.runMode.advLpkMode == "0")
            reduceCommandPanel(*advanced.Frame6);
        PlaceTwips(&advanced, 120, 120, 12225, 9765);
        advanced.Frame1->Text4->clear();
    });
    // The models and the date are captured by value, so a later build still uses what was read and
    // the date of the start-up.
    m_.simple.Frame19.WhenBuilt(
        this, [this, models = initial.models, today = QDate::currentDate()](Simple1Panel &simple1) {
            simple1.Frame13->Combo2->clear();
            simple1.Frame13->Combo2->addItems({"Enable", "Disable"});
            const TwipsRect label43 = GeometryTwips(simple1.Label43_4);
            MoveTwips(simple1.Frame16, label43.left, label43.top);
            PlaceTwips(&simple1, 0, 1200, 11055, 4215);
            simple1.setFlat(true);
            simple1.Label44->setText("Please select a mode, network and then click Search button.");
            fillModelList(simple1, models);
            composerDefaults(simple1, today);
            simple1.List6->clear();
            simple1.Frame13->hide();
        });

    // Masking of the authentication fields; a negative value keeps the designed "*".
    for (int i : {3, 4, 5}) {
        // Only Text12[3], [4] and [5] are touched: a mask of 2 hides their text, 0 shows it.
        if (mode.passwordMask > 0)
            simple2.Text12[i]->setEchoMode(QLineEdit::Password);
        else if (mode.passwordMask == 0)
            simple2.Text12[i]->setEchoMode(QLineEdit::Normal);
    }
    // Must come before viewLayout, which tests whether Image1 is visible to decide where the
    // Simple 2 panel starts.
    applyLogo();
    // Sets the container's height, which the next placement keeps while setting its width to
    // 11100.
    arrangeForFamily();

    // Common placement.
    PlaceTwips(&m_.simple, 0, 0, 11100, GeometryTwips(&m_.simple).height);
    PlaceTwips(&simple2, 0, 1200, 11055, GeometryTwips(&simple2).height);
    simple2.setFlat(true);
    PlaceTwips(simple2.Frame23, 60, 3720, 5000, 495);
    simple2.Frame23->setFlat(true);
    PlaceTwips(simple2.Line1, 60, 3120, 10860, 30);

    // Without a ShowPassword of one, "Authentication" stays hidden until fitAuthentication shows
    // it for a device that asks.
    if (!mode.ShowPasswordIsOne())
        simple2.Frame24->hide();
    SetForeColour(simple2.Label54[1], kColourBlack);
    // A settings file that is there but cannot be used is told where "Ready" would be; the
    // window is arranged as without the file. The reason is in the locale's encoding when the
    // system gives it.
    const std::string &settingsProblem = settings.ReadProblem();
    simple2.Label54[1]->setText(settingsProblem.empty() ? QString("Ready")
                                                        : QString::fromLocal8Bit(settingsProblem));

    // The target is preset first; the layout then runs for the start-up view and emits
    // viewLaidOut.
    presetSearchTarget(initial.network);
    viewLayout();
}

// Hides seven buttons and moves three into the places left: Command20 into Command7's column,
// Command12 into Command37's, and Command28, renamed "Fill Upgrade" in Command20's font, to
// Command36's position.
void RunModes::reduceCommandPanel(CommandPanel &panel)
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             panel.Command7, panel.Command36, panel.Command37, panel.Command38, panel.Command13,
             panel.Command24, panel.Command35})
        w->hide();
    // Hidden widgets keep their geometry in Qt, so positions read after hide() are still those of
    // the hidden buttons.
    SetLeftTwips(panel.Command20, GeometryTwips(panel.Command7).left);
    SetLeftTwips(panel.Command12, GeometryTwips(panel.Command37).left);
    panel.Command28->setText("Fill Upgrade");
    panel.Command28->setFont(panel.Command20->font());
    const TwipsRect at = GeometryTwips(panel.Command36);
    MoveTwips(panel.Command28, at.left, at.top);
}

void RunModes::applyLogo()
{
    LogoImage *image = m_.simple.Image1;
    const std::string &logo = m_.runMode.oemLogo;
    // "0" or empty hides the image and loads nothing; only "1" shows it, and any other value loads
    // the file but leaves the image's visibility as it was.
    if (logo == "0" || logo.empty()) {
        image->hide();
        return;
    }
    QString file;
    // Example: a LinkPuck with logo "1" and cool mode "2" gets KGDOEMLogo.bmp; with logo "2" it
    // gets LPKOEMLogo.bmp whatever its cool mode.
    if (m_.run.deviceFamily == kFamilyLinkPuck) {
        const std::string &coolMode = m_.runMode.kyraCoolMode;
        file = "LPKOEMLogo.bmp";
        if (logo == "1" && coolMode == "1")
            file = "IPFANOEMLogo.bmp";
        else if (logo == "1" && coolMode == "2")
            file = "KGDOEMLogo.bmp";
    } else {
        file = "OEMLogo.bmp";
    }
    if (logo == "1")
        image->show();
    image->setProperty("logoFile", file);
    // The program folder's logo, else the installed example; a missing or unreadable logo leaves
    // the built-in banner in place.
    image->LoadLogo(m_.files.find(file));
}

void RunModes::arrangeForFamily()
{
    Simple2Panel &panel = *m_.simple.Frame20;
    const bool linkPuck = m_.run.deviceFamily == kFamilyLinkPuck;
    const RunModeSettings &mode = m_.runMode;
    const bool viewOne = mode.AdvancedModeNumber() == 1.0;

    // The Simple 2 panel starts 5000 twips tall for a LinkPuck and 3050 otherwise; the steps below
    // measure from these.
    SetHeightTwips(&panel, linkPuck ? 5000 : 3050);
    // Both branches hide all three combo boxes; they differ in which one moves to 1920,360 and
    // whether Frame25 shows above Frame26.
    if (linkPuck) {
        // The LinkPuck list offers every found LinkPuck, as the KyraBox list does its devices.
        for (QWidget *w :
             std::initializer_list<QWidget *>{panel.Combo4, panel.Combo5, panel.Combo6})
            w->hide();
        MoveTwips(panel.Combo5, 1920, 360);
        panel.Frame25->show();
        SetTopTwips(panel.Frame26, GeometryTwips(panel.Frame25).Bottom());
    } else {
        for (QWidget *w :
             std::initializer_list<QWidget *>{panel.Combo4, panel.Combo5, panel.Combo6})
            w->hide();
        MoveTwips(panel.Combo6, 1920, 360);
        panel.Frame25->hide();
        SetTopTwips(panel.Frame26, 720);
    }
    // Qt's buttons are taller than the designed 255 twips: in the KyraBox arrangement they sit
    // a little higher, so they stay inside the 3135-twip configuration frame.
    const int buttonsTop = linkPuck ? GeometryTwips(panel.Frame26).Bottom() + kGap : 2700;
    // Both buttons share one top: 150 twips below Frame26 for a LinkPuck, else a fixed 2700.
    SetTopTwips(panel.Command34[1], buttonsTop);
    SetTopTwips(panel.Command34[2], buttonsTop);
    // For a LinkPuck, Frame22 ends 100 twips below those buttons; Frame21 takes the same height,
    // and Label57's top is Frame21's height less 375.
    SetHeightTwips(panel.Frame22,
                   linkPuck ? GeometryTwips(panel.Command34[1]).Bottom() + 100 : 3135);
    SetHeightTwips(panel.Frame21, GeometryTwips(panel.Frame22).height);
    panel.Frame21->setTitle(FamilyListCaption(m_.run.deviceFamily, mode.kyraCoolMode, viewOne));
    panel.Label53[6]->setText(linkPuck ? "Name" : "Rack No.");
    SetTopTwips(panel.Label52, linkPuck ? 180 : 120);
    // Each "XXXX" of the template becomes the family name; the same note goes to Label56 and
    // Label57.
    QString note = Latin1(m_noteTemplate);
    note.replace(kNotePlaceholder, linkPuck ? "LinkPuck" : "KyraBox");
    panel.Label56->setText(note);
    panel.Label57->setText(note);
    SetTopTwips(panel.Label57, GeometryTwips(panel.Frame21).height - 375);
    m_.window.setWindowTitle(
        WindowCaption(m_.run.deviceFamily, mode.kyraCoolMode, viewOne, Latin1(m_.run.versionText)));
    const int frame20Bottom = GeometryTwips(&panel).Bottom();
    // The container reaches 1500 twips past the Simple 2 panel's bottom for a LinkPuck, 1700
    // otherwise: a bottom of 4250 gives 5950 for a KyraBox.
    SetHeightTwips(&m_.simple, frame20Bottom + (linkPuck ? 1500 : 1700));

    // Command34[4] goes 150 twips below Line1 with Frame23 level with it; the canvas then takes
    // the container's height and keeps its width.
    SetTopTwips(panel.Command34[4], GeometryTwips(panel.Line1).top + kGap);
    SetTopTwips(panel.Frame23, GeometryTwips(panel.Command34[4]).top);
    const TwipsRect window = GeometryTwips(&m_.canvas);
    ResizeTwips(&m_.canvas, window.width, GeometryTwips(&m_.simple).height);
}

void RunModes::fillModelList(Simple1Panel &simple1, const ModelSelection &models)
{
    QComboBox *model = simple1.Frame15->Combo1;
    QStringList items;
    items.reserve(static_cast<qsizetype>(models.models.size()) + 1);
    // Index 0, so the settings' model n lands at index n + 1; defaultIndex is applied to this
    // combined list.
    items << "Undefined Device";
    for (const std::string &text : models.models)
        items << Latin1(text);
    // The list may hold 32767 models: one list of texts rather than an item object per entry
    // (the box itself never measures its entries, simple_panels.cpp).
    model->setModel(new QStringListModel(items, model));
    // Whether another model may be picked comes from the settings, not from the list's length.
    model->setEnabled(models.selectable);
    model->setCurrentIndex(models.defaultIndex);
}

void RunModes::presetSearchTarget(const DefaultNetwork &preset)
{
    // Only modes 1 to 3 select an option, option mode - 1; zero, negative or larger modes change
    // nothing.
    if (preset.mode < 1 || preset.mode > 3)
        return; // no option selected: the fields keep their designed state
    // The option's handler runs first, so the field states set below override what it did to them.
    m_.target.selectOption(preset.mode - 1);
    QLineEdit *network = m_.simple.Frame19->Text6[4];
    QLineEdit *address = m_.simple.Frame19->Text6[5];
    network->setText(preset.mode == 2 ? Latin1(preset.parameter) : QString());
    network->setEnabled(preset.mode == 2);
    address->setText(preset.mode == 3 ? Latin1(preset.parameter) : QString());
    address->setEnabled(preset.mode == 3);
}

void RunModes::composerDefaults(Simple1Panel &simple1, QDate today)
{
    // The composer is built when it first opens: placed where the found-device list's caption is
    // and holding the date of the start-up, as the window would have made it here.
    const TwipsRect label43 = GeometryTwips(simple1.Label43_4);
    // label43 and today are captured by value, so the composer opens at the caption's position
    // measured when Simple 1 was built and shows the start-up date.
    simple1.Frame18.WhenBuilt(this, [label43, today](SerialComposerPanel &composer) {
        MoveTwips(&composer, label43.left, label43.top);
        composer.Text9->setText(Latin1(DateText(today.year(), today.month(), today.day())));
        composer.Text8->setText(Latin1(kDefaultRunningNumber));
        // Blocks Combo16's signals until the callback ends, so clearing, refilling and choosing
        // the second entry trigger none of the box's handlers.
        const QSignalBlocker blocker(composer.Combo16);
        composer.Combo16->clear();
        for (std::string_view type : kDeviceTypeEntries)
            composer.Combo16->addItem(Latin1(type));
        composer.Combo16->setCurrentIndex(1);
    });
}

void RunModes::viewLayout()
{
    Simple2Panel &simple2 = *m_.simple.Frame20;
    const bool linkPuck = m_.run.deviceFamily == kFamilyLinkPuck;
    const int familyOffset = FamilyOffset();
    // The canvas widens to 12255 twips with its height kept; the container is hidden and the
    // advanced and Simple 1 panels shown, with Command32 and Command23.
    if (m_viewMode == "1") {
        const TwipsRect window = GeometryTwips(&m_.canvas);
        ResizeTwips(&m_.canvas, kAdvancedWindowWidth, window.height);
        Simple1Panel &simple1 = *m_.simple.Frame19;
        m_.simple.hide();
        m_.advanced->show();
        simple1.show();
        simple2.hide();
        simple1.Frame13->Command32->show();
        simple1.Command23->show();
    } else if (m_viewMode == "2") {
        // Simple 1 alone, 5175 twips tall; the advanced panel is hidden only when Built() returns
        // one.
        Simple1Panel &simple1 = *m_.simple.Frame19;
        SetHeightTwips(&simple1, kSimple1Height);
        m_.simple.show();
        simple1.show();
        simple2.hide();
        if (AdvancedPanel *advanced = m_.advanced.Built())
            advanced->hide();
        simple1.Frame13->Command32->hide();
        simple1.Command23->hide();
    } else {
        // Any other view mode is the Simple 2 view, 9540 twips wide.
        m_.simple.show();
        simple2.show();
        if (AdvancedPanel *advanced = m_.advanced.Built())
            advanced->hide();
        // The Simple 1 panel, where it is not built yet, gets this when it is.
        m_.simple.Frame19.WhenBuilt(this, [](Simple1Panel &simple1) {
            simple1.hide();
            simple1.Frame13->Command32->hide();
            simple1.Command23->hide();
            simple1.Frame15->Combo1->setCurrentIndex(0);
        });
        const TwipsRect window = GeometryTwips(&m_.canvas);
        ResizeTwips(&m_.canvas, kSimple2Width, window.height);
        SetWidthTwips(&m_.simple, kSimple2Width);
        SetWidthTwips(&simple2, kSimple2Width);
        SetWidthTwips(m_.simple.Image1, kSimple2Width); // the logo fits the narrower view
        SetWidthTwips(simple2.Frame23, 5000);
        const TwipsRect line = GeometryTwips(simple2.Line1);
        // Line1 keeps its left and height and ends at 9420 twips.
        PlaceTwips(simple2.Line1, line.left, line.top, 9420 - line.left, line.height);
        TwipsRect frame12 = GeometryTwips(&m_.simple);
        // With the logo visible Simple 2 starts at 1080. Without it Simple 2 moves up to the
        // logo's top and the container changes by -1020 + 1700 + 2 × offset: +680 for a KyraBox,
        // +2780 for a LinkPuck.
        if (m_.simple.Image1->isVisibleTo(&m_.simple)) {
            SetTopTwips(&simple2, kSimple2Top);
        } else {
            SetTopTwips(&simple2, GeometryTwips(m_.simple.Image1).top);
            frame12.height += -kLogoHeight + kSimple2Growth + 2 * familyOffset;
        }
        SetHeightTwips(&m_.simple, frame12.height);
        // Grows by 1700 plus the family offset: 2750 twips for a LinkPuck.
        SetHeightTwips(&simple2, GeometryTwips(&simple2).height + kSimple2Growth + familyOffset);
        // Placed for the run mode's own setting; fitAuthentication may move them again at the end.
        for (int i : {3, 5, 6})
            SetTopTwips(simple2.Command34[i], LowButtonsTop(m_.runMode.ShowPasswordIsOne()));
        simple2.Label56->hide();
        SetTopTwips(simple2.Label57, GeometryTwips(simple2.Frame21).height - 375);
    }

    // For every view, last.
    SetTopTwips(simple2.Line1, GeometryTwips(simple2.Frame22).Bottom() + kGap);
    // Each top is read from the widget placed just before it, Frame22, then Line1, then
    // Command34[4], so this order must hold.
    SetTopTwips(simple2.Command34[4], GeometryTwips(simple2.Line1).top + kGap);
    SetTopTwips(simple2.Frame23, GeometryTwips(simple2.Command34[4]).top);
    // "Scan" stands beside "Close", on the row below the separator line.
    const TwipsRect close = GeometryTwips(simple2.Command34[4]);
    // With Command34[4] at left 8000 and 1200 wide, Command34[0] goes to left 6650 on the same
    // top.
    MoveTwips(simple2.Command34[0], close.left - close.width - kGap, close.top);
    // The status line reaches to "Scan", so the longest status texts are read whole.
    const TwipsRect status = GeometryTwips(simple2.Frame23);
    // Frame23 ends 150 twips before Command34[0]; Label54[1] then ends 60 twips inside Frame23.
    SetWidthTwips(simple2.Frame23, GeometryTwips(simple2.Command34[0]).left - kGap - status.left);
    const TwipsRect statusText = GeometryTwips(simple2.Label54[1]);
    SetWidthTwips(simple2.Label54[1],
                  GeometryTwips(simple2.Frame23).width - statusText.left - kStatusMargin);
    // "Authentication" below that row, above the room left for "OK", "Help" and "DEBUG".
    SetTopTwips(simple2.Frame24, close.Bottom() + kGap);
    const TwipsRect window = GeometryTwips(&m_.canvas);
    int height = GeometryTwips(&m_.simple).height;
    if (!linkPuck) {
        // The view shown now decides, also after a switch ("Simple 2..." sets "0").
        if (NumberSetting(m_viewMode) != 0.0)
            height = kKyraBoxTallWindow;
        // Families other than LinkPuck lose Text12[6] and its label, and Frame26 takes Text12[6]'s
        // top.
        simple2.Text12[6]->hide();
        simple2.Label53[6]->hide();
        SetTopTwips(simple2.Frame26, GeometryTwips(simple2.Text12[6]).top);
    }
    ResizeTwips(&m_.canvas, window.width, height);
    m_.simple.HoldShownPanels();
    m_authenticationGrowth.reset(); // the layout just made is the run mode's own
    // A device that still asks gets its growth measured afresh from the layout just made.
    fitAuthentication();
    emit viewLaidOut();
}

// Shown, a LinkPuck gets 4680 + 1700 + 1050 = 7430 twips; not shown, a KyraBox gets 3640.
int RunModes::LowButtonsTop(bool authenticationShown) const
{
    // "OK", "Help" and "DEBUG" leave room above them for "Authentication" when it shows.
    return authenticationShown ? kLowButtonsDesignedTop + kSimple2Growth + FamilyOffset()
                               : kLowButtonsTop + FamilyOffset();
}

void RunModes::askForAuthentication(bool asked)
{
    // The request is kept, so each later viewLayout applies it again after clearing the growth.
    m_authenticationAsked = asked;
    fitAuthentication();
}

void RunModes::fitAuthentication()
{
    const bool simple2View = m_viewMode != "1" && m_viewMode != "2";
    if (m_.runMode.ShowPasswordIsOne() || !simple2View)
        return; // the run mode's layout holds the panel, or the view has no such panel
    Simple2Panel &simple2 = *m_.simple.Frame20;
    const bool shown = m_authenticationAsked;
    // The low buttons move on every call, even when the panel's visibility stays as it is.
    for (int i : {3, 5, 6})
        SetTopTwips(simple2.Command34[i], LowButtonsTop(shown));
    // A recorded growth means the panel is shown already, so asking, or hiding, twice in a row
    // does nothing more.
    if (shown == m_authenticationGrowth.has_value())
        return;
    const std::array<QWidget *, 3> grown{&simple2, &m_.simple, &m_.canvas};
    // The Simple 1 panel that "DEBUG" opened below the view keeps its distance to it (one not
    // built yet is not shown).
    Simple1Panel *const built = m_.simple.Frame19.Built();
    const bool belowShown = built && !built->isHidden();
    if (shown) {
        // Each entry starts as the negative old height and gets the new height added after
        // showing: Simple 2 going from 3000 to 3800 records 800, and a shown Simple 1 at top 4200
        // moves to 5000.
        std::array<int, 3> growth{};
        for (std::size_t i = 0; i < growth.size(); ++i)
            growth[i] = -GeometryTwips(grown[i]).height;
        simple2.Frame24->show();
        // Called after Frame24 shows, so any change it makes is part of the measured growth;
        // called again after Simple 1 moves.
        m_.simple.HoldShownPanels();
        if (belowShown) {
            SetTopTwips(built,
                        GeometryTwips(built).top + growth[0] + GeometryTwips(&simple2).height);
            m_.simple.HoldShownPanels();
        }
        for (std::size_t i = 0; i < growth.size(); ++i)
            growth[i] += GeometryTwips(grown[i]).height;
        m_authenticationGrowth = growth;
    } else {
        simple2.Frame24->hide();
        // Takes off exactly what was recorded: with 800 recorded, Simple 2 returns to 3000 and
        // Simple 1 to top 4200.
        const std::array<int, 3> growth = *m_authenticationGrowth;
        for (std::size_t i = 0; i < grown.size(); ++i)
            SetHeightTwips(grown[i], GeometryTwips(grown[i]).height - growth[i]);
        if (belowShown)
            SetTopTwips(built, GeometryTwips(built).top - growth[0]);
        m_authenticationGrowth.reset();
        m_.simple.HoldShownPanels(); // whatever else shows stays inside
    }
}

} // namespace netvora
