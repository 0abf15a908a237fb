#include "controllers/advanced/parameter_editor.h"

#include "controllers/list_pick.h"
#include "core/protocol/parameter_apply.h"
#include "engine/engine.h"
#include "engine/latin1.h"
#include "ui/advanced_panel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace netvora {

ParameterEditor::ParameterEditor(Engine &engine, OnDemand<AdvancedPanel> &advanced, QObject *parent)
    : QObject(parent), m_engine(engine), m_advanced(advanced)
{
    // Whoever edited the listed parameters, their value rows show the new texts (a panel not
    // built yet lists nothing).
    connect(&m_engine, &Engine::parameterEdited, this, [this](int slot, const QString &text) {
        AdvancedPanel *advanced = m_advanced.Built();
        if (QListWidgetItem *item = advanced ? advanced->Frame1->List5->item(slot) : nullptr)
            item->setText(text);
    });
    m_advanced.WhenBuilt(this, [this](AdvancedPanel &advanced) { wire(*advanced.Frame1); });
}

void ParameterEditor::wire(ConfigurationPanel &panel)
{
    // A click on the row already selected prepares the editor again, dropping an unapplied choice.
    new ListPick(panel.List5, [this] { prepareEditor(m_advanced->Frame1->List5->currentRow()); });
    connect(panel.Combo3, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_advanced->Frame1->Text4->setText(m_advanced->Frame1->Combo3->itemText(index));
    });
    connect(panel.Command6, &QPushButton::clicked, this, &ParameterEditor::apply);
    // Enter in the value field applies it as "Apply (6)" does (the button is no default button:
    // the key reaches nothing else).
    connect(panel.Text4, &QLineEdit::returnPressed, this, &ParameterEditor::apply);
}

void ParameterEditor::prepareEditor(int row)
{
    if (row < 0)
        return;
    ConfigurationPanel &panel = *m_advanced->Frame1;
    panel.List4->setCurrentRow(row);
    panel.Frame8->show();
    const QListWidgetItem *name = panel.List4->item(row);
    panel.Label5->setText(name ? name->text() : QString());
    panel.Command5->hide();

    const QString current = panel.List5->item(row)->text();
    QString value = current;
    const auto items = ChoiceItems(row);
    {
        const QSignalBlocker blocker(panel.Combo3);
        panel.Combo3->clear();
        for (std::string_view item : items)
            panel.Combo3->addItem(Latin1(item));
        panel.Combo3->setCurrentIndex(-1);
    }
    if (!items.empty()) {
        panel.Combo3->show();
        // The list shows the current value when it is one of its items; otherwise nothing is
        // chosen and the editor value is empty.
        const int match =
            panel.Combo3->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
        panel.Combo3->setCurrentIndex(match);
        value = match >= 0 ? current : QString();
    } else {
        panel.Combo3->hide();
        if (row == kIpAddressSlot)
            panel.Command5->show();
    }
    panel.Text4->setVisible(panel.Combo3->isHidden());
    panel.Text4->setText(value);

    const bool editable = IsEditableSlot(row);
    panel.Command6->setEnabled(editable);
    panel.Combo3->setEnabled(editable);
    panel.Text4->setEnabled(editable);
}

bool ParameterEditor::editRow(int row, const QString &text)
{
    ConfigurationPanel &panel = *m_advanced->Frame1;
    if (row < 0 || row >= panel.List5->count())
        return false;
    panel.List5->setCurrentRow(row);
    panel.Text4->setText(text);
    return apply();
}

void ParameterEditor::prepareSelectedRow()
{
    prepareEditor(m_advanced->Frame1->List5->currentRow());
}

std::optional<SlotEditRefusal> ParameterEditor::applyAll(std::span<const ParameterEdit> edits)
{
    return m_engine.applyParameters(edits);
}

bool ParameterEditor::apply()
{
    ConfigurationPanel &panel = *m_advanced->Frame1;
    const int row = panel.List5->currentRow();
    if (row < 0)
        return false;
    const QString text = panel.Text4->text();
    const std::optional<std::string> bytes = ExactLatin1(text);
    if (!bytes) {
        m_advanced->Label1->setText(kNotLatin1Message);
        return false;
    }
    const ApplyResult result = m_engine.applyParameter(row, *bytes);
    if (!result.ok)
        m_advanced->Label1->setText(Latin1(result.message));
    return result.ok;
}

} // namespace netvora
