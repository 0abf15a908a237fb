// netvora-cli's writes against the simulator on the test LAN
// (tests/fixtures/devsim/cli_write_lan.ini): "set" is verified by reading the record back, a
// device that acknowledges a write but restarts with its old record ends with status 1 and the
// difference, "restore" of a backup brings a device back to what it listed, and refused values
// and --dry-run send no command at all (the simulator's log shows every datagram it received).
// A write is journaled before it leaves and again with its outcome; one interrupted while it
// waits for a slow device's restart still finishes what it started and says so.

#include "support/cli_run.h"
#include "system/devsim_log.h"
#include "system/test_lan.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <csignal>
#include <sys/stat.h>

using namespace netvora::systemtest;

namespace {

constexpr const char *kTaking = "02:00:5E:20:00:01"; // takes what is written
constexpr const char *kGen2 = "02:00:5E:20:00:02";   // second-generation adapter
constexpr const char *kShort = "02:00:5E:20:00:03";  // answers in short form
constexpr const char *kStuck = "02:00:5E:20:00:04";  // keeps its old record
constexpr int kWriteBoundMs = 60000;                 // a verified write takes a few seconds
constexpr int kSentBoundMs = 20000; // the search and the journal's "sent" line of a write
constexpr int kStopBoundMs = 15000; // an interrupted write ends its sequence within this
// The keys every write's JSON object carries.
const QStringList kWriteKeys = {"mac",     "changes", "result", "differences",
                                "seconds", "message", "journal"};

using Run = netvora::clitest::CliRun;
using netvora::clitest::RunCli;

QJsonObject JsonOf(const Run &run)
{
    return QJsonDocument::fromJson(run.out).object();
}

// The listed values of a device, slot by slot, as "show --json --show-secrets" gives them.
QStringList Values(const QString &device)
{
    const Run run = RunCli({"show", device, "--json", "--show-secrets"});
    QStringList values;
    for (const QJsonValue &parameter : JsonOf(run).value("parameters").toArray())
        values << parameter.toObject().value("value").toString();
    return values;
}

// The journal's lines as they are in the file (a write's two lines apart).
QList<QJsonObject> JournalLines(const QString &path)
{
    QList<QJsonObject> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            lines << QJsonDocument::fromJson(line).object();
    }
    return lines;
}

} // namespace

class TestCliWriteSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedValuesSendNothing_data();
    void refusedValuesSendNothing();
    void dryRunSendsNothing();
    void setIsVerified_data();
    void setIsVerified();
    void writeNotTakenIsReported();
    void journalFailureIsReported();
    void passwordsStayPrivate();
    void restoreBringsBackTheBackup();
    void badPlansSendNothing_data();
    void badPlansSendNothing();
    void planIsAppliedAndJournaled();
    void driftIsFoundAndRolledBack();
    void interruptedWriteIsJournaled_data();
    void interruptedWriteIsJournaled();
    void interruptedPlanStartsNoNewDevice();

private:
    QTemporaryDir m_folder; // the program folder: the journal
    // A plan file of the given bytes.
    QString PlanFile(const QByteArray &content);
};

void TestCliWriteSystem::initTestCase()
{
    NETVORA_REQUIRE_TEST_LAN();
    QVERIFY(CommandsReceived() >= 0);
    qputenv("NETVORA_PROGRAM_FOLDER", m_folder.path().toLocal8Bit());
}

QString TestCliWriteSystem::PlanFile(const QByteArray &content)
{
    static int count = 0;
    const QString path = m_folder.filePath(QString("plan%1.csv").arg(++count));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

void TestCliWriteSystem::refusedValuesSendNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named"); // what the message must name

    QTest::newRow("address of three parts")
        << QStringList{"set", kTaking, "ip_address=10.0.0", "--yes"}
        << "ip_address (slot 4) \"10.0.0\"";
    QTest::newRow("one bad value among good ones")
        << QStringList{"set", kTaking, "server_name=Fine", "baud_rate=1234", "--yes"}
        << "baud_rate (slot 12) \"1234\": not one of";
    QTest::newRow("name cut to its field")
        << QStringList{"set", kTaking, "server_name=ABCDEFGHIJKLMNOPQ", "--yes"}
        << "at most 16 characters";
    QTest::newRow("read-only slot") << QStringList{"set", kTaking, "7=00:00:00:00:00:00", "--yes"}
                                    << "mac_address (slot 7) \"00:00:00:00:00:00\": read-only";
    QTest::newRow("a password too long, named without it")
        << QStringList{"set", kTaking, "password=ABCDEFGHIJKLMNOPQ", "--yes"}
        << "password (slot 2) \"(hidden)\": at most 16 characters";
    QTest::newRow("not Latin-1") << QStringList{"set", kTaking, "server_name=Hall\u20AC", "--yes"}
                                 << "not Latin-1";
    QTest::newRow("beyond a second-generation adapter's update")
        << QStringList{"set", kGen2, "baud_rate=9600", "--yes"} << "second-generation";
    QTest::newRow("short form") << QStringList{"set", kShort, "server_name=x", "--yes"}
                                << "short form";
    QTest::newRow("short form with a check code beginning with P")
        << QStringList{"set", "Rack-P", "server_name=x", "--yes"} << "short form";
    QTest::newRow("a port the record write replaces")
        << QStringList{"set", kTaking, "tcp_udp_port=5000", "--yes"} << "port 1 always reads 4000";
    QTest::newRow("no terminal and no --yes")
        << QStringList{"set", kTaking, "server_name=Asked"} << "--yes";
    QTest::newRow("reset without --yes") << QStringList{"reset", kTaking} << "--yes";
}

