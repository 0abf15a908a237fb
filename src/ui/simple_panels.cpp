/*
 * Builds the controls of the two simple views in code. Each panel constructor makes its children
 * with a name and a rectangle in twips, and keeps as members the ones its controllers use. The
 * Simple 1 panel holds a search-target panel and a device-settings panel, which between them fill
 * one 11-entry text-field array owned by Simple1Panel. The Simple 2 panel holds list,
 * configuration, authentication and status areas. SimpleContainer makes the logo and Frame20 with
 * the window, and tells Frame19 to lie under Frame20 once it is built.
 */
#include "ui/simple_panels.h"

#include "ui/controls.h"
#include "ui/covering_panel.h"
#include "ui/logo_image.h"
#include "ui/twips.h"
#include "ui/window_canvas.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace netvora {
namespace {

// An int because style hints are returned as int; it is used as the password mask character.
constexpr int kAsterisk = '*';

} // namespace

// Skips the group box's own frame and title while ShowsNothingOwn holds for this panel; the
// children paint themselves either way.
void PlainPanel::paintEvent(QPaintEvent *event)
{
    if (ShowsNothingOwn(this))
        return;
    QGroupBox::paintEvent(event);
}

// `text6` is the caller's array. This panel fills entries 4 and 5, for the network and IP address
// options, and DeviceSettingsPanel fills the other nine, so between them all 11 entries are set.
SearchTargetPanel::SearchTargetPanel(QWidget *parent, std::array<QLineEdit *, 11> &text6)
    : QGroupBox(parent)
{
    PlaceNamed(this, "Frame15", {120, 120, 5400, 2160});
    Option1[0] = MakeOption(this, ArrayName("Option1", 0), "Any Network (255.255.255.255:8888)",
                            {120, 150, 5100, 300});
    Option1[1] = MakeOption(this, ArrayName("Option1", 1),
                            "Specified Network (XXX.XXX.XXX.255:8888)", {120, 510, 5100, 300});
    text6[4] = MakeTextField(this, ArrayName("Text6", 4), "", {480, 840, 2400, 315});
    Option1[2] = MakeOption(this, ArrayName("Option1", 2),
                            "Specified IP Address (XXX.XXX.XXX.XXX:8890)", {120, 1200, 5100, 300});
    text6[5] = MakeTextField(this, ArrayName("Text6", 5), "", {480, 1530, 2400, 315});
    MakeLabel(this, "Label45", "Model", {3000, 840, 700, 285});
    // Made directly instead of through MakeCombo so that it is a ModelListBox, with the list setup
    // below.
    Combo1 = new ModelListBox(this);
    PlaceNamed(Combo1, "Combo1", {3000, 1530, 2280, 315});
}

ModelListBox::ModelListBox(QWidget *parent) : QComboBox(parent) {}

// Runs once, on the first show or the first opening of the list, whichever comes first.
void ModelListBox::PrepareList()
{
    if (m_listPrepared)
        return;
    m_listPrepared = true;
    // The list drops down below the box (a pop-up list over it would be made as wide as its
    // widest entry, which measures every one at every opening), the box keeps its designed size
    // and the entries are one line each. The list is made by the first of these, with the
    // scroll bar or the scroll arrows its kind of list has: the kind is set first.
    OverrideStyleHint(this, QStyle::SH_ComboBox_Popup, 0);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With uniform sizes, the list measures one entry and uses that size for all. The step is
    // skipped when the view is not a QListView.
    if (auto *list = qobject_cast<QListView *>(view()))
        list->setUniformItemSizes(true);
}

void ModelListBox::showEvent(QShowEvent *event)
{
    PrepareList();
    QComboBox::showEvent(event);
}

void ModelListBox::showPopup()
{
    PrepareList();
    QComboBox::showPopup();
}

