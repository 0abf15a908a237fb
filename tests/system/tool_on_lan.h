#pragma once
// The tool's main window on the test LAN, for the system tests that drive it against the
// simulator: the check that the test runs there, the wait for the simulator, and a window in a
// temporary program folder found by its controls' names.

#include "app/main_window.h"
#include "devsim_harness.h"
#include "state/run_state.h"

#include <QNetworkInterface>
#include <QTemporaryDir>
#include <memory>

namespace netvora::systemtest {

constexpr const char *kPcAddress = "192.168.1.250";

// Inside scripts/test-lan, on its PC side.
inline bool OnTestLan()
{
    return qEnvironmentVariableIsSet("TEST_LAN_DEV_EXEC") &&
           QNetworkInterface::allAddresses().contains(QHostAddress(QString(kPcAddress)));
}

// True once the simulator on the device side has bound its ports.
inline bool WaitForSimulator()
{
    const QString ready = qEnvironmentVariable("NETVORA_DEVSIM_READY");
    return !ready.isEmpty() && QTest::qWaitFor([&] { return QFile::exists(ready); }, kPatienceMs);
}

// For initTestCase: broadcasts and device addresses must never leave a test namespace, so
// without the test LAN the test skips and sends nothing.
#define NETVORA_REQUIRE_TEST_LAN()                                                                 \
    do {                                                                                           \
        if (!netvora::systemtest::OnTestLan())                                                     \
            QSKIP("needs the test LAN: run through scripts/test-lan (ctest does)");                \
        QVERIFY2(netvora::systemtest::WaitForSimulator(),                                          \
                 "the simulator on the device side did not get ready");                            \
    } while (false)

class ToolWindow
{
public:
    // Opens the main window for the family with this Setting.ini in a fresh program folder.
    void Open(std::int16_t family, const QByteArray &settings)
    {
        QFile file(m_dir.filePath("Setting.ini"));
        if (file.open(QIODevice::WriteOnly))
            file.write(settings);
        file.close();
        m_run = RunState{};
        m_run.deviceFamily = family;
        m_window = std::make_unique<MainWindow>(m_run, m_dir.path());
        m_window->show();
    }
    void Close() { m_window.reset(); }

    template <typename T> T *Find(const char *name) const
    {
        T *widget = m_window->findChild<T *>(name);
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    MainWindow &Window() const { return *m_window; }
    RunState &Run() { return m_run; }

private:
    QTemporaryDir m_dir;
    RunState m_run;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace netvora::systemtest
