/*
 * Draws the tool's pictures with QPainter into transparent images that match the screen's device
 * pixel ratio, then turns each image into a pixmap. The two wiring diagrams share one template. It
 * scales a fixed 600 x 240 grid onto the diagram's size and draws, in this order, the background,
 * the PC, the switch, the devices of the family (passed in as a drawing function) and the cables.
 * The banner uses a grid whose unit is fixed by the banner's height, so a wider banner shows more
 * of its mesh while the mark and the text keep their places. The helpers leave the painter's pen
 * and brush changed, so each drawing step first sets the ones it needs.
 */
#include "ui/pictures.h"

#include "ui/twips.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace netvora {
namespace {

// Colours of the line art.
constexpr QRgb kInk = 0xff2f3e4e;         // outlines
constexpr QRgb kCasing = 0xffe8edf2;      // housings of PC, switch and devices
constexpr QRgb kCasingLight = 0xfff8fafc; // top of the housing gradients
constexpr QRgb kPortDark = 0xff33414f;    // RJ45 sockets
constexpr QRgb kCable = 0xff1f77b4;       // network cables
constexpr QRgb kPlug = 0xffd3dde6;        // cable plugs
constexpr QRgb kLedGreen = 0xff2fae5f;
constexpr QRgb kLedAmber = 0xffef9b20;
constexpr QRgb kScreenTop = 0xff1d3b5a;
constexpr QRgb kScreenBottom = 0xff3b78a8;
constexpr QRgb kDiagramBorder = 0xffc5ced8;

// The wiring diagrams are drawn on a grid of units of 15 twips (one pixel at 96 DPI): 600 x 240.
constexpr double kTwipsPerUnit = 15.0;
// Every coordinate in the diagram functions below is in these grid units, and WiringPicture scales
// them onto the real size.
constexpr double kGridWidth = kWiringWidthTwips / kTwipsPerUnit;
constexpr double kGridHeight = kWiringHeightTwips / kTwipsPerUnit;

// Places on the diagram grid shared by both families.
constexpr int kDeviceCount = 8; // devices configured in one go
// The eight device rows are PortY(0) to PortY(7), that is y 40 to 180 in steps of 20. The switch
// body and the rack, both 26 to 196, are sized around these rows.
constexpr double kFirstPortY = 40.0;
constexpr double kPortPitch = 20.0;
constexpr double kUplinkY = 72.0;     // height of the PC's cable
constexpr double kPcRight = 178.0;    // right side of the PC tower
constexpr double kSwitchLeft = 330.0; // switch housing, left and right
constexpr double kSwitchRight = 366.0;
// Each device socket is centred 6 units right of this, at 430, which is where the device cables
// end.
constexpr double kDeviceLeft = 424.0; // front of the devices, where their sockets are

// The banner is laid out on units of its height / 68 (one pixel at 96 DPI for 1020 twips).
constexpr double kBannerGridHeight = kBannerHeightTwips / kTwipsPerUnit;

// Gives the centre height of device row `index`. For example, index 3 gives 40 + 20 × 3 = 100.
// Indexes run from 0 to kDeviceCount - 1.
double PortY(int index)
{
    return kFirstPortY + kPortPitch * index;
}

// The image has the logical size times the device pixel ratio in real pixels, and it is told that
// ratio. Painting therefore stays in logical units while staying sharp on high-density screens:
// with ratio 2, a 100 x 50 request gives 200 x 100 pixels. When no application object exists yet,
// the ratio is 1.
QImage NewCanvas(QSize logical)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QImage image(logical * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage's pixels are not initialised, so this fill provides the transparent start that
    // the rounded diagram corners leave showing.
    image.fill(Qt::transparent);
    return image;
}

void Antialias(QPainter &painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
}

QPen Outline(double width = 1.2)
{
    return QPen(QColor(kInk), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A top-to-bottom gradient over the given rectangle, light at the top, so every housing shades the
// same way whatever its height.
QLinearGradient Housing(const QRectF &rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0.0, QColor(kCasingLight));
    gradient.setColorAt(1.0, QColor(kCasing));
    return gradient;
}

// Leaves the painter with no pen. Every caller sets its pen and brush again before the next
// outline.
void Led(QPainter &painter, QPointF centre, QRgb colour, double radius = 1.8)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(colour));
    painter.drawEllipse(centre, radius, radius);
}

