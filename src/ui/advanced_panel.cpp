/*
 * Builds the controls of the advanced panel and its frames, each one named and placed in twips
 * relative to its parent through the builders of controls.h, with each rectangle given as left,
 * top, width and height. AdvancedPanel makes the lasting frames as its children. The More panel
 * and the raw byte panel are on-demand members, and each gets a CoveringPanel once it is built:
 * while the panel shows, the widgets under it are hidden. ConfigurationPanel keeps the list of
 * widgets that the More panel covers.
 */
#include "ui/advanced_panel.h"

#include "ui/controls.h"
#include "ui/covering_panel.h"
#include "ui/twips.h"
#include "ui/window_canvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace netvora {
namespace {

// Every value label of Details starts with this same text, whatever the caption of its row.
constexpr const char *kDetailsInitialText = "MAC address : ";

} // namespace

ConnectionPanel::ConnectionPanel(QWidget *parent) : QGroupBox("Connection", parent)
{
    PlaceNamed(this, "Frame5", {120, 120, 3720, 1935});
    MakeLabel(this, "Label2", "IP Address :", {120, 300, 1000, 285});
    // The default target: the address and port that these text fields hold until the user changes
    // them.
    txtIPaddr = MakeTextField(this, "txtIPaddr", "192.168.1.250", {1200, 270, 2400, 315});
    MakeLabel(this, "Label3", "Port :", {120, 700, 1000, 285});
    txtRemotePort = MakeTextField(this, "txtRemotePort", "8888", {1200, 670, 1000, 315});
    MakeLabel(this, "Label4", "Mode :", {120, 1100, 1000, 285});
    cmbSckMode = MakeCombo(this, "cmbSckMode", {1200, 1070, 1400, 315});
    Check1 = MakeCheckBox(this, "Check1", "Broadcast Search for all connected NDX",
                          {120, 1500, 3500, 315});
    // Broadcast search starts switched on.
    Check1->setChecked(true);
}

FoundDevicePanel::FoundDevicePanel(QWidget *parent) : QGroupBox("Found NDX", parent)
{
    PlaceNamed(this, "Frame7", {120, 2160, 3720, 4695});
    MakeLabel(this, "Label19", "NDX MAC (2)", {120, 270, 2200, 285});
    Label21 = MakeLabel(this, "Label21", "", {2400, 270, 1200, 285});
    List1 = MakeList(this, "List1", {120, 600, 3480, 3975});
    // Every item is a MAC text of the same width: the list lays out 255 of them at the cost of
    // one, which keeps a large search cheap.
    List1->setUniformItemSizes(true);
    GrowsWithWindow(List1);
    SeenFirst(List1);
}

ConfigurationPanel::ConfigurationPanel(QWidget *parent)
    : QGroupBox("Configuration", parent), Frame11(this)
{
    PlaceNamed(this, "Frame1", {3960, 120, 8145, 6735});
    QLabel *names = MakeLabel(this, "Label22", "Parameter", {120, 270, 2500, 285});
    QLabel *values = MakeLabel(this, "Label23", "Value (4)", {2760, 270, 2500, 285});
    List4 = MakeList(this, "List4", {120, 600, 2600, 3900});
    List5 = MakeList(this, "List5", {2760, 600, 2600, 3900});
    GrowsWithWindow(List4);
    GrowsWithWindow(List5);

    Frame3 = MakeFrame(this, "Frame3", "Details", {5520, 270, 2505, 4230});
    // The two headers, both lists and Details. Frame8 "Set Value" is left out, so it stays in
    // sight below the More panel.
    m_parameterArea = {names, values, List4, List5, Frame3};
    // One row per detail: the caption, the member that receives the value label, and that label's
    // object name.
    const struct
    {
        const char *caption;
        QLabel **value;
        const char *name;
    } rows[] = {
        {"Server name    :", &Label17, "Label17"},
        {"MAC address   : ", &Label7, "Label7"},
        {"Version & Date : ", &Label9x, "Label9x"},
        {"Link- IN            : ", &Label11, "Label11"},
        {"Link-OUT         : ", &Label58, "Label58"},
        {"S.N. (Tessel)    : ", &Label13, "Label13"},
        {"Port Status       : ", &Label15, "Label15"},
    };
    // Rows are 555 twips apart, with the caption on top and the value 255 below it. Rows start at
    // 300, 855, 1410 and so on; the seventh starts at 3630, and its value ends at 4140, inside the
    // Details height of 4230.
    int top = 300;
    int captionIndex = 0;
    for (const auto &row : rows) {
        // The captions become the control array Label16(0) to Label16(6), numbered from 0 by the
        // post-increment.
        MakeLabel(Frame3, ArrayName("Label16", captionIndex++), row.caption, {90, top, 2300, 255});
        *row.value = MakeLabel(Frame3, row.name, kDetailsInitialText, {90, top + 255, 2300, 255});
        top += 555;
    }

    Frame8 = MakeFrame(this, "Frame8", "Set Value", {120, 4620, 7905, 1995});
    Label5 = MakeLabel(Frame8, "Label5", "Value (5)", {120, 300, 3000, 285});
    Text4 = MakeTextField(Frame8, "Text4", "", {120, 640, 4200, 315});
    // Combo3 takes exactly the place of Text4 and starts hidden, so only the text field is in
    // sight at first.
    Combo3 = MakeCombo(Frame8, "Combo3", {120, 640, 4200, 315});
    Combo3->hide();
    Command6 = MakeButton(Frame8, "Command6", "Apply (6)", {4440, 600, 1300, 400});
    Command5 = MakeButton(Frame8, "Command5", "Ping", {5860, 600, 1000, 400});
    // The Ping button of Set Value starts hidden.
    Command5->hide();
    Label38 =
        MakeLabel(Frame8, "Label38", "Enter value and click Apply to change the selected value",
                  {120, 1200, 7600, 285});
    // Once the raw byte panel is built it covers Frame8: while it shows, Set Value is hidden, and
    // if code shows Set Value in the meantime it is hidden again.
    Frame11.WhenBuilt(this, [this](RawBytesPanel &panel) { new CoveringPanel(&panel, {Frame8}); });
}

