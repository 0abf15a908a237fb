// The advanced view's pings on the test LAN, where 192.168.1.2 .. 192.168.1.9 answer and every
// other address is silent: the "FreeIP" range scan sorts 192.168.1.1 .. 100 into the answered
// and the silent list, "Stop" and closing the window end a scan after its current address, and
// the single ping beside the parameter editor reports the status and decides on "Apply (6)"; a
// mistyped address sends nothing; an error reported by a router on the way is the echo's status.
// Everything runs through the ICMP datagram socket and through the raw socket in turn, chosen
// by net.ipv4.ping_group_range of the test namespace. Runs only inside scripts/test-lan (see
// CMakeLists.txt).

#include "app/main_window.h"
#include "core/protocol/found_devices.h"
#include "core/record/device_record.h"
#include "core/record/record_decoder.h"
#include "engine/run_state.h"
#include "net/device_transport.h"
#include "net/icmp_echo.h"
#include "support/replies.h"
#include "tool_on_lan.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <functional>
#include <unistd.h>

using namespace netvora;
using namespace netvora::systemtest;

namespace {

constexpr const char *kGroupRangeFile = "/proc/sys/net/ipv4/ping_group_range";
constexpr const char *kNoGroup = "1 0";  // nobody may open ICMP datagram sockets
constexpr int kGenerousTimeoutMs = 1000; // only bounds the echoes that check the test LAN
constexpr int kWatchIntervalMs = 1;      // how often a scan is watched from outside
constexpr int kStopAfter = 5;            // addresses scanned before Stop is pressed
// Beyond the test LAN, reached through the first device, which routes but knows no route there.
constexpr const char *kBeyondRouter = "10.9.9.9";
constexpr const char *kRouterAddress = "192.168.1.2";

enum class Path
{
    Datagram,
    Raw,
    None, // datagram socket forced while the namespace allows none
};

QString Address(int n)
{
    return QStringLiteral("192.168.1.%1").arg(n);
}

QStringList Items(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

QStringList Addresses(int first, int last, const std::function<bool(int)> &keep)
{
    QStringList addresses;
    for (int n = first; n <= last; ++n)
        if (keep(n))
            addresses << Address(n);
    return addresses;
}

bool IsDevice(int n)
{
    return n >= 2 && n <= 9;
}

// Echo requests this namespace has sent so far ("OutEchos" of the ICMP counters); -1 when the
// counters cannot be read.
qlonglong EchoRequestsSent()
{
    QFile file("/proc/net/snmp");
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Two "Icmp:" lines: the names, then the values. (The file's size reads as 0: read it whole.)
    QList<QByteArray> names;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.startsWith("Icmp: "))
            continue;
        if (names.isEmpty()) {
            names = line.simplified().split(' ');
            continue;
        }
        const qsizetype at = names.indexOf("OutEchos");
        const QList<QByteArray> values = line.simplified().split(' ');
        return at > 0 && at < values.size() ? values[at].toLongLong() : -1;
    }
    return -1;
}

const char *PathName(Path path)
{
    switch (path) {
    case Path::Datagram:
        return "datagram";
    case Path::Raw:
        return "raw";
    default:
        return "none";
    }
}

} // namespace

Q_DECLARE_METATYPE(Path)

class TestPingSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void scanSortsTheRange_data();
    void scanSortsTheRange();
    void stopEndsScanAfterCurrentAddress_data();
    void stopEndsScanAfterCurrentAddress();
    void closingEndsScan();
    void singlePing_data();
    void singlePing();
    void routerErrorIsTheStatus_data();
    void routerErrorIsTheStatus();
    void lateAnswerIsSilent();

private:
    template <typename T> T *Find(const char *name) { return m_tool.Find<T>(name); }
    // Sets the namespace's ping_group_range and NETVORA_ICMP for the path.
    void UsePath(Path path);
    bool SetGroupRange(const QByteArray &range);
    void ShowFreeIp();
    int Scanned()
    {
        return Find<QListWidget>("List2")->count() + Find<QListWidget>("List3")->count();
    }
    // Clicks the button while a timer watches the window every millisecond; the watcher sees
    // the texts the label showed and may act once.
    void ClickWatching(QPushButton *button, const std::function<void()> &watch);

    QByteArray m_originalRange;
    ToolWindow m_tool;
    QStringList m_labelTexts;
    QStringList m_captions;
};

void TestPingSystem::initTestCase()
{
    // Echoes to the test LAN and the sysctl below must stay inside the test namespaces.
    if (!OnTestLan())
        QSKIP("needs the test LAN: run through scripts/test-lan (ctest does)");
    QFile range(kGroupRangeFile);
    QVERIFY(range.open(QIODevice::ReadOnly));
    m_originalRange = range.readAll().simplified().replace('\t', ' ');
}

