#pragma once
// Answers the modal boxes a window raises during a test: records each box's title (also as a
// desktop shows it), text and icon, and presses the chosen button.

#include "support/shown_title.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

namespace netvora::test {

struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QString shownTitle;
};

class ModalAnswerer : public QObject
{
public:
    // Answers every box with `button` (QMessageBox::Ok or QMessageBox::Cancel) until destroyed.
    explicit ModalAnswerer(QMessageBox::StandardButton button = QMessageBox::Ok) : m_button(button)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Answer(); });
        m_timer.start(20);
    }

    void SetAnswer(QMessageBox::StandardButton button) { m_button = button; }
    QList<SeenBox> boxes;

private:
    void Answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxes.append({box->windowTitle(), box->text(), box->icon(), ShownTitle(*box)});
        QAbstractButton *button = box->button(m_button);
        if (!button)
            button = box->button(QMessageBox::Ok);
        button->click();
    }

    QMessageBox::StandardButton m_button;
    QTimer m_timer;
};

} // namespace netvora::test