// An RJ45 socket seen from the front, centred on the given point.
void Socket(QPainter &painter, QPointF centre)
{
    // The body is an 8 x 8 square centred on the point. A light line drawn 2 units inside its top
    // edge and its sides gives the socket its face.
    const QRectF body(centre.x() - 4.0, centre.y() - 4.0, 8.0, 8.0);
    painter.setPen(Outline(0.8));
    painter.setBrush(QColor(kPortDark));
    painter.drawRect(body);
    painter.setPen(QPen(QColor(kPlug), 0.8));
    painter.drawLine(QPointF(body.left() + 2.0, body.top() + 2.0),
                     QPointF(body.right() - 2.0, body.top() + 2.0));
}

// A straight network cable with a plug at each end, drawn horizontally.
void Cable(QPainter &painter, double fromX, double toX, double y, double width = 2.4)
{
    // Flat caps and the 6-unit inset keep the blue line from showing past the 7-unit plugs. For
    // the uplink, from 177 to 335, the line runs from 183 to 329, and the plugs cover 177–184 and
    // 328–335.
    painter.setPen(QPen(QColor(kCable), width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(fromX + 6.0, y), QPointF(toX - 6.0, y));
    painter.setPen(Outline(0.7));
    painter.setBrush(QColor(kPlug));
    painter.drawRoundedRect(QRectF(fromX, y - 3.0, 7.0, 6.0), 1.0, 1.0);
    painter.drawRoundedRect(QRectF(toX - 7.0, y - 3.0, 7.0, 6.0), 1.0, 1.0);
}

void DiagramBackground(QPainter &painter)
{
    // The half-unit inset keeps the 1-unit border inside the canvas; the corners outside the
    // rounding stay transparent.
    const QRectF area(0.5, 0.5, kGridWidth - 1.0, kGridHeight - 1.0);
    painter.setPen(QPen(QColor(kDiagramBorder), 1.0));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(area, 6.0, 6.0);
}

// The administration PC: a monitor showing a small list window and a tower beside it.
void Pc(QPainter &painter)
{
    // The monitor spans 20–132 across and 22–100 down. The screen, the small window on it, its
    // rows and the LED are all placed from this rectangle, and so is the stand's height. The
    // stand's x positions, 70 and 52, are fixed.
    const QRectF monitor(20.0, 22.0, 112.0, 78.0);
    painter.setPen(Outline(1.3));
    painter.setBrush(Housing(monitor));
    painter.drawRoundedRect(monitor, 5.0, 5.0);

    const QRectF screen = monitor.adjusted(7.0, 7.0, -7.0, -10.0);
    QLinearGradient glass(screen.topLeft(), screen.bottomRight());
    glass.setColorAt(0.0, QColor(kScreenTop));
    glass.setColorAt(1.0, QColor(kScreenBottom));
    painter.setPen(Outline(0.8));
    painter.setBrush(glass);
    painter.drawRect(screen);

    const QRectF window = screen.adjusted(8.0, 7.0, -8.0, -7.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf4, 0xf6, 0xf8));
    painter.drawRect(window);
    painter.setBrush(QColor(kCable));
    painter.drawRect(QRectF(window.left(), window.top(), window.width(), 5.0));
    painter.setPen(QPen(QColor(0xa9, 0xb6, 0xc3), 1.6, Qt::SolidLine, Qt::FlatCap));
    // The four grey rows stand for list entries, and odd rows end 18 units short: row 0 ends at
    // window.right() - 6, and row 1 ends 18 units before that.
    for (int row = 0; row < 4; ++row) {
        const double y = window.top() + 11.0 + row * 6.5;
        const double end = window.right() - 6.0 - (row % 2) * 18.0;
        painter.drawLine(QPointF(window.left() + 5.0, y), QPointF(end, y));
    }
    Led(painter, QPointF(monitor.right() - 8.0, monitor.bottom() - 5.0), kLedGreen, 1.3);

    painter.setPen(Outline(1.2));
    painter.setBrush(QColor(kCasing));
    painter.drawRect(QRectF(70.0, monitor.bottom(), 12.0, 10.0));
    painter.drawRoundedRect(QRectF(52.0, monitor.bottom() + 10.0, 48.0, 5.0), 2.0, 2.0);

    // Its right side is kPcRight. The uplink cable's plug starts one unit inside it.
    const QRectF tower(142.0, 24.0, kPcRight - 142.0, 92.0);
    painter.setPen(Outline(1.3));
    painter.setBrush(Housing(tower));
    painter.drawRoundedRect(tower, 3.0, 3.0);
    painter.setPen(Outline(0.9));
    painter.setBrush(QColor(kCasingLight));
    for (double y : {32.0, 42.0})
        painter.drawRect(QRectF(tower.left() + 6.0, y, tower.width() - 12.0, 6.0));
    painter.setPen(Outline(0.7));
    // Eight vent lines, at y 60, 64, and so on up to 88.
    for (double y = 60.0; y < 92.0; y += 4.0)
        painter.drawLine(QPointF(tower.left() + 9.0, y), QPointF(tower.right() - 9.0, y));
    painter.setBrush(QColor(kCasingLight));
    painter.setPen(Outline(0.9));
    painter.drawEllipse(QPointF(tower.center().x(), 104.0), 3.5, 3.5);
    Led(painter, QPointF(tower.right() - 6.0, 104.0), kLedGreen, 1.3);
}

