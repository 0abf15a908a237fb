// The simple view's save step against the device simulator on the test LAN: Scan, the LinkPuck
// is selected after the password check, its address and name are changed, Save writes them and
// the restarted device is found with them. Runs only inside scripts/test-lan.

#include "support/modal_answerer.h"
#include "tool_on_lan.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace netvora;
using namespace netvora::systemtest;
using namespace netvora::test;

namespace {

constexpr int kCyclePatienceMs = 40000; // bounds only
const QString kLinkPuckMac = "00:1A:2B:8E:00:01";

} // namespace

class TestSaveSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void saveChangesAddressAndName();

private:
    template <typename T> T *Find(const char *name) { return m_tool.Find<T>(name); }
    void ScanAndWait();

    QString m_logPath;
    ToolWindow m_tool;
};

void TestSaveSystem::initTestCase()
{
    NETVORA_REQUIRE_TEST_LAN();
    m_logPath = qEnvironmentVariable("NETVORA_DEVSIM_LOG");
    m_tool.Open(kFamilyLinkPuck, "[RunMode]\nShowPassword=1\n"); // Simple 2 with authentication
}

void TestSaveSystem::ScanAndWait()
{
    QPushButton *scan = Find<QPushButton>("Command34(0)");
    QTest::mouseClick(scan, Qt::LeftButton);
    QLabel *status = Find<QLabel>("Label54(1)");
    QVERIFY(
        QTest::qWaitFor([&] { return scan->isEnabled() && status->text().startsWith("Found..."); },
                        kCyclePatienceMs));
}

void TestSaveSystem::saveChangesAddressAndName()
{
    // The super user password, typed before the scan, lets the selection fill the fields.
    Find<QLineEdit>("Text12(3)")->setText("secret12");
    ScanAndWait();
    QCOMPARE(Find<QLabel>("Label54(1)")->text(), QString("Found...1 LinkPuck(s)"));
    QCOMPARE(Find<QLineEdit>("Text12(11)")->text(), kLinkPuckMac);
    QCOMPARE(Find<QLineEdit>("Text12(0)")->text(), QString("192.168.1.2"));
    QCOMPARE(Find<QLineEdit>("Text12(6)")->text(), QString("Puck-Before"));
    QCOMPARE(Find<QLineEdit>("Text12(7)")->text(), QString("Rack-Room-1"));
    QCOMPARE(Find<QLineEdit>("Text11")->text(), QString("LP-100"));

    Find<QLineEdit>("Text12(0)")->setText("192.168.1.9");
    Find<QLineEdit>("Text12(6)")->setText("Puck-After");
    Find<QLineEdit>("Text12(8)")->setText("secret12"); // "Password" for Save

    const qsizetype logStart = ReadLog(m_logPath).size();
    ModalAnswerer answerer(QMessageBox::Ok);
    QTest::mouseClick(Find<QPushButton>("Command34(2)"), Qt::LeftButton); // "Save"
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, QString("Setup LinkPuck"));
    QCOMPARE(answerer.boxes[0].text, QString("Are you sure to setup the LinkPuck?"));
    QLabel *searchStatus = Find<QLabel>("Label44");
    QVERIFY(
        QTest::qWaitFor([&] { return searchStatus->text() == "Update...Done"; }, kCyclePatienceMs));

    // The record the device received holds the new address and name.
    QList<LogLine> writes;
    for (const LogLine &line : ReadLog(m_logPath).mid(logStart)) {
        if (line.kind == "RX" && line.size == 1031)
            writes << line;
    }
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes[0].data.mid(58 + 23, 4), QByteArray("\xC0\xA8\x01\x09", 4));
    QCOMPARE(writes[0].data.mid(10 + 23, 10), QByteArray("Puck-After"));

    // Found again with the new settings once it has restarted.
    Find<QLineEdit>("Text12(3)")->setText("secret12");
    QWidget *commandPanel = Find<QWidget>("Frame6");
    QVERIFY(QTest::qWaitFor([&] { return commandPanel->isEnabled(); }, kCyclePatienceMs));
    ScanAndWait();
    QCOMPARE(Find<QLineEdit>("Text12(0)")->text(), QString("192.168.1.9"));
    QCOMPARE(Find<QLineEdit>("Text12(6)")->text(), QString("Puck-After"));
}

QTEST_MAIN(TestSaveSystem)
#include "test_save_system.moc"
