#pragma once
// The device settings panel ("MAC"): its Update turns every changed value into one parameter
// edit and writes the record to the device; its Default fills the panel from "Setting.ini".

#include <QObject>
#include <QString>

class QTimer;

namespace netvora {

class AdvancedPanel;
class ParameterEditor;
class SearchTarget;
class SimpleContainer;
class UpdateCommands;
struct ToolState;

class NetworkSettings : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        ToolState &state;
        AdvancedPanel &advanced;
        SimpleContainer &simple;
        QTimer &timer3;
        ParameterEditor &editor;
        UpdateCommands &update;
        SearchTarget &target;
        QString settingsPath;
    };
    explicit NetworkSettings(const Parts &parts, QObject *parent = nullptr);

    void Update();  // "Update" (Command21), also the end of the simple view's save step
    void Default(); // "Default" (Command22)

private:
    void Finish();

    Parts m_;
};

} // namespace netvora
