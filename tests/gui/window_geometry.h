#pragma once
// What a person sees of a window, checked from the widgets' actual geometry: every showing
// control inside the window's content, nothing over anything else, every caption whole, and
// every button the one that a click on its centre reaches.

#include "ui/window_canvas.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

namespace geometry_check {

using netvora::ShowsNothingOwn;

inline QString Name(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
}

// A control or label: something a person reads or uses, whose inner widgets are its own.
inline bool IsLeaf(const QWidget *w)
{
    if (qobject_cast<const QGroupBox *>(w))
        return false;
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLabel *>(w) ||
        qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
        qobject_cast<const QAbstractScrollArea *>(w))
        return true;
    const auto *frame = qobject_cast<const QFrame *>(w);
    return frame && (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine);
}

struct Box
{
    const QWidget *widget;
    QRect rect; // in the content's coordinates
    QString what;
};

// The title of a group box, as the style draws it (empty for an untitled box).
inline QRect GroupTitleRect(const QGroupBox *box)
{
    if (box->title().isEmpty())
        return {};
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isFlat())
        option.features |= QStyleOptionFrame::Flat;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                        box);
}

// Extra width a push button needs around its text, as the style measures it.
inline int PushButtonPadding(const QPushButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = QStringLiteral("x");
    const int wide = 400; // beyond any minimum width the style imposes
    const QSize padded = button->style()->sizeFromContents(
        QStyle::CT_PushButton, &option, QSize(wide, button->fontMetrics().height()), button);
    return padded.width() - wide;
}

inline void CheckCaption(const QWidget *w, QStringList &faults)
{
    const QFontMetrics fm = w->fontMetrics();
    auto fault = [&](const QString &text, int needed, int has) {
        faults << QStringLiteral("caption of %1 cut: \"%2\" needs %3 px, has %4")
                      .arg(Name(w), text)
                      .arg(needed)
                      .arg(has);
    };
    if (const auto *button = qobject_cast<const QPushButton *>(w)) {
        const QString text = button->text();
        if (text.isEmpty())
            return;
        const int needed = fm.horizontalAdvance(text) + PushButtonPadding(button);
        if (needed > w->width())
            fault(text, needed, w->width());
        if (fm.height() > w->height())
            fault(text, fm.height(), w->height());
    } else if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w)) {
        const auto *button = static_cast<const QAbstractButton *>(w);
        const QSize needed = button->sizeHint(); // indicator, spacing and text
        if (needed.width() > w->width())
            fault(button->text(), needed.width(), w->width());
        if (fm.height() > w->height())
            fault(button->text(), fm.height(), w->height());
    } else if (const auto *label = qobject_cast<const QLabel *>(w)) {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return;
        const QRect contents = label->contentsRect();
        const int needed = fm.horizontalAdvance(label->text());
        if (needed > contents.width())
            fault(label->text(), needed, contents.width());
        if (fm.height() > contents.height())
            fault(label->text(), fm.height(), contents.height());
    } else if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)) {
        const int needed = w->minimumSizeHint().height();
        if (needed > w->height())
            faults << QStringLiteral("%1 too low for its text: needs %2 px, has %3")
                          .arg(Name(w))
                          .arg(needed)
                          .arg(w->height());
    } else if (const auto *box = qobject_cast<const QGroupBox *>(w)) {
        if (box->title().isEmpty())
            return;
        const int needed = box->minimumSizeHint().width();
        if (needed > w->width())
            fault(box->title(), needed, w->width());
    }
}

inline void Collect(const QWidget *content, const QWidget *w, QList<Box> &boxes)
{
    for (const QObject *child : w->children()) {
        const auto *widget = qobject_cast<const QWidget *>(child);
        if (!widget || widget->isWindow() || !widget->isVisibleTo(content))
            continue;
        const QRect rect(widget->mapTo(content, QPoint(0, 0)), widget->size());
        boxes.append({widget, rect, Name(widget)});
        if (const auto *box = qobject_cast<const QGroupBox *>(widget)) {
            const QRect title = GroupTitleRect(box);
            if (!title.isEmpty())
                boxes.append({widget, title.translated(rect.topLeft()),
                              QStringLiteral("title of %1").arg(Name(widget))});
        }
        if (!IsLeaf(widget))
            Collect(content, widget, boxes);
    }
}

