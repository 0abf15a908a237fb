// The Simple 2 view leaves no device out of reach: a device that asks for its password gets the
// "Authentication" panel also where "Setting.ini" hides it (laid out as where it shows), the
// LinkPuck list offers every found LinkPuck, and the completed password reads the device without
// another Scan. Devices answer through the discovery endpoint (no network); clicks and keys are
// a person's.

#include "core/record/device_record.h"
#include "gui/window_geometry.h"
#include "support/replies.h"
#include "support/tool_window.h"
#include "ui/twips.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace netvora;
using namespace netvora::test;

namespace {

constexpr const char *kDevicePassword = "secret12";
constexpr const char *kPasswordRequest = "Please enter password authentication to query a device!";

struct Device
{
    std::uint8_t number; // the last byte of the MAC address and of the IP address
    QByteArray password;
    QByteArray location;
};

QByteArray DeviceFragment(int family, const Device &device)
{
    QByteArray f0 = Fragment({0x02, 0, 0x5E, 1, 2, device.number}, 0, 1008);
    Put(f0, kServerNameOffset, "Unit-000" + QByteArray::number(device.number));
    Put(f0, kPasswordOffset, device.password);
    Put(f0, kIpAddressOffset, QByteArray("\xC0\xA8\x01", 3) + char(device.number));
    Put(f0, kNetmaskOffset, QByteArray("\xFF\xFF\xFF\x00", 4));
    Put(f0, kGatewayOffset, QByteArray("\xC0\xA8\x01\x01", 4));
    Put(f0, kCompanyNameOffset, device.location);
    Put(f0, kHardwareIdOffset, family == kFamilyLinkPuck ? "PCB-5501-A" : "PCB-5502-B");
    return f0;
}

QString MacText(std::uint8_t number)
{
    return QString("02:00:5E:01:02:%1").arg(number, 2, 16, QChar('0')).toUpper();
}

// Where the Simple 2 view puts the panels that "Authentication" moves, in pixels.
QList<QRect> AuthenticationLayout(const ToolWindow &tool)
{
    // The canvas as the layout sized it (the window shows it at the size of the viewport, or of
    // what shows, where that is larger).
    QList<QRect> rects = {*PlacedPixels(tool.Find<QWidget>("MainCanvas"))};
    for (const char *name : {"Frame12", "Frame20", "Frame24", "Command34(3)", "Command34(5)",
                             "Command34(6)", "Frame23", "Line1", "Frame19"})
        rects << tool.Find<QWidget>(name)->geometry();
    return rects;
}

} // namespace

class TestSimple2Reach : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { m_tool.Close(); }
    void authenticationPanel_data();
    void authenticationPanel();
    void linkPuckListOffersEveryDevice();
    void completedPasswordReadsDevice_data();
    void completedPasswordReadsDevice();

private:
    // The window of the family after a search that found these devices.
    void Search(int family, const QByteArray &settings, const QList<Device> &devices);
    QLineEdit *Field(int index)
    {
        return m_tool.Find<QLineEdit>(qPrintable(QString("Text12(%1)").arg(index)));
    }
    QLabel *Status() { return m_tool.Find<QLabel>("Label54(1)"); }
    QStringList GeometryFaults()
    {
        QApplication::processEvents();
        const QWidget &window = m_tool.Window();
        return geometry_check::WindowFaults(&window, window.screen()->availableGeometry()) +
               geometry_check::Faults(geometry_check::Content(&window));
    }

    ToolWindow m_tool;
};

void TestSimple2Reach::Search(int family, const QByteArray &settings, const QList<Device> &devices)
{
    m_tool.Open(static_cast<std::int16_t>(family), settings);
    m_tool.ResetTables();
    for (const Device &device : devices)
        m_tool.Deliver(DeviceFragment(family, device));
}

void TestSimple2Reach::authenticationPanel_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("pick");   // the row picked: 0 has a password, 1 has none
    QTest::addColumn<bool>("debug"); // "DEBUG" opened the Simple 1 panel below the view
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("status");

    const struct
    {
        int family;
        const char *name;
        const char *found;
    } families[] = {{kFamilyKyraBox, "KyraBox", "Found...2 KyraBox(s)"},
                    {kFamilyLinkPuck, "LinkPuck", "Found...2 LinkPuck(s)"}};
    for (const auto &f : families) {
        for (const char *showPassword : {"0", "1"}) {
            const QByteArray settings =
                QByteArray("[RunMode]\nShowPassword=") + showPassword + "\n";
            const bool always = QByteArray(showPassword) == "1";
            QTest::addRow("%s, ShowPassword %s, password asked", f.name, showPassword)
                << f.family << settings << 0 << false << true << QString(kPasswordRequest);
            QTest::addRow("%s, ShowPassword %s, no password", f.name, showPassword)
                << f.family << settings << 1 << false << always << QString(f.found);
        }
    }
    QTest::newRow("KyraBox, no Setting.ini, password asked")
        << int(kFamilyKyraBox) << QByteArray() << 0 << false << true << QString(kPasswordRequest);
    QTest::newRow("KyraBox, no Setting.ini, DEBUG, password asked")
        << int(kFamilyKyraBox) << QByteArray() << 0 << true << true << QString(kPasswordRequest);
    QTest::newRow("KyraBox, no Setting.ini, DEBUG, no password")
        << int(kFamilyKyraBox) << QByteArray() << 1 << true << false
        << QString("Found...2 KyraBox(s)");
    QTest::newRow("LinkPuck, SkipPassword 1, nothing asked")
        << int(kFamilyLinkPuck) << QByteArray("[RunMode]\nSkipPassword=1\n") << 0 << false << false
        << QString("Found...2 LinkPuck(s)");
}

