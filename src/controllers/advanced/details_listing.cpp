/*
 * Lists the picked found device's parameters in the configuration panel. Once the advanced panel
 * is built, a ListPick on the found list runs listSelectedDevice. That asks the engine to list the
 * device and, by the kind of record it returns, fills the names list with segmented or compact
 * labels. It then fills the values list and the summary labels from the engine's parameter texts.
 * The names and values lists are kept as pairs: choosing a name row selects the value row of the
 * same index, and their scroll bars follow each other both ways.
 */
#include "controllers/advanced/details_listing.h"

#include "controllers/list_pick.h"
#include "engine/engine.h"
#include "engine/latin1.h"
#include "ui/advanced_panel.h"

#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <utility>

namespace netvora {
namespace {

// Shown in the summary labels that a compact record has no slot for.
constexpr const char *kNotAvailable = "N/A";

// Clears first, so listing again replaces the names instead of adding to them; row k of the list
// is element k of the array.
template <std::size_t N>
void FillNames(QListWidget *list, const std::array<std::string_view, N> &names)
{
    list->clear();
    for (std::string_view name : names)
        list->addItem(Latin1(name));
}

} // namespace

DetailsListing::DetailsListing(Engine &engine, OnDemand<AdvancedPanel> &advanced, QObject *parent)
    : QObject(parent), m_engine(engine), m_advanced(advanced)
{
    m_advanced.WhenBuilt(this, [this](AdvancedPanel &panel) {
        // The pick runs listSelectedDevice for the found list; it is stored so that selectRow can
        // drive it.
        m_list1Pick = new ListPick(panel.Frame7->List1, [this] { listSelectedDevice(); });
        connect(panel.Frame1->List4, &QListWidget::currentRowChanged, this,
                [this](int row) { m_advanced->Frame1->List5->setCurrentRow(row); });
        keepRowsSideBySide();
    });
}

void DetailsListing::keepRowsSideBySide()
{
    // Row k of the names is row k of the values: the two lists scroll as one, whichever of them
    // is scrolled (wheel, scroll bar or keys). Their rows are equally high, so equal scroll
    // positions show equal rows, as long as both show the same height of rows: where one of
    // them needs a horizontal scroll bar, both show one.
    QListWidget *names = m_advanced->Frame1->List4;
    QListWidget *values = m_advanced->Frame1->List5;
    // The pair is connected in both directions, so scrolling either list moves the other to the
    // same position.
    for (auto [from, to] : {std::pair{names, values}, std::pair{values, names}}) {
        connect(from->verticalScrollBar(), &QScrollBar::valueChanged, to->verticalScrollBar(),
                &QScrollBar::setValue);
        // Runs when either list's horizontal range changes and decides from both maxima. For
        // example, names at maximum 0 and values at 40 set both lists to AlwaysOn, so their
        // visible heights stay equal.
        connect(from->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [names, values] {
            const bool wide = names->horizontalScrollBar()->maximum() > 0 ||
                              values->horizontalScrollBar()->maximum() > 0;
            const Qt::ScrollBarPolicy policy = wide ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
            names->setHorizontalScrollBarPolicy(policy);
            values->setHorizontalScrollBarPolicy(policy);
        });
    }
}

void DetailsListing::selectRow(int row)
{
    // Called for its effect: the pick is made only when the panel is built, so it must exist
    // before select.
    m_advanced.Get(); // the found list and its pick
    m_list1Pick->select(row);
}

void DetailsListing::listSelectedDevice()
{
    QListWidget *list1 = m_advanced->Frame7->List1;
    // With no devices found, the details panel is hidden rather than left showing a device that is
    // no longer listed.
    if (list1->count() == 0) {
        m_advanced->Frame1->hide();
        return;
    }
    const int row = list1->currentRow();
    // No current row (-1) leaves the panel as it is.
    if (row < 0)
        return;
    // The engine numbers devices from 1, so row 0 is device 1; the returned kind picks the label
    // set and summary fields.
    if (m_engine.listDevice(row + 1) == RecordKind::SegmentedRecord)
        listSegmented();
    else
        listCompact();
    m_advanced->Frame1->show();
}

void DetailsListing::fillValues()
{
    QListWidget *list5 = m_advanced->Frame1->List5;
    list5->clear();
    const ToolState &state = m_engine.state();
    // The row count comes from the engine's state for the listed device, not from the label array.
    for (int k = 0; k < state.listedRowCount; ++k)
        list5->addItem(Latin1(state.parameterTexts[static_cast<std::size_t>(k)]));
}

void DetailsListing::listSegmented()
{
    ConfigurationPanel &panel = *m_advanced->Frame1;
    FillNames(panel.List4, kSegmentedSlotLabels);
    fillValues();
    const ParameterTexts &texts = m_engine.state().parameterTexts;
    panel.Label7->setText(Latin1(texts[kMacAddressSlot]));
    panel.Label9x->setText(Latin1(texts[kVersionDateSlot]));
    panel.Label11->setText(Latin1(texts[kLinkInStatusSlot]));
    panel.Label58->setText(Latin1(texts[kLinkOutStatusSlot]));
    panel.Label13->setText(Latin1(texts[kMakerSerialSlot]));
    panel.Label15->setText(Latin1(texts[kPortStatusSlot]));
    panel.Label17->setText(Latin1(texts[kServerNameSlot]));
}

void DetailsListing::listCompact()
{
    ConfigurationPanel &panel = *m_advanced->Frame1;
    FillNames(panel.List4, kCompactSlotLabels);
    fillValues();
    const ParameterTexts &texts = m_engine.state().parameterTexts;
    panel.Label7->setText(Latin1(texts[kCompactMacAddressSlot]));
    panel.Label13->setText(Latin1(texts[kCompactSerialSlot]));
    panel.Label17->setText(Latin1(texts[kCompactServerNameSlot]));
    // These four labels are overwritten, so they never keep values from a segmented device listed
    // before.
    for (QLabel *label : {panel.Label9x, panel.Label11, panel.Label58, panel.Label15})
        label->setText(kNotAvailable);
}

} // namespace netvora