void TestCliWriteSystem::refusedValuesSendNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    const int before = CommandsReceived();
    const Run run = RunCli(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(named), qPrintable(run.err));
    QCOMPARE(CommandsReceived(), before);
}

void TestCliWriteSystem::dryRunSendsNothing()
{
    const int before = CommandsReceived();
    const Run run = RunCli({"set", kTaking, "server_name=Dry", "--dry-run"});
    QCOMPARE(run.exitCode, 0);
    for (const char *shown : {"server_name (slot 0)", "\"Dry\"", "clear: UDP to", ":8890",
                              "record write 1/2", "1031 bytes", "record write 2/2", "reset"})
        QVERIFY2(run.out.contains(shown), run.out.constData());
    const Run json = RunCli({"set", kTaking, "server_name=Dry", "--dry-run", "--json"});
    QCOMPARE(JsonOf(json).value("result").toString(), QString("dry_run"));
    QCOMPARE(JsonOf(json).value("datagrams").toArray().size(), 4);
    for (const QString &key : kWriteKeys)
        QVERIFY2(JsonOf(json).contains(key), qPrintable(key));
    QVERIFY(JsonOf(json).value("journal").isNull()); // nothing was written, nothing journaled
    QCOMPARE(CommandsReceived(), before);
    QCOMPARE(Values(kTaking).value(0), QString("Puck-Door"));
}

void TestCliWriteSystem::setIsVerified_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("assignments");
    QTest::addColumn<QList<int>>("slotNumbers");
    QTest::addColumn<QStringList>("values"); // as the device lists them afterwards

    QTest::newRow("record write, by keys and a slot number")
        << QString(kTaking)
        << QStringList{"server_name=Hall-A", "baud_rate=115200", "5=255.255.0.0"}
        << QList<int>{0, 12, 5} << QStringList{"Hall-A", "115200", "255.255.0.0"};
    QTest::newRow("an address in another form")
        << QString("Hall-A") << QStringList{"gateway=192.168.001.254"} << QList<int>{6}
        << QStringList{"192.168.1.254"};
    QTest::newRow("adapter update") << QString(kGen2) << QStringList{"server_name=Gen2-New"}
                                    << QList<int>{0} << QStringList{"Gen2-New"};
}

void TestCliWriteSystem::setIsVerified()
{
    QFETCH(QString, device);
    QFETCH(QStringList, assignments);
    QFETCH(QList<int>, slotNumbers);
    QFETCH(QStringList, values);
    const QStringList before = Values(device);
    QVERIFY(!before.isEmpty());
    const Run run = RunCli(
        QStringList{"set", device} + assignments + QStringList{"--yes", "--json"}, kWriteBoundMs);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QJsonObject result = JsonOf(run);
    QCOMPARE(result.value("result").toString(), QString("verified"));
    QCOMPARE(result.value("changes").toArray().size(), slotNumbers.size());
    QVERIFY(result.value("differences").toArray().isEmpty());
    for (const QString &key : kWriteKeys)
        QVERIFY2(result.contains(key), qPrintable(key));
    QCOMPARE(result.value("journal").toString(), QString("written"));
    // Two lines of one write: "sent" before it left, then what became of it.
    const QList<QJsonObject> lines = JournalLines(m_folder.filePath("journal.jsonl"));
    QVERIFY(lines.size() >= 2);
    const QJsonObject sent = lines[lines.size() - 2];
    const QJsonObject outcome = lines.last();
    QCOMPARE(sent.value("result").toString(), QString("sent"));
    QCOMPARE(outcome.value("result").toString(), QString("verified"));
    QVERIFY(!sent.value("write_id").toString().isEmpty());
    QCOMPARE(outcome.value("write_id"), sent.value("write_id"));
    QCOMPARE(sent.value("changes"), result.value("changes"));
    // The journal shows the write once, with its last result.
    const Run journal = RunCli({"journal", "--json"});
    const QJsonArray entries = QJsonDocument::fromJson(journal.out).array();
    QVERIFY(!entries.isEmpty());
    QCOMPARE(entries.last().toObject().value("write_id"), sent.value("write_id"));
    QCOMPARE(entries.last().toObject().value("result").toString(), QString("verified"));
    QVERIFY(entries.size() < 2 ||
            entries[entries.size() - 2].toObject().value("write_id") != sent.value("write_id"));
    // Read once more, by MAC: the new values and nothing else changed.
    QStringList expected = before;
    for (qsizetype k = 0; k < slotNumbers.size(); ++k)
        expected[slotNumbers[k]] = values[k];
    QCOMPARE(Values(result.value("mac").toString()), expected);
}