void TestSimple2Reach::authenticationPanel()
{
    QFETCH(int, family);
    QFETCH(QByteArray, settings);
    QFETCH(int, pick);
    QFETCH(bool, debug);
    QFETCH(bool, shown);
    auto openDebug = [&] {
        if (debug)
            m_tool.Find<QPushButton>("Command34(6)")->click(); // hidden: pressed from code
    };
    QFETCH(QString, status);
    QList<QRect> expected;
    if (shown) {
        // Laid out as where "Setting.ini" shows the panel.
        m_tool.Open(static_cast<std::int16_t>(family), "[RunMode]\nShowPassword=1\n");
        openDebug();
        expected = AuthenticationLayout(m_tool);
    }
    // The device with a password is found first and selected by the search.
    Search(family, settings, {{1, kDevicePassword, "Room-1"}, {2, "", "Room-2"}});
    openDebug();
    if (!shown)
        expected = AuthenticationLayout(m_tool); // as the window opened
    m_tool.Window().findChild<QTimer *>("Timer3")->start();
    QTRY_VERIFY_WITH_TIMEOUT(Status()->text().startsWith("Found..."), 5000);

    auto *list = m_tool.Find<QListWidget>("List7");
    QVERIFY(list->isVisible());
    ClickRow(list, pick);
    QCOMPARE(m_tool.Find<QWidget>("Frame24")->isVisible(), shown);
    QCOMPARE(Status()->text(), status);
    QCOMPARE(Status()->property("foreColour").toInt(), status == kPasswordRequest ? 255 : 0);
    QCOMPARE(AuthenticationLayout(m_tool), expected);
    const QStringList faults = GeometryFaults();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
}

void TestSimple2Reach::linkPuckListOffersEveryDevice()
{
    const QList<Device> devices = {
        {11, "", "Room-11"}, {12, "", "Room-12"}, {13, "", "Room-13"}, {14, "", "Room-14"}};
    Search(kFamilyLinkPuck, QByteArray(), devices);
    // The third is a second-generation adapter: its own record names its location.
    const Mac third = {0x02, 0, 0x5E, 1, 2, 13};
    emit Part<UdpEndpoint>(m_tool.Window(), "UDPsck")
        .datagramReceived(AdapterAnswer(third, "Hall-13"), QHostAddress::LocalHost, 8880, 0);
    m_tool.Window().findChild<QTimer *>("Timer3")->start();
    QTRY_COMPARE_WITH_TIMEOUT(Status()->text(), QString("Found...4 LinkPuck(s)"), 5000);
    QCOMPARE(Field(0)->text(), QString("192.168.1.11")); // the first, as the search selected

    auto *list = m_tool.Find<QListWidget>("List7");
    QVERIFY(list->isVisible());
    QStringList offered;
    for (int i = 0; i < list->count(); ++i)
        offered << list->item(i)->text();
    QCOMPARE(offered, QStringList({MacText(11), MacText(12), MacText(13), MacText(14)}));
    ClickRow(list, 2);
    QCOMPARE(Field(0)->text(), QString("192.168.1.13"));
    QCOMPARE(Field(6)->text(), QString("Unit-00013"));
    QCOMPARE(Field(7)->text(), QString("Hall-13"));
    QCOMPARE(Status()->text(), QString("Found...4 LinkPuck(s)"));
    const QStringList faults = GeometryFaults();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
}

void TestSimple2Reach::completedPasswordReadsDevice_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byReturn"); // else by moving to another field
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("status");

    const QByteArray shown = "[RunMode]\nShowPassword=1\n";
    QTest::newRow("Return") << shown << kDevicePassword << true << "192.168.1.5"
                            << "Found...1 LinkPuck(s)";
    QTest::newRow("moving on") << shown << kDevicePassword << false << "192.168.1.5"
                               << "Found...1 LinkPuck(s)";
    QTest::newRow("wrong password") << shown << "secret13" << true << "" << kPasswordRequest;
    QTest::newRow("panel shown for the device")
        << QByteArray() << kDevicePassword << true << "192.168.1.5"
        << "Found...1 LinkPuck(s)";
}

void TestSimple2Reach::completedPasswordReadsDevice()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, typed);
    QFETCH(bool, byReturn);
    QFETCH(QString, address);
    QFETCH(QString, status);
    Search(kFamilyLinkPuck, settings, {{5, kDevicePassword, "Room-5"}});
    m_tool.Window().findChild<QTimer *>("Timer3")->start();
    QTRY_COMPARE_WITH_TIMEOUT(Status()->text(), QString("Found...1 LinkPuck(s)"), 5000);
    QCOMPARE(Field(0)->text(), QString()); // held back until the password is given

    m_tool.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_tool.Window()));
    QLineEdit *password = Field(3);
    QVERIFY(password->isVisible());
    password->setFocus();
    QTest::keyClicks(password, typed);
    if (byReturn)
        QTest::keyClick(password, Qt::Key_Return);
    else
        Field(6)->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(Field(0)->text(), address);
    QCOMPARE(Field(7)->text(), address.isEmpty() ? QString() : QString("Room-5"));
    QCOMPARE(Status()->text(), status);
    QVERIFY(m_tool.Find<QWidget>("Frame24")->isVisible()); // kept for Save
}

QTEST_MAIN(TestSimple2Reach)
#include "test_simple2_reach.moc"
