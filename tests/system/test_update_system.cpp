// "Update (7)" against the device simulator on the test LAN: a value changed in the parameter
// editor is written to the device, which restarts and is found again with it. A first-generation
// device gets "clrCfgBuf", the two record datagrams and "reset"; a second-generation adapter gets
// its own "UpdateLM" record instead. Runs only inside scripts/test-lan (see CMakeLists.txt).

#include "tool_on_lan.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <sys/stat.h>

using namespace netvora;
using namespace netvora::systemtest;

namespace {

constexpr int kCyclePatienceMs = 30000; // a cycle takes about 6 s; this only bounds the wait
const QString kGen1Mac = "00:1A:2B:7D:00:01";
const QString kGen2Mac = "00:1A:2B:7D:00:02";

} // namespace

class TestUpdateSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstGenerationDevice();
    void secondGenerationAdapter();

private:
    template <typename T> T *Find(const char *name) { return m_tool.Find<T>(name); }
    void WaitForCycleEnd();
    void Search();
    void ListDevice(const QString &mac);
    void Edit(int row, const QString &value);
    // Datagrams the simulator received from the log line `from` on.
    QList<LogLine> Received(qsizetype from);

    QString m_logPath;
    ToolWindow m_tool;
};

void TestUpdateSystem::initTestCase()
{
    NETVORA_REQUIRE_TEST_LAN();
    // Debian's default: what the window creates must be private all the same.
    ::umask(0022);
    m_logPath = qEnvironmentVariable("NETVORA_DEVSIM_LOG");
    m_tool.Open(kFamilyLinkPuck, "[RunMode]\nAdvancedMode=1\n"); // the advanced view
}

void TestUpdateSystem::cleanupTestCase()
{
    m_tool.Close();
}

void TestUpdateSystem::WaitForCycleEnd()
{
    QWidget *commandPanel = Find<QWidget>("Frame6");
    QVERIFY(QTest::qWaitFor([&] { return commandPanel->isEnabled(); }, kCyclePatienceMs));
}

void TestUpdateSystem::Search()
{
    QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton); // "Search (1)"
    WaitForCycleEnd();
}

void TestUpdateSystem::ListDevice(const QString &mac)
{
    QListWidget *list1 = Find<QListWidget>("List1");
    QList<QListWidgetItem *> items = list1->findItems(mac, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(mac + " not found"));
    list1->setCurrentItem(items.first());
}

void TestUpdateSystem::Edit(int row, const QString &value)
{
    Find<QListWidget>("List5")->setCurrentRow(row);
    Find<QLineEdit>("Text4")->setText(value);
    QTest::mouseClick(Find<QPushButton>("Command6"), Qt::LeftButton); // "Apply (6)"
    QCOMPARE(Find<QListWidget>("List5")->item(row)->text(), value);
}

QList<LogLine> TestUpdateSystem::Received(qsizetype from)
{
    QList<LogLine> received;
    const QList<LogLine> log = ReadLog(m_logPath);
    for (qsizetype i = from; i < log.size(); ++i) {
        if (log[i].kind == "RX")
            received << log[i];
    }
    return received;
}