void TestCliWriteSystem::writeNotTakenIsReported()
{
    const Run run = RunCli({"set", kStuck, "server_name=New", "--yes", "--json"}, kWriteBoundMs);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("does not hold what was written"), qPrintable(run.err));
    const QJsonObject result = JsonOf(run);
    QCOMPARE(result.value("result").toString(), QString("not_verified"));
    const QJsonArray differences = result.value("differences").toArray();
    QCOMPARE(differences.size(), 1);
    QCOMPARE(differences[0].toObject(),
             (QJsonObject{
                 {"slot", 0}, {"key", "server_name"}, {"wanted", "New"}, {"got", "Rack-Stuck"}}));
}

void TestCliWriteSystem::journalFailureIsReported()
{
    // A journal that cannot be written (here a folder in its place) is told to a script in the
    // result, and the write goes ahead all the same.
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir("journal.jsonl"));
    const Run run = RunCli({"set", kGen2, "server_name=Gen2-Unjournaled", "--yes", "--json",
                            "--program-folder", folder.path()},
                           kWriteBoundMs);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QJsonObject result = JsonOf(run);
    QCOMPARE(result.value("result").toString(), QString("verified"));
    const QString journal = result.value("journal").toString();
    QVERIFY2(journal.contains("journal.jsonl not written"), qPrintable(journal));
    QVERIFY2(run.err.contains("journal.jsonl not written"), qPrintable(run.err));
}

void TestCliWriteSystem::restoreBringsBackTheBackup()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("door.ini");
    const QStringList original = Values(kTaking);
    QVERIFY(!original.isEmpty());
    const Run backup = RunCli({"backup", kTaking, file});
    QVERIFY2(backup.exitCode == 0, qPrintable(backup.err));

    const Run changed =
        RunCli({"set", kTaking, "server_name=Changed", "parity=Odd", "--yes"}, kWriteBoundMs);
    QVERIFY2(changed.exitCode == 0, qPrintable(changed.err));
    QCOMPARE(Values(kTaking).value(0), QString("Changed"));

    const Run restore = RunCli({"restore", file, "--yes", "--json"}, kWriteBoundMs);
    QVERIFY2(restore.exitCode == 0, qPrintable(restore.err));
    QCOMPARE(JsonOf(restore).value("result").toString(), QString("verified"));
    QCOMPARE(JsonOf(restore).value("changes").toArray().size(), 2);
    QCOMPARE(Values(kTaking), original);

    // The same backup to another device: only with --to, and never to one of another family
    // (the KyraBox would turn into a LinkPuck).
    const Run elsewhere = RunCli({"restore", file, "--to", kStuck, "--dry-run", "--json"});
    QCOMPARE(elsewhere.exitCode, 2);
    QVERIFY2(elsewhere.err.contains("the backup is of a LinkPuck, the device " + QString(kStuck) +
                                    " a KyraBox"),
             qPrintable(elsewhere.err));
}

