#pragma once
// The check that a system test runs inside scripts/test-lan, on its PC side, and the wait for the
// simulator on the device side. Broadcasts and device addresses must never leave a test
// namespace: without the test LAN a test skips and sends nothing.

#include "devsim_harness.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTest>

namespace netvora::systemtest {

constexpr const char *kPcAddress = "192.168.1.250"; // on the default /24 segment

// Inside scripts/test-lan, on its PC side: the PC's address there (another one on a larger
// segment, --prefix) is one of this namespace's.
inline bool OnTestLan()
{
    const QString pc = qEnvironmentVariable("TEST_LAN_PC_IP", kPcAddress);
    return qEnvironmentVariableIsSet("TEST_LAN_DEV_EXEC") &&
           QNetworkInterface::allAddresses().contains(QHostAddress(pc));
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

} // namespace netvora::systemtest
