#include "controllers/shell/tab_order.h"

#include "ui/advanced_panel.h"
#include "ui/simple_panels.h"

#include <QWidget>
#include <algorithm>
#include <vector>

namespace netvora {
namespace {

// Pixels by which two neighbours may overlap and still be read one after the other (the edges of
// controls placed edge to edge round to whole pixels).
constexpr int kOverlapSlack = 2; // pixels

bool TakesTab(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy();
}

bool HoldsControls(const QWidget *widget)
{
    if (TakesTab(widget))
        return true;
    const auto children = widget->findChildren<QWidget *>();
    return std::any_of(children.begin(), children.end(),
                       [](const QWidget *child) { return !child->isWindow() && TakesTab(child); });
}

using Widgets = std::vector<QWidget *>;

void Order(Widgets &widgets);

// Reads the widgets in parts where a gap runs straight across them: bands from top to bottom
// (across), or columns from left to right (down); each part is read the same way in turn.
bool CutInto(Widgets &widgets, bool bands)
{
    const auto start = [bands](const QWidget *w) {
        return bands ? w->geometry().top() : w->geometry().left();
    };
    const auto end = [bands](const QWidget *w) {
        const QRect at = w->geometry();
        return bands ? at.y() + at.height() : at.x() + at.width();
    };
    std::stable_sort(widgets.begin(), widgets.end(),
                     [&start](const QWidget *a, const QWidget *b) { return start(a) < start(b); });
    std::vector<Widgets> parts(1);
    int reach = end(widgets.front());
    for (QWidget *widget : widgets) {
        if (!parts.back().empty() && start(widget) >= reach - kOverlapSlack)
            parts.emplace_back();
        parts.back().push_back(widget);
        reach = std::max(reach, end(widget));
    }
    if (parts.size() == 1)
        return false;
    widgets.clear();
    for (Widgets &part : parts) {
        Order(part);
        widgets.insert(widgets.end(), part.begin(), part.end());
    }
    return true;
}

// Widgets that lie over one another: rows by their top edges (a widget whose top lies within
// the upper half of the lower of the two joins the row), left to right in a row.
void OrderOverlapping(Widgets &widgets)
{
    std::stable_sort(widgets.begin(), widgets.end(), [](const QWidget *a, const QWidget *b) {
        return a->geometry().top() < b->geometry().top();
    });
    for (auto row = widgets.begin(); row != widgets.end();) {
        const QRect first = (*row)->geometry();
        const auto end = std::find_if(row + 1, widgets.end(), [&first](const QWidget *widget) {
            const QRect at = widget->geometry();
            return at.top() - first.top() >= std::max(std::min(first.height(), at.height()) / 2, 1);
        });
        std::stable_sort(row, end, [](const QWidget *a, const QWidget *b) {
            return a->geometry().left() < b->geometry().left();
        });
        row = end;
    }
}

void Order(Widgets &widgets)
{
    if (widgets.size() < 2)
        return;
    if (!CutInto(widgets, true) && !CutInto(widgets, false))
        OrderOverlapping(widgets);
}

void Collect(QWidget *container, QWidgetList &controls)
{
    Widgets children;
    for (QObject *object : container->children()) {
        auto *widget = qobject_cast<QWidget *>(object);
        if (widget && !widget->isWindow() && HoldsControls(widget))
            children.push_back(widget);
    }
    Order(children);
    for (QWidget *widget : children) {
        if (TakesTab(widget))
            controls.append(widget);
        else
            Collect(widget, controls);
    }
}

} // namespace

QWidgetList ControlsInReadingOrder(QWidget *container)
{
    QWidgetList controls;
    Collect(container, controls);
    return controls;
}

void ArrangeTabOrder(QWidget *container)
{
    const QWidgetList controls = ControlsInReadingOrder(container);
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

TabOrder::TabOrder(const Parts &parts, QObject *parent) : QObject(parent), m_(parts)
{
    // A panel built later joins the window at the end of the order: it is put in its place once
    // it is placed and shown.
    const auto later = [this] {
        QMetaObject::invokeMethod(this, &TabOrder::arrange, Qt::QueuedConnection);
    };
    m_.advanced.WhenBuilt(this, [this, later](AdvancedPanel &advanced) {
        later();
        advanced.Frame10.WhenBuilt(this, [later](MorePanel &) { later(); });
        advanced.Frame1->Frame11.WhenBuilt(this, [later](RawBytesPanel &) { later(); });
    });
    m_.misc.WhenBuilt(this, [later](MiscPanel &) { later(); });
    m_.simple.Frame19.WhenBuilt(this, [this, later](Simple1Panel &simple1) {
        later();
        simple1.Frame18.WhenBuilt(this, [later](SerialComposerPanel &) { later(); });
    });
}

void TabOrder::arrange()
{
    ArrangeTabOrder(&m_.canvas);
}

} // namespace netvora
