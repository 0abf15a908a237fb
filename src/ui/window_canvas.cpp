#include "ui/window_canvas.h"

#include "ui/twips.h"

#include <QEvent>
#include <QGroupBox>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace netvora {
namespace {

constexpr const char *kGrowsProperty = "growsWithWindow";
constexpr int kShownMargin = 120; // twips kept to the right of and below what shows

QMargins g_expectedFrame;

// The controls marked to be seen first, of every window, kept beside them rather than in a dynamic
// property: looking a property up by name on each of a window's 250 controls cost more at start-up
// than building a panel.
QList<QPointer<QWidget>> &SeenFirstControls()
{
    static QList<QPointer<QWidget>> controls;
    return controls;
}

bool Grows(const QWidget *widget)
{
    return widget->property(kGrowsProperty).toBool();
}

// The child widgets of a container that are laid out in it (not windows of their own).
QList<QWidget *> Placed(const QWidget *container)
{
    QList<QWidget *> children;
    for (QObject *object : container->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child && !child->isWindow())
            children << child;
    }
    return children;
}

// Where the lists that grow end inside `container`, in its designed pixels: the highest of their
// bottoms. Nothing when no list that grows shows in it.
std::optional<int> GrowingListsEnd(const QWidget *container)
{
    std::optional<int> end;
    for (const QWidget *child : Placed(container)) {
        const std::optional<QRect> placed = PlacedPixels(child);
        if (!placed || child->isHidden())
            continue;
        std::optional<int> childEnd;
        if (Grows(child))
            childEnd = placed->bottom() + 1;
        else if (qobject_cast<const QGroupBox *>(child))
            if (const std::optional<int> inner = GrowingListsEnd(child))
                childEnd = placed->top() + *inner;
        if (childEnd)
            end = end ? std::min(*end, *childEnd) : *childEnd;
    }
    return end;
}

// Gives the lists that grow inside `container` `extra` pixels of height: the panels that hold them
// grow too, a panel reaching below the lists' end grows with them, and whatever lies below that
// end moves down. Everything else keeps its designed place; with no extra height, everything is
// where it was designed.
void Stretch(QWidget *container, int extra, std::optional<int> inheritedEnd)
{
    const std::optional<int> own = GrowingListsEnd(container);
    const std::optional<int> end = own ? own : inheritedEnd;
    for (QWidget *child : Placed(container)) {
        const std::optional<QRect> placed = PlacedPixels(child);
        if (!placed)
            continue;
        QRect rect = *placed;
        const bool panel = qobject_cast<QGroupBox *>(child) != nullptr;
        if (Grows(child) && !child->isHidden()) {
            rect.setHeight(rect.height() + extra);
        } else if (end && rect.top() >= *end) {
            rect.translate(0, extra);
            if (panel)
                Stretch(child, 0, std::nullopt);
        } else if (panel && end && rect.bottom() + 1 > *end && !child->isHidden()) {
            rect.setHeight(rect.height() + extra);
            Stretch(child, extra, *end - rect.top());
        } else if (panel) {
            Stretch(child, 0, std::nullopt);
        }
        if (child->geometry() != rect)
            child->setGeometry(rect);
    }
}

QMargins OwnFrame(const QWidget *window)
{
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// Scrolls so that content low..high is in a view `span` long, moving as little as it can; where
// it is longer than the view, its start is shown.
void Reveal(QScrollBar *bar, int low, int high, int span)
{
    if (high - low > span) {
        bar->setValue(low);
        return;
    }
    int value = bar->value();
    value = std::max(value, high - span);
    value = std::min(value, low);
    bar->setValue(value);
}

// How far what shows of `container` reaches (at `offset` in the canvas), as designed, with a
// margin right of and below it.
QSize ShownExtent(const QWidget *container, QPoint offset, int margin)
{
    QSize shown(0, 0);
    for (const QWidget *child : Placed(container)) {
        if (child->isHidden())
            continue;
        const QRect rect = PlacedPixels(child).value_or(child->geometry()).translated(offset);
        if (ShowsNothingOwn(child)) {
            shown = shown.expandedTo(ShownExtent(child, rect.topLeft(), margin));
            continue;
        }
        shown = shown.expandedTo(QSize(rect.right() + 1 + std::clamp(rect.left(), 0, margin),
                                       rect.bottom() + 1 + std::clamp(rect.top(), 0, margin)));
    }
    return shown;
}

} // namespace

