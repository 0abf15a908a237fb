#include "controllers/advanced/details_listing.h"

#include "controllers/latin1.h"
#include "controllers/list_pick.h"
#include "engine/tool_state.h"
#include "ui/advanced_panel.h"

#include <QLabel>
#include <QListWidget>

namespace netvora {
namespace {

constexpr const char *kNotAvailable = "N/A";

template <std::size_t N>
void FillNames(QListWidget *list, const std::array<std::string_view, N> &names)
{
    list->clear();
    for (std::string_view name : names)
        list->addItem(Latin1(name));
}

} // namespace

DetailsListing::DetailsListing(ToolState &state, AdvancedPanel &advanced, QObject *parent)
    : QObject(parent), m_state(state), m_advanced(advanced)
{
    m_list1Pick = new ListPick(m_advanced.Frame7->List1, [this] { ListSelectedDevice(); });
    connect(m_advanced.Frame1->List4, &QListWidget::currentRowChanged, this,
            [this](int row) { m_advanced.Frame1->List5->setCurrentRow(row); });
}

void DetailsListing::SelectRow(int row)
{
    m_list1Pick->Select(row);
}

void DetailsListing::ListSelectedDevice()
{
    QListWidget *list1 = m_advanced.Frame7->List1;
    if (list1->count() == 0) {
        m_advanced.Frame1->hide();
        return;
    }
    const int row = list1->currentRow();
    if (row < 0)
        return;
    const int index = std::min(row + 1, kLastFoundIndex);
    m_state.found.SelectedDeviceIndex = static_cast<std::int16_t>(index);
    const DeviceEntry &entry = m_state.found.entries[static_cast<std::size_t>(index)];
    if (RecordKindOf(entry.DeviceRecord) == RecordKind::SegmentedRecord)
        ListSegmented(index);
    else
        ListCompact(index);
    m_advanced.Frame1->show();
}

void DetailsListing::FillValues(int rows)
{
    QListWidget *list5 = m_advanced.Frame1->List5;
    list5->clear();
    m_state.listedRows = rows;
    for (int k = 0; k < rows; ++k)
        list5->addItem(Latin1(m_state.parameterTexts[static_cast<std::size_t>(k)]));
}

void DetailsListing::ListSegmented(int index)
{
    ConfigurationPanel &panel = *m_advanced.Frame1;
    FillNames(panel.List4, kSegmentedSlotLabels);
    DecodeSegmentedRecord(m_state.found.entries[static_cast<std::size_t>(index)].DeviceRecord,
                          m_state.parameterTexts);
    FillValues(kParameterSlotCount);
    const ParameterTexts &texts = m_state.parameterTexts;
    panel.Label7->setText(Latin1(texts[kMacAddressSlot]));
    panel.Label9x->setText(Latin1(texts[kVersionDateSlot]));
    panel.Label11->setText(Latin1(texts[kLinkInStatusSlot]));
    panel.Label58->setText(Latin1(texts[kLinkOutStatusSlot]));
    panel.Label13->setText(Latin1(texts[kMakerSerialSlot]));
    panel.Label15->setText(Latin1(texts[kPortStatusSlot]));
    panel.Label17->setText(Latin1(texts[kServerNameSlot]));
}

void DetailsListing::ListCompact(int index)
{
    ConfigurationPanel &panel = *m_advanced.Frame1;
    FillNames(panel.List4, kCompactSlotLabels);
    DeviceEntry &entry = m_state.found.entries[static_cast<std::size_t>(index)];
    DeviceRecord &record = entry.DeviceRecord;
    // Nothing left over from an earlier segmented record of this row may show once a short
    // reply holds it. A row still waiting for its fragment 0 lists as compact too, but keeps
    // the fragments that came: they are the device's own and a later fragment 0 completes them.
    constexpr std::uint8_t kFragments = kFragment0Arrived | kFragment1Arrived | kFragment2Arrived;
    if ((entry.arrived & kShortReplyArrived) || !(entry.arrived & kFragments)) {
        ClearBeyondCompactRecord(record);
        entry.arrived &= static_cast<std::uint8_t>(~kFragments);
    }
    DecodeCompactRecord(record, m_state.parameterTexts);
    FillValues(kCompactSlotCount);
    const ParameterTexts &texts = m_state.parameterTexts;
    panel.Label7->setText(Latin1(texts[kCompactMacAddressSlot]));
    panel.Label13->setText(Latin1(texts[kCompactSerialSlot]));
    panel.Label17->setText(Latin1(texts[kCompactServerNameSlot]));
    for (QLabel *label : {panel.Label9x, panel.Label11, panel.Label58, panel.Label15})
        label->setText(kNotAvailable);
}

} // namespace netvora
