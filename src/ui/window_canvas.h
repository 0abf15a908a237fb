#pragma once
// The content of a window that may not fit the screen: a canvas of the designed size inside a
// scroll area.
//
// - The window takes the designed size when that fits the screen's available area together with
//   the frame the window manager puts around it. Otherwise it is as large as what the canvas
//   shows (no larger than the available area), and only what does not fit scrolls.
// - The frame is known once the window manager reports it; the window is fitted again then.
// - When a person makes the window larger than designed, the lists marked to grow get the extra
//   height: the panels that hold them grow, and whatever lies below them moves down.
// - When the window is fitted, it scrolls so that the controls marked to be seen first are in
//   view together.

#include <QMargins>
#include <QScrollArea>
#include <functional>

namespace netvora {

// The size of a window for content of `designed` size, of which `shown` is taken by what shows,
// in `room` (the available area less the frame), with scroll bars `bar` pixels thick.
QSize FittedWindowSize(QSize designed, QSize shown, QSize room, int bar);

// A panel without a border or title (a flat, untitled group box): it shows nothing of its own,
// only the controls it holds.
bool ShowsNothingOwn(const QWidget *widget);

// Marks a list that gets the extra height of a window made larger than designed.
void GrowsWithWindow(QWidget *list);
// Marks a control that the window shows in view when it is fitted.
void SeenFirst(QWidget *control);

class WindowCanvas : public QScrollArea
{
public:
    // Fills `window` (given a layout of its own); the canvas is named `canvasName`.
    WindowCanvas(QWidget *window, const QString &canvasName);

    QWidget *Canvas() const { return m_canvas; }

    // Sizes the window to the canvas, within the screen's available area less the frame.
    void FitWindow();

    // Sets the frame that the window manager puts around a window, as last reported; it is
    // assumed for a window whose own frame is not known yet.
    static void SetExpectedFrame(QMargins frame);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The size the window's layout last gave the canvas.
    void TakeDesignedSize();
    QSize ShownSize() const;
    QMargins Frame() const;
    void KeepOnScreen();
    // Gives the canvas the viewport's size (or what shows, where that is larger) and the lists
    // the height the window has beyond the designed one.
    void Arrange();
    void RevealFirstControls();
    // Watches what shows of the canvas (through the panels that show nothing of their own), and
    // every panel, while the lists have grown: a change arranges the canvas again.
    void WatchShown(QWidget *container);
    void WatchPanels(QWidget *container);
    // Runs `step` once the events of the moment are handled; `posted` tells that it is waiting.
    void Later(bool &posted, std::function<void()> step);

    QWidget *m_window;
    QWidget *m_canvas;
    QSize m_designed;      // the canvas's size as the window's layout gave it
    QMargins m_frameUsed;  // the frame the last fit allowed for
    QSize m_shownAtFit;    // what showed at the last fit
    int m_grownBy = 0;     // pixels given to the lists now
    bool m_fitted = false; // to a screen, at least once
    bool m_arranging = false;
    bool m_arrangePosted = false;
    bool m_fitPosted = false;
};

} // namespace netvora
