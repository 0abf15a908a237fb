#pragma once
// The simple view's save step: "Save" and "OK" check the authentication and the new password,
// ask for confirmation, copy the simple fields into the device settings and run their Update.

#include <QObject>
#include <optional>
#include <string>

namespace netvora {

class NetworkSettings;
class SimpleContainer;
struct RunState;
struct RunModeSettings;
struct Rejection;
struct SimpleFields;

class SaveWorkflow : public QObject
{
    Q_OBJECT
public:
    SaveWorkflow(RunState &run, const RunModeSettings &runMode, SimpleContainer &simple,
                 NetworkSettings &settings, QObject *parent = nullptr);

    void save();
    void ok();
    void ConfirmLinkPuckSetup();
    void ApplySimpleSetup();

private:
    bool confirm(const QString &text, const QString &title);
    void show(const Rejection &rejection);
    // The simple fields as record bytes; nothing, with the field's refusal shown, when one holds
    // a character without a single-byte code.
    std::optional<SimpleFields> readFields(const std::string &devicePassword);

    RunState &m_run;
    const RunModeSettings &m_runMode;
    SimpleContainer &m_simple;
    NetworkSettings &m_settings;
};

// A box with only an OK button and no icon, under the tool's own title.
void ShowPlainMessage(QWidget *parent, const QString &text);

} // namespace netvora
