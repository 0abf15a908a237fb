// The tool against devices that misbehave, on the test LAN: a device that answers only fragment
// 0, one whose fragments arrive backwards, one that answers twice, one that stays silent after
// "reset"; and, with the simulator started for it, far more devices than the table holds, and
// many searches in a row. Runs only inside scripts/test-lan (see CMakeLists.txt, where each case
// is registered with its own simulator).

#include "support/modal_answerer.h"
#include "tool_on_lan.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QUdpSocket>

using namespace netvora;
using namespace netvora::systemtest;

namespace {

constexpr int kCyclePatienceMs = 40000; // bounds only

QString Mac(int device)
{
    return QStringLiteral("00:1A:2B:9F:00:%1").arg(device, 2, 10, QChar('0'));
}

long PeakKib()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace

class TestFaultsSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void misbehavingDevices();
    void discoveryPortHeldByAnotherProgram();
    void moreDevicesThanTheTableHolds();
    void manySearchesInARow();
    void lossyNetworkListsEachDeviceOnce();

private:
    template <typename T> T *Find(const char *name) { return m_tool.Find<T>(name); }
    QStringList SearchOne();
    QString m_fixture;
    ToolWindow m_tool;
};

void TestFaultsSystem::initTestCase()
{
    NETVORA_REQUIRE_TEST_LAN();
    m_fixture = qEnvironmentVariable("NETVORA_FAULT_CASE");
    m_tool.Open(kFamilyLinkPuck, "[RunMode]\nAdvancedMode=1\nAdvLPKMode=1\n");
}

QStringList TestFaultsSystem::SearchOne()
{
    QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton); // "Search (1)"
    QWidget *commandPanel = Find<QWidget>("Frame6");
    if (!QTest::qWaitFor([&] { return commandPanel->isEnabled(); }, kCyclePatienceMs))
        return {"(the search did not end)"};
    QStringList found;
    const QListWidget *list1 = Find<QListWidget>("List1");
    for (int i = 0; i < list1->count(); ++i)
        found << list1->item(i)->text();
    return found;
}

void TestFaultsSystem::misbehavingDevices()
{
    if (m_fixture != "faults")
        QSKIP("runs with the misbehaving devices' simulator");
    const QStringList found = SearchOne();
    QCOMPARE(found.count(Mac(1)), 1);
    QCOMPARE(found.count(Mac(2)), 1); // fragment 2 names its row, so 1 and 0 find it
    QCOMPARE(found.count(Mac(3)), 1); // a repeated answer updates its row
    QCOMPARE(found.count(Mac(4)), 1);
    QCOMPARE(found.count(Mac(5)), 1);
    QListWidget *list1 = Find<QListWidget>("List1");

    // Fragment 0 alone: a full listing with an empty fragment 2.
    list1->setCurrentRow(int(found.indexOf(Mac(1))));
    QCOMPARE(Find<QListWidget>("List5")->count(), 33);
    QCOMPARE(Find<QListWidget>("List5")->item(0)->text(), QString("Only-Zero"));
    QCOMPARE(Find<QLabel>("Label9x")->text(), QString(" & "));
    QCOMPARE(Find<QLabel>("Label15")->text(), QString("Not Connected"));

    // Its fragment 1 never came: the record's bytes 1016..1989 are not the device's, so an
    // edited record is not written back over them. Nothing reaches the device.
    const QString logPath = qEnvironmentVariable("NETVORA_DEVSIM_LOG");
    const qsizetype logBefore = ReadLog(logPath).size();
    Find<QListWidget>("List5")->setCurrentRow(0);
    Find<QLineEdit>("Text4")->setText("Renamed");
    QTest::mouseClick(Find<QPushButton>("Command6"), Qt::LeftButton); // "Apply (6)"
    QCOMPARE(Find<QListWidget>("List5")->item(0)->text(), QString("Renamed"));
    QTest::mouseClick(Find<QPushButton>("Command9"), Qt::LeftButton); // "Update (7)"
    QVERIFY2(Find<QLabel>("Label1")->text().contains("incomplete"),
             qPrintable(Find<QLabel>("Label1")->text()));
    QTest::qWait(500);
    QCOMPARE(ReadLog(logPath).size(), logBefore);

    // The backwards device's row lists it completely.
    list1->setCurrentRow(int(found.indexOf(Mac(2))));
    QCOMPARE(Find<QListWidget>("List5")->item(0)->text(), QString("Backwards"));

    // A device that stays silent after "reset": it is simply not found again.
    list1->setCurrentRow(int(found.indexOf(Mac(4))));
    QTest::mouseClick(Find<QPushButton>("Command3"), Qt::LeftButton); // "Reset", ~11 s
    QWidget *commandPanel = Find<QWidget>("Frame6");
    QVERIFY(QTest::qWaitFor([&] { return commandPanel->isEnabled(); }, kCyclePatienceMs));
    const QStringList afterReset = SearchOne();
    QVERIFY(!afterReset.contains(Mac(4)));
    QVERIFY(afterReset.contains(Mac(1)) && afterReset.contains(Mac(5)));
}

