#include "ui/covering_panel.h"

#include <QEvent>
#include <QWidget>

namespace netvora {

CoveringPanel::CoveringPanel(QWidget *panel, const QWidgetList &covered)
    : QObject(panel), m_panel(panel), m_covered(covered)
{
    // Explicit show and hide, also while a container is hidden (a view switch), arrive as
    // ShowToParent and HideToParent.
    m_panel->installEventFilter(this);
    for (QWidget *widget : m_covered)
        widget->installEventFilter(this);
    Apply();
}

bool CoveringPanel::Covering() const
{
    return !m_panel->isHidden();
}

void CoveringPanel::Apply()
{
    for (QWidget *widget : m_covered)
        widget->setHidden(Covering());
}

bool CoveringPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        Apply();
    } else if (watched != m_panel && event->type() == QEvent::ShowToParent && Covering()) {
        // Shown from code while covered (the editor shows "Set Value" when it prepares a value):
        // it stays under the panel, out of sight.
        static_cast<QWidget *>(watched)->hide();
    }
    return false;
}

} // namespace netvora
