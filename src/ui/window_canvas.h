#pragma once
// The content of a window that may not fit the screen: a canvas of the designed size inside a
// scroll area. The window takes the canvas's size, or as much of it as the screen's available
// area holds; the rest scrolls, so every control can still be reached.

#include <QScrollArea>

namespace netvora {

class WindowCanvas : public QScrollArea
{
public:
    // Fills `window` (given a layout of its own); the canvas is named `canvasName`.
    WindowCanvas(QWidget *window, const QString &canvasName);

    QWidget *Canvas() const { return m_canvas; }

    // Sizes the window to the canvas, within the screen's available area.
    void FitWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    QWidget *m_canvas;
};

} // namespace netvora
