#include "ui/twips.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>

namespace netvora {
namespace {

// Each placed widget's twips geometry, beside the widget rather than in a dynamic property
// (setting one sends every widget an event; a window places about 250). The guard tells a
// widget that is gone from a new one at the same address.
struct PlacedTwips
{
    QPointer<const QWidget> guard;
    TwipsRect rect;
};

QHash<const QWidget *, PlacedTwips> &Placed()
{
    static QHash<const QWidget *, PlacedTwips> placed;
    return placed;
}

void Remember(const QWidget *widget, TwipsRect rect)
{
    auto &placed = Placed();
    // Entries of widgets that are gone are dropped whenever the table has doubled.
    static qsizetype purgeAt = 1024;
    if (placed.size() >= purgeAt) {
        placed.removeIf([](const auto &entry) { return entry.value().guard.isNull(); });
        purgeAt = std::max<qsizetype>(1024, placed.size() * 2);
    }
    placed.insert(widget, {widget, rect});
}

std::optional<TwipsRect> Remembered(const QWidget *widget)
{
    const auto found = Placed().constFind(widget);
    if (found == Placed().cend() || found->guard.data() != widget)
        return std::nullopt;
    return found->rect;
}

// The design font: an average character is this many twips wide, a line of text this many twips
// high. With the common 9-point sans-serif font at 96 DPI (6.1 px per character, 14 px per line)
// a twip becomes 0.08 px: the designed window at 1.2 times its size in inches, which gives Qt's
// roomier controls the space their captions need.
constexpr double kDesignCharTwips = 76.0;
constexpr double kDesignLineTwips = 175.0;

int FromPixels(int pixels)
{
    return static_cast<int>(std::lround(pixels / PixelsPerTwip()));
}

} // namespace

double PixelsPerTwip()
{
    // Measured once per application font: the font does not change while windows are arranged.
    static QFont measuredFont;
    static double pixelsPerTwip = 0.0;
    const QFont font = QApplication::font();
    if (pixelsPerTwip == 0.0 || font != measuredFont) {
        // The font's own average character (no text is laid out: cheap at start-up).
        const QFontMetricsF metrics(font);
        pixelsPerTwip = std::max(metrics.averageCharWidth() / kDesignCharTwips,
                                 metrics.height() / kDesignLineTwips);
        measuredFont = font;
    }
    return pixelsPerTwip;
}

int Twips(int twips)
{
    return static_cast<int>(std::lround(twips * PixelsPerTwip()));
}

namespace {

// Edges are converted, not sizes, so that widgets that touch in twips touch in pixels.
QRect ToPixels(TwipsRect rect)
{
    const int left = Twips(rect.left);
    const int top = Twips(rect.top);
    return {left, top, Twips(rect.Right()) - left, Twips(rect.Bottom()) - top};
}

} // namespace

void PlaceTwips(QWidget *widget, TwipsRect rect)
{
    Remember(widget, rect);
    if (widget->isWindow()) {
        widget->resize(Twips(rect.width), Twips(rect.height));
        return;
    }
    widget->setGeometry(ToPixels(rect));
}

std::optional<QRect> PlacedPixels(const QWidget *widget)
{
    const std::optional<TwipsRect> placed = Remembered(widget);
    if (!placed)
        return std::nullopt;
    return ToPixels(*placed);
}

void PlaceTwips(QWidget *widget, int left, int top, int width, int height)
{
    PlaceTwips(widget, TwipsRect{left, top, width, height});
}

TwipsRect GeometryTwips(const QWidget *widget)
{
    if (const std::optional<TwipsRect> placed = Remembered(widget))
        return *placed;
    const QRect g = widget->geometry();
    return {FromPixels(g.x()), FromPixels(g.y()), FromPixels(g.width()), FromPixels(g.height())};
}

void MoveTwips(QWidget *widget, int left, int top)
{
    TwipsRect r = GeometryTwips(widget);
    r.left = left;
    r.top = top;
    PlaceTwips(widget, r);
}

void SetTopTwips(QWidget *widget, int top)
{
    TwipsRect r = GeometryTwips(widget);
    r.top = top;
    PlaceTwips(widget, r);
}

void SetLeftTwips(QWidget *widget, int left)
{
    TwipsRect r = GeometryTwips(widget);
    r.left = left;
    PlaceTwips(widget, r);
}

void SetWidthTwips(QWidget *widget, int width)
{
    TwipsRect r = GeometryTwips(widget);
    r.width = width;
    PlaceTwips(widget, r);
}

void SetHeightTwips(QWidget *widget, int height)
{
    TwipsRect r = GeometryTwips(widget);
    r.height = height;
    PlaceTwips(widget, r);
}

void GrowToHoldChildren(QWidget *container, int margin)
{
    const TwipsRect own = GeometryTwips(container);
    TwipsRect holding = own;
    for (const QObject *object : container->children()) {
        const auto *child = qobject_cast<const QWidget *>(object);
        if (!child || child->isWindow() || child->isHidden())
            continue;
        const TwipsRect r = GeometryTwips(child);
        // A child placed against the left (top) edge may also touch the right (bottom) edge.
        holding.width = std::max(holding.width, r.Right() + std::clamp(r.left, 0, margin));
        holding.height = std::max(holding.height, r.Bottom() + std::clamp(r.top, 0, margin));
    }
    if (holding.width != own.width || holding.height != own.height)
        ResizeTwips(container, holding.width, holding.height);
}

void ResizeTwips(QWidget *widget, int width, int height)
{
    TwipsRect r = GeometryTwips(widget);
    r.width = width;
    r.height = height;
    Remember(widget, r);
    widget->resize(Twips(r.Right()) - Twips(r.left), Twips(r.Bottom()) - Twips(r.top));
}

} // namespace netvora