void TestCliWriteSystem::badPlansSendNothing_data()
{
    QTest::addColumn<QByteArray>("plan");
    QTest::addColumn<QString>("named"); // what the message must name

    const QByteArray header = "mac,server_name,ip_address,baud_rate\r\n";
    QTest::newRow("empty file") << QByteArray() << "no header row";
    QTest::newRow("unknown column")
        << QByteArray("mac,server_name,colour\r\n02:00:5E:20:00:01,A,red\r\n")
        << "unknown column \"colour\"";
    QTest::newRow("read-only column")
        << QByteArray("mac,mac_address\r\n02:00:5E:20:00:01,x\r\n") << "\"mac_address\"";
    QTest::newRow("first column not mac")
        << QByteArray("server_name,mac\r\nA,02:00:5E:20:00:01\r\n") << "\"mac\"";
    QTest::newRow("not UTF-8") << header + "02:00:5E:20:00:01,Hall\xE9,,\r\n"
                               << "not UTF-8";
    QTest::newRow("a row too short") << header + "02:00:5E:20:00:01,A\r\n"
                                     << "line 2: 2 cells where the header has 4";
    QTest::newRow("quote inside a cell") << header + "02:00:5E:20:00:01,Ha\"ll,,\r\n"
                                         << "a quote inside a cell";
    QTest::newRow("the same device twice")
        << header + "02:00:5E:20:00:01,A,,\r\n02-00-5e-20-00-01,B,,\r\n"
        << "also in row 1";
    QTest::newRow("no MAC address") << header + "nobody,A,,\r\n"
                                    << "\"nobody\": no MAC address";
    QTest::newRow("a device that is not there") << header + "02:00:5E:20:00:99,A,,\r\n"
                                                << "no such device answered";
    QTest::newRow("one bad value among good rows")
        << header + "02:00:5E:20:00:01,Fine,,\r\n02:00:5E:20:00:04,Fine,,1234\r\n"
        << "row 2 (line 3), baud_rate \"1234\": not one of";
    QTest::newRow("two devices with one address")
        << header + "02:00:5E:20:00:01,,192.168.1.77,\r\n02:00:5E:20:00:04,,192.168.1.77,\r\n"
        << "also the address of";
    QTest::newRow("an address another device has") << header + "02:00:5E:20:00:01,,192.168.1.5,\r\n"
                                                   << "also the address of 02:00:5E:20:00:04";
    QTest::newRow("short form") << header + "02:00:5E:20:00:03,New,,\r\n"
                                << "short form";
    QTest::newRow("beyond an adapter's update") << header + "02:00:5E:20:00:02,,,115200\r\n"
                                                << "second-generation";
}

void TestCliWriteSystem::badPlansSendNothing()
{
    QFETCH(QByteArray, plan);
    QFETCH(QString, named);
    const QString file = PlanFile(plan);
    QVERIFY(!file.isEmpty());
    const int before = CommandsReceived();
    const Run run = RunCli({"plan", "apply", file, "--yes"});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(named) && run.err.contains("nothing was sent"), qPrintable(run.err));
    QCOMPARE(CommandsReceived(), before);
}