bool ShowsNothingOwn(const QWidget *widget)
{
    const auto *box = qobject_cast<const QGroupBox *>(widget);
    return box && box->isFlat() && box->title().isEmpty();
}

QSize FittedWindowSize(QSize designed, QSize shown, QSize room, int bar)
{
    if (designed.width() <= room.width() && designed.height() <= room.height())
        return designed;
    bool scrollX = shown.width() > room.width();
    bool scrollY = shown.height() > room.height();
    // A scroll bar in one direction takes room from the other.
    if (scrollX && !scrollY)
        scrollY = shown.height() + bar > room.height();
    if (scrollY && !scrollX)
        scrollX = shown.width() + bar > room.width();
    return {scrollX ? room.width() : shown.width() + (scrollY ? bar : 0),
            scrollY ? room.height() : shown.height() + (scrollX ? bar : 0)};
}

void GrowsWithWindow(QWidget *list)
{
    list->setProperty(kGrowsProperty, true);
}

void SeenFirst(QWidget *control)
{
    QList<QPointer<QWidget>> &controls = SeenFirstControls();
    controls.removeIf([](const QPointer<QWidget> &gone) { return gone.isNull(); });
    controls.append(control);
}

void WindowCanvas::SetExpectedFrame(QMargins frame)
{
    g_expectedFrame = frame;
}

WindowCanvas::WindowCanvas(QWidget *window, const QString &canvasName)
    : QScrollArea(window), m_window(window), m_canvas(new QWidget)
{
    setObjectName(canvasName + "Scroll");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    m_canvas->setObjectName(canvasName);
    setWidget(m_canvas);
    m_designed = m_canvas->size();
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(this);
    m_canvas->installEventFilter(this);
    viewport()->installEventFilter(this);
    window->installEventFilter(this);
}

QSize WindowCanvas::ShownSize() const
{
    QSize shown = ShownExtent(m_canvas, QPoint(0, 0), Twips(kShownMargin));
    return shown.isEmpty() ? m_designed : shown.boundedTo(m_designed);
}

QMargins WindowCanvas::Frame() const
{
    if (m_window->isVisible()) {
        const QMargins own = OwnFrame(m_window);
        if (!own.isNull()) {
            g_expectedFrame = own;
            return own;
        }
    }
    return g_expectedFrame;
}

void WindowCanvas::TakeDesignedSize()
{
    if (const std::optional<QRect> placed = PlacedPixels(m_canvas))
        m_designed = placed->size();
}

void WindowCanvas::FitWindow()
{
    TakeDesignedSize();
    m_shownAtFit = ShownSize();
    const QScreen *screen = m_window->screen();
    if (!screen) {
        m_window->resize(m_designed);
        return;
    }
    m_fitted = true;
    m_frameUsed = Frame();
    const QSize available = screen->availableGeometry().size();
    const QSize room(available.width() - m_frameUsed.left() - m_frameUsed.right(),
                     available.height() - m_frameUsed.top() - m_frameUsed.bottom());
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    m_window->resize(FittedWindowSize(m_designed, m_shownAtFit, room, bar));
    KeepOnScreen();
    Arrange();
    RevealFirstControls();
}

void WindowCanvas::KeepOnScreen()
{
    if (!m_window->isVisible() || OwnFrame(m_window).isNull())
        return;
    const QRect available = m_window->screen()->availableGeometry();
    const QRect outer = m_window->frameGeometry();
    const QSize size = m_window->size().grownBy(m_frameUsed);
    const int x = std::clamp(outer.left(), available.left(),
                             std::max(available.left(), available.right() + 1 - size.width()));
    const int y = std::clamp(outer.top(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - size.height()));
    if (x != outer.left() || y != outer.top())
        m_window->move(x, y);
}

