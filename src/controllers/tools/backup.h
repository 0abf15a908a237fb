#pragma once
// Settings backup ("BackupSetting" of the "Misc." panel): the selected device's whole record saved
// as hexadecimal lines into an INI file of the program folder, under a name the user types.

#include "ui/on_demand.h"

#include <QObject>
#include <QString>

class QWidget;

namespace netvora {

class AdvancedPanel;
class MiscPanel;
struct ToolState;

class SettingsBackup : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        const ToolState &state;
        OnDemand<AdvancedPanel> &advanced;
        OnDemand<MiscPanel> &misc;
        QWidget &window; // owner of the input and message boxes
        QString programFolder;
    };
    explicit SettingsBackup(const Parts &parts, QObject *parent = nullptr);

    void backup(); // "BackupSetting" (Command11)

signals:
    // The backup was saved to a file others may read (one kept from before): for the status line.
    void exposed(const QString &message);

private:
    Parts m_;
};

} // namespace netvora