void TestCliWriteSystem::planIsAppliedAndJournaled()
{
    const Run made = RunCli({"plan", "template"});
    QCOMPARE(made.exitCode, 0);
    QList<QByteArray> lines = made.out.split('\n');
    QVERIFY(lines.first().startsWith("mac,server_name,password,dhcp,ip_address,netmask,gateway,"));
    // The template as it is changes nothing.
    const Run unchanged = RunCli({"plan", "apply", PlanFile(made.out), "--yes"});
    QCOMPARE(unchanged.exitCode, 0);
    QVERIFY2(unchanged.out.contains("nothing to write"), unchanged.out.constData());
    // For a script: one JSON document, the empty array.
    const Run unchangedJson = RunCli({"plan", "apply", PlanFile(made.out), "--yes", "--json"});
    QCOMPARE(unchangedJson.exitCode, 0);
    QJsonParseError parsed;
    QCOMPARE(QJsonDocument::fromJson(unchangedJson.out, &parsed), QJsonDocument(QJsonArray()));
    QCOMPARE(parsed.error, QJsonParseError::NoError);

    // As a spreadsheet saves it: a byte-order mark, LF line ends, a quoted cell with a comma and
    // quotes; two devices changed, the others left.
    const QList<QByteArray> header = lines.first().trimmed().split(',');
    const qsizetype name = header.indexOf("server_name");
    const qsizetype ip = header.indexOf("ip_address");
    QByteArray plan = "\xEF\xBB\xBF" + lines.first().trimmed() + "\n";
    for (const QByteArray &line : lines.mid(1)) {
        QList<QByteArray> cells = line.trimmed().split(',');
        if (cells.size() != header.size())
            continue;
        if (cells[0] == kTaking) {
            cells[name] = "\"Rack 1, \"\"A\"\"\"";
            cells[ip] = "192.168.1.40";
        } else if (cells[0] == kGen2) {
            cells[name] = "Plan-Gen2";
        }
        plan += cells.join(',') + "\n";
    }
    const int before = CommandsReceived();
    const Run applied =
        RunCli({"plan", "apply", PlanFile(plan), "--yes", "--parallel", "2"}, kWriteBoundMs);
    QVERIFY2(applied.exitCode == 0, qPrintable(applied.err + applied.out));
    QVERIFY2(applied.out.contains("2 of 2 devices verified"), applied.out.constData());
    QCOMPARE(CommandsReceived(), before + 4 + 1); // a record write (4 datagrams), an update
    QCOMPARE(Values(kTaking).value(0), QString("Rack 1, \"A\""));
    QCOMPARE(Values(kTaking).value(4), QString("192.168.1.40"));
    QCOMPARE(Values(kGen2).value(0), QString("Plan-Gen2"));

    // Every write of this run is in the journal; the plan's with its changes.
    const Run journal = RunCli({"journal", "--json", "--device", "02-00-5e-20-00-01"});
    QCOMPARE(journal.exitCode, 0);
    const QJsonArray entries = QJsonDocument::fromJson(journal.out).array();
    QVERIFY(entries.size() >= 4);
    const QJsonObject last = entries.last().toObject();
    QCOMPARE(last.value("source").toString(), QString("cli"));
    QCOMPARE(last.value("result").toString(), QString("verified"));
    QCOMPARE(last.value("changes").toArray().size(), 2);
    QVERIFY(!last.value("version").toString().isEmpty());
    for (const QJsonValue &entry : entries)
        QCOMPARE(entry.toObject().value("mac").toString(), QString(kTaking));

    // A damaged line is told and skipped; the others stay.
    QFile file(m_folder.filePath("journal.jsonl"));
    QVERIFY(file.open(QIODevice::Append));
    file.write("{\"time\": \"not a time\"\n");
    file.close();
    const Run damaged = RunCli({"journal", "--json"});
    QCOMPARE(damaged.exitCode, 0);
    QVERIFY2(damaged.err.contains("is damaged; skipped"), qPrintable(damaged.err));
    QVERIFY(QJsonDocument::fromJson(damaged.out).array().size() > entries.size());
}

void TestCliWriteSystem::driftIsFoundAndRolledBack()
{
    const QString snapshot = m_folder.filePath("rack.json");
    const Run taken = RunCli({"snapshot", snapshot});
    QVERIFY2(taken.exitCode == 0, qPrintable(taken.err));
    const Run none = RunCli({"drift", snapshot, "--json"});
    QCOMPARE(none.exitCode, 0);
    QVERIFY(JsonOf(none).value("differences").toArray().isEmpty());

    // A change the snapshot does not know of.
    const Run changed =
        RunCli({"set", kTaking, "server_name=Behind", "parity=Even", "--yes"}, kWriteBoundMs);
    QVERIFY2(changed.exitCode == 0, qPrintable(changed.err));
    const Run drift = RunCli({"drift", snapshot, "--json"});
    QCOMPARE(drift.exitCode, 1);
    const QJsonArray differences = JsonOf(drift).value("differences").toArray();
    QCOMPARE(differences.size(), 2);
    QCOMPARE(differences[0].toObject().value("key").toString(), QString("parity"));
    QCOMPARE(differences[1].toObject(), (QJsonObject{{"mac", kTaking},
                                                     {"key", "server_name"},
                                                     {"snapshot", "Rack 1, \"A\""},
                                                     {"current", "Behind"}}));

    const Run rolledBack = RunCli({"rollback", snapshot, "--yes", "--json"}, kWriteBoundMs);
    QVERIFY2(rolledBack.exitCode == 0, qPrintable(rolledBack.err + rolledBack.out));
    const QJsonArray written = QJsonDocument::fromJson(rolledBack.out).array();
    QCOMPARE(written.size(), 1);
    for (const QString &key : kWriteKeys)
        QVERIFY2(written[0].toObject().contains(key), qPrintable(key));
    QCOMPARE(written[0].toObject().value("result").toString(), QString("verified"));
    QCOMPARE(written[0].toObject().value("journal").toString(), QString("written"));
    QCOMPARE(RunCli({"drift", snapshot}).exitCode, 0);
    // Nothing drifted: one JSON document all the same.
    const Run nothing = RunCli({"rollback", snapshot, "--yes", "--json"});
    QCOMPARE(nothing.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(nothing.out), QJsonDocument(QJsonArray()));

    // A file that is no snapshot.
    const QString other = PlanFile("{\"format\": \"something else\", \"devices\": []}");
    const Run bad = RunCli({"drift", other});
    QCOMPARE(bad.exitCode, 2);
    QVERIFY2(bad.err.contains("not a snapshot"), qPrintable(bad.err));
}

