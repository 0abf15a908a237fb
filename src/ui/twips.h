#pragma once
// Layout units: the window's positions and sizes are kept in twips (1/1440 inch) and converted
// to device-independent pixels here, from the screen's logical DPI. Each placed widget remembers
// its twips geometry, so layout arithmetic stays exact in twips.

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

int Twips(int twips);

// Sets position and size in twips and remembers them.
void PlaceTwips(QWidget *widget, int left, int top, int width, int height);
void PlaceTwips(QWidget *widget, TwipsRect rect);
// The widget's geometry in twips (as last placed; derived from pixels if never placed).
TwipsRect GeometryTwips(const QWidget *widget);

void MoveTwips(QWidget *widget, int left, int top);
void SetTopTwips(QWidget *widget, int top);
void SetLeftTwips(QWidget *widget, int left);
void SetWidthTwips(QWidget *widget, int width);
void SetHeightTwips(QWidget *widget, int height);
// For a window: its size in twips.
void ResizeTwips(QWidget *widget, int width, int height);

} // namespace netvora
