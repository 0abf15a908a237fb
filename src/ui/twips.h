#pragma once
// Layout units: the window's positions and sizes are kept in twips (1/1440 inch) and converted
// to device-independent pixels here, from the screen's logical DPI.

#include <QRect>

class QWidget;

namespace netvora {

int Twips(int twips);
// Sets position and size, all four in twips.
void PlaceTwips(QWidget *widget, int left, int top, int width, int height);

} // namespace netvora