void TestCliWriteSystem::interruptedWriteIsJournaled_data()
{
    QTest::addColumn<QString>("device"); // restarts slowly: the tool waits for it
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("outputGone"); // the reader of its output went away first

    QTest::newRow("Ctrl-C") << "02:00:5E:20:00:06" << int(SIGINT) << false;
    QTest::newRow("kill") << "02:00:5E:20:00:07" << int(SIGTERM) << false;
    QTest::newRow("closed SSH session") << "02:00:5E:20:00:08" << int(SIGHUP) << true;
}

void TestCliWriteSystem::interruptedWriteIsJournaled()
{
    QFETCH(QString, device);
    QFETCH(int, signal);
    QFETCH(bool, outputGone);
    const QString journalPath = m_folder.filePath("journal.jsonl");
    const int before = CommandsReceived();
    QProcess process;
    process.start(QStringLiteral(NETVORA_CLI_PATH),
                  {"set", device, "server_name=Cut-Short", "--yes", "--json"});
    QVERIFY(process.waitForStarted());
    // Once the write is journaled as sent, it is leaving: the signal comes while it is written
    // or while the tool waits for the device's restart.
    const auto sentLine = [&]() -> QJsonObject {
        for (const QJsonObject &line : JournalLines(journalPath)) {
            if (line.value("mac").toString() == device && line.value("result") == "sent")
                return line;
        }
        return {};
    };
    QTRY_VERIFY_WITH_TIMEOUT(!sentLine().isEmpty(), kSentBoundMs);
    if (outputGone) {
        process.closeReadChannel(QProcess::StandardOutput);
        process.closeReadChannel(QProcess::StandardError);
    }
    QCOMPARE(::kill(static_cast<pid_t>(process.processId()), signal), 0);
    QVERIFY(process.waitForFinished(kStopBoundMs));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    // The cleared device got its whole write: the clear, the record's two datagrams, the reset.
    QCOMPARE(CommandsReceived(), before + 4);
    // The write is in the journal once, as sent: nothing is known of it after that.
    const QString writeId = sentLine().value("write_id").toString();
    QVERIFY(!writeId.isEmpty());
    int lines = 0;
    for (const QJsonObject &line : JournalLines(journalPath))
        lines += line.value("write_id").toString() == writeId ? 1 : 0;
    QCOMPARE(lines, 1);
    const Run journal = RunCli({"journal", "--json", "--device", device});
    const QJsonArray entries = QJsonDocument::fromJson(journal.out).array();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].toObject().value("result").toString(), QString("sent"));
    if (outputGone)
        return;
    // It tells which device was written, on standard error and in its one JSON document.
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(err.contains(device) && err.contains("written"), qPrintable(err));
    const QJsonObject result = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    QCOMPARE(result.value("mac").toString(), device);
    QCOMPARE(result.value("result").toString(), QString("sent"));
    QCOMPARE(result.value("journal").toString(), QString("written"));
}

void TestCliWriteSystem::interruptedPlanStartsNoNewDevice()
{
    const QString first = "02:00:5E:20:00:09";
    const QString second = "02:00:5E:20:00:0A";
    const QString journalPath = m_folder.filePath("journal.jsonl");
    const QString plan = PlanFile(QString("mac,server_name\r\n%1,Plan-Cut-1\r\n%2,Plan-Cut-2\r\n")
                                      .arg(first, second)
                                      .toUtf8());
    QVERIFY(!plan.isEmpty());
    const int before = CommandsReceived();
    QProcess process;
    process.start(QStringLiteral(NETVORA_CLI_PATH),
                  {"plan", "apply", plan, "--yes", "--json", "--parallel", "1"});
    QVERIFY(process.waitForStarted());
    const auto journaled = [&](const QString &mac) {
        int lines = 0;
        for (const QJsonObject &line : JournalLines(journalPath))
            lines += line.value("mac").toString() == mac ? 1 : 0;
        return lines;
    };
    // One at a time: the first is being written (or waited for) when the signal comes.
    QTRY_VERIFY_WITH_TIMEOUT(journaled(first) == 1, kSentBoundMs);
    QCOMPARE(::kill(static_cast<pid_t>(process.processId()), SIGINT), 0);
    QVERIFY(process.waitForFinished(kStopBoundMs));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    // The first got its whole write; the second was never started, nor journaled.
    QCOMPARE(CommandsReceived(), before + 4);
    QCOMPARE(journaled(first), 1);
    QCOMPARE(journaled(second), 0);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(err.contains("interrupted; written but not verified: " + first), qPrintable(err));
    const QJsonArray results = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    QCOMPARE(results.size(), 2);
    QCOMPARE(results[0].toObject().value("mac").toString(), first);
    QCOMPARE(results[0].toObject().value("result").toString(), QString("sent"));
    QCOMPARE(results[0].toObject().value("journal").toString(), QString("written"));
    QCOMPARE(results[1].toObject().value("mac").toString(), second);
    QCOMPARE(results[1].toObject().value("result").toString(), QString("not_sent"));
    QVERIFY(results[1].toObject().value("journal").isNull());
}