void TestFaultsSystem::discoveryPortHeldByAnotherProgram()
{
    if (m_fixture != "faults")
        QSKIP("runs with the misbehaving devices' simulator");
    QUdpSocket holder;
    QVERIFY(holder.bind(QHostAddress::AnyIPv4, 8889, QAbstractSocket::DontShareAddress));
    const QString logPath = qEnvironmentVariable("NETVORA_DEVSIM_LOG");
    const qsizetype logBefore = ReadLog(logPath).size();
    {
        test::ModalAnswerer answerer;
        QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton); // "Search (1)"
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes[0].text,
                 QString("C0:Failed to initial UDP connection! Please retry again."));
    }
    QVERIFY(Find<QWidget>("Frame6")->isEnabled()); // the window is usable at once
    QTest::qWait(500);
    QCOMPARE(ReadLog(logPath).size(), logBefore); // nothing reached the devices

    holder.close();
    const QStringList found = SearchOne();
    QVERIFY(found.contains(Mac(1)) && found.contains(Mac(5)));
}

void TestFaultsSystem::moreDevicesThanTheTableHolds()
{
    if (m_fixture != "thousand")
        QSKIP("runs with the simulator of 1000 devices");
    for (int search = 0; search < 2; ++search) {
        const QStringList found = SearchOne();
        QCOMPARE(found.size(), 255);
        QCOMPARE(QSet<QString>(found.begin(), found.end()).size(), 255);
        // The devices the table cannot take are reported in the status line.
        QCOMPARE(Find<QLabel>("Label54(1)")->text(),
                 QString("Error occured when connecting device!"));
    }
}

void TestFaultsSystem::manySearchesInARow()
{
    if (m_fixture != "load")
        QSKIP("runs with the simulator of 255 devices");
    QList<long> peaks;
    for (int search = 1; search <= 20; ++search) {
        const QStringList found = SearchOne();
        QVERIFY2(found.size() == 255,
                 qPrintable(QString("search %1 listed %2 devices").arg(search).arg(found.size())));
        if (search == 1 || search == 10 || search == 20)
            peaks << PeakKib();
    }
    qInfo("peak memory after searches 1, 10 and 20: %ld, %ld, %ld KiB", peaks[0], peaks[1],
          peaks[2]);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine, so its peak grows by design.
    QSKIP("memory figures are not meaningful under AddressSanitizer");
#else
    // Flat: the second ten searches add no more than noise.
    QVERIFY2(peaks[2] - peaks[1] < 4096, "memory grows from search to search");
#endif
}

// 255 devices, each answer lost with a chance of 10 %: every device that was heard from is
// listed exactly once, whatever of its fragments arrived, and a device whose record is missing
// a fragment that a record write sends back refuses the write, sending nothing.
void TestFaultsSystem::lossyNetworkListsEachDeviceOnce()
{
    if (m_fixture != "lossy")
        QSKIP("runs with the simulator of 255 devices on a lossy network");
    const QStringList found = SearchOne();
    QVERIFY(found.size() > 200);
    QCOMPARE(QSet<QString>(found.begin(), found.end()).size(), found.size());

    const FoundDeviceTable &table = m_tool.State().found;
    int incomplete = -1;
    for (int row = 1; row <= table.FoundCount; ++row) {
        QCOMPARE(QString::fromStdString(table.entries[row].MacText), found[row - 1]);
        const std::uint8_t arrived = table.entries[row].arrived;
        const bool whole = (arrived & kShortReplyArrived) ||
                           ((arrived & kFragment0Arrived) && (arrived & kFragment1Arrived));
        if (incomplete < 0 && !whole)
            incomplete = row;
    }
    if (incomplete < 0)
        QSKIP("with this seed every record arrived whole");
    const QString logPath = qEnvironmentVariable("NETVORA_DEVSIM_LOG");
    const qsizetype logBefore = ReadLog(logPath).size();
    Find<QListWidget>("List1")->setCurrentRow(incomplete - 1);
    QTest::mouseClick(Find<QPushButton>("Command9"), Qt::LeftButton); // "Update (7)"
    QVERIFY2(Find<QLabel>("Label1")->text().contains("incomplete"),
             qPrintable(Find<QLabel>("Label1")->text()));
    QTest::qWait(500);
    for (const LogLine &line : ReadLog(logPath).mid(logBefore))
        QVERIFY(line.kind != "RX");
}

QTEST_MAIN(TestFaultsSystem)
#include "test_faults_system.moc"
