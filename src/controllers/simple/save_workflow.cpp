/*
 * Runs the simple view's Save and OK buttons. Both read the device settings panel and the simple
 * fields as exact Latin-1 bytes before any box is shown, then check by family, ask for
 * confirmation, copy the chosen password into Text12[4] and Text12[5], and end in
 * ApplySimpleSetup. ApplySimpleSetup reads everything again, checks it, disables the simple
 * controls and hands the merged record to NetworkSettings::updateWith. Rejections go through show,
 * which chooses between the status line, an error box and a plain box by the rejection's display.
 * For a family other than LinkPuck or KyraBox, both buttons do nothing after reading.
 */
#include "controllers/simple/save_workflow.h"

#include "controllers/simple/network_settings.h"
#include "controllers/simple/status_recovery.h"
#include "controllers/simple_controls.h"
#include "core/devices/simple_setup.h"
#include "core/settings/settings_file.h"
#include "engine/latin1.h"
#include "engine/run_state.h"
#include "ui/controls.h"
#include "ui/simple_panels.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <variant>

namespace netvora {
namespace {

constexpr int kSuperPasswordField = 3; // Text12(3): compared with the device's password
constexpr int kPasswordField = 8;      // Text12(8): compared too (and a new KyraBox password)

// The simple fields as the bytes the record will hold, or the index of the first field holding
// a character without a single-byte code. The two password fields that are compared with the
// device's password never equal it with such a character: they read as a text that differs from
// it, so the comparison refuses them with its own message.
std::variant<SimpleFields, int> ReadSimpleFields(const Simple2Panel &panel,
                                                 const std::string &devicePassword)
{
    SimpleFields fields;
    std::string *const targets[] = {
        &fields.ipAddress,     &fields.subnetMask,        &fields.gateway,
        &fields.superPassword, &fields.newSuperPassword,  &fields.confirmSuperPassword,
        &fields.name,          &fields.location,          &fields.password,
        &fields.newPassword,   &fields.confirmNewPassword};
    // The eleven targets take Text12[0] to Text12[10] in order.
    for (int i = 0; i < static_cast<int>(std::size(targets)); ++i) {
        const auto bytes = ExactLatin1(panel.Text12[static_cast<std::size_t>(i)]->text());
        if (bytes)
            *targets[i] = *bytes;
        else if (i == kSuperPasswordField || i == kPasswordField)
            *targets[i] = devicePassword + '\x01';
        else
            return i;
    }
    return fields;
}

} // namespace

// No icon and an empty title.
void ShowPlainMessage(QWidget *parent, const QString &text)
{
    ShowMessageBox(parent, QMessageBox::NoIcon, QString(), text);
}

SaveWorkflow::SaveWorkflow(RunState &run, const RunModeSettings &runMode, SimpleContainer &simple,
                           NetworkSettings &settings, StatusRecovery &status, QObject *parent)
    : QObject(parent), m_run(run), m_runMode(runMode), m_simple(simple), m_settings(settings),
      m_status(status)
{
    Simple2Panel &panel = *m_simple.Frame20;
    // Command34[2] is Save and Command34[3] is OK.
    connect(panel.Command34[2], &QPushButton::clicked, this, &SaveWorkflow::save);
    connect(panel.Command34[3], &QPushButton::clicked, this, &SaveWorkflow::ok);
}

bool SaveWorkflow::confirm(const QString &text, const QString &title)
{
    // A plain OK/Cancel box: the icons belong to the input errors.
    return ShowMessageBox(m_simple.window(), QMessageBox::NoIcon, title, text,
                          QMessageBox::Ok | QMessageBox::Cancel,
                          QMessageBox::Ok) == QMessageBox::Ok;
}

// A negative field passes no field list to the status line.
void SaveWorkflow::show(const Rejection &rejection, int field)
{
    std::vector<int> fields;
    if (field >= 0)
        fields.push_back(field);
    switch (rejection.display) {
    case RejectionDisplay::StatusAndErrorBox:
        m_status.showRefusal(Latin1(rejection.message), false, fields);
        ShowMessageBox(m_simple.window(), QMessageBox::Critical, Latin1(rejection.title),
                       Latin1(rejection.message));
        break;
    // A plain box uses neither the status line nor the field.
    case RejectionDisplay::PlainBox:
        ShowPlainMessage(m_simple.window(), Latin1(rejection.message));
        break;
    case RejectionDisplay::RedStatusLine:
        m_status.showRefusal(Latin1(rejection.message), true, fields);
        break;
    }
}

// A failed read becomes the unencodable-field rejection and is shown with that field marked.
std::optional<SimpleFields> SaveWorkflow::readFields(const std::string &devicePassword)
{
    const auto read = ReadSimpleFields(*m_simple.Frame20, devicePassword);
    if (const int *field = std::get_if<int>(&read)) {
        show(UnencodableFieldRejection(*field), *field);
        return std::nullopt;
    }
    return std::get<SimpleFields>(read);
}

void SaveWorkflow::save()
{
    Simple2Panel &panel = *m_simple.Frame20;
    // Text that a record cannot hold is refused before any confirmation.
    const std::optional<DeviceSettingsFields> settings = m_settings.readPanel();
    if (!settings)
        return;
    const std::optional<SimpleFields> fields = readFields(settings->password);
    if (!fields)
        return;
    // A LinkPuck is checked against the device password held in the settings panel before any
    // confirmation.
    if (m_run.deviceFamily == kFamilyLinkPuck) {
        const auto rejection = CheckLinkPuckSaveInput(*fields, settings->password);
        if (rejection) {
            show(*rejection);
            return;
        }
        // The setup may still stop at the confirmation box.
        ConfirmLinkPuckSetup();
    } else if (m_run.deviceFamily == kFamilyKyraBox) {
        if (!confirm("Are you sure to setup the KyraBox?", "Setup KyraBox"))
            return;
        // For a KyraBox, the current password Text12[8] becomes both the new password and its
        // confirmation.
        panel.Text12[4]->setText(panel.Text12[8]->text());
        panel.Text12[5]->setText(panel.Text12[8]->text());
        ApplySimpleSetup();
    }
}

// Unlike Save, OK checks a LinkPuck only by comparing Text12[8] with the panel's password field
// Text6[3] as text. It then copies Text12[9] and Text12[10] unchanged, even when they are empty.
void SaveWorkflow::ok()
{
    Simple2Panel &panel = *m_simple.Frame20;
    const std::optional<DeviceSettingsFields> settings = m_settings.readPanel();
    // The fields read here serve only to refuse unencodable text; ApplySimpleSetup reads them
    // again.
    if (!settings || !readFields(settings->password))
        return;
    if (m_run.deviceFamily == kFamilyLinkPuck) {
        if (panel.Text12[8]->text() != m_simple.Frame19->Text6[3]->text()) {
            show({kEnterPasswordMessage, kPasswordAuthenticationTitle,
                  RejectionDisplay::StatusAndErrorBox});
            return;
        }
        if (!confirm("Are you sure to setup the device?", "Setup Device"))
            return;
        panel.Text12[4]->setText(panel.Text12[9]->text());
        panel.Text12[5]->setText(panel.Text12[10]->text());
        ApplySimpleSetup();
    } else if (m_run.deviceFamily == kFamilyKyraBox) {
        if (!confirm("Are you sure to setup the device?", "Setup Device"))
            return;
        panel.Text12[4]->setText(panel.Text12[8]->text());
        panel.Text12[5]->setText(panel.Text12[8]->text());
        ApplySimpleSetup();
    }
}

void SaveWorkflow::ConfirmLinkPuckSetup()
{
    Simple2Panel &panel = *m_simple.Frame20;
    if (!confirm("Are you sure to setup the LinkPuck?", "Setup LinkPuck"))
        return;
    // For example, with Text12[9] empty and Text12[8] "abc", both Text12[4] and Text12[5] become
    // "abc".
    if (panel.Text12[9]->text().isEmpty()) {
        // The current password stands as the new one.
        panel.Text12[9]->setText(panel.Text12[8]->text());
        panel.Text12[10]->setText(panel.Text12[8]->text());
    }
    panel.Text12[4]->setText(panel.Text12[9]->text());
    panel.Text12[5]->setText(panel.Text12[10]->text());
    ApplySimpleSetup();
}

void SaveWorkflow::ApplySimpleSetup()
{
    Simple2Panel &panel = *m_simple.Frame20;
    // Everything is read again because the confirmation steps have just rewritten Text12[4] and
    // Text12[5].
    std::optional<DeviceSettingsFields> panelFields = m_settings.readPanel();
    if (!panelFields)
        return;
    DeviceSettingsFields &settings = *panelFields;
    const std::optional<SimpleFields> read = readFields(settings.password);
    if (!read)
        return;
    const SimpleFields &fields = *read;
    // The device's password as the panel holds it, compared byte for byte with what was typed.
    const auto rejection =
        CheckApplySimpleSetup(fields, settings.password, m_runMode.ShowPasswordIsOne(),
                              panel.Combo4->currentIndex() >= 0);
    if (rejection) {
        show(*rejection);
        return;
    }
    // The controls stay disabled until the update ends; a refusal or no change in
    // NetworkSettings::send gives them back through its finish.
    SetSimpleControlsEnabled(panel, false);

    // Option2[0] is the DHCP-enabled choice, matching how deviceSelected checks it for
    // kDhcpEnableText.
    CopySimpleFieldsToPanel(fields, panel.Option2[0]->isChecked(), settings);
    m_settings.updateWith(settings);
}

} // namespace netvora