QWidgetList ConfigurationPanel::ParameterArea() const
{
    return m_parameterArea;
}

RawBytesPanel::RawBytesPanel(QWidget *parent) : QGroupBox("Advance", parent)
{
    // The same rectangle that Frame8 has in Configuration.
    PlaceNamed(this, "Frame11", {120, 4620, 7905, 1995});
    MakeLabel(this, "Label39", "Start Byte", {120, 300, 1100, 285});
    // The defaults are 15 bytes from byte 156.
    Text1 = MakeTextField(this, "Text1", "156", {1260, 270, 800, 315});
    MakeLabel(this, "Label40", "Size (byte)", {2160, 300, 1100, 285});
    Text2 = MakeTextField(this, "Text2", "15", {3300, 270, 800, 315});
    Command15 = MakeButton(this, "Command15", "View", {4260, 240, 1000, 375});
    Command17 = MakeButton(this, "Command17", "Update", {5360, 240, 1000, 375});
    Command18 = MakeButton(this, "Command18", "Hide", {6460, 240, 1000, 375});
    // Text3, Text5 and Label41 start with their own names as text.
    Text3 = MakeTextField(this, "Text3", "Text3", {120, 720, 7600, 315});
    Text5 = MakeTextField(this, "Text5", "Text5", {120, 1110, 7600, 315});
    Label41 = MakeLabel(this, "Label41", "Label41", {120, 1530, 7600, 285});
}

MorePanel::MorePanel(QWidget *parent) : QGroupBox("More", parent)
{
    // Over the parameter lists and the details of "Configuration", above "Set Value": the raw
    // byte view that "Advance" opens takes the place of "Set Value", in sight below this panel.
    PlaceNamed(this, "Frame10", {120, 240, 7905, 4290});
    Command14 = MakeButton(this, "Command14", "Hide..<", {120, 300, 1300, 375});
    Command16 = MakeButton(this, "Command16", "Advance", {1540, 300, 1300, 375});
    Frame2 = MakeFrame(this, "Frame2", "FreeIP", {120, 780, 7665, 3390});
    Command4 = MakeButton(Frame2, "Command4", "Ping", {120, 300, 1300, 375});
    // The two result lists sit side by side at equal width within FreeIP.
    List2 = MakeList(Frame2, "List2", {120, 780, 3660, 2490});
    List3 = MakeList(Frame2, "List3", {3885, 780, 3660, 2490});
    GrowsWithWindow(List2);
    GrowsWithWindow(List3);
}

