/*
 * Runs a list's handler once per pick: a row change runs it and sets m_ranDuringPress, a mouse
 * press on the viewport clears it, so itemClicked runs again, or the handler, only when the click
 * changed no row.
 */
#include "controllers/list_pick.h"

#include <QEvent>
#include <QListWidget>

namespace netvora {

ListPick::ListPick(QListWidget *list, std::function<void()> handler, std::function<void()> again)
    : QObject(list), m_list(list), m_handler(std::move(handler)), m_again(std::move(again))
{
    connect(list, &QListWidget::currentRowChanged, this, [this] {
        m_ranDuringPress = true;
        m_handler();
    });
    connect(list, &QListWidget::itemClicked, this, [this] {
        if (!m_ranDuringPress)
            (m_again ? m_again : m_handler)();
    });
    list->viewport()->installEventFilter(this);
}

void ListPick::select(int row)
{
    // On the same row, setCurrentRow would emit no change.
    if (m_list->currentRow() == row)
        m_handler();
    else
        m_list->setCurrentRow(row);
}

bool ListPick::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        m_ranDuringPress = false; // a press starts a new pick
    return false;
}

} // namespace netvora
