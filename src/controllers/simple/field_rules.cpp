#include "controllers/simple/field_rules.h"

#include "controllers/simple/save_workflow.h"
#include "ui/controls.h"
#include "ui/simple_panels.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace netvora {

FieldRules::FieldRules(Simple2Panel &panel, QObject *parent) : QObject(parent), m_panel(panel)
{
    m_panel.Text12[5]->installEventFilter(this);
    m_panel.Text12[0]->installEventFilter(this);
}

bool FieldRules::confirmationMatches()
{
    QLabel *caption = m_panel.Label53[5];
    if (m_panel.Text12[5]->text() == m_panel.Text12[4]->text()) {
        SetForeColour(caption, kColourBlack);
        return true;
    }
    SetForeColour(caption, kColourRed);
    m_reporting = true; // the box takes the focus: that is not the user leaving the field
    ShowPlainMessage(m_panel.window(), kInvalidConfirmText);
    m_reporting = false;
    return false;
}

bool FieldRules::movedToAnotherField(const QFocusEvent &event) const
{
    // Switching to another application, a context menu or a box of the tool's own takes the
    // focus away from the window, not to another of its fields.
    if (event.reason() == Qt::ActiveWindowFocusReason || event.reason() == Qt::PopupFocusReason)
        return false;
    const QWidget *next = QApplication::focusWidget();
    return next && next != m_panel.Text12[5] && next->window() == m_panel.window();
}

bool FieldRules::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FocusOut || m_reporting)
        return false;
    if (watched == m_panel.Text12[5] && movedToAnotherField(*static_cast<QFocusEvent *>(event)) &&
        !confirmationMatches()) {
        // The focus stays in the confirmation field until the two agree.
        QTimer::singleShot(0, m_panel.Text12[5],
                           [field = m_panel.Text12[5]] { field->setFocus(); });
    } else if (watched == m_panel.Text12[0]) {
        m_panel.Command34[1]->setEnabled(true);
    }
    return false;
}

} // namespace netvora
