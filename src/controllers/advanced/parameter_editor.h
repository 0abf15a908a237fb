#pragma once
// The parameter editor ("Set Value"): picking a value row prepares the text field or the choice
// list for it; "Apply (6)", or Enter in the text field, encodes the value into the selected
// device's record.

#include "core/protocol/parameter_apply.h"
#include "ui/on_demand.h"

#include <QObject>
#include <QString>
#include <optional>
#include <span>

namespace netvora {

class AdvancedPanel;
class ConfigurationPanel;
class Engine;

// Shown when a typed character has no single-byte code.
constexpr const char *kNotLatin1Message = "Use only characters of the Latin-1 character set.";

class ParameterEditor : public QObject
{
    Q_OBJECT
public:
    ParameterEditor(Engine &engine, OnDemand<AdvancedPanel> &advanced, QObject *parent = nullptr);

    // Applies the text field to the selected value row, as "Apply (6)" does. False, with the
    // reason in the status label, when the value was refused; nothing changed then.
    bool apply();
    // One parameter edit as the user makes it: picks the value row, types the text, applies.
    bool editRow(int row, const QString &text);
    // Applies every edit (row and record bytes) to the selected device, or none: the record,
    // the value rows and the parameter texts change only when every edit is accepted. The
    // selection and the editor stay as they are.
    std::optional<SlotEditRefusal> applyAll(std::span<const ParameterEdit> edits);
    // Prepares the editor again for the selected value row, as a click on it does, so that it
    // holds the row's value after a change made elsewhere (and "Apply (6)" cannot write back the
    // value it held before).
    void prepareSelectedRow();

private:
    // Connects to the editor's controls once the panel is built.
    void wire(ConfigurationPanel &panel);
    void prepareEditor(int row);

    Engine &m_engine;
    OnDemand<AdvancedPanel> &m_advanced;
};

} // namespace netvora
