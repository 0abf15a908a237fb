#pragma once
// The Simple 2 view's controls that a search or a save takes away while it runs and gives back
// when it ends: the device lists, the toolbar and the configuration frame.

namespace netvora {

class Simple2Panel;

// The toolbar Command34(0..5); saveEnabled: "Save" (Command34(2)) too, where a search found a
// device of the run's family to save to.
void SetSimpleToolbarEnabled(Simple2Panel &panel, bool enabled, bool saveEnabled);
// The device lists (Combo4, Combo5, Combo6, List7), the whole toolbar and the "Configuration"
// frame.
void SetSimpleControlsEnabled(Simple2Panel &panel, bool enabled);

} // namespace netvora