DeviceSettingsPanel::DeviceSettingsPanel(QWidget *parent, std::array<QLineEdit *, 11> &text6)
    : QGroupBox("MAC", parent)
{
    // Within the Simple 1 panel's designed 4215 twips, also where "DEBUG" shows it below the view.
    PlaceNamed(this, "Frame13", {5640, 120, 5295, 4080});
    // Each row puts its label at the left and its field at 2040, 30 twips higher so their texts
    // line up; rows go down 330 twips at a time from 270. Indexes 4 and 5 do not appear here
    // because the search panel fills them.
    const struct
    {
        int index;
        const char *caption;
    } fields[] = {
        {0, "IP Address:"}, {1, "Subnet:"},           {2, "Gateway:"},
        {3, "Password:"},   {6, "Confirm Password:"}, {7, "Serial No.:"},
        {8, "Model"},       {9, "Device name"},       {10, "Company name/location"},
    };
    int top = 270;
    for (const auto &field : fields) {
        MakeLabel(this, ArrayName("Label47", field.index), field.caption, {120, top, 1900, 285});
        text6[field.index] =
            MakeTextField(this, ArrayName("Text6", field.index), "", {2040, top - 30, 2400, 315});
        top += 330;
    }
    // At 2220 it lines up with the Model field, the seventh row (270 + 6 × 330 = 2250, less 30),
    // just right of that field's end at 4440.
    Command32 = MakeButton(this, "Command32", "..", {4500, 2220, 500, 315});
    // After nine rows, `top` is 270 + 9 × 330 = 3240. The buttons below it end at 3240 + 360 + 400
    // = 4000, inside the frame's height of 4080.
    MakeLabel(this, "Label48", "DHCP", {120, top, 1900, 285});
    Combo2 = MakeCombo(this, "Combo2", {2040, top - 30, 2400, 315});
    Command21 = MakeButton(this, "Command21", "Update", {2040, top + 360, 1150, 400});
    Command22 = MakeButton(this, "Command22", "Default", {3290, top + 360, 1150, 400});
    SeenFirst(Command21);
}

SerialComposerPanel::SerialComposerPanel(QWidget *parent) : QGroupBox("Generate Serial No.", parent)
{
    PlaceNamed(this, "Frame18", {120, 3300, 5400, 2400});
    MakeLabel(this, "Label48b", "Model No.:", {120, 300, 1300, 285});
    Text7 = MakeTextField(this, "Text7", "", {1500, 270, 3700, 315});
    MakeLabel(this, "Label49", "Device Type", {120, 680, 1300, 285});
    Combo16 = MakeCombo(this, "Combo16", {1500, 650, 3700, 315});
    MakeLabel(this, "Label50", "Date (YYYYMMDD)", {120, 1060, 1800, 285});
    // The date, "T", "Serial" and "A" share one row at 1030 twips.
    Text9 = MakeTextField(this, "Text9", "", {1500, 1030, 1300, 315});
    MakeLabel(this, ArrayName("Label9", 1), "-", {2850, 1060, 150, 285});
    Command30 = MakeButton(this, "Command30", "T", {3050, 1030, 350, 315});
    MakeLabel(this, "Label51", "Serial", {3450, 1060, 600, 285});
    MakeLabel(this, ArrayName("Label9", 2), "-", {4050, 1060, 150, 285});
    Text8 = MakeTextField(this, "Text8", "", {4200, 1030, 700, 315});
    Command29 = MakeButton(this, "Command29", "A", {4920, 1030, 350, 315});
    MakeLabel(this, "Label52b", "Serial No.:", {120, 1440, 1300, 285});
    txSNO = MakeTextField(this, "txSNO", "", {1500, 1410, 1800, 315});
    Label47 = MakeLabel(this, "Label47", "N/A", {3400, 1440, 1900, 285});
    Command33[0] = MakeButton(this, ArrayName("Command33", 0), "Apply", {1500, 1860, 1000, 375});
    Command33[1] = MakeButton(this, ArrayName("Command33", 1), "Cancel", {2600, 1860, 1000, 375});
    Command31 = MakeButton(this, "Command31", "X", {4900, 180, 400, 315});
}

Simple1Panel::Simple1Panel(QWidget *parent) : PlainPanel(parent)
{
    // Sits 1200 twips down, below the 1020-twip banner.
    PlaceNamed(this, "Frame19", {0, 1200, 11055, 4215});
    Frame15 = new SearchTargetPanel(this, Text6);
    Command10 = MakeButton(this, "Command10", "Search", {120, 2400, 1500, 420});
    Command23 = MakeButton(this, "Command23", "Advance...", {1740, 2400, 1500, 420});
    Label44 = MakeLabel(this, "Label44", "", {120, 2940, 5400, 285});
    Label43_4 =
        MakeLabel(this, ArrayName("Label43", 4), "Found device list:", {120, 3300, 2000, 285});
    List6 = MakeList(this, "List6", {2160, 3300, 3360, 800});
    GrowsWithWindow(List6);
    SeenFirst(List6);
    SeenFirst(Command10);
    // Frame16 has the same rectangle as the found-device label and list together (120–5520 across,
    // 3300–4100 down). It is made after them, so it lies above them, and the CoveringPanel hides
    // both while it shows.
    Frame16 = MakeFrame(this, "Frame16", "", {120, 3300, 5400, 800});
    MakeLabel(Frame16, "Label55", "Note: UDP Port 8880~8890 is used for the utility.",
              {120, 120, 5100, 285});
    Label46 = MakeLabel(Frame16, "Label46", "", {120, 420, 5100, 285});
    new CoveringPanel(Frame16, {Label43_4, List6});
    Frame13 = new DeviceSettingsPanel(this, Text6);
}