MiscPanel::MiscPanel(QWidget *parent) : QGroupBox("Misc.", parent)
{
    PlaceNamed(this, "Frame17", {3960, 3000, 3000, 2400});
    // The "X" button sits at the top right: 2500 plus 400 ends at 2900, within the panel's width
    // of 3000.
    Command27 = MakeButton(this, "Command27", "X", {2500, 180, 400, 315});
    Command11 = MakeButton(this, "Command11", "BackupSetting", {240, 600, 2500, 400});
    Command2 = MakeButton(this, "Command2", "Set ZQ S/N.", {240, 1100, 2500, 400});
    Command19 = MakeButton(this, "Command19", "SetBaud", {240, 1600, 2500, 400});
}

CommandPanel::CommandPanel(QWidget *parent) : QGroupBox("Command Panel", parent)
{
    PlaceNamed(this, "Frame6", {120, 7680, 11985, 1935});
    // Buttons are 1380 by 420 twips, and the columns step by 1470 and the rows by 540, which
    // leaves gaps of 90 and 120. So at(7, 0) starts at 120 + 7 × 1470 = 10410 and ends at 11790,
    // inside the panel's width of 11985.
    constexpr int w = 1380;
    constexpr int h = 420;
    auto at = [](int column, int row) {
        return TwipsRect{120 + column * 1470, 300 + row * 540, w, h};
    };
    // Commands on the first row, fill buttons on the second. The reduced panel hides "More..>",
    // the view buttons and four fill buttons, and moves "Close" to the column of
    // "Fill Kyra-820", "Fill LinkPuck" to that of "Fill Kyra-840" and "Fill Upgrade" to the
    // place of "Fill Kyra-2400": so "Fill Kyra-820" stands below a button the reduced panel
    // hides, and the remaining buttons close up without gaps.
    Command1 = MakeButton(this, "Command1", "Search (1)", at(0, 0));
    Command9 = MakeButton(this, "Command9", "Update (7)", at(1, 0));
    Command3 = MakeButton(this, "Command3", "Reset", at(2, 0));
    Command8 = MakeButton(this, "Command8", "Clear NDX", at(3, 0));
    Command13 = MakeButton(this, "Command13", "More..>", at(4, 0));
    Command24 = MakeButton(this, "Command24", "Simple 1...", at(5, 0));
    Command35 = MakeButton(this, "Command35", "Simple 2...", at(6, 0));
    Command12 = MakeButton(this, "Command12", "Close", at(7, 0));
    Command7 = MakeButton(this, "Command7", "Fill Kyra-840", at(0, 1));
    Command36 = MakeButton(this, "Command36", "Fill Kyra-2400", at(1, 1));
    Command38 = MakeButton(this, "Command38", "Fill Kyra-2200", at(2, 1));
    Command20 = MakeButton(this, "Command20", "Fill LinkPuck", at(3, 1));
    Command37 = MakeButton(this, "Command37", "Fill Kyra-820", at(4, 1));
    Command28 = MakeButton(this, "Command28", "Fill LAN Upgrade", at(5, 1));
    Command25 = MakeButton(this, "Command25", "Fill WIFI", at(6, 1));
    Command26 = MakeButton(this, "Command26", "Misc.", at(7, 1));
    // Fill WIFI and Misc. start hidden.
    Command25->hide();
    Command26->hide();
    // The commands' row, from "Search (1)" to "Close", is in view when the window opens.
    SeenFirst(Command1);
    SeenFirst(Command12);
    // The label sits below the second row, which ends at 300 + 540 + 420 = 1260.
    Label37 = MakeLabel(this, "Label37", "Interval = 1 minute", {120, 1420, 3000, 285});
}

AdvancedPanel::AdvancedPanel(QWidget *parent) : QGroupBox(parent), Frame10(this)
{
    PlaceNamed(this, "Frame14", {120, 120, 12225, 9765});
    Frame5 = new ConnectionPanel(this);
    Frame7 = new FoundDevicePanel(this);
    Frame1 = new ConfigurationPanel(this);
    // The frames stack without overlap: Configuration runs from 120 down to 6855, Status from 6915
    // to 7620, and the command panel starts at 7680.
    Frame4 = MakeFrame(this, "Frame4", "Status", {3960, 6915, 8145, 705});
    Label1 = MakeLabel(Frame4, "Label1", "Search", {120, 300, 7900, 285});
    Frame6 = new CommandPanel(this);
    // Frame10 is built within Configuration, so its rectangle counts from that frame.
    Frame10.BuildIn(Frame1);
    // While More shows, the parameter lists and Details are hidden under it.
    Frame10.WhenBuilt(
        this, [this](MorePanel &panel) { new CoveringPanel(&panel, Frame1->ParameterArea()); });
}

} // namespace netvora