// The switch: a narrow upright housing, the uplink socket on its left, one socket per device
// on its right.
void Switch(QPainter &painter)
{
    // The body is 170 units tall, from 26 to 196, which leaves room for the last device row at 180
    // and the amber LED at 186.
    const QRectF body(kSwitchLeft, 26.0, kSwitchRight - kSwitchLeft, 170.0);
    painter.setPen(Outline(1.3));
    painter.setBrush(Housing(body));
    painter.drawRoundedRect(body, 3.0, 3.0);
    // The uplink socket and its LED sit on the left at the uplink cable's height. The device
    // sockets sit at 358 on the right, each level with its device row.
    Socket(painter, QPointF(kSwitchLeft + 8.0, kUplinkY));
    Led(painter, QPointF(kSwitchLeft + 18.0, kUplinkY), kLedGreen, 1.5);
    for (int i = 0; i < kDeviceCount; ++i) {
        Socket(painter, QPointF(kSwitchRight - 8.0, PortY(i)));
        Led(painter, QPointF(kSwitchRight - 18.0, PortY(i)), kLedGreen, 1.5);
    }
    Led(painter, QPointF(kSwitchLeft + 8.0, 186.0), kLedAmber, 1.5);
}

void PcToSwitch(QPainter &painter)
{
    // WiringPicture draws this last, so the plugs lie over the PC tower and the sockets. Each
    // device cable runs from 361 to 430, the centre of the device socket, so its plug (423–430)
    // covers the left half of that socket (426–434).
    Cable(painter, kPcRight - 1.0, kSwitchLeft + 5.0, kUplinkY, 3.0);
    for (int i = 0; i < kDeviceCount; ++i)
        Cable(painter, kSwitchRight - 5.0, kDeviceLeft + 6.0, PortY(i));
}