inline bool IsAncestor(const QWidget *ancestor, const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

// The faults of the window's content `content` (the window itself, or the widget of its scroll
// area): a list of texts, empty when a person sees everything whole.
inline QStringList Faults(const QWidget *content)
{
    QStringList faults;
    QList<Box> boxes;
    Collect(content, content, boxes);
    const QRect area = content->rect();
    for (const Box &box : boxes) {
        const bool isTitle = box.what.startsWith(QLatin1String("title of "));
        if (isTitle)
            continue;
        // A panel that shows nothing of its own may reach beyond what the window shows.
        if (!area.contains(box.rect) && !ShowsNothingOwn(box.widget))
            faults << QStringLiteral("%1 %2 lies outside the window's content %3")
                          .arg(box.what)
                          .arg(QString("(%1,%2 %3x%4)")
                                   .arg(box.rect.x())
                                   .arg(box.rect.y())
                                   .arg(box.rect.width())
                                   .arg(box.rect.height()))
                          .arg(QString("%1x%2").arg(area.width()).arg(area.height()));
        // Clipped by a panel it sits in.
        const QWidget *parent = box.widget->parentWidget();
        if (parent && parent != content) {
            const QRect parentRect(parent->mapTo(content, QPoint(0, 0)), parent->size());
            if (!parentRect.contains(box.rect))
                faults << QStringLiteral("%1 is cut by its panel %2").arg(box.what, Name(parent));
        }
        CheckCaption(box.widget, faults);
    }
    for (int i = 0; i < boxes.size(); ++i) {
        for (int j = i + 1; j < boxes.size(); ++j) {
            const Box &a = boxes[i];
            const Box &b = boxes[j];
            if (a.widget == b.widget || IsAncestor(a.widget, b.widget) ||
                IsAncestor(b.widget, a.widget))
                continue;
            if (a.rect.intersects(b.rect))
                faults << QStringLiteral("%1 overlaps %2").arg(a.what, b.what);
        }
    }
    // A click on a button's centre reaches that button.
    for (const Box &box : boxes) {
        const auto *button = qobject_cast<const QAbstractButton *>(box.widget);
        if (!button || box.what.startsWith(QLatin1String("title of ")))
            continue;
        const QWidget *hit = content->childAt(box.rect.center());
        if (hit != button)
            faults << QStringLiteral("a click on the centre of %1 reaches %2")
                          .arg(box.what, hit ? Name(hit) : QStringLiteral("nothing"));
    }
    return faults;
}

// The scrolled content of a window, or the window itself when it does not scroll.
inline const QWidget *Content(const QWidget *window)
{
    const auto *scroll = window->findChild<const QScrollArea *>();
    return scroll && scroll->widget() ? scroll->widget() : window;
}

// How far what shows inside `container` reaches, in the coordinates its `offset` is in.
inline QSize ShownExtent(const QWidget *container, QPoint offset)
{
    QSize shown(0, 0);
    for (const QObject *child : container->children()) {
        const auto *widget = qobject_cast<const QWidget *>(child);
        if (!widget || widget->isWindow() || widget->isHidden())
            continue;
        const QRect rect = widget->geometry().translated(offset);
        if (ShowsNothingOwn(widget))
            shown = shown.expandedTo(ShownExtent(widget, rect.topLeft()));
        else
            shown = shown.expandedTo(QSize(rect.right() + 1, rect.bottom() + 1));
    }
    return shown;
}

// Faults of the window as a whole: its size on the screen, and content that cannot be reached.
inline QStringList WindowFaults(const QWidget *window, const QRect &available)
{
    QStringList faults;
    if (window->width() > available.width() || window->height() > available.height())
        faults << QStringLiteral("the window (%1x%2) exceeds the screen (%3x%4)")
                      .arg(window->width())
                      .arg(window->height())
                      .arg(available.width())
                      .arg(available.height());
    const auto *scroll = window->findChild<const QScrollArea *>();
    const QWidget *content = Content(window);
    if (!scroll) {
        if (content->width() > window->width() || content->height() > window->height())
            faults << QStringLiteral("the content exceeds the window");
        return faults;
    }
    const QSize viewport = scroll->viewport()->size();
    const int hiddenX = content->width() - viewport.width();
    const int hiddenY = content->height() - viewport.height();
    if (hiddenX > 0 && scroll->horizontalScrollBar()->maximum() < hiddenX)
        faults << QStringLiteral("%1 px of the content's width cannot be scrolled to").arg(hiddenX);
    if (hiddenY > 0 && scroll->verticalScrollBar()->maximum() < hiddenY)
        faults
            << QStringLiteral("%1 px of the content's height cannot be scrolled to").arg(hiddenY);
    // What scrolls is content: never more than a margin of empty space below or beside it.
    const QSize shown = ShownExtent(content, QPoint(0, 0));
    // It scrolls only when what it shows, with a margin, does not fit the screen.
    const int margin = content->fontMetrics().height(); // about the panels' margin
    if ((hiddenX > 0 || hiddenY > 0) && shown.width() + margin <= available.width() &&
        shown.height() + margin <= available.height())
        faults << QStringLiteral("the window scrolls, though the %1x%2 px it shows fit the screen")
                      .arg(shown.width())
                      .arg(shown.height());
    if (hiddenY > 0 && content->height() - shown.height() > margin)
        faults << QStringLiteral("the window scrolls over %1 px of empty space below its content")
                      .arg(content->height() - shown.height());
    if (hiddenX > 0 && content->width() - shown.width() > margin)
        faults << QStringLiteral("the window scrolls over %1 px of empty space beside its content")
                      .arg(content->width() - shown.width());
    return faults;
}

} // namespace geometry_check
