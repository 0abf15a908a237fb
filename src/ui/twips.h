#pragma once
// Layout units: the windows' positions and sizes are kept in twips, as designed for a small
// dialog font, and converted to device-independent pixels here in proportion to the application
// font (as dialog units are): a larger font, or a wider one, makes the whole window larger, so
// every caption keeps its room. Each placed widget remembers its twips geometry, so layout
// arithmetic stays exact in twips.

#include <QRect>
#include <optional>

class QWidget;

namespace netvora {

struct TwipsRect
{
    int left;
    int top;
    int width;
    int height;

    int Bottom() const { return top + height; }
    int Right() const { return left + width; }
};

// Pixels for a length in twips, at the application font of the moment.
int Twips(int twips);
double PixelsPerTwip();

// Sets position and size in twips and remembers them.
void PlaceTwips(QWidget *widget, int left, int top, int width, int height);
void PlaceTwips(QWidget *widget, TwipsRect rect);
// The widget's geometry in twips (as last placed; derived from pixels if never placed).
TwipsRect GeometryTwips(const QWidget *widget);

// Where the widget's twips geometry puts it, in pixels; nothing for a widget never placed in
// twips.
std::optional<QRect> PlacedPixels(const QWidget *widget);

void MoveTwips(QWidget *widget, int left, int top);
void SetTopTwips(QWidget *widget, int top);
void SetLeftTwips(QWidget *widget, int left);
void SetWidthTwips(QWidget *widget, int width);
void SetHeightTwips(QWidget *widget, int height);
// Grows the container (its size only) until it holds every child it does not hide, with up to
// `margin` twips to spare on the right and at the bottom (no more than the child keeps on its
// left and top). It never shrinks.
void GrowToHoldChildren(QWidget *container, int margin);

// Size only, in twips: for a window, or for content whose position its scroll area keeps.
void ResizeTwips(QWidget *widget, int width, int height);

} // namespace netvora
