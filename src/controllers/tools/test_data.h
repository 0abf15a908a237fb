#pragma once
// Test data: the fill buttons of the advanced command panel apply a data-set file to the selected
// device as parameter edits (and stamp a model name); "Fake" fills the simple view with a fixed
// demonstration list.

#include "engine/program_folder.h"
#include "ui/on_demand.h"

#include <QObject>
#include <QString>
#include <string_view>

namespace netvora {

class AdvancedPanel;
class ParameterEditor;
class Simple2Panel;
struct ToolState;

class TestData : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        const ToolState &state;
        OnDemand<AdvancedPanel> &advanced;
        Simple2Panel &simple2;
        ParameterEditor &editor;
        ProgramFiles files; // the data sets
    };
    explicit TestData(const Parts &parts, QObject *parent = nullptr);

    // A fill button: data set 1..4, then the model text (if any) into the model number row.
    void fill(int dataSet, std::string_view modelText);
    void fake(); // "Fake" (Command39)

private:
    Parts m_;
};

} // namespace netvora
