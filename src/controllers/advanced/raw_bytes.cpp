#include "controllers/advanced/raw_bytes.h"

#include "controllers/advanced/parameter_editor.h"
#include "core/record/conversions.h"
#include "core/settings/whole_number.h"
#include "engine/engine.h"
#include "engine/latin1.h"
#include "ui/advanced_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

namespace netvora {
namespace {

constexpr const char *kUpdateOk = "OK";
constexpr const char *kUpdateLengthMismatch = "Error!";
constexpr int kLastRecordOffset = kRecordSize - 1; // 3000

} // namespace

RawBytes::RawBytes(Engine &engine, OnDemand<AdvancedPanel> &advanced, QObject *parent)
    : QObject(parent), m_engine(engine), m_advanced(advanced)
{
    m_advanced.WhenBuilt(this, [this](AdvancedPanel &advanced) {
        advanced.Frame1->Frame11.WhenBuilt(this, [this](RawBytesPanel &panel) {
            connect(panel.Command15, &QPushButton::clicked, this, &RawBytes::view);
            connect(panel.Command17, &QPushButton::clicked, this, &RawBytes::update);
        });
    });
}

std::optional<RawBytes::Stretch> RawBytes::readStretch()
{
    const int row = m_advanced->Frame7->List1->currentRow();
    if (row < 0)
        return std::nullopt;
    const int device = row + 1;
    if (!UsableEntry(m_engine.state().found, device))
        return std::nullopt;
    RawBytesPanel &panel = m_advanced->Frame1->Frame11.Get();
    const auto size = ParseWholeNumber(ToLatin1(panel.Text2->text()));
    const auto start = ParseWholeNumber(ToLatin1(panel.Text1->text()));
    // Checked before anything is read or written: a stretch must lie inside the record.
    if (!size || !start || *size < 1 || *start < 0 || *start + *size - 1 > kLastRecordOffset) {
        panel.Label41->setText(kRawRangeMessage);
        return std::nullopt;
    }
    return Stretch{device, *start, *size};
}

void RawBytes::view()
{
    const auto stretch = readStretch();
    if (!stretch)
        return;
    const DeviceRecord &record =
        m_engine.state().found.entries[static_cast<std::size_t>(stretch->device)].DeviceRecord;
    const std::string bytes(record.begin() + stretch->start,
                            record.begin() + stretch->start + stretch->size);
    const QString escaped = Latin1(EncodeHexEscapes(bytes));
    RawBytesPanel &panel = m_advanced->Frame1->Frame11.Get();
    // A refusal of the fields is answered by this view; the outcome of an "Update" stays.
    if (panel.Label41->text() == kRawRangeMessage)
        panel.Label41->clear();
    m_advanced->Label1->setText(escaped);
    panel.Text3->setText(escaped);
    panel.Text5->setText(Latin1(bytes));
}

void RawBytes::update()
{
    if (m_advanced->Frame7->List1->currentRow() < 0)
        return; // without a device the panel does nothing, not even clear its outcome
    RawBytesPanel &panel = m_advanced->Frame1->Frame11.Get();
    panel.Label41->clear();
    const auto stretch = readStretch();
    if (!stretch)
        return;
    const QString edited = panel.Text5->text();
    const std::optional<std::string> typed = ExactLatin1(edited);
    if (!typed) {
        panel.Label41->setText(kNotLatin1Message);
        return;
    }
    // The edited field takes plain characters and escapes: an escape typed as "<0D>" becomes the
    // byte it names, and the escaped field shows what was applied.
    const std::string escaped = EncodeHexEscapes(*typed);
    panel.Text3->setText(Latin1(escaped));
    const std::string bytes = DecodeHexEscapes(escaped);
    if (static_cast<int>(bytes.size()) != stretch->size) {
        panel.Label41->setText(kUpdateLengthMismatch);
        return;
    }
    const auto device = m_engine.handleOf(stretch->device);
    const std::vector<std::uint8_t> record(bytes.begin(), bytes.end());
    if (!device || !m_engine.setRecordBytes(*device, stretch->start, record))
        return;
    panel.Label41->setText(kUpdateOk);
}

} // namespace netvora
