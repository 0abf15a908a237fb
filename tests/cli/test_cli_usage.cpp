// netvora-cli's usage as a process: every refused command line ends with exit status 2, a
// message on standard error naming what was wrong and nothing on standard output, before
// anything is sent; --help and --version answer on standard output with status 0; a program
// folder named that does not exist ends with status 3 before anything is sent, and an installed
// program makes its missing per-user folder private. Runs with NETVORA_LOOPBACK_ONLY=1.

#include "support/cli_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

using Run = netvora::clitest::CliRun;
using netvora::clitest::RunCli;

// A snapshot of one device, its record given as hexadecimal digits.
QByteArray SnapshotWithRecord(const QByteArray &hex)
{
    // The hexadecimal text is placed between the quotes unchecked, so a caller can hand in too few
    // digits or characters that are not hexadecimal at all; the MAC and the empty parameter list
    // are the same in every snapshot built here.
    return "{\"format\": \"netvora-snapshot\", \"devices\": [{\"mac\": \"02:00:5E:00:00:01\", "
           "\"complete\": true, \"parameters\": [], \"record\": \"" +
           hex + "\"}]}";
}

} // namespace

// Data-driven Qt Test: each slot ending in _data fills a table of rows, and the slot of the same
// name without the suffix runs once for each row, reading the row back with QFETCH.
class TestCliUsage : public QObject
{
    Q_OBJECT

private slots:
    void refused_data();
    void refused();
    void answers_data();
    void answers();
    void missingProgramFolder_data();
    void missingProgramFolder();
    void perUserFolderIsPrivate();
    void planFileRefused_data();
    void planFileRefused();
    void programFolderBeforeTheSubcommand_data();
    void programFolderBeforeTheSubcommand();

private:
    // A file of the given bytes in the test's folder.
    QString File(const QString &name, const QByteArray &content);

    // Made with the test object and removed with it, so files written from the _data slots remain
    // until every slot has run; the journal row and programFolderBeforeTheSubcommand use its path
    // as an existing program folder.
    QTemporaryDir m_dir;
};

// The path comes back empty when the file cannot be opened or fewer bytes are written than given;
// callers pass the result on without checking it.
QString TestCliUsage::File(const QString &name, const QByteArray &content)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

