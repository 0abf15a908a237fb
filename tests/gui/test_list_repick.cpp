// A click on the row that is already selected picks it again, as a person expects: in the
// KyraBox list after the password has been typed, and in the parameter values after an unapplied
// choice. The clicks are mouse clicks on the rows, as a person makes them.

#include "core/record/device_record.h"
#include "support/replies.h"
#include "support/tool_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

using namespace netvora;
using namespace netvora::test;

namespace {

constexpr const char *kDevicePassword = "secret12";

} // namespace

class TestListRepick : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { m_tool.Close(); }
    void deviceListAfterPassword();
    void parameterRowAfterUnappliedChoice();

private:
    ToolWindow m_tool;
};

void TestListRepick::deviceListAfterPassword()
{
    m_tool.Open(kFamilyKyraBox, "[RunMode]\nShowPassword=1\n");
    m_tool.ResetTables();
    QByteArray f0 = Fragment({0x02, 0, 0x5E, 1, 2, 3}, 0, 1008);
    Put(f0, kPasswordOffset, kDevicePassword);
    Put(f0, kIpAddressOffset, QByteArray("\xC0\xA8\x01\x05", 4));
    Put(f0, kHardwareIdOffset, "PCB-5502-B");
    m_tool.Deliver(f0);
    m_tool.Window().findChild<QTimer *>("Timer3")->start();
    auto *status = m_tool.Find<QLabel>("Label54(1)");
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QString("Found...1 KyraBox(s)"), 5000);
    auto *list = m_tool.Find<QListWidget>("List7");
    QCOMPARE(list->currentRow(), 0);
    auto *address = m_tool.Find<QLineEdit>("Text12(0)");
    QCOMPARE(address->text(), QString()); // emptied: the password did not match

    QTest::keyClicks(m_tool.Find<QLineEdit>("Text12(3)"), kDevicePassword);
    ClickRow(list, 0); // the row that is already selected
    QCOMPARE(address->text(), QString("192.168.1.5"));
}

void TestListRepick::parameterRowAfterUnappliedChoice()
{
    m_tool.Open(kFamilyLinkPuck, "[RunMode]\nAdvancedMode=1\n");
    m_tool.ResetTables();
    QByteArray f0 = Fragment({0, 1, 2, 3, 4, 5}, 0, 1008);
    f0[kBaudRateOffset] = 6; // 9600
    m_tool.Deliver(f0);
    m_tool.Find<QListWidget>("List1")->setCurrentRow(0);

    constexpr int kBaudRow = 12;
    auto *values = m_tool.Find<QListWidget>("List5");
    ClickRow(values, kBaudRow);
    auto *editor = m_tool.Find<QLineEdit>("Text4");
    auto *choices = m_tool.Find<QComboBox>("Combo3");
    QCOMPARE(editor->text(), QString("9600"));
    const int other = choices->findText("19200");
    QVERIFY(other >= 0);
    choices->setCurrentIndex(other); // chosen, not applied
    QCOMPARE(editor->text(), QString("19200"));

    ClickRow(values, kBaudRow);
    QCOMPARE(editor->text(), QString("9600"));
    QCOMPARE(choices->currentText(), QString("9600"));
    QCOMPARE(values->item(kBaudRow)->text(), QString("9600"));
}

QTEST_MAIN(TestListRepick)
#include "test_list_repick.moc"