void TestPingSystem::cleanupTestCase()
{
    if (!m_originalRange.isEmpty())
        SetGroupRange(m_originalRange);
}

void TestPingSystem::init()
{
    m_tool.Open(kFamilyLinkPuck, "[RunMode]\nAdvancedMode=1\nAdvLPKMode=1\n"); // "More..>"
    QVERIFY(QTest::qWaitForWindowExposed(&m_tool.Window()));
    m_labelTexts.clear();
    m_captions.clear();
}

void TestPingSystem::cleanup()
{
    m_tool.Close();
    qunsetenv(kIcmpSocketEnv);
}

bool TestPingSystem::SetGroupRange(const QByteArray &range)
{
    QFile file(kGroupRangeFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(range + '\n') < 0)
        return false;
    file.close();
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll().simplified().replace('\t', ' ') == range;
}

void TestPingSystem::UsePath(Path path)
{
    // Only groups mapped into the namespace may be named: the test's own group is.
    const QByteArray ownGroup = QByteArray::number(static_cast<qulonglong>(::getegid()));
    const QByteArray range =
        path == Path::Datagram ? ownGroup + ' ' + ownGroup : QByteArray(kNoGroup);
    QVERIFY2(SetGroupRange(range), "cannot set net.ipv4.ping_group_range in the test namespace");
    if (path == Path::None)
        qputenv(kIcmpSocketEnv, "datagram");
    else
        qunsetenv(kIcmpSocketEnv);
}

void TestPingSystem::ShowFreeIp()
{
    QTest::mouseClick(Find<QPushButton>("Command13"), Qt::LeftButton);
    QVERIFY(Find<QPushButton>("Command4")->isVisible());
}

void TestPingSystem::ClickWatching(QPushButton *button, const std::function<void()> &watch)
{
    auto *label = Find<QLabel>("Label1");
    // The range ping's caption, where the "More" panel has been opened.
    auto *caption = m_tool.Window().findChild<QPushButton *>("Command4");
    QTimer watcher;
    watcher.setInterval(kWatchIntervalMs);
    connect(&watcher, &QTimer::timeout, this, [&] {
        if (m_labelTexts.isEmpty() || m_labelTexts.last() != label->text())
            m_labelTexts << label->text();
        if (caption && (m_captions.isEmpty() || m_captions.last() != caption->text()))
            m_captions << caption->text();
        if (watch)
            watch();
    });
    watcher.start();
    // The handler returns once the scan or ping has ended: its waits run the watcher.
    QTest::mouseClick(button, Qt::LeftButton);
    watcher.stop();
}

void TestPingSystem::scanSortsTheRange_data()
{
    QTest::addColumn<Path>("path");
    QTest::newRow("datagram socket") << Path::Datagram;
    QTest::newRow("raw socket") << Path::Raw;
    QTest::newRow("no socket allowed") << Path::None;
}

void TestPingSystem::scanSortsTheRange()
{
    QFETCH(Path, path);
    UsePath(path);
    // The devices answer through the chosen socket (this also settles their link addresses,
    // which the scan is not about).
    for (int n = 2; n <= 9; ++n) {
        const EchoReply reply = Ping(Address(n).toStdString(), EchoOptions{kGenerousTimeoutMs});
        if (path == Path::None) {
            QVERIFY(!reply.socket);
            QCOMPARE(reply.status, kIpGeneralFailure);
            continue;
        }
        QVERIFY2(reply.socket, reply.diagnostic.c_str());
        QCOMPARE(*reply.socket,
                 path == Path::Datagram ? IcmpSocketKind::Datagram : IcmpSocketKind::Raw);
        QCOMPARE(reply.status, kEchoSuccess);
    }

    ShowFreeIp();
    // Left-overs of an earlier scan must go.
    Find<QListWidget>("List2")->addItem("old");
    Find<QListWidget>("List3")->addItem("old");
    ClickWatching(Find<QPushButton>("Command4"), {});

    const bool sent = path != Path::None;
    QCOMPARE(Items(Find<QListWidget>("List2")), sent ? Addresses(2, 9, IsDevice) : QStringList());
    QCOMPARE(Items(Find<QListWidget>("List3")),
             Addresses(1, 100, [&](int n) { return !sent || !IsDevice(n); }));
    QVERIFY(m_captions.contains("Stop"));
    QCOMPARE(Find<QPushButton>("Command4")->text(), QString("Ping"));
    if (sent) {
        QVERIFY2(m_labelTexts.contains("Scanning...192.168.1.5, Status=0 [ ip success ]"),
                 qPrintable(m_labelTexts.join('\n')));
        QVERIFY2(
            m_labelTexts.contains("Scanning...192.168.1.50, Status=11010 [ ip req timed out ]"),
            qPrintable(m_labelTexts.join('\n')));
        QCOMPARE(Find<QLabel>("Label1")->text(), QString("Scanning...Done"));
    } else {
        // Without any ICMP socket the label says why.
        const QString label = Find<QLabel>("Label1")->text();
        QVERIFY2(label.startsWith("Scanning...Done - Ping is not possible here: no ICMP datagram "
                                  "socket") &&
                     label.contains("ping_group_range"),
                 qPrintable(label));
    }
}

