/*
 * Builds a fixed-size modal help dialog showing a wiring diagram and a legend of the main window's
 * buttons. The constructor creates every control with both diagrams hidden; their captions are
 * children of each picture, so they show and hide with it. Load runs from showEvent on every show
 * the program asks for. It writes the version line and shows the diagram of the family passed to
 * the constructor, and it also fills the LinkPuck PC caption, which starts empty. All positions
 * are in twips through the shared layout helpers.
 */
#include "app/help_window.h"

#include "app/version.h"
#include "engine/run_state.h"
#include "ui/controls.h"
#include "ui/pictures.h"
#include "ui/twips.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace netvora {
namespace {

constexpr const char *kCaption = "Help";
constexpr const char *kKyraBoxPcCaption =
    "Administration PC with KyraSolution Netvora utility installed.";
constexpr const char *kLinkPuckPcCaption =
    "Administration PC with KyraPower Netvora utility installed.";
constexpr const char *kCableCaption = "Cat 5 straight cable";
constexpr const char *kKyraBoxNote = "*Olny 8 pcs of Kyrabox can be configured in one time";
constexpr const char *kLinkPuckNote = "*Olny 8 pcs of LinkPuck can be configured in one time";
constexpr int kRuleLength = 74; // "=" characters above and below the legend

struct LegendRow
{
    const char *button;
    const char *explanation;
};

// Row order is screen order, top to bottom.
constexpr std::array<LegendRow, 5> kLegend = {{
    {"Scan :", "Broadcast scanning for connected device."},
    {"Refresh :", "Read configuration by IP address."},
    {"Save :", "Save configuration to the selected device"},
    {"Close :", "Close and discard changes."},
    {"Help :", "Show this help message."},
}};

// Layout, in twips.
constexpr TwipsRect kPictureArea = {120, 120, kWiringWidthTwips, kWiringHeightTwips};
// The dialog height is the frame's bottom plus a 120-twip margin: 3840 + 2940 + 120 = 6900 twips.
constexpr int kFrameTop = 3840;
constexpr int kFrameHeight = 2940;
constexpr int kRuleWidth = 8520;
constexpr int kLegendTop = 480;
// Row i sits at 480 + 300 * i, so the five rows span 480..1680 and the lower rule lands at 1980.
constexpr int kLegendPitch = 300;
constexpr int kLineHeight = 255;

QString VersionLine()
{
    return QStringLiteral("Rev. %1.%2.%3")
        .arg(kVersionMajor)
        .arg(kVersionMinor)
        .arg(kVersionRevision);
}

QLabel *MakePicture(QWidget *parent, const QString &name, const QPixmap &picture)
{
    QLabel *label = MakeLabel(parent, name, "", kPictureArea);
    label->setPixmap(picture);
    label->hide(); // the load step shows the family's diagram
    return label;
}

QLabel *MakeCaption(QLabel *picture, const QString &name, const QString &caption, TwipsRect at,
                    Qt::Alignment alignment)
{
    QLabel *label = MakeLabel(picture, name, caption, at);
    label->setAlignment(alignment);
    label->setWordWrap(true);
    return label;
}

// The rules are decoration: their font shrinks until all the "=" fit on the line.
void FitToWidth(QLabel *label)
{
    QFont font = label->font();
    // pointSizeF is not positive when the font is sized in pixels; such a font is left as it is.
    if (font.pointSizeF() <= 0)
        return;
    // Shrinks in half-point steps against the label's placed width, and stops at 5 points even if
    // the text still overflows.
    while (font.pointSizeF() > 5.0 &&
           QFontMetrics(font).horizontalAdvance(label->text()) > label->width())
        font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
}

} // namespace

HelpWindow::HelpWindow(std::int16_t deviceFamily, QWidget *parent)
    : QDialog(parent), m_family(deviceFamily)
{
    setObjectName("HelpWindow");
    setWindowTitle(kCaption);
    setModal(true);
    setFixedSize(Twips(9240), Twips(kFrameTop + kFrameHeight + 120));

    constexpr auto kCentred = Qt::AlignHCenter | Qt::AlignTop;
    constexpr auto kRight = Qt::AlignRight | Qt::AlignVCenter;
    constexpr auto kCable = Qt::AlignHCenter | Qt::AlignBottom;

    Picture1 = MakePicture(this, "Picture1", KyraBoxWiringPicture());
    Label5 = MakeCaption(Picture1, "Label5", kKyraBoxPcCaption, kWiringPcCaption, kCentred);
    Label4 = MakeCaption(Picture1, "Label4", kCableCaption, kWiringCableCaption, kCable);
    Label3 = MakeCaption(Picture1, "Label3", kKyraBoxNote, kWiringNoteCaption, kRight);

    Picture2 = MakePicture(this, "Picture2", LinkPuckWiringPicture());
    Label8 = MakeCaption(Picture2, "Label8", kLinkPuckNote, kWiringNoteCaption, kRight);
    Label7 = MakeCaption(Picture2, "Label7", kCableCaption, kWiringCableCaption, kCable);
    // Stays empty until Load, which fills it only for a LinkPuck.
    Label6 = MakeCaption(Picture2, "Label6", "", kWiringPcCaption, kCentred);

    Frame1 = MakeFrame(this, "Frame1", "", {120, kFrameTop, kWiringWidthTwips, kFrameHeight});
    const QString rule(kRuleLength, '=');
    // Label1 indices 0..4 hold the legend's button names, 5 the upper rule and 6 the lower one.
    Label1[5] =
        MakeLabel(Frame1, ArrayName("Label1", 5), rule, {240, 180, kRuleWidth, kLineHeight});
    for (std::size_t i = 0; i < kLegend.size(); ++i) {
        const int top = kLegendTop + kLegendPitch * static_cast<int>(i);
        const int index = static_cast<int>(i);
        Label1[i] = MakeLabel(Frame1, ArrayName("Label1", index), kLegend[i].button,
                              {360, top, 1200, kLineHeight});
        Label2[i] = MakeLabel(Frame1, ArrayName("Label2", index), kLegend[i].explanation,
                              {1680, top, 6960, kLineHeight});
    }
    const int belowLegend = kLegendTop + kLegendPitch * static_cast<int>(kLegend.size());
    Label1[6] = MakeLabel(Frame1, ArrayName("Label1", 6), rule,
                          {240, belowLegend, kRuleWidth, kLineHeight});
    // Runs after placement because the fit measures the label's width.
    FitToWidth(Label1[5]);
    FitToWidth(Label1[6]);

    labVer = MakeLabel(Frame1, "labVer", "", {360, 2430, 3000, kLineHeight});
    Command1 = MakeButton(Frame1, "Command1", "Close", {7440, 2340, 1200, 420});
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &QDialog::close);
}

void HelpWindow::Load()
{
    labVer->setText(VersionLine());
    // A family other than the two leaves both diagrams hidden.
    if (m_family == kFamilyLinkPuck) {
        Picture2->show();
        Picture1->hide();
        Label6->setText(kLinkPuckPcCaption);
    } else if (m_family == kFamilyKyraBox) {
        Picture1->show();
        Picture2->hide();
    }
}

// Load runs on every shown opening, not only the first, so each reopening resets the version line
// and diagram.
void HelpWindow::showEvent(QShowEvent *event)
{
    // Shows that the window system sends on its own (restoring a minimised window) are not an
    // opening of the window.
    if (!event->spontaneous())
        Load();
    QDialog::showEvent(event);
}

} // namespace netvora