void WindowCanvas::Arrange()
{
    // Nothing to arrange before the window is first fitted to its screen.
    if (m_arranging || !m_fitted)
        return;
    // A window as large as what it shows follows it when more or less shows (fitting arranges).
    if (ShownSize() != m_shownAtFit) {
        FitWindow();
        return;
    }
    m_arranging = true;
    // What shows can change deep inside the panels that show nothing of their own.
    WatchShown(m_canvas);
    // Scroll bars that come or go change the viewport: a few rounds settle it.
    for (int round = 0; round < 3; ++round) {
        const QSize view = viewport()->size();
        const QSize &shown = m_shownAtFit; // what shows is what showed at the fit (checked above)
        const int grow = std::max(0, view.height() - m_designed.height());
        const QSize canvas = view.expandedTo(shown);
        if (m_canvas->size() != canvas)
            m_canvas->resize(canvas);
        if (grow > 0 || m_grownBy > 0) {
            Stretch(m_canvas, grow, std::nullopt);
            m_grownBy = grow;
            if (grow > 0)
                WatchPanels(m_canvas);
        }
        if (viewport()->size() == view)
            break;
    }
    m_arranging = false;
}

void WindowCanvas::WatchShown(QWidget *container)
{
    for (QWidget *child : Placed(container)) {
        child->installEventFilter(this);
        if (ShowsNothingOwn(child))
            WatchShown(child);
    }
}

void WindowCanvas::WatchPanels(QWidget *container)
{
    for (QWidget *child : Placed(container)) {
        if (qobject_cast<QGroupBox *>(child)) {
            child->installEventFilter(this);
            WatchPanels(child);
        } else if (Grows(child)) {
            child->installEventFilter(this);
        }
    }
}

void WindowCanvas::Later(bool &posted, std::function<void()> step)
{
    if (posted)
        return;
    posted = true;
    QTimer::singleShot(0, this, [&posted, step = std::move(step)] {
        posted = false;
        step();
    });
}

void WindowCanvas::RevealFirstControls()
{
    QRect wanted;
    for (const QPointer<QWidget> &control : std::as_const(SeenFirstControls())) {
        if (control && m_canvas->isAncestorOf(control) && control->isVisibleTo(m_canvas))
            wanted |= QRect(control->mapTo(m_canvas, QPoint(0, 0)), control->size());
    }
    if (wanted.isNull())
        return;
    const QSize view = viewport()->size();
    Reveal(verticalScrollBar(), wanted.top(), wanted.bottom() + 1, view.height());
    Reveal(horizontalScrollBar(), wanted.left(), wanted.right() + 1, view.width());
}

bool WindowCanvas::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_canvas) {
        // The window's layout gives the canvas a new designed size, in several steps: the window
        // is fitted once the layout is done (the canvas also gets the sizes this class gives it,
        // which are not designed ones).
        if (type == QEvent::Resize && !m_arranging)
            Later(m_fitPosted, [this] { FitWindow(); });
        else if (type == QEvent::ChildAdded)
            if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                child->installEventFilter(this);
    } else if (watched == viewport()) {
        if (type == QEvent::Resize)
            Arrange();
    } else if (watched == m_window) {
        // When it is shown, its screen is known; when the window manager reports the frame, the
        // window is fitted again with it.
        if (type == QEvent::Show || (type == QEvent::Move && Frame() != m_frameUsed))
            FitWindow();
    } else if (!m_arranging &&
               (type == QEvent::ShowToParent || type == QEvent::HideToParent ||
                type == QEvent::ChildAdded || type == QEvent::Move || type == QEvent::Resize)) {
        // A panel shown, hidden, built or placed again: what shows, or where the grown lists
        // end, may have changed.
        Later(m_arrangePosted, [this] { Arrange(); });
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace netvora