Simple2Panel::Simple2Panel(QWidget *parent) : PlainPanel(parent)
{
    PlaceNamed(this, "Frame20", {0, 1200, 11055, 5000});

    Frame21 = MakeFrame(this, "Frame21", "", {120, 0, 3720, 3135});
    Combo4 = MakeCombo(Frame21, "Combo4", {1920, 360, 1680, 315});
    Combo5 = MakeCombo(Frame21, "Combo5", {1920, 360, 1680, 315});
    Combo6 = MakeCombo(Frame21, "Combo6", {1920, 360, 1680, 315});
    // The note label Label57 sits 375 above the frame's bottom: the list and the field end above
    // it.
    List7 = MakeList(Frame21, "List7", {120, 360, 3480, 1800});
    GrowsWithWindow(List7);
    SeenFirst(List7);
    // Field 11 runs from 2220 to 2535, below the list's end at 2160 and above Label57 at 2760.
    Text12[11] = MakeTextField(Frame21, ArrayName("Text12", 11), "", {120, 2220, 3480, 315});
    Frame27 = MakeFrame(Frame21, "Frame27", "", {120, 360, 1700, 700});
    Frame27->hide();
    Label57 = MakeLabel(Frame21, "Label57", "", {120, 2760, 3480, 285});

    Frame22 = MakeFrame(this, "Frame22", "Configuration", {3960, 0, 5460, 3135});
    // Labels on the left, fields from 1960 (absolute in the frame) on the right.
    Text11 = MakeTextField(Frame22, "Text11", "", {1960, 240, 3340, 315});
    Label53[6] = MakeLabel(Frame22, ArrayName("Label53", 6), "Name", {120, 630, 1740, 285});
    Text12[6] = MakeTextField(Frame22, ArrayName("Text12", 6), "", {1960, 600, 3340, 315});
    Frame25 = MakeFrame(Frame22, "Frame25", "", {60, 960, 5340, 1380});
    const struct
    {
        int index;
        const char *caption;
    } frame25Fields[] = {
        {7, "Location"}, {8, "Password"}, {9, "New password"}, {10, "Confirm new password"}};
    // Rows step 330 from 60, so the fourth field ends at 1050 + 315 = 1365, inside Frame25's
    // height of 1380.
    int top = 60;
    for (const auto &field : frame25Fields) {
        Label53[field.index] = MakeLabel(Frame25, ArrayName("Label53", field.index), field.caption,
                                         {60, top + 30, 1800, 285});
        Text12[field.index] =
            MakeTextField(Frame25, ArrayName("Text12", field.index), "", {1900, top, 3340, 315});
        top += 330;
    }
    Command39 = MakeButton(Frame25, "Command39", "Fake", {4500, 60, 800, 315});
    Command39->hide();
    Frame26 = MakeFrame(Frame22, "Frame26", "", {60, 2340, 5340, 1500});
    Label52 = MakeLabel(Frame26, "Label52", "Boot mode", {60, 180, 1800, 285});
    Option2[0] = MakeOption(Frame26, ArrayName("Option2", 0), "DHCP", {1900, 150, 1100, 300});
    Option2[1] = MakeOption(Frame26, ArrayName("Option2", 1), "Static IP", {3100, 150, 1500, 300});
    const struct
    {
        int index;
        const char *caption;
    } addressFields[] = {{0, "IP address"}, {1, "Subnet mask"}, {2, "Gateway"}};
    top = 480;
    for (const auto &field : addressFields) {
        Label53[field.index] = MakeLabel(Frame26, ArrayName("Label53", field.index), field.caption,
                                         {60, top + 30, 1800, 285});
        Text12[field.index] =
            MakeTextField(Frame26, ArrayName("Text12", field.index), "", {1900, top, 3340, 315});
        top += 330;
    }

    Frame24 = MakeFrame(this, "Frame24", "Authentication", {120, 3240, 9300, 1400});
    const struct
    {
        int index;
        const char *caption;
    } authFields[] = {
        {3, "Super user password"}, {4, "New super user password"}, {5, "New password (confirm)"}};
    // Rows step 360 here, and each field masks what is typed.
    top = 270;
    for (const auto &field : authFields) {
        Label53[field.index] = MakeLabel(Frame24, ArrayName("Label53", field.index), field.caption,
                                         {120, top + 30, 2600, 285});
        Text12[field.index] =
            MakeTextField(Frame24, ArrayName("Text12", field.index), "", {2800, top, 3500, 315});
        Text12[field.index]->setEchoMode(QLineEdit::Password);
        // "*" for each character, whatever mask character the style would choose.
        OverrideStyleHint(Text12[field.index], QStyle::SH_LineEdit_PasswordCharacter, kAsterisk);
        top += 360;
    }

    // "Refresh" and "Save" sit in the configuration frame, the others below it.
    const char *toolbar[] = {"Scan", "Refresh", "Save", "OK", "Close", "Help", "DEBUG"};
    for (int i = 0; i < 7; ++i) {
        const bool inConfiguration = i == 1 || i == 2;
        // "Refresh" (i = 1) goes to x 1740 and "Save" (i = 2) to 3040 inside Frame22. The others
        // go along y 4680 at 120 + 1300·i; for example, "Close" (i = 4) starts at 5320 before it
        // is moved.
        Command34[i] =
            MakeButton(inConfiguration ? Frame22 : static_cast<QWidget *>(this),
                       ArrayName("Command34", i), toolbar[i],
                       inConfiguration ? TwipsRect{1740 + (i - 1) * 1300, 2880, 1200, 375}
                                       : TwipsRect{120 + i * 1300, 4680, 1200, 375});
    }
    // "Scan" and "Close" then leave that row: "Scan" moves to y 3240, and "Close" to 8100 across
    // and 3270 down.
    MoveTwips(Command34[0], 120, 3240);
    MoveTwips(Command34[4], 8100, 3270);
    // Hides "Refresh", "OK", "Help" and "DEBUG", so of the seven only "Scan", "Save" and "Close"
    // show.
    for (int i : {1, 3, 5, 6})
        Command34[i]->hide();
    for (int i : {0, 2, 4}) // "Scan", "Save" and "Close"
        SeenFirst(Command34[i]);
    // "Refresh" and "Save" start disabled.
    Command34[1]->setEnabled(false);
    Command34[2]->setEnabled(false);

    Line1 = MakeLine(this, "Line1", {60, 3120, 10860, 30});
    Frame23 = new PlainPanel(this);
    // A PlainPanel for the status line, placed below Line1.
    PlaceNamed(Frame23, "Frame23", {60, 3720, 5000, 495});
    Label54[0] = MakeLabel(Frame23, ArrayName("Label54", 0), "Status:", {60, 120, 800, 285});
    Label54[1] = MakeLabel(Frame23, ArrayName("Label54", 1), "Ready.", {900, 120, 4000, 285});
    SetForeColour(Label54[1], kColourBlack);
    Label56 = MakeLabel(this, "Label56", "", {5200, 3780, 4000, 285});
}

void SimpleContainer::HoldShownPanels()
{
    // Grows from the inner widget outward: first Frame20, then this container with no margin, then
    // its parent with the 120-twip margin.
    constexpr int kPanelMargin = 120; // twips from a panel's content to its right and bottom edges
    GrowToHoldChildren(Frame20, kPanelMargin);
    GrowToHoldChildren(this, 0);
    GrowToHoldChildren(parentWidget(), kPanelMargin);
}

SimpleContainer::SimpleContainer(QWidget *parent) : PlainPanel(parent)
{
    // 11100 twips wide, the same width as the banner.
    PlaceNamed(this, "Frame12", {0, 0, 11100, 6000});
    // A flat group box, so it draws no frame border.
    setFlat(true);
    Image1 = new LogoImage(this);
    PlaceNamed(Image1, "Image1", {0, 0, 11100, 1020});
    // The Simple 2 panel is made with the window. Frame19 is only told to lie under it, so once
    // built it stays under Frame20 wherever the two overlap.
    Frame20 = new Simple2Panel(this);
    Frame19.StackUnder(Frame20);
}

} // namespace netvora
