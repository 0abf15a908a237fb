#pragma once
// The device settings panel ("MAC"): its Update turns every changed value into one parameter
// edit and writes the record to the device; its Default fills the panel from "Setting.ini".

#include "core/devices/simple_setup.h"
#include "ui/on_demand.h"

#include <QObject>
#include <QString>
#include <optional>

namespace netvora {

class AdvancedPanel;
class Engine;
class SearchTarget;
class SimpleContainer;
class StatusRecovery;

class NetworkSettings : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        Engine &engine;
        OnDemand<AdvancedPanel> &advanced;
        SimpleContainer &simple;
        SearchTarget &target;
        StatusRecovery &status; // the simple view's status line, for a refusal
        QString settingsPath;
    };
    explicit NetworkSettings(const Parts &parts, QObject *parent = nullptr);

    void update(); // "Update" (Command21): the panel as typed
    // The same for values already read (the end of the simple view's save step): the panel shows
    // them, and they go to the engine as they are.
    void updateWith(DeviceSettingsFields fields);
    // The panel shows the values (Text6 and the DHCP box; the model field is not among them).
    void showFields(const DeviceSettingsFields &fields);
    void fillDefaults(); // "Default" (Command22)

    // The panel's fields as the bytes the record will hold. Nothing, with the refusal shown
    // ("Invalid network settings: <field> (...)"), when a field holds a character that has no
    // single-byte code.
    std::optional<DeviceSettingsFields> readPanel();

private:
    // Hands the values to the engine's network-settings update and shows its outcome.
    void send(const DeviceSettingsFields &fields);
    // The update was accepted: the status shows it, and the panels wait for the cycle's end.
    void starting();
    void showStatus(const QString &text, int colour);
    void finish();
    // Shows why the update was refused in the panel and, in red, in the status line.
    void refuse(const QString &text);

    Parts m_;
};

} // namespace netvora