// A rack with eight KyraBox units of one height unit each.
void KyraBoxRack(QPainter &painter)
{
    // Two rails, at x 412 and 578 and each 10 wide, carry one hole per device row. The units span
    // 420 to 578, so they run from over the left rail up to the right rail.
    constexpr double kRackTop = 26.0;
    constexpr double kRackHeight = 170.0;
    painter.setPen(Outline(1.1));
    painter.setBrush(QColor(0xc9, 0xd3, 0xdc));
    for (double x : {kDeviceLeft - 12.0, 578.0}) {
        painter.drawRect(QRectF(x, kRackTop, 10.0, kRackHeight));
        // The hole brush is set inside the loop and the rail brush is restored after it, so the
        // second rail is filled the same way as the first.
        painter.setBrush(QColor(kPortDark));
        for (int i = 0; i < kDeviceCount; ++i)
            painter.drawEllipse(QPointF(x + 5.0, PortY(i)), 1.5, 1.5);
        painter.setBrush(QColor(0xc9, 0xd3, 0xdc));
    }
    for (int i = 0; i < kDeviceCount; ++i) {
        const double y = PortY(i);
        // Each unit is 16 units tall around its row's centre. With rows 20 apart, this leaves a
        // 4-unit gap between neighbouring units.
        const QRectF unit(kDeviceLeft - 4.0, y - 8.0, 582.0 - kDeviceLeft, 16.0);
        painter.setPen(Outline(1.1));
        painter.setBrush(Housing(unit));
        painter.drawRoundedRect(unit, 2.0, 2.0);
        Socket(painter, QPointF(kDeviceLeft + 6.0, y));
        Led(painter, QPointF(kDeviceLeft + 18.0, y - 2.5), kLedGreen, 1.5);
        Led(painter, QPointF(kDeviceLeft + 18.0, y + 2.5), kLedAmber, 1.5);
        painter.setPen(Outline(0.7));
        painter.setBrush(QColor(0xdb, 0xe8, 0xf3));
        painter.drawRect(QRectF(kDeviceLeft + 28.0, y - 3.0, 48.0, 6.0));
        painter.setPen(Outline(0.9));
        // Nine vent lines, from 536 to 568.
        for (double x = 536.0; x <= 568.0; x += 4.0)
            painter.drawLine(QPointF(x, y - 4.5), QPointF(x, y + 4.5));
    }
}

// Eight LinkPuck adapters: small rounded boxes, network socket at the front, serial
// connector at the back.
void LinkPucks(QPainter &painter)
{
    for (int i = 0; i < kDeviceCount; ++i) {
        const double y = PortY(i);
        // The body is 104 wide from 422, so it ends at 526 and the serial connector ends at 535,
        // inside the 600-unit grid.
        const QRectF body(kDeviceLeft - 2.0, y - 7.5, 104.0, 15.0);
        painter.setPen(Outline(1.1));
        painter.setBrush(Housing(body));
        painter.drawRoundedRect(body, 6.0, 6.0);
        Socket(painter, QPointF(kDeviceLeft + 6.0, y));
        Led(painter, QPointF(kDeviceLeft + 17.0, y), kLedGreen, 1.5);
        Led(painter, QPointF(kDeviceLeft + 23.0, y), kLedAmber, 1.5);
        painter.setPen(Outline(0.7));
        painter.setBrush(QColor(0xdb, 0xe8, 0xf3));
        painter.drawRect(QRectF(kDeviceLeft + 31.0, y - 3.0, 32.0, 6.0));
        painter.setPen(Outline(0.8));
        // Five grip lines, at 494, 499.5, 505, 510.5 and 516.
        for (double x = kDeviceLeft + 70.0; x <= kDeviceLeft + 92.0; x += 5.5)
            painter.drawLine(QPointF(x, y - 3.0), QPointF(x, y + 3.0));

        const double back = body.right();
        // A trapezoid that is 12 tall where it meets the body and narrows to 9 at its outer end.
        const QPolygonF serial({QPointF(back, y - 6.0), QPointF(back + 9.0, y - 4.5),
                                QPointF(back + 9.0, y + 4.5), QPointF(back, y + 6.0)});
        painter.setPen(Outline(0.9));
        painter.setBrush(QColor(0xb8, 0xc4, 0xcf));
        painter.drawPolygon(serial);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(kInk));
        // Three pins stacked 2.5 apart, centred on the row.
        for (int pin = 0; pin < 3; ++pin)
            painter.drawEllipse(QPointF(back + 5.0, y - 2.5 + pin * 2.5), 0.7, 0.7);
    }
}

