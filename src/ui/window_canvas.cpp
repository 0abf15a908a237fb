#include "ui/window_canvas.h"

#include <QEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace netvora {

WindowCanvas::WindowCanvas(QWidget *window, const QString &canvasName)
    : QScrollArea(window), m_window(window), m_canvas(new QWidget)
{
    setObjectName(canvasName + "Scroll");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    m_canvas->setObjectName(canvasName);
    setWidget(m_canvas);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(this);
    m_canvas->installEventFilter(this);
    window->installEventFilter(this);
}

bool WindowCanvas::eventFilter(QObject *watched, QEvent *event)
{
    // The window follows the canvas; when it is shown, its screen (and frame) are known.
    if ((watched == m_canvas && event->type() == QEvent::Resize) ||
        (watched == m_window && event->type() == QEvent::Show))
        FitWindow();
    return QScrollArea::eventFilter(watched, event);
}

void WindowCanvas::FitWindow()
{
    const QSize wanted = m_canvas->size();
    const QScreen *screen = m_window->screen();
    if (!screen) {
        m_window->resize(wanted);
        return;
    }
    const QSize frame = m_window->frameGeometry().size() - m_window->size();
    const QSize room = screen->availableGeometry().size() - frame;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool scrollX = wanted.width() > room.width();
    bool scrollY = wanted.height() > room.height();
    // A scroll bar in one direction takes room from the other.
    if (scrollX && !scrollY)
        scrollY = wanted.height() + bar > room.height();
    if (scrollY && !scrollX)
        scrollX = wanted.width() + bar > room.width();
    QSize size(scrollX ? room.width() : wanted.width() + (scrollY ? bar : 0),
               scrollY ? room.height() : wanted.height() + (scrollX ? bar : 0));
    m_window->resize(size);
}

} // namespace netvora