namespace {

// The mode bits of a file.
int ModeOf(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

void TestCliWriteSystem::passwordsStayPrivate()
{
    // Debian's default umask lets every local user read what a program creates; the files the
    // tool makes hold passwords (the journal once did, snapshots and backups do).
    const mode_t previousUmask = ::umask(0022);
    const auto restoreUmask = qScopeGuard([previousUmask] { ::umask(previousUmask); });
    QTemporaryDir folder;
    const QStringList inFolder{"--program-folder", folder.path()};
    const QByteArray password = "door-pass1";
    const QByteArray passwordHex = password.toHex(' ');

    // show: hidden unless asked for.
    const Run shown = RunCli({"show", kTaking});
    QVERIFY2(shown.exitCode == 0, qPrintable(shown.err));
    QVERIFY2(!shown.out.contains(password) && shown.out.contains("(hidden)"),
             shown.out.constData());
    QCOMPARE(JsonOf(RunCli({"show", kTaking, "--json"}))
                 .value("parameters")[2]
                 .toObject()
                 .value("value")
                 .toString(),
             QString("(hidden)"));
    QVERIFY(RunCli({"show", kTaking, "--show-secrets"}).out.contains(password));

    // set --dry-run: neither the values nor the bytes that carry them.
    const Run dry = RunCli({"set", kTaking, "password=Sesame-12", "--dry-run"});
    QCOMPARE(dry.exitCode, 0);
    for (const QByteArray &secret :
         {QByteArray("Sesame-12"), QByteArray("Sesame-12").toHex(' '), password, passwordHex})
        QVERIFY2(!dry.out.contains(secret), dry.out.constData());
    QVERIFY2(dry.out.contains("password (slot 2): \"(hidden)\" -> \"(hidden)\""),
             dry.out.constData());
    QVERIFY2(dry.out.contains("** ** **"), dry.out.constData());
    const Run dryJson = RunCli({"set", kTaking, "password=Sesame-12", "--dry-run", "--json"});
    QVERIFY2(!dryJson.out.contains("Sesame-12") &&
                 !dryJson.out.contains(QByteArray("Sesame-12").toHex()),
             dryJson.out.constData());
    const Run dryShown =
        RunCli({"set", kTaking, "password=Sesame-12", "--dry-run", "--show-secrets"});
    QVERIFY2(dryShown.out.contains("\"door-pass1\" -> \"Sesame-12\"") &&
                 dryShown.out.contains(QByteArray("Sesame-12").toHex(' ')),
             dryShown.out.constData());

    // plan template: the password column left empty (which leaves it), unless asked for.
    const Run plan = RunCli({"plan", "template"});
    QCOMPARE(plan.exitCode, 0);
    QVERIFY2(!plan.out.contains(password), plan.out.constData());
    const QList<QByteArray> rows = plan.out.split('\n');
    const QList<QByteArray> header = rows.first().trimmed().split(',');
    QCOMPARE(header.value(2), QByteArray("password"));
    for (const QByteArray &row : rows.mid(1)) {
        if (row.startsWith(kTaking)) // its name (set above) holds no comma
            QCOMPARE(row.trimmed().split(',').value(2, "missing"), QByteArray());
    }
    QVERIFY(RunCli({"plan", "template", "--show-secrets"}).out.contains(password));
    QCOMPARE(JsonOf(RunCli({"show", kTaking, "--json"}))
                 .value("parameters")[2]
                 .toObject()
                 .value("key")
                 .toString(),
             QString("password"));

    // A snapshot and a backup hold the password, for their owner alone.
    const QString snapshot = folder.filePath("before.json");
    const QString backup = folder.filePath("door.ini");
    QCOMPARE(RunCli({"snapshot", snapshot}).exitCode, 0);
    QCOMPARE(RunCli({"backup", kTaking, backup}).exitCode, 0);
    QCOMPARE(ModeOf(snapshot), 0600);
    QCOMPARE(ModeOf(backup), 0600);
    QFile snapshotFile(snapshot);
    QVERIFY(snapshotFile.open(QIODevice::ReadOnly));
    QVERIFY(snapshotFile.readAll().contains(password));

    // The change is journaled, the password never; the journal is its owner's alone.
    const Run set =
        RunCli(QStringList{"set", kTaking, "password=Sesame-12", "--yes", "--json"} + inFolder,
               kWriteBoundMs);
    QVERIFY2(set.exitCode == 0, qPrintable(set.err));
    QVERIFY2(!set.out.contains("Sesame-12") && !set.out.contains(password), set.out.constData());
    const QString journal = folder.filePath("journal.jsonl");
    QCOMPARE(ModeOf(journal), 0600);
    const QList<QJsonObject> lines = JournalLines(journal);
    QCOMPARE(lines.size(), 2);
    for (const QJsonObject &line : lines)
        QCOMPARE(line.value("changes").toArray(),
                 (QJsonArray{QJsonObject{
                     {"slot", 2}, {"key", "password"}, {"old", "(hidden)"}, {"new", "(hidden)"}}}));
    QVERIFY(RunCli({"show", kTaking, "--show-secrets"}).out.contains("Sesame-12"));

    // drift: the password differs, its values untold unless asked for.
    const Run drift = RunCli({"drift", snapshot});
    QCOMPARE(drift.exitCode, 1);
    QVERIFY2(drift.out.contains(QByteArray(kTaking) + "  password: differs\n"),
             drift.out.constData());
    QVERIFY2(!drift.out.contains("Sesame-12") && !drift.out.contains(password),
             drift.out.constData());
    const Run driftShown = RunCli({"drift", snapshot, "--show-secrets"});
    QVERIFY2(driftShown.out.contains("password: snapshot \"door-pass1\", now \"Sesame-12\""),
             driftShown.out.constData());

    // Files kept readable by others are told and keep their mode; the snapshot's passwords
    // are what rollback writes back.
    for (const QString &path : {journal, snapshot, backup})
        QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther));
    const Run rolledBack =
        RunCli(QStringList{"rollback", snapshot, "--yes"} + inFolder, kWriteBoundMs);
    QVERIFY2(rolledBack.exitCode == 0, qPrintable(rolledBack.err + rolledBack.out));
    QVERIFY2(rolledBack.err.contains(journal + " can be read by other users (mode 0604"),
             qPrintable(rolledBack.err));
    QCOMPARE(ModeOf(journal), 0604);
    QVERIFY(RunCli({"show", kTaking, "--show-secrets"}).out.contains(password));
    const Run snapshotAgain = RunCli({"snapshot", snapshot});
    QVERIFY2(snapshotAgain.err.contains(snapshot + " can be read by other users"),
             qPrintable(snapshotAgain.err));
    QCOMPARE(ModeOf(snapshot), 0604);
    const Run backupAgain = RunCli({"backup", kTaking, backup});
    QVERIFY2(backupAgain.err.contains(backup + " can be read by other users"),
             qPrintable(backupAgain.err));