void TestUpdateSystem::firstGenerationDevice()
{
    Search();
    ListDevice(kGen1Mac);
    QCOMPARE(Find<QListWidget>("List5")->item(0)->text(), QString("Puck-Before"));
    Edit(4, "192.168.1.9");
    Edit(0, "Puck-After");
    Edit(2, "New-Pass9");

    const qsizetype logStart = ReadLog(m_logPath).size();
    QTest::mouseClick(Find<QPushButton>("Command9"),
                      Qt::LeftButton); // returns after the count-down
    WaitForCycleEnd();
    QVERIFY(m_tool.Run().mainReadyFlag);

    // What the devices received: clear, the two record datagrams, reset, then the new search.
    QStringList sequence;
    for (const LogLine &line : Received(logStart)) {
        const QByteArray fromPort = line.peer.mid(line.peer.indexOf(':') + 1);
        sequence << QString("%1<-%2:%3").arg(line.localPort).arg(QString(fromPort)).arg(line.size);
    }
    const QStringList expected = {"8890<-8883:59", "8890<-8884:1031", "8890<-8884:1007",
                                  "8890<-8882:59"};
    QCOMPARE(sequence.mid(0, 4), expected);
    QVERIFY2(sequence.contains("8888<-8889:23"), qPrintable(sequence.join(' ')));
    QVERIFY(Received(logStart)[0].data.mid(46, 9) == "clrCfgBuf");
    QVERIFY(Received(logStart)[3].data.mid(46, 5) == "reset");

    // The write is journaled in the program folder, with what it changed but no password, in
    // a file its owner alone may read.
    QFile journal(m_tool.FilePath("journal.jsonl"));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    QCOMPARE(journal.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser |
                                       QFileDevice::ReadOwner | QFileDevice::WriteOwner),
             QFileDevice::Permissions());
    const QByteArray text = journal.readAll();
    QVERIFY2(!text.contains("puck-pass1") && !text.contains("New-Pass9"), text.constData());
    const QList<QByteArray> lines = text.trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    const QJsonObject entry = QJsonDocument::fromJson(lines[0]).object();
    QCOMPARE(entry.value("source").toString(), QString("window"));
    QCOMPARE(entry.value("command").toString(), QString("write"));
    QCOMPARE(entry.value("mac").toString(), kGen1Mac);
    QCOMPARE(entry.value("result").toString(), QString("sent"));
    const QJsonArray changes = entry.value("changes").toArray();
    QCOMPARE(changes.size(), 3);
    QCOMPARE(
        changes[0].toObject(),
        (QJsonObject{
            {"slot", 0}, {"key", "server_name"}, {"old", "Puck-Before"}, {"new", "Puck-After"}}));
    QCOMPARE(
        changes[1].toObject(),
        (QJsonObject{{"slot", 2}, {"key", "password"}, {"old", "(hidden)"}, {"new", "(hidden)"}}));
    QCOMPARE(changes[2].toObject().value("new").toString(), QString("192.168.1.9"));

    // Found again with the new settings.
    ListDevice(kGen1Mac);
    QCOMPARE(Find<QListWidget>("List5")->item(0)->text(), QString("Puck-After"));
    QCOMPARE(Find<QListWidget>("List5")->item(4)->text(), QString("192.168.1.9"));
}

void TestUpdateSystem::secondGenerationAdapter()
{
    Search(); // the adapter query at the tenth tick marks the adapter as second generation
    ListDevice(kGen2Mac);
    Edit(4, "192.168.1.8");
    Edit(0, "Gen2-After");

    // A journal others may read (kept from before) is told on the status line, and kept so.
    const QString journal = m_tool.FilePath("journal.jsonl");
    QVERIFY(QFile::setPermissions(journal, QFile::permissions(journal) | QFileDevice::ReadOther));
    QSignalSpy status(&m_tool.DeviceEngine(), &Engine::statusChanged);
    const qsizetype logStart = ReadLog(m_logPath).size();
    QTest::mouseClick(Find<QPushButton>("Command9"), Qt::LeftButton);
    WaitForCycleEnd();
    QStringList shown;
    for (const QList<QVariant> &arguments : status)
        shown << arguments.value(0).toString();
    QVERIFY2(shown.join('\n').contains(journal + " can be read by other users (mode 0604"),
             qPrintable(shown.join('\n')));
    QVERIFY(QFile::permissions(journal) & QFileDevice::ReadOther);

    const QList<LogLine> received = Received(logStart);
    QList<LogLine> adapterRecords;
    for (const LogLine &line : received) {
        QVERIFY2(line.localPort != 8890, "a second-generation update sends no record write");
        if (line.localPort == 8880 && line.data.startsWith("UpdateLM"))
            adapterRecords << line;
    }
    QCOMPARE(adapterRecords.size(), 1);
    const QByteArray record = adapterRecords[0].data;
    QCOMPARE(record.size(), 173);
    QCOMPARE(record.mid(32, 10), QByteArray("Gen2-After"));
    QCOMPARE(record.mid(112, 4), QByteArray("\xC0\xA8\x01\x08", 4));
    int sum = 0;
    for (int i = 0; i < 172; ++i)
        sum += static_cast<quint8>(record[i]);
    QCOMPARE(static_cast<quint8>(record[172]), static_cast<quint8>(sum % 256));

    ListDevice(kGen2Mac);
    QCOMPARE(Find<QListWidget>("List5")->item(0)->text(), QString("Gen2-After"));
    QCOMPARE(Find<QListWidget>("List5")->item(4)->text(), QString("192.168.1.8"));
}

QTEST_MAIN(TestUpdateSystem)
#include "test_update_system.moc"
