#pragma once
// A pick in a list runs its handler once: a changed selection (click, keyboard or code) runs it,
// and so does a click on the row that is already selected, as the devices' lists expect.

#include <QObject>
#include <functional>

class QListWidget;

namespace netvora {

class ListPick : public QObject
{
public:
    // Lives as long as the list (it becomes the list's child). A click on the row already
    // selected runs `again` where given, else `handler`.
    ListPick(QListWidget *list, std::function<void()> handler, std::function<void()> again = {});

    // Selects the row from code and runs the handler, also when the row was already selected.
    void select(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QListWidget *m_list;
    std::function<void()> m_handler;
    std::function<void()> m_again;
    bool m_ranDuringPress = false;
};

} // namespace netvora