    // journal: lines of older versions that hold a password print it only when asked.
    QFile old(journal);
    QVERIFY(old.open(QIODevice::Append));
    old.write(R"({"time":"2026-01-01T00:00:00.000Z","source":"cli","command":"write",)"
              R"("mac":"02:00:5E:20:00:01","ip":"192.168.1.2","result":"verified",)"
              R"("changes":[{"slot":2,"key":"password","old":"a","new":"Old-Secret"}]})"
              "\n");
    old.close();
    const Run listed = RunCli(QStringList{"journal"} + inFolder);
    QVERIFY2(!listed.out.contains("Old-Secret") && !listed.out.contains("Sesame-12"),
             listed.out.constData());
    // Read, not only written: the journal and the snapshot are told as well.
    QVERIFY2(listed.err.contains(journal + " can be read by other users"), qPrintable(listed.err));
    const Run driftRead = RunCli({"drift", snapshot});
    QVERIFY2(driftRead.err.contains(snapshot + " can be read by other users"),
             qPrintable(driftRead.err));
    QVERIFY(!RunCli(QStringList{"journal", "--json"} + inFolder).out.contains("Old-Secret"));
    QVERIFY(RunCli(QStringList{"journal", "--show-secrets"} + inFolder).out.contains("Old-Secret"));
}

QTEST_GUILESS_MAIN(TestCliWriteSystem)
#include "test_cli_write_system.moc"
