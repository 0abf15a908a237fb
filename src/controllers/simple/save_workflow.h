#pragma once
// The simple view's save step: "Save" and "OK" check the authentication and the new password,
// ask for confirmation, copy the simple fields into the device settings and run their Update.

#include <QObject>
#include <optional>
#include <string>

namespace netvora {

class NetworkSettings;
class SimpleContainer;
class StatusRecovery;
struct RunState;
struct RunModeSettings;
struct Rejection;
struct SimpleFields;

class SaveWorkflow : public QObject
{
    Q_OBJECT
public:
    SaveWorkflow(RunState &run, const RunModeSettings &runMode, SimpleContainer &simple,
                 NetworkSettings &settings, StatusRecovery &status, QObject *parent = nullptr);

    void save();
    void ok();
    void ConfirmLinkPuckSetup();
    void ApplySimpleSetup();

private:
    bool confirm(const QString &text, const QString &title);
    // `field`: the simple field (Text12 index) the rejection is about, when it names no field
    // itself.
    void show(const Rejection &rejection, int field = -1);
    // The simple fields as record bytes; nothing, with the field's refusal shown, when one holds
    // a character without a single-byte code.
    std::optional<SimpleFields> readFields(const std::string &devicePassword);

    RunState &m_run;
    const RunModeSettings &m_runMode;
    SimpleContainer &m_simple;
    NetworkSettings &m_settings;
    StatusRecovery &m_status; // a refusal on the status line gives way once it is answered
};

// A box with only an OK button and no icon, under the tool's own title.
void ShowPlainMessage(QWidget *parent, const QString &text);

} // namespace netvora