// DrawDevices can be any callable that takes a QPainter&; the two public functions pass plain
// drawing functions. The background comes first so everything lies on it, and the cables come last
// so their plugs cover the sockets and housings they meet.
template <typename DrawDevices> QPixmap WiringPicture(DrawDevices drawDevices)
{
    const QSize size(Twips(kWiringWidthTwips), Twips(kWiringHeightTwips));
    QImage image = NewCanvas(size);
    QPainter painter(&image);
    Antialias(painter);
    // Maps the grid onto the logical size given by Twips, so the drawing fills the pixmap whatever
    // that conversion returns. The horizontal and vertical factors may differ.
    painter.scale(size.width() / kGridWidth, size.height() / kGridHeight);
    DiagramBackground(painter);
    Pc(painter);
    Switch(painter);
    drawDevices(painter);
    PcToSwitch(painter);
    // Ends painting so that every stroke is finished on the image before it is converted.
    painter.end();
    return QPixmap::fromImage(image);
}

// The mark at the left of the banner: a hub with six linked stations around it.
void NetworkMark(QPainter &painter, QPointF centre, double radius)
{
    // Places six stations at 30°, 90° and so on up to 330° around the centre. Because y grows
    // downward, the station at 90° lies straight below the centre and the one at 270° straight
    // above.
    std::array<QPointF, 6> stations;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const double angle = std::numbers::pi / 6.0 + i * std::numbers::pi / 3.0;
        stations[i] = centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
    }
    // The drawing order matters: first the faint ring, then the spokes, then the station circles
    // over the spokes' outer ends, and last the hub over their inner ends.
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1.2));
    for (std::size_t i = 0; i < stations.size(); ++i)
        painter.drawLine(stations[i], stations[(i + 1) % stations.size()]);
    painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    for (const QPointF &station : stations)
        painter.drawLine(centre, station);
    painter.setPen(QPen(QColor(kCable), 1.6));
    painter.setBrush(Qt::white);
    for (const QPointF &station : stations)
        painter.drawEllipse(station, 3.8, 3.8);
    painter.setPen(QPen(Qt::white, 2.0));
    painter.setBrush(QColor(kLedAmber));
    painter.drawEllipse(centre, 7.5, 7.5);
}

// A faint band of linked nodes filling the banner from `left` to `right`, fading in.
void NetworkMesh(QPainter &painter, double left, double right)
{
    // The node heights repeat every eight nodes, and node i sits at x = left + 34·i.
    constexpr std::array<double, 8> kHeights = {16.0, 46.0, 28.0, 56.0, 11.0, 38.0, 60.0, 22.0};
    constexpr double kPitch = 34.0;
    constexpr double kFade = 220.0; // units over which the band fades in
    // Three more nodes than the span needs, so the links to i + 1 and i + 2 run past the right
    // edge and are cut off by the image instead of ending short. A span of 320 units gives
    // ceil(9.41) + 3 = 13 nodes. A banner narrower than `left` gives a negative span: at 300 units
    // wide, ceil(-3.53) = -3, so nothing is drawn.
    const int count = static_cast<int>(std::ceil((right - left) / kPitch)) + 3;
    auto node = [&](int i) {
        return QPointF(left + i * kPitch, kHeights[static_cast<std::size_t>(i) % kHeights.size()]);
    };
    // Opacity grows linearly from 0 at `left` to full at left + 220, truncated to an int. A node
    // 102 units in gets 60 × 0.46 → 27 for its lines and 140 × 0.46 → 64 for its dot.
    auto alpha = [&](double x, int full) {
        return static_cast<int>(full * std::clamp((x - left) / kFade, 0.0, 1.0));
    };
    for (int i = 0; i < count; ++i) {
        const QPointF from = node(i);
        for (int step : {1, 2}) {
            const QPointF to = node(i + step);
            // Each line takes the opacity of its left end.
            painter.setPen(QPen(QColor(255, 255, 255, alpha(from.x(), 60)), 1.0));
            painter.drawLine(from, to);
        }
    }
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF at = node(i);
        painter.setBrush(QColor(255, 255, 255, alpha(at.x(), 140)));
        painter.drawEllipse(at, 2.4, 2.4);
    }
}

} // namespace