// Each row is a command line that must be refused, plus a piece of text the error message must
// contain, often the offending argument in quotes.
void TestCliUsage::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named"); // what the message must name

    QTest::newRow("no subcommand") << QStringList{} << "no subcommand";
    // The misspelling is deliberate: the message must quote the unknown word as it was typed.
    QTest::newRow("unknown subcommand") << QStringList{"dicsover"} << "\"dicsover\"";
    QTest::newRow("unknown option") << QStringList{"discover", "--jsno"} << "jsno";
    // Options placed before the subcommand are checked as well, not only those after it.
    QTest::newRow("unknown option before the subcommand")
        << QStringList{"--verbose", "discover"} << "verbose";
    QTest::newRow("option value missing") << QStringList{"discover", "--timeout"} << "timeout";
    QTest::newRow("show without DEVICE") << QStringList{"show"} << "DEVICE";
    QTest::newRow("show with two devices") << QStringList{"show", "a", "b"} << "\"b\"";
    QTest::newRow("interfaces with an argument") << QStringList{"interfaces", "eth0"} << "eth0";
    // The message must name both the option and its quoted value, not just the option.
    QTest::newRow("timeout not a number")
        << QStringList{"discover", "--timeout", "ten"} << "--timeout \"ten\"";
    QTest::newRow("timeout zero") << QStringList{"discover", "--timeout", "0"} << "--timeout";
    // The --option=value spelling is checked the same way as a separate value.
    QTest::newRow("timeout negative") << QStringList{"show", "x", "--timeout=-1"} << "--timeout";
    QTest::newRow("rounds beyond 2") << QStringList{"discover", "--rounds", "3"} << "--rounds";
    QTest::newRow("until-quiet not whole")
        << QStringList{"discover", "--until-quiet", "0.5"} << "--until-quiet";
    QTest::newRow("target not an address")
        << QStringList{"discover", "--target", "192.168.1"} << "192.168.1";
    QTest::newRow("target part beyond 255")
        << QStringList{"show", "Rack-07", "--target", "192.168.1.256"} << "192.168.1.256";
    // Each of these is a well-formed dotted address, yet it is refused because of what it is; the
    // message must say why, not just repeat the text.
    QTest::newRow("target the any-address")
        << QStringList{"discover", "--target", "0.0.0.0"} << "--target \"0.0.0.0\" is this PC's";
    QTest::newRow("target a multicast group")
        << QStringList{"show", "x", "--target", "224.0.0.251"} << "multicast";
    QTest::newRow("unknown interface")
        << QStringList{"discover", "--interface", "nope0"} << "nope0";
    QTest::newRow("loopback interface")
        << QStringList{"show", "x", "--interface", "lo"} << "\"lo\"";
    // The list holds the loopback name followed by an unknown one, and the message must name "lo".
    QTest::newRow("unknown interface in a list")
        << QStringList{"discover", "--interface", "lo,nope1"} << "\"lo\"";

    // The writing subcommands refuse before they search.
    QTest::newRow("set without a value") << QStringList{"set", "Rack-07"} << "KEY=VALUE";
    // The argument must contain "=" to count as a setting; a bare key is refused by name.
    QTest::newRow("set without =")
        << QStringList{"set", "Rack-07", "server_name"} << "\"server_name\" is no KEY=VALUE";
    QTest::newRow("set unknown key")
        << QStringList{"set", "Rack-07", "ip=10.0.0.1"} << "unknown parameter \"ip\"";
    // Slot numbers stand in for keys, and 33 lies past the highest allowed.
    QTest::newRow("set slot beyond 32") << QStringList{"set", "x", "33=1"} << "\"33\"";
    // Slot 0 and server_name are the same parameter, so giving both counts as a duplicate.
    QTest::newRow("set one slot twice")
        << QStringList{"set", "x", "server_name=a", "0=b"} << "server_name is given twice";
    QTest::newRow("set wait zero")
        << QStringList{"set", "x", "server_name=a", "--wait", "0"} << "--wait";
    QTest::newRow("backup without FILE") << QStringList{"backup", "x"} << "FILE";
    // Only the file name's leading dot triggers this; the folder is /tmp.
    QTest::newRow("backup to a hidden name")
        << QStringList{"backup", "x", "/tmp/.x.ini"} << "must not start with";
    QTest::newRow("restore of no file")
        << QStringList{"restore", "/nonexistent/backup.ini"} << "no such file";
    // The CLI's own executable exists but is not a backup, so the message must name that path.
    QTest::newRow("restore of no backup")
        << QStringList{"restore", NETVORA_CLI_PATH} << NETVORA_CLI_PATH;
    QTest::newRow("reset two devices") << QStringList{"reset", "a", "b"} << "\"b\"";
    QTest::newRow("clear without DEVICE") << QStringList{"clear"} << "DEVICE";
    QTest::newRow("ping without address") << QStringList{"ping"} << "ADDR";
    QTest::newRow("ping of no address") << QStringList{"ping", "10.0.0"} << "\"10.0.0\"";
    QTest::newRow("ping scan across networks")
        << QStringList{"ping", "--scan", "10.0.0.1-10.0.1.5"} << "--scan";
    QTest::newRow("ping scan backwards") << QStringList{"ping", "--scan", "10.0.0.9-3"} << "--scan";
    QTest::newRow("ping timeout zero")
        << QStringList{"ping", "127.0.0.1", "--timeout", "0"} << "--timeout";
    // --device takes only a MAC or IP address; a device name is refused without any search.
    QTest::newRow("journal of a device by name")
        << QStringList{"journal", "--program-folder", m_dir.path(), "--device", "Rack-07"}
        << "\"Rack-07\" is neither a MAC address nor an IP address";
    // A snapshot is read whole before the search.
    QTest::newRow("drift of a snapshot whose record is cut short")
        << QStringList{"drift", File("cut.json", SnapshotWithRecord(QByteArray(2 * 1000, '0')))}
        << "record of device 1 (02:00:5E:00:00:01) is cut short";
    // 2 * 3001 'z' characters: there are enough of them, but none is a hexadecimal digit, so the
    // check must reject the content and not just the length.
    QTest::newRow("drift of a snapshot whose record is no hexadecimal")
        << QStringList{"drift", File("nohex.json", SnapshotWithRecord(QByteArray(2 * 3001, 'z')))}
        << "cut short or damaged";
}

// Each row must end with status 2, a message on standard error that starts with the program's
// prefix and contains the named text, and nothing at all on standard output.
void TestCliUsage::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    const Run run = RunCli(arguments);
    QCOMPARE(run.exitCode, 2);
    // If this fails, the whole of standard error is printed so the actual message can be seen.
    QVERIFY2(run.err.startsWith("netvora-cli: ") && run.err.contains(named), qPrintable(run.err));
    QCOMPARE(run.out, QByteArray());
}