void TestPingSystem::stopEndsScanAfterCurrentAddress_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<int>("clicks");
    for (Path path : {Path::Datagram, Path::Raw}) {
        QTest::addRow("%s: Stop", PathName(path)) << path << 1;
        // The second click comes before the scan has seen the first: it must not start a second
        // scan inside the running one.
        QTest::addRow("%s: Stop, then Ping at once", PathName(path)) << path << 2;
    }
}

void TestPingSystem::stopEndsScanAfterCurrentAddress()
{
    QFETCH(Path, path);
    QFETCH(int, clicks);
    UsePath(path);
    ShowFreeIp();
    auto *button = Find<QPushButton>("Command4");
    int scannedAtStop = -1;
    ClickWatching(button, [&] {
        if (scannedAtStop >= 0 || Scanned() < kStopAfter)
            return;
        scannedAtStop = Scanned();
        for (int i = 0; i < clicks; ++i)
            QTest::mouseClick(button, Qt::LeftButton);
    });
    QVERIFY(scannedAtStop >= kStopAfter);
    // Stop came during the wait after address scannedAtStop: that address was the last.
    QCOMPARE(Scanned(), scannedAtStop);
    QVERIFY(Scanned() < 100);
    QStringList scanned = Items(Find<QListWidget>("List2")) + Items(Find<QListWidget>("List3"));
    scanned.sort();
    QStringList expected = Addresses(1, scannedAtStop, [](int) { return true; });
    expected.sort();
    QCOMPARE(scanned, expected);
    QCOMPARE(Find<QLabel>("Label1")->text(), QString("Scanning...Done"));
    QCOMPARE(button->text(), QString("Ping"));

    // The next click starts a new scan from the beginning; stopped again at once.
    ClickWatching(button, [&] {
        if (Scanned() >= 1 && button->text() == "Stop")
            QTest::mouseClick(button, Qt::LeftButton);
    });
    QCOMPARE(Items(Find<QListWidget>("List2")) + Items(Find<QListWidget>("List3")),
             QStringList{Address(1)});
    QCOMPARE(Find<QLabel>("Label1")->text(), QString("Scanning...Done"));
}

void TestPingSystem::closingEndsScan()
{
    UsePath(Path::Raw);
    ShowFreeIp();
    int scannedAtClose = -1;
    ClickWatching(Find<QPushButton>("Command4"), [&] {
        if (scannedAtClose >= 0 || Scanned() < kStopAfter)
            return;
        scannedAtClose = Scanned();
        m_tool.Window().close();
    });
    QVERIFY(m_tool.Run().closingFlag);
    QVERIFY(scannedAtClose >= kStopAfter);
    QCOMPARE(Scanned(), scannedAtClose);
}

void TestPingSystem::singlePing_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("apply");
    QTest::addColumn<bool>("sent"); // whether an echo request left

    // The listed device's own address is 192.168.1.5.
    for (Path path : {Path::Datagram, Path::Raw}) {
        QTest::addRow("%s: own address answers: Apply enabled", PathName(path))
            << path << "192.168.1.5"
            << "Scanning...Done. IP=192.168.1.5, status=0 [ ip success ]" << true << true;
        QTest::addRow("%s: another address answers: Apply disabled", PathName(path))
            << path << "192.168.1.7"
            << "Scanning...Done. IP=192.168.1.7, status=0 [ ip success ]" << false << true;
        QTest::addRow("%s: silent address: Apply enabled", PathName(path))
            << path << "192.168.1.50"
            << "Scanning...Done. IP=192.168.1.50, status=11010 [ ip req timed out ]" << true
            << true;
        // Anything but four parts converts to 0.0.0.0, which this host would answer itself: a
        // mistyped address must not look present.
        for (const char *text : {"192.168.1", "192.168.1.2.3", "", "0.0.0.0"})
            QTest::addRow("%s: \"%s\" is a bad destination: Apply enabled", PathName(path), text)
                << path << text
                << QString("Scanning...Done. IP=%1, status=11018 [ ip bad destination ]").arg(text)
                << true << false;
    }
    QTest::addRow("no socket allowed: says why, Apply enabled")
        << Path::None << "192.168.1.5"
        << "Scanning...Done. IP=192.168.1.5, status=11050 [ ip general failure ] - Ping is not "
           "possible here: no ICMP datagram socket"
        << true << false;
}

