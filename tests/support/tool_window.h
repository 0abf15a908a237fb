#pragma once
// The tool's main window for a test: a temporary program folder with its own "Setting.ini",
// controls found by their names, and devices delivered to the discovery endpoint as if they had
// answered a search (no network involved).

#include "app/main_window.h"
#include "core/protocol/found_devices.h"
#include "engine/run_state.h"
#include "net/device_transport.h"
#include "support/engine_parts.h"

#include <QFile>
#include <QHostAddress>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace netvora::test {

// Clicks row `row` of a list, as a person does: scrolled into view, on the row's centre.
inline void ClickRow(QListWidget *list, int row)
{
    QListWidgetItem *item = list->item(row);
    QVERIFY(item);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(item).center());
}

// The control of the main window by its name; a control of a panel that the view has not needed
// yet is found once its panel is built. A name no panel holds ends the test.
template <typename T> T *FindControl(MainWindow &window, const char *name)
{
    T *widget = window.findChild<T *>(name);
    if (!widget) {
        window.BuildViewPanels();
        widget = window.findChild<T *>(name);
    }
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

class ToolWindow
{
public:
    // Opens the main window for the family with this Setting.ini (a null array: no file), and
    // the installed examples in sharedFolder (empty: none).
    void Open(std::int16_t family, const QByteArray &settings, const QString &sharedFolder = {})
    {
        m_window.reset();
        QFile file(m_dir.filePath("Setting.ini"));
        if (settings.isNull()) {
            file.remove();
        } else if (file.open(QIODevice::WriteOnly)) {
            file.write(settings);
            file.close();
        }
        m_run = RunState{};
        m_run.deviceFamily = family;
        m_window = std::make_unique<MainWindow>(m_run, ProgramFiles(m_dir.path(), sharedFolder));
        m_window->show();
    }
    void Close() { m_window.reset(); }

    // Starts a found-device table as a search does, then hands it datagrams as replies.
    void ResetTables() { m_window->DeviceEngine().resetDevices(); }
    void Deliver(const QByteArray &datagram) { DeliverDiscoveryReply(*m_window, datagram); }

    template <typename T> T *Find(const char *name) const
    {
        return FindControl<T>(*m_window, name);
    }
    MainWindow &Window() const { return *m_window; }
    const ToolState &State() const { return m_window->DeviceEngine().state(); }
    Engine &DeviceEngine() const { return m_window->DeviceEngine(); }
    RunState &Run() { return m_run; }
    QString Folder() const { return m_dir.path(); }
    QString FilePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    RunState m_run;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace netvora::test
