/*
 * Drives the simple view's device pick as a chain of lists: a List7 selection sets the same row in
 * the current family's box (Combo5 or Combo6), that box's text is looked up in Combo4, and
 * Combo4's index selects the same row of the Simple 1 list List6, whose pick runs deviceSelected.
 * deviceSelected finds the picked MAC among the found devices, fills the settings panel and,
 * unless the password check stops it, the simple fields. m_waitingForPassword carries that check
 * from deviceSelected to passwordCompleted, which runs the selection again once the password field
 * is finished.
 */
#include "controllers/simple/device_selection.h"

#include "controllers/advanced/details_listing.h"
#include "controllers/list_pick.h"
#include "controllers/simple/network_settings.h"
#include "core/devices/device_families.h"
#include "core/devices/simple_setup.h"
#include "core/settings/settings_file.h"
#include "engine/latin1.h"
#include "engine/run_state.h"
#include "engine/tool_state.h"
#include "ui/advanced_panel.h"
#include "ui/controls.h"
#include "ui/simple_panels.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

namespace netvora {
namespace {

// Parameter-list rows the device settings are loaded from.

} // namespace

DeviceSelection::DeviceSelection(RunState &run, const ToolState &state,
                                 const RunModeSettings &runMode, OnDemand<AdvancedPanel> &advanced,
                                 SimpleContainer &simple, DetailsListing &details,
                                 NetworkSettings &settings, QObject *parent)
    : QObject(parent), m_run(run), m_state(state), m_runMode(runMode), m_advanced(advanced),
      m_simple(simple), m_details(details), m_settings(settings)
{
    Simple2Panel &panel = *m_simple.Frame20;
    // A click on the row already selected picks the device again (after the password is typed);
    // a selection from code that changes nothing in the family list runs nothing.
    new ListPick(
        panel.List7, [this] { List7Selected(false); }, [this] { List7Selected(true); });
    // Each family box forwards its current text to Combo4; the lambda reads the box through
    // m_simple again on every change.
    connect(panel.Combo5, &QComboBox::currentIndexChanged, this,
            [this] { familyComboSelected(m_simple.Frame20->Combo5); });
    connect(panel.Combo6, &QComboBox::currentIndexChanged, this,
            [this] { familyComboSelected(m_simple.Frame20->Combo6); });
    connect(panel.Combo4, &QComboBox::currentIndexChanged, this, [this] { Combo4Selected(); });
    // List6 exists only once Simple 1 is built, so its pick is made in the build callback and
    // m_list6Pick stays null until then.
    m_simple.Frame19.WhenBuilt(this, [this](Simple1Panel &simple1) {
        m_list6Pick = new ListPick(simple1.List6, [this] { deviceSelected(); });
    });
    // The password completed (Return, or leaving the field) reads the device that waits for it,
    // as picking it again would; a device already read keeps the fields the user may have edited.
    connect(panel.Text12[3], &QLineEdit::editingFinished, this,
            &DeviceSelection::passwordCompleted);
}

// The Combo4 index arrives here as a List6 row, so the two lists must hold the devices in the same
// order.
void DeviceSelection::selectDevice(int row)
{
    m_simple.Frame19.Get(); // the Simple 1 list and its pick
    m_list6Pick->select(row);
}

// When the index differs, setCurrentIndex emits currentIndexChanged and the connection runs the
// handler. When it is equal no signal fires, so the handler is called directly; this is what lets
// a second pick of the same row read the device again.
void DeviceSelection::selectInCombo(QComboBox *combo, int index)
{
    if (combo->currentIndex() != index) {
        combo->setCurrentIndex(index); // runs the box's selection handling
        return;
    }
    Simple2Panel &panel = *m_simple.Frame20;
    if (combo == panel.Combo4)
        Combo4Selected();
    else
        familyComboSelected(combo);
}

void DeviceSelection::List7Selected(bool again)
{
    Simple2Panel &panel = *m_simple.Frame20;
    if (panel.List7->count() == 0)
        return;
    // The List7 row is used as the family box's index, so List7 and that box must list the same
    // entries in the same order.
    const int row = panel.List7->currentRow();
    QComboBox *family = m_run.deviceFamily == kFamilyLinkPuck  ? panel.Combo5
                        : m_run.deviceFamily == kFamilyKyraBox ? panel.Combo6
                                                               : nullptr;
    // Only the two known families have a box; any other family ends the chain here.
    if (!family)
        return;
    if (again)
        selectInCombo(family, row); // runs the box's selection handling also when unchanged
    else
        family->setCurrentIndex(row);
}

void DeviceSelection::familyComboSelected(QComboBox *source)
{
    // A cleared box reports -1 and forwards nothing.
    if (source->currentIndex() < 0)
        return;
    QComboBox *combo4 = m_simple.Frame20->Combo4;
    // The match is exact and case-sensitive; a text that Combo4 does not hold ends the chain
    // without a message.
    const int hit =
        combo4->findText(source->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (hit >= 0)
        selectInCombo(combo4, hit);
}

void DeviceSelection::Combo4Selected()
{
    const int index = m_simple.Frame20->Combo4->currentIndex();
    if (index >= 0)
        selectDevice(index);
}

void DeviceSelection::deviceSelected()
{
    Simple1Panel &simple1 = *m_simple.Frame19;
    Simple2Panel &simple2 = *m_simple.Frame20;
    const QListWidgetItem *selected = simple1.List6->currentItem();
    if (!selected)
        return;
    const QString mac = selected->text();
    simple1.Frame13->show();

    const std::vector<std::string> &listed = m_state.foundMacs;
    bool read = false;
    bool waiting = false;
    bool needed = false;
    // Every found entry with this MAC is handled, and the flags keep the values of the last match.
    // For example, with SkipPassword 0, a stored password "abc" and an empty field, waiting and
    // needed are both true and the fields are cleared; once "abc" is typed, waiting becomes false
    // but needed stays true.
    for (int i = 0; i < static_cast<int>(listed.size()); ++i) {
        if (Latin1(listed[static_cast<std::size_t>(i)]) != mac)
            continue;
        m_details.selectRow(i);
        // One value, from the listed parameters, fills both panels (a position past the end of
        // a compact listing reads empty).
        const std::span<const std::string> listed(
            m_state.parameterTexts.data(),
            static_cast<std::size_t>(std::clamp(m_state.listedRowCount, 0, kParameterSlotCount)));
        const DeviceSettingsFields fields = SettingsFieldsOf(listed);
        const std::string model = kModelNumberSlot < std::ssize(listed)
                                      ? listed[static_cast<std::size_t>(kModelNumberSlot)]
                                      : std::string();
        m_settings.showFields(fields);
        simple1.Text6[8]->setText(Latin1(model));
        simple1.Frame13->setTitle(mac);

        auto &text12 = simple2.Text12;
        const QString devicePassword = Latin1(fields.password);
        // With SkipPassword 1 the field receives the stored password, so waiting is always false
        // and needed stays false.
        const bool skipPassword = m_runMode.skipPassword == 1;
        if (skipPassword)
            text12[3]->setText(devicePassword);
        read = true;
        waiting = text12[3]->text() != devicePassword && !skipPassword;
        needed = waiting || (!skipPassword && !devicePassword.isEmpty());
        // A pending password clears the address, name and location fields, checks the first DHCP
        // option and shows the request. It then skips the fill below.
        if (waiting) {
            simple2.Text11->clear();
            for (int k : {0, 1, 2, 6, 7, 8})
                text12[k]->clear();
            simple2.Option2[0]->setChecked(true);
            emit passwordRequested(kPasswordRequestText);
            SetForeColour(simple2.Label54[1], kColourRed);
            simple2.Label54[1]->setText(kPasswordRequestText);
            continue;
        }
        simple2.Text11->setText(Latin1(ModelSeriesText(model)));
        text12[0]->setText(Latin1(fields.ipAddress));
        text12[1]->setText(Latin1(fields.subnet));
        text12[2]->setText(Latin1(fields.gateway));
        text12[6]->setText(Latin1(fields.deviceName));
        // Any value other than kDhcpEnableText checks the second option.
        simple2.Option2[fields.dhcp == kDhcpEnableText ? 0 : 1]->setChecked(true);
        text12[7]->setText(Latin1(fields.location));
        text12[8]->clear();
        emit fieldsFilled();
    }
    // The state and the signal change only when the MAC was found among the listed devices.
    if (read) {
        m_waitingForPassword = waiting;
        emit authenticationNeeded(needed);
    }
}

// editingFinished fires on Return and on leaving the field. Only a selection stopped at the
// password check is read again, so edits made after a successful read are kept.
void DeviceSelection::passwordCompleted()
{
    if (m_waitingForPassword)
        deviceSelected();
}

} // namespace netvora
