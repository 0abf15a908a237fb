#pragma once
// The tool's own pictures, drawn in code: the banner of the main window and the two wiring
// diagrams of the help window (an administration PC, a straight network cable, a switch and
// the devices of the family).

#include "ui/controls.h"

#include <QPixmap>
#include <QSize>

namespace netvora {

// The banner `Image1` of the main window, in twips.
constexpr int kBannerWidthTwips = 11100;
constexpr int kBannerHeightTwips = 1020;

// The wiring diagrams, in twips.
constexpr int kWiringWidthTwips = 9000;
constexpr int kWiringHeightTwips = 3600;

// Free places of the wiring diagrams that are kept for captions laid over them, in twips from
// the top left of the diagram: below the PC, above the cable, below the devices.
constexpr TwipsRect kWiringPcCaption = {150, 2040, 3300, 630};
constexpr TwipsRect kWiringCableCaption = {2700, 720, 2220, 300};
constexpr TwipsRect kWiringNoteCaption = {3420, 3075, 5400, 300};

// The banner with the tool's name; size in device-independent pixels.
QPixmap BannerPicture(QSize size);

// The wiring diagrams, kWiringWidthTwips x kWiringHeightTwips on the current screen.
QPixmap KyraBoxWiringPicture();
QPixmap LinkPuckWiringPicture();

} // namespace netvora
