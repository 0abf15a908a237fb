#include "ui/twips.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <cmath>

namespace netvora {
namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kFallbackDpi = 96.0;
constexpr const char *kTwipsProperty = "twipsGeometry";

double LogicalDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : kFallbackDpi;
}

int FromPixels(int pixels)
{
    return static_cast<int>(std::lround(pixels * kTwipsPerInch / LogicalDpi()));
}

} // namespace

int Twips(int twips)
{
    return static_cast<int>(std::lround(twips * LogicalDpi() / kTwipsPerInch));
}

void PlaceTwips(QWidget *widget, TwipsRect rect)
{
    widget->setProperty(kTwipsProperty, QRect(rect.left, rect.top, rect.width, rect.height));
    if (widget->isWindow()) {
        widget->resize(Twips(rect.width), Twips(rect.height));
        return;
    }
    widget->setGeometry(Twips(rect.left), Twips(rect.top), Twips(rect.width), Twips(rect.height));
}

void PlaceTwips(QWidget *widget, int left, int top, int width, int height)
{
    PlaceTwips(widget, TwipsRect{left, top, width, height});
}

TwipsRect GeometryTwips(const QWidget *widget)
{
    const QVariant stored = widget->property(kTwipsProperty);
    if (stored.isValid()) {
        const QRect r = stored.toRect();
        return {r.x(), r.y(), r.width(), r.height()};
    }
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

void ResizeTwips(QWidget *widget, int width, int height)
{
    PlaceTwips(widget, TwipsRect{0, 0, width, height});
}

} // namespace netvora