// An empty size gives a null pixmap without any painting. Otherwise the painter is scaled so that
// one unit is height / 68 pixels, and the width in units follows from the real width. Every
// element keeps its place measured from the left, so a wider banner only shows more sky and mesh.
QPixmap BannerPicture(QSize size)
{
    if (size.isEmpty())
        return {};
    QImage image = NewCanvas(size);
    QPainter painter(&image);
    Antialias(painter);
    // For example, a banner 136 pixels high gives a unit of 2, and 1480 pixels wide then becomes
    // 740 units.
    const double unit = size.height() / kBannerGridHeight;
    painter.scale(unit, unit);
    const double width = size.width() / unit;
    const double height = kBannerGridHeight;

    QLinearGradient sky(0.0, 0.0, width, 0.0);
    sky.setColorAt(0.0, QColor(0x0f, 0x2e, 0x4a));
    sky.setColorAt(0.55, QColor(0x1a, 0x52, 0x7e));
    sky.setColorAt(1.0, QColor(0x2a, 0x7d, 0xb1));
    painter.fillRect(QRectF(0.0, 0.0, width, height), sky);
    // A white sheen that fades out by half height, lighting the top.
    QLinearGradient sheen(0.0, 0.0, 0.0, height);
    sheen.setColorAt(0.0, QColor(255, 255, 255, 28));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
    painter.fillRect(QRectF(0.0, 0.0, width, height), sheen);

    // The mesh starts at 420 units and fades in over the next 220.
    NetworkMesh(painter, 420.0, width);
    QLinearGradient stripe(0.0, 0.0, width, 0.0);
    stripe.setColorAt(0.0, QColor(kLedAmber));
    // An amber stripe along the bottom 2.5 units, fully transparent from 60% of the width onward.
    stripe.setColorAt(0.6, QColor(0xef, 0x9b, 0x20, 0));
    painter.fillRect(QRectF(0.0, height - 2.5, width, 2.5), stripe);

    // The hub is centred 1 unit above mid-height.
    NetworkMark(painter, QPointF(38.0, height / 2.0 - 1.0), 21.0);

    QFont title = QGuiApplication::font();
    // Pixel sizes are given in banner units, so through the painter's scale the title grows with
    // the banner's height.
    title.setPixelSize(27);
    title.setWeight(QFont::Bold);
    QFont titleRest = title;
    titleRest.setWeight(QFont::Normal);
    const QString name = QStringLiteral("Netvora");
    const QPointF titleAt(76.0, 37.0);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(titleAt, name);
    painter.setFont(titleRest);
    painter.setPen(QColor(0xcf, 0xe6, 0xf5));
    // The second word starts after the bold name plus a space, measured in the bold font, so it
    // stays clear of the name whatever the application font.
    painter.drawText(titleAt + QPointF(QFontMetricsF(title).horizontalAdvance(name + ' '), 0.0),
                     QStringLiteral("utility"));

    QFont subtitle = QGuiApplication::font();
    subtitle.setPixelSize(11);
    subtitle.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    painter.setFont(subtitle);
    painter.setPen(QColor(0xb4, 0xd2, 0xe8));
    painter.drawText(QPointF(77.0, 55.0),
                     QStringLiteral("Network set-up for LinkPuck adapters and KyraBox rack boxes"));
    painter.end();
    return QPixmap::fromImage(image);
}

QPixmap KyraBoxWiringPicture()
{
    // Passes the rack drawing function as the template's device step. LinkPuckWiringPicture does
    // the same with the adapter drawing.
    return WiringPicture(KyraBoxRack);
}

QPixmap LinkPuckWiringPicture()
{
    return WiringPicture(LinkPucks);
}

} // namespace netvora
