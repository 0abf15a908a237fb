/*
 * Reports the engine's search or update cycles on both simple panels. Each watch tick writes the
 * counter into the status labels. At the end of the cycle, the controls are enabled again. After a
 * search, the found list (List6) is rebuilt, filtered by the model combo, and the first device is
 * selected. The family lists are then rebuilt from List6. BuildModelList must run before
 * BuildFamilyLists, because the family lists and the Simple 2 status are read from List6 and
 * Label44.
 */
#include "controllers/simple/search_watch.h"

#include "controllers/advanced/details_listing.h"
#include "controllers/simple/device_selection.h"
#include "controllers/simple_controls.h"
#include "core/devices/device_families.h"
#include "engine/engine.h"
#include "engine/latin1.h"
#include "ui/advanced_panel.h"
#include "ui/controls.h"
#include "ui/simple_panels.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace netvora {
namespace {

// For example, FoundText(3, " device(s)") gives "Found...3 device(s)".
QString FoundText(int count, const char *what)
{
    return QStringLiteral("Found...%1%2").arg(count).arg(QLatin1String(what));
}

// The blocker lasts until the function returns, so none of these three calls emits a selection
// change.
void FillCombo(QComboBox *combo, const QStringList &items)
{
    // Filled without a selection, so that selecting an item afterwards runs its handling.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(-1);
}

// The combo's item texts, in list order; empty for an empty combo.
QStringList Items(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

SearchWatch::SearchWatch(const Parts &parts, QObject *parent) : QObject(parent), m_(parts)
{
    connect(&m_.engine, &Engine::watchTick, this, &SearchWatch::tick);
    connect(&m_.engine, &Engine::cycleEnded, this, &SearchWatch::ended);
}

// Label46 and Simple 2's Label54[1] copy Label44, so both panels show the same progress. The black
// colour clears a red refusal left on the status line. For example, a search at counter 5 shows
// "Searching (5)" on Command10 and "Searching...5" on the labels.
void SearchWatch::tick(CycleMode mode, int counter)
{
    Simple1Panel &simple1 = *m_.simple.Frame19;
    Simple2Panel &simple2 = *m_.simple.Frame20;
    const QString n = QString::number(counter);
    if (mode == CycleMode::Update) {
        simple1.Frame13->Command21->setText("Updating (" + n + ")");
        simple1.Label44->setText("Updating..." + n);
    } else {
        simple1.Command10->setText("Searching (" + n + ")");
        simple1.Label44->setText("Searching..." + n);
    }
    simple1.Label46->setText(simple1.Label44->text());
    SetForeColour(simple2.Label54[1], kColourBlack);
    simple2.Label54[1]->setText(simple1.Label44->text());
}

void SearchWatch::ended(CycleMode mode)
{
    Simple1Panel &simple1 = *m_.simple.Frame19;
    Simple2Panel &simple2 = *m_.simple.Frame20;
    const bool updateMode = mode == CycleMode::Update;
    simple1.Frame15->setEnabled(true);
    simple1.Command10->setEnabled(true);
    if (updateMode) {
        simple1.Frame13->Command21->setText("Update");
        simple1.Label44->setText("Update...Done");
        simple1.Label46->setText(simple1.Label44->text());
        SetForeColour(simple2.Label54[1], kColourBlack);
        simple2.Label54[1]->setText(simple1.Label44->text());
        // After an update, the Frame16 panel shows only while the found list is empty.
        simple1.Frame16->setVisible(simple1.List6->count() == 0);
    } else {
        // Fills List6 first; the label count below and BuildFamilyLists both read it.
        BuildModelList();
        simple1.Command10->setText("Search");
        simple1.Label44->setText(FoundText(simple1.List6->count(), " device(s)"));
        simple1.Label46->setText(simple1.Label44->text());
        if (simple1.List6->count() > 0) {
            simple1.Frame16->hide();
            m_.selection.selectDevice(0);
        } else {
            simple1.Frame16->show();
        }
    }
    for (QWidget *w : std::initializer_list<QWidget *>{simple1.Frame15, simple1.Command10,
                                                       simple1.Frame13->Command21, simple1.List6,
                                                       simple1.Frame13})
        w->setEnabled(true);
    // Runs after updates too, so the family lists and the Simple 2 status follow List6 either way.
    BuildFamilyLists();
}

void SearchWatch::BuildModelList()
{
    Simple1Panel &simple1 = *m_.simple.Frame19;
    const QStringList listed = m_.engine.listedDevices();
    // With nothing listed, List6 is left as it is and only the count label changes.
    if (listed.empty()) {
        simple1.Label44->setText(FoundText(0, " device(s)"));
        return;
    }
    const QComboBox *model = simple1.Frame15->Combo1;
    for (int i = 0; i < listed.size(); ++i) {
        // Read as the parameter list would show it, without selecting the device.
        const auto device = m_.engine.viewOfRow(i + 1);
        const QString modelNumber = device && kModelNumberSlot < device->rows
                                        ? Latin1(device->texts[kModelNumberSlot])
                                        : QString();
        // Index 0, or no selection, lets every device through. Otherwise the combo text must
        // contain the model number. An unreadable model number is an empty string, which every
        // text contains, so such a device passes any filter.
        if (model->currentIndex() <= 0 || model->currentText().contains(modelNumber))
            simple1.List6->addItem(listed[i]);
    }
    if (simple1.List6->count() > 0) {
        simple1.Label44->setText(FoundText(simple1.List6->count(), " device(s)"));
        SetForeColour(m_.simple.Frame20->Label54[1], kColourBlack);
    } else {
        // No device passed the model filter: the found list shows the last device, as after
        // reading each in turn.
        m_.details.selectRow(static_cast<int>(listed.size()) - 1);
    }
}

void SearchWatch::clearFamilyLists()
{
    Simple2Panel &panel = *m_.simple.Frame20;
    for (QComboBox *combo : {panel.Combo4, panel.Combo5, panel.Combo6}) {
        FillCombo(combo, {});
        combo->setEnabled(false);
    }
    panel.List7->clear();
    panel.List7->setEnabled(false);
}

void SearchWatch::enableToolbar(bool saveEnabled)
{
    SetSimpleToolbarEnabled(*m_.simple.Frame20, true, saveEnabled);
}

void SearchWatch::BuildFamilyLists()
{
    Simple1Panel &simple1 = *m_.simple.Frame19;
    Simple2Panel &panel = *m_.simple.Frame20;
    // The run's family decides which combo (Combo5 for LinkPuck, Combo6 for KyraBox) supplies the
    // device to select and the List7 entries.
    const std::int16_t family = m_.engine.run().deviceFamily;

    // Clears the address, name, location and password fields, checks Option2[1] and keeps Save
    // disabled; used when no device of the run's family can be picked.
    auto showNoFamilyDevice = [&] {
        clearFamilyLists();
        panel.Frame22->setEnabled(true);
        for (int k : {0, 1, 2, 6, 7, 8, 9, 10})
            panel.Text12[k]->clear();
        panel.Option2[1]->setChecked(true);
        enableToolbar(false);
    };

    // An empty found list only disables the lists; the typed fields are kept.
    if (simple1.List6->count() == 0) {
        clearFamilyLists();
        panel.Frame22->setEnabled(true);
        enableToolbar(false);
    } else {
        QStringList all;
        QStringList linkPucks;
        QStringList kyraBoxes;
        for (int i = 0; i < simple1.List6->count(); ++i) {
            const QString mac = simple1.List6->item(i)->text();
            all << mac;
            // Sorted by the parameter rows the device lists, read without selecting it; a
            // device whose MAC address row does not read its MAC text (a compact record) is in
            // neither family.
            const auto device = m_.engine.view(DeviceHandle{ToLatin1(mac), 0, 0});
            if (!device || mac != Latin1(device->texts[kMacAddressSlot]))
                continue;
            switch (FamilyOfHardwareId(device->texts[kHardwareIdSlot])) {
            case HardwareFamily::LinkPuck:
                linkPucks << mac;
                break;
            case HardwareFamily::KyraBox:
                kyraBoxes << mac;
                break;
            case HardwareFamily::None:
                break;
            }
        }
        // Without a device of the run's family to pick, the view shows the last device, as
        // after reading each in turn.
        const bool familyFound = (family == kFamilyLinkPuck && !linkPucks.isEmpty()) ||
                                 (family == kFamilyKyraBox && !kyraBoxes.isEmpty());
        // Selected before the combos are refilled, so it picks from List6 by position.
        if (!familyFound)
            m_.selection.selectDevice(simple1.List6->count() - 1);
        panel.List7->clear();
        FillCombo(panel.Combo4, all);
        FillCombo(panel.Combo5, linkPucks);
        FillCombo(panel.Combo6, kyraBoxes);

        // For example, a run of the LinkPuck family that found only KyraBoxes gets past this test,
        // finds Combo5 empty below, and so also ends in showNoFamilyDevice.
        if (linkPucks.isEmpty() && kyraBoxes.isEmpty()) {
            showNoFamilyDevice();
        } else {
            panel.Frame22->setEnabled(true);
            // A run of any other family has no family combo. It then only enables Frame22, and the
            // toolbar keeps whatever state it had.
            QComboBox *familyCombo = family == kFamilyLinkPuck  ? panel.Combo5
                                     : family == kFamilyKyraBox ? panel.Combo6
                                                                : nullptr;
            if (familyCombo && familyCombo->count() > 0) {
                // Only this path enables Save, through enableToolbar(true).
                m_.selection.selectInCombo(familyCombo, 0);
                for (QWidget *w : std::initializer_list<QWidget *>{panel.Combo4, panel.Combo5,
                                                                   panel.Combo6, panel.List7})
                    w->setEnabled(true);
                enableToolbar(true);
            } else if (familyCombo) {
                showNoFamilyDevice();
            }
        }
    }

    QLabel *status = panel.Label54[1];
    if (family == kFamilyLinkPuck || family == kFamilyKyraBox) {
        QComboBox *familyCombo = family == kFamilyLinkPuck ? panel.Combo5 : panel.Combo6;
        SetForeColour(status, kColourBlack);
        status->setText(FoundText(familyCombo->count(),
                                  family == kFamilyLinkPuck ? " LinkPuck(s)" : " KyraBox(s)"));
        {
            // Refilling List7 under the blocker emits no row change. The setCurrentRow after the
            // block does emit, so the combo's selection reaches List7's handling.
            const QSignalBlocker blocker(panel.List7);
            panel.List7->clear();
            panel.Text12[11]->clear();
            panel.List7->addItems(Items(familyCombo));
        }
        if (panel.List7->count() > 0) {
            panel.List7->setCurrentRow(familyCombo->currentIndex());
            // Text12[11] gets List7's first entry, which is not necessarily the row just selected.
            panel.Text12[11]->setText(panel.List7->item(0)->text());
        }
        if (family == kFamilyLinkPuck) {
            // A LinkPuck run clears the three password fields, so no password typed for the
            // previous device is kept.
            for (int k : {8, 9, 10})
                panel.Text12[k]->clear();
        }
    } else {
        // Other families copy the Simple 1 status as it stands, colour included.
        SetForeColour(status, ForeColour(simple1.Label44));
        status->setText(simple1.Label44->text());
    }
    // This runs after any enableToolbar above, so Command34[4] finally follows the engine's ready
    // flag.
    panel.Command34[4]->setEnabled(m_.engine.run().mainReadyFlag);
}

} // namespace netvora
