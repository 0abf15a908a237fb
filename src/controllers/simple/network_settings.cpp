#include "controllers/simple/network_settings.h"

#include "controllers/advanced/parameter_editor.h"
#include "controllers/discovery/search_target.h"
#include "controllers/discovery/update_commands.h"
#include "controllers/latin1.h"
#include "core/devices/simple_setup.h"
#include "core/settings/settings_file.h"
#include "state/tool_state.h"
#include "ui/advanced_panel.h"
#include "ui/controls.h"
#include "ui/simple_panels.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace netvora {

NetworkSettings::NetworkSettings(const Parts &parts, QObject *parent) : QObject(parent), m_(parts)
{
    DeviceSettingsPanel &panel = *m_.simple.Frame19->Frame13;
    connect(panel.Command21, &QPushButton::clicked, this, &NetworkSettings::Update);
    connect(panel.Command22, &QPushButton::clicked, this, &NetworkSettings::Default);
}

void NetworkSettings::Update()
{
    Simple1Panel &simple1 = *m_.simple.Frame19;
    QLabel *status = m_.simple.Frame20->Label54[1];
    const auto &text6 = simple1.Text6;
    const DeviceSettingsFields fields{ToLatin1(text6[0]->text()),  ToLatin1(text6[1]->text()),
                                      ToLatin1(text6[2]->text()),  ToLatin1(text6[3]->text()),
                                      ToLatin1(text6[6]->text()),  ToLatin1(text6[7]->text()),
                                      ToLatin1(text6[9]->text()),  ToLatin1(text6[10]->text()),
                                      ToLatin1(simple1.Frame13->Combo2->currentText())};
    if (!ValidateNetworkSettings(fields.ipAddress, fields.subnet, fields.gateway)) {
        simple1.Label44->setText(Latin1(kInvalidNetworkSettingsMessage));
        SetForeColour(status, kColourRed);
        status->setText(Latin1(kInvalidNetworkSettingsMessage));
        Finish();
        return;
    }

    std::vector<std::string> parameters;
    const QListWidget *values = m_.advanced.Frame1->List5;
    for (int row = 0; row < values->count(); ++row)
        parameters.push_back(ToLatin1(values->item(row)->text()));
    const std::vector<ParameterEdit> edits = PlanParameterEdits(fields, parameters);
    for (const ParameterEdit &edit : edits) {
        if (!m_.editor.EditRow(edit.position, Latin1(edit.text))) {
            // The editor refused a value: nothing is sent; its reason is in the status line.
            SetForeColour(status, kColourRed);
            status->setText(m_.advanced.Label1->text());
            Finish();
            return;
        }
    }
    if (edits.empty()) {
        simple1.Label44->setText(Latin1(kNoChangeMessage));
        SetForeColour(status, kColourBlack);
        status->setText(Latin1(kNoChangeMessage));
        Finish();
        return;
    }

    simple1.Label44->setText(Latin1(kUpdatingMessage));
    SetForeColour(status, kColourBlack);
    status->setText(Latin1(kUpdatingMessage));
    simple1.Label44->setProperty(kCycleModeTag, kUpdateMode);
    for (QWidget *w : std::initializer_list<QWidget *>{simple1.Frame15, simple1.Command10,
                                                       simple1.Frame13->Command21, simple1.List6,
                                                       simple1.Frame13})
        w->setEnabled(false);
    m_.timer3.start();
    m_.update.Update(); // the update cycle's watch gives the controls back when it ends
}

void NetworkSettings::Finish()
{
    m_.simple.Frame19->Label44->setProperty(kCycleModeTag, kSearchMode);
    m_.target.EnableSimpleControls();
}

void NetworkSettings::Default()
{
    const DefaultDeviceSetting defaults = SettingsFile(m_.settingsPath.toStdString())
                                              .ReadDefaultDeviceSetting();
    Simple1Panel &simple1 = *m_.simple.Frame19;
    simple1.Frame13->Combo2->setCurrentIndex(defaults.DhcpEnabled() ? 0 : 1);
    simple1.Text6[0]->setText(Latin1(defaults.ip));
    simple1.Text6[1]->setText(Latin1(defaults.subnet));
    simple1.Text6[2]->setText(Latin1(defaults.gateway));
    simple1.Text6[3]->setText(Latin1(defaults.password));
    simple1.Text6[6]->setText(simple1.Text6[3]->text());
}

} // namespace netvora
