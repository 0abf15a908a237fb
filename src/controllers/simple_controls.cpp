/*
 * Enables or disables the Simple 2 toolbar, the device lists and the configuration frame together.
 */
#include "controllers/simple_controls.h"

#include "ui/simple_panels.h"

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

namespace netvora {

void SetSimpleToolbarEnabled(Simple2Panel &panel, bool enabled, bool saveEnabled)
{
    // Command34[6] is left as it is.
    for (int i : {1, 0, 3, 4, 5})
        panel.Command34[static_cast<std::size_t>(i)]->setEnabled(enabled);
    // Save needs both flags, so disabling the toolbar always disables Save.
    panel.Command34[2]->setEnabled(enabled && saveEnabled);
}

void SetSimpleControlsEnabled(Simple2Panel &panel, bool enabled)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{panel.Combo4, panel.Combo5, panel.Combo6, panel.List7})
        w->setEnabled(enabled);
    // Passing true makes enabling the controls give Save back as well.
    SetSimpleToolbarEnabled(panel, enabled, true);
    panel.Frame22->setEnabled(enabled);
}

} // namespace netvora