// Each row is a command line that must succeed, plus the pieces of text standard output must
// contain.
void TestCliUsage::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("shown"); // texts standard output must hold

    const QStringList subcommands = {"interfaces", "discover", "show",  "set", "backup",
                                     "restore",    "reset",    "clear", "ping"};
    // Only the full --help has to show the exit-status section; the trailing space in "3 "
    // requires the status number to stand on its own.
    QTest::newRow("--help") << QStringList{"--help"}
                            << subcommands + QStringList{"Exit status", "3 "};
    // The short -h form only has to list the subcommands.
    QTest::newRow("-h") << QStringList{"-h"} << subcommands;
    // Only the program name and the first digit of the version are checked.
    QTest::newRow("--version") << QStringList{"--version"} << QStringList{"netvora-cli 1."};
    QTest::newRow("discover --help") << QStringList{"discover", "--help"}
                                     << QStringList{"--json",   "--target",      "--interface",
                                                    "--rounds", "--until-quiet", "--timeout"};
    QTest::newRow("show --help") << QStringList{"show", "-h"}
                                 << QStringList{"show DEVICE", "--json"};
    QTest::newRow("set --help") << QStringList{"set", "--help"}
                                << QStringList{"KEY=VALUE", "--yes", "--dry-run", "--wait"};
    QTest::newRow("restore --help")
        << QStringList{"restore", "--help"} << QStringList{"--to", "--yes", "--dry-run"};
    // The table's limit, which a script must know of.
    QTest::newRow("--help names the table's limit")
        << QStringList{"--help"}
        << QStringList{"more devices answered a search than --max-devices"};
    QTest::newRow("discover --help names the table's limit")
        << QStringList{"discover", "--help"} << QStringList{"--max-devices devices (default 4096)"};
    QTest::newRow("plan apply --help names the empty-text cell")
        << QStringList{"plan", "apply", "--help"} << QStringList{"<empty>"};
    // A password is printed only when asked for, wherever a subcommand prints one.
    for (const QStringList &subcommand :
         {QStringList{"show"}, QStringList{"set"}, QStringList{"restore"},
          QStringList{"plan", "template"}, QStringList{"plan", "apply"}, QStringList{"drift"},
          QStringList{"rollback"}, QStringList{"journal"}})
        QTest::newRow(qPrintable(subcommand.join(' ') + " --help names --show-secrets"))
            << subcommand + QStringList{"--help"} << QStringList{"--show-secrets", "(hidden)"};
    // --help still answers with status 0 even when an earlier value (--timeout x) would be
    // refused.
    QTest::newRow("help after refused values")
        << QStringList{"discover", "--timeout", "x", "--help"} << QStringList{"discover"};
}

// Status 0, every expected text on standard output, and standard error completely empty.
void TestCliUsage::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, shown);
    const Run run = RunCli(arguments);
    QCOMPARE(run.exitCode, 0);
    // Standard output is raw bytes, so each expected text is converted to UTF-8 before the search.
    for (const QString &text : shown)
        QVERIFY2(run.out.contains(text.toUtf8()), qPrintable(text + " not in:\n" + run.out));
    QCOMPARE(run.err, QString());
}

// Each row is the content of a plan file, a text the error messages must contain and a text they
// must not contain.
void TestCliUsage::planFileRefused_data()
{
    QTest::addColumn<QByteArray>("plan");
    QTest::addColumn<QString>("named");  // what the messages must name
    QTest::addColumn<QString>("absent"); // what they must not say

    // A plan is read and its table checked before the search.
    QTest::newRow("not UTF-8, told at the first line, no cell")
        << QByteArray("mac,server_name\r\n02:00:5E:00:00:01,Hall\xE9\r\n")
        << "line 1: not UTF-8 text"
        << "bad cell";
    QTest::newRow("a header problem is no cell")
        << QByteArray("mac,colour\r\n02:00:5E:00:00:01,red\r\n") << "line 1: unknown column"
        << "bad cell";
    // The header "MAC" in capitals is accepted, so the error concerns the value in row 1 and does
    // not complain about the first column.
    QTest::newRow("the MAC column in capitals is read")
        << QByteArray("MAC,server_name\r\nnobody,Hall\r\n")
        << "row 1 (line 2), mac \"nobody\": no MAC address"
        << "first column";
}

// Every plan row must end with status 2, the expected text, the words "nothing was sent", none of
// the text it must not contain, and empty standard output.
void TestCliUsage::planFileRefused()
{
    QFETCH(QByteArray, plan);
    QFETCH(QString, named);
    QFETCH(QString, absent);
    // The row's tag, spaces included, is part of the file name, so each row writes its own file in
    // m_dir.
    const QString path = File(QString("plan-%1.csv").arg(QTest::currentDataTag()), plan);
    const Run run = RunCli({"plan", "apply", path, "--yes"});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(named) && run.err.contains("nothing was sent") &&
                 !run.err.contains(absent),
             qPrintable(run.err));
    QCOMPARE(run.out, QByteArray());
}

