#pragma once
// Device selection in the simple view: a pick in the family list runs down the chain of lists to
// the found-device list, loads the device settings and, after the password check, the simple
// fields; the model text is shown as its series name.

#include "ui/on_demand.h"

#include <QObject>

class QComboBox;

namespace netvora {

class AdvancedPanel;
class DetailsListing;
class ListPick;
class SimpleContainer;
struct RunState;
struct ToolState;
struct RunModeSettings;

constexpr const char *kPasswordRequestText =
    "Please enter password authentication to query a device!";

class NetworkSettings;

class DeviceSelection : public QObject
{
    Q_OBJECT
public:
    DeviceSelection(RunState &run, const ToolState &state, const RunModeSettings &runMode,
                    OnDemand<AdvancedPanel> &advanced, SimpleContainer &simple,
                    DetailsListing &details, NetworkSettings &settings, QObject *parent = nullptr);

    // Selects row `row` of List6 and runs the device selection, also when already selected.
    void selectDevice(int row);
    // Selects item `index` of a device list box and runs its selection handling.
    void selectInCombo(QComboBox *combo, int index);

signals:
    // The status line is about to show `request`, asking for the password of the picked device.
    void passwordRequested(const QString &request);
    // The picked device's settings filled the simple fields.
    void fieldsFilled();
    // The selected device asks for the super user password ("Authentication"), or no longer
    // does: its stored password is not what the field holds, or it has one of its own that Save
    // asks for again. Never with "SkipPassword" 1.
    void authenticationNeeded(bool needed);

private:
    void List7Selected(bool again);
    void familyComboSelected(QComboBox *source);
    void Combo4Selected();
    void deviceSelected();
    void passwordCompleted();

    RunState &m_run;
    const ToolState &m_state;
    const RunModeSettings &m_runMode;
    OnDemand<AdvancedPanel> &m_advanced;
    SimpleContainer &m_simple;
    DetailsListing &m_details;
    NetworkSettings &m_settings;     // shows the device settings panel's values
    ListPick *m_list6Pick = nullptr; // made with the Simple 1 list
    // The last selection stopped at the password check: the simple fields wait for the password.
    bool m_waitingForPassword = false;
};

} // namespace netvora