void TestPingSystem::singlePing()
{
    QFETCH(Path, path);
    QFETCH(QString, text);
    QFETCH(QString, label);
    QFETCH(bool, apply);
    QFETCH(bool, sent);
    UsePath(path);

    // A listed device whose address is 192.168.1.5; its address row shows "Ping".
    const test::Mac mac{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x05};
    m_tool.ResetTables();
    QByteArray fragment = test::Fragment(mac, 0, 1008);
    test::Put(fragment, kIpAddressOffset, QByteArray("\xC0\xA8\x01\x05", 4));
    m_tool.Deliver(fragment);
    Find<QListWidget>("List1")->setCurrentRow(0);
    Find<QListWidget>("List5")->setCurrentRow(kIpAddressSlot);
    QVERIFY(Find<QListWidget>("List5")->currentItem());
    QCOMPARE(Find<QListWidget>("List5")->currentItem()->text(), QString("192.168.1.5"));
    auto *ping = Find<QPushButton>("Command5");
    QVERIFY(ping->isVisible());

    Find<QLineEdit>("Text4")->setText(text);
    auto *applyButton = Find<QPushButton>("Command6");
    applyButton->setEnabled(!apply); // the ping must set it either way
    const qlonglong requestsBefore = EchoRequestsSent();
    QVERIFY2(requestsBefore >= 0, "cannot read the ICMP counters of /proc/net/snmp");
    ClickWatching(ping, {});
    QCOMPARE(EchoRequestsSent() > requestsBefore, sent);

    QVERIFY2(m_labelTexts.contains("Scanning..." + text), qPrintable(m_labelTexts.join('\n')));
    if (path == Path::None)
        QVERIFY2(Find<QLabel>("Label1")->text().startsWith(label),
                 qPrintable(Find<QLabel>("Label1")->text()));
    else
        QCOMPARE(Find<QLabel>("Label1")->text(), label);
    QCOMPARE(applyButton->isEnabled(), apply);
}

void TestPingSystem::routerErrorIsTheStatus_data()
{
    QTest::addColumn<Path>("path");
    QTest::newRow("datagram socket") << Path::Datagram;
    QTest::newRow("raw socket") << Path::Raw;
}

void TestPingSystem::routerErrorIsTheStatus()
{
    // The first device forwards, so an echo to an address beyond it gets "network unreachable"
    // from it, not from the address pinged.
    QFETCH(Path, path);
    QStringList device = QProcess::splitCommand(qEnvironmentVariable("TEST_LAN_DEV_EXEC"));
    QVERIFY(!device.isEmpty());
    const QString program = device.takeFirst();
    const auto forwarding = [&](const char *on) {
        return QProcess::execute(
            program, device + QStringList{"sysctl", "-qw", QString("net.ipv4.ip_forward=") + on});
    };
    const QStringList route = {"10.9.0.0/16", "via", kRouterAddress};
    QCOMPARE(forwarding("1"), 0);
    QCOMPARE(QProcess::execute("ip", QStringList{"route", "add"} + route), 0);
    const auto restore = qScopeGuard([&] {
        QProcess::execute("ip", QStringList{"route", "del"} + route);
        forwarding("0");
    });
    UsePath(path);
    const EchoReply reply = Ping(kBeyondRouter, EchoOptions{kGenerousTimeoutMs});
    QVERIFY2(reply.socket, reply.diagnostic.c_str());
    QCOMPARE(reply.status, kIpDestNetUnreachable);
    QCOMPARE(reply.address, PingDestination(kRouterAddress));
}

void TestPingSystem::lateAnswerIsSilent()
{
    // The device side answers 50 ms late, if this kernel can delay packets (netem).
    QStringList device = QProcess::splitCommand(qEnvironmentVariable("TEST_LAN_DEV_EXEC"));
    QVERIFY(!device.isEmpty());
    const QString program = device.takeFirst();
    const QStringList delay = {"tc", "qdisc", "add", "dev", "v1", "root", "netem", "delay", "50ms"};
    if (QProcess::execute(program, device + delay) != 0)
        QSKIP("cannot delay packets on the test LAN here (tc netem unavailable)");
    const auto removeDelay = qScopeGuard([&] {
        QProcess::execute(program, device + QStringList{"tc", "qdisc", "del", "dev", "v1", "root"});
    });
    for (Path path : {Path::Datagram, Path::Raw}) {
        UsePath(path);
        QCOMPARE(Ping("192.168.1.3").status, kIpReqTimedOut);
        // The same device, waited for long enough, does answer.
        QCOMPARE(Ping("192.168.1.3", EchoOptions{kGenerousTimeoutMs}).status, kEchoSuccess);
    }
}

QTEST_MAIN(TestPingSystem)
#include "test_ping_system.moc"