// An exit code of -1 means a row accepts either 0 or 3.
void TestCliUsage::programFolderBeforeTheSubcommand_data()
{
    QTest::addColumn<QStringList>("arguments"); // after --program-folder DIR
    QTest::addColumn<int>("exitCode");

    // An echo to this PC: answered, or not sendable here (no ICMP permission).
    QTest::newRow("ping") << QStringList{"ping", "127.0.0.1", "--timeout", "500"} << -1;
    QTest::newRow("plan template") << QStringList{"plan", "template", "--help"} << 0;
}

// m_dir exists, so --program-folder is accepted before the subcommand; only the exit status is
// checked here, not the output.
void TestCliUsage::programFolderBeforeTheSubcommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    const Run run = RunCli(QStringList{"--program-folder", m_dir.path()} + arguments);
    // When a row asks for a fixed status that status must match; when it asks for -1, either 0 or
    // 3 passes. On failure the status and standard error are printed.
    QVERIFY2(run.exitCode == exitCode || (exitCode < 0 && (run.exitCode == 0 || run.exitCode == 3)),
             qPrintable(QString("exit status %1: %2").arg(run.exitCode).arg(run.err)));
}

// Rows name the missing folder either with --program-folder, in either position, or through
// NETVORA_PROGRAM_FOLDER when fromEnvironment is true.
void TestCliUsage::missingProgramFolder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("fromEnvironment"); // the folder named by NETVORA_PROGRAM_FOLDER

    const QString missing = "/nonexistent/netvora-folder";
    QTest::newRow("set, --program-folder")
        << QStringList{"set",      "02:00:5E:00:00:01", "server_name=A",    "--yes",
                       "--target", "127.0.0.1",         "--program-folder", missing}
        << false;
    QTest::newRow("--program-folder before the subcommand")
        << QStringList{"--program-folder", missing,    "reset", "02:00:5E:00:00:01", "--yes",
                       "--target",         "127.0.0.1"}
        << false;
    // The plan file does not exist either, but the row expects status 3 naming the folder, so the
    // folder is checked before the plan is read.
    QTest::newRow("plan apply, environment")
        << QStringList{"plan", "apply", "/nonexistent/plan.csv", "--yes", "--target", "127.0.0.1"}
        << true;
    QTest::newRow("journal, environment") << QStringList{"journal", "--json"} << true;
}

void TestCliUsage::missingProgramFolder()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, fromEnvironment);
    // Must match the path used in missingProgramFolder_data, since the message is searched for
    // this exact quoted text.
    const QString missing = "/nonexistent/netvora-folder";
    if (fromEnvironment)
        qputenv("NETVORA_PROGRAM_FOLDER", missing.toLocal8Bit());
    const Run run = RunCli(arguments);
    // The variable is removed straight after the run so later slots do not inherit it; it is
    // removed even for rows that never set it.
    qunsetenv("NETVORA_PROGRAM_FOLDER");
    // Status 3, the quoted folder name and "nothing was sent" on standard error, and nothing on
    // standard output.
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.contains("\"" + missing + "\"") && run.err.contains("nothing was sent"),
             qPrintable(run.err));
    QCOMPARE(run.out, QByteArray());
}

void TestCliUsage::perUserFolderIsPrivate()
{
    // An installed program (share/netvora beside its bin/ folder) keeps its journal in the
    // per-user folder, made on its first start, readable by its user only.
    QTemporaryDir prefix;
    // This builds the installed layout the comment above describes: bin/ and share/netvora side by
    // side under one prefix.
    QVERIFY(QDir(prefix.path()).mkpath("bin") && QDir(prefix.path()).mkpath("share/netvora"));
    const QString program = prefix.filePath("bin/netvora-cli");
    // The copy is started from inside the prefix, so it finds share/netvora next to its own bin/
    // folder.
    QVERIFY(QFile::copy(QStringLiteral(NETVORA_CLI_PATH), program));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removed so the folder cannot come from NETVORA_PROGRAM_FOLDER and the per-user folder is
    // used instead.
    environment.remove("NETVORA_PROGRAM_FOLDER");
    // Points the per-user configuration folder into the prefix, where config/netvora is checked
    // afterwards.
    environment.insert("XDG_CONFIG_HOME", prefix.filePath("config"));
    process.setProcessEnvironment(environment);
    // With umask 0022 a plain mkdir would give group and others read and search rights, so a
    // private folder shows that the program sets the permissions itself.
    const mode_t previousUmask = ::umask(0022); // Debian's default, inherited by the program
    process.start(program, {"journal"});
    ::umask(previousUmask);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    const QFileInfo folder(prefix.filePath("config/netvora"));
    QVERIFY(folder.isDir());
    // None of the six group or other permission bits may be set on the folder.
    QCOMPARE(folder.permissions() &
                 (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                  QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
             QFileDevice::Permissions());
}

// Runs the tests under a QCoreApplication and without a GUI.
QTEST_GUILESS_MAIN(TestCliUsage)
#include "test_cli_usage.moc"
