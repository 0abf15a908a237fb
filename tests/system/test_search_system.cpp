// The tool's search against the device simulator on the test LAN: "Search" broadcasts to
// 255.255.255.255, the cycle counts, replies fill the lists, and the family lists and details
// show the simulated devices. Runs only inside scripts/test-lan (see CMakeLists.txt).

#include "tool_on_lan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

using namespace netvora;
using namespace netvora::systemtest;

namespace {

constexpr int kSearchPatienceMs = 20000; // a search takes about 6 s; this only bounds the wait

QString Mac(int device)
{
    return QStringLiteral("00:1A:2B:3C:4D:%1").arg(device, 2, 10, QChar('0'));
}

QStringList Items(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

QStringList Items(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

class TestSearchSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void broadcastSearchFindsEveryDevice();
    void directSearchFindsOneDevice();

private:
    template <typename T> T *Find(const char *name) { return m_tool.Find<T>(name); }
    void ChooseOption(int index);
    // Presses "Search" and waits for the cycle's end, keeping every status text it showed.
    QStringList SearchAndWait();

    QString m_logPath;
    ToolWindow m_tool;
};

void TestSearchSystem::initTestCase()
{
    NETVORA_REQUIRE_TEST_LAN();
    m_logPath = qEnvironmentVariable("NETVORA_DEVSIM_LOG");
}

void TestSearchSystem::init()
{
    m_tool.Open(kFamilyKyraBox, "[RunMode]\nAdvancedMode=2\n"); // the Simple 1 view, "Search"
}

void TestSearchSystem::cleanup()
{
    m_tool.Close();
}

void TestSearchSystem::ChooseOption(int index)
{
    auto *option = Find<QRadioButton>(qPrintable(QString("Option1(%1)").arg(index)));
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
}

QStringList TestSearchSystem::SearchAndWait()
{
    QStringList texts;
    QLabel *status = Find<QLabel>("Label1");
    QPushButton *search = Find<QPushButton>("Command10");
    QTest::mouseClick(search, Qt::LeftButton);
    QDeadlineTimer deadline(kSearchPatienceMs);
    while (!deadline.hasExpired()) {
        if (texts.isEmpty() || texts.last() != status->text())
            texts << status->text();
        if (search->isEnabled() && Find<QLabel>("Label44")->text().startsWith("Found..."))
            break;
        QTest::qWait(20);
    }
    return texts;
}

void TestSearchSystem::broadcastSearchFindsEveryDevice()
{
    ChooseOption(0);
    const int requestsBefore = int(ReadLog(m_logPath).size());
    const QStringList texts = SearchAndWait();
    QCOMPARE(Find<QPushButton>("Command10")->text(), QString("Search"));

    // The progress of a broadcast search, then its end. The tick that writes 19 raises the
    // counter to 20 and ends the cycle at once, so "Sending...Done" replaces 19 in that tick.
    QStringList progress;
    for (int n = 1; n <= 18; ++n)
        progress << QString("Sending...%1").arg(n);
    progress << "Sending...Done";
    QStringList seen;
    for (const QString &text : texts) {
        if (text.startsWith("Sending..."))
            seen << text;
    }
    QVERIFY2(seen == progress, qPrintable(seen.join(", ")));

    // Every device is listed once, also the one whose fragments arrive in the order 2, 1, 0:
    // its fragment 2 takes its row and names it, so fragments 1 and 0 find it.
    QListWidget *list1 = Find<QListWidget>("List1");
    const QStringList found = Items(list1);
    QCOMPARE(QSet<QString>(found.begin(), found.end()).size(), 8);
    QCOMPARE(found.count(Mac(6)), 1);
    QCOMPARE(list1->count(), 8);
    QCOMPARE(Find<QListWidget>("List6")->count(), 8); // no model filter
    QCOMPARE(Find<QLabel>("Label44")->text(), QString("Found...8 device(s)"));
    QCOMPARE(Find<QLabel>("Label46")->text(), QString("Found...8 device(s)"));

    // Families by hardware ID, for the devices that answered with their record. Short replies
    // carry no MAC text in the slot the classification compares with, so they are in neither.
    const QStringList linkPucks = Items(Find<QComboBox>("Combo5"));
    const QStringList kyraBoxes = Items(Find<QComboBox>("Combo6"));
    QCOMPARE(QSet<QString>(linkPucks.begin(), linkPucks.end()),
             QSet<QString>({Mac(1), Mac(5), Mac(8)}));
    QCOMPARE(QSet<QString>(kyraBoxes.begin(), kyraBoxes.end()), QSet<QString>({Mac(2), Mac(6)}));
    QCOMPARE(Items(Find<QListWidget>("List7")), kyraBoxes); // the KyraBox family's list
    QCOMPARE(Find<QLabel>("Label54(1)")->text(),
             QString("Found...%1 KyraBox(s)").arg(kyraBoxes.size()));
    QCOMPARE(Find<QLineEdit>("Text12(11)")->text(), kyraBoxes.first());

    // The discovery request went out on the PC's interface to its broadcast address and to
    // 255.255.255.255, from the tool's port 8889. The device whose record stayed incomplete
    // (it sends fragment 0 only) was asked again by unicast, and a last round went out to both
    // broadcast addresses again; every device still has one row.
    QByteArrayList destinations;
    const QList<LogLine> log = ReadLog(m_logPath);
    for (qsizetype i = requestsBefore; i < log.size(); ++i) {
        if (log[i].kind != "RX" || log[i].localPort != 8888)
            continue;
        QCOMPARE(log[i].data, DiscoveryRequest());
        QCOMPARE(log[i].peer, QByteArray("192.168.1.250:8889"));
        destinations << log[i].local;
    }
    QCOMPARE(destinations, (QByteArrayList{"192.168.1.255", "255.255.255.255", "192.168.1.6",
                                           "192.168.1.255", "255.255.255.255"}));

    // Picking a device lists its record.
    list1->setCurrentRow(int(found.indexOf(Mac(1))));
    QListWidget *values = Find<QListWidget>("List5");
    QCOMPARE(values->count(), 33);
    QCOMPARE(values->item(0)->text(), QString("Puck-Lobby"));
    QCOMPARE(values->item(4)->text(), QString("192.168.1.2"));
    QCOMPARE(values->item(7)->text(), Mac(1));
    QCOMPARE(values->item(10)->text(), QString("PCB-5501-R2"));
}

void TestSearchSystem::directSearchFindsOneDevice()
{
    ChooseOption(2);
    Find<QLineEdit>("Text6(5)")->setText("192.168.1.3");
    const QStringList texts = SearchAndWait();
    QVERIFY(texts.contains("Searching...1"));
    QCOMPARE(Find<QLabel>("Label1")->text(), QString("Searching...Done"));
    QVERIFY(!Find<QCheckBox>("Check1")->isChecked());
    QCOMPARE(Items(Find<QListWidget>("List1")), QStringList{Mac(2)});
    QCOMPARE(Find<QLabel>("Label44")->text(), QString("Found...1 device(s)"));
    QCOMPARE(Items(Find<QComboBox>("Combo6")), QStringList{Mac(2)});
    QCOMPARE(Find<QLineEdit>("Text6(9)")->text(), QString("Rack-07")); // device settings
}

QTEST_MAIN(TestSearchSystem)
#include "test_search_system.moc"
