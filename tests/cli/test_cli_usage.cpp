// netvora-cli's usage as a process: every refused command line ends with exit status 2, a
// message on standard error naming what was wrong and nothing on standard output, before
// anything is sent; --help and --version answer on standard output with status 0. Runs with
// NETVORA_LOOPBACK_ONLY=1.

#include "support/cli_run.h"

#include <QTest>

namespace {

using Run = netvora::clitest::CliRun;
using netvora::clitest::RunCli;

} // namespace

class TestCliUsage : public QObject
{
    Q_OBJECT

private slots:
    void refused_data();
    void refused();
    void answers_data();
    void answers();
};

void TestCliUsage::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named"); // what the message must name

    QTest::newRow("no subcommand") << QStringList{} << "no subcommand";
    QTest::newRow("unknown subcommand") << QStringList{"dicsover"} << "\"dicsover\"";
    QTest::newRow("unknown option") << QStringList{"discover", "--jsno"} << "jsno";
    QTest::newRow("unknown option before the subcommand")
        << QStringList{"--verbose", "discover"} << "verbose";
    QTest::newRow("option value missing") << QStringList{"discover", "--timeout"} << "timeout";
    QTest::newRow("show without DEVICE") << QStringList{"show"} << "DEVICE";
    QTest::newRow("show with two devices") << QStringList{"show", "a", "b"} << "\"b\"";
    QTest::newRow("interfaces with an argument") << QStringList{"interfaces", "eth0"} << "eth0";
    QTest::newRow("timeout not a number")
        << QStringList{"discover", "--timeout", "ten"} << "--timeout \"ten\"";
    QTest::newRow("timeout zero") << QStringList{"discover", "--timeout", "0"} << "--timeout";
    QTest::newRow("timeout negative") << QStringList{"show", "x", "--timeout=-1"} << "--timeout";
    QTest::newRow("rounds beyond 2") << QStringList{"discover", "--rounds", "3"} << "--rounds";
    QTest::newRow("until-quiet not whole")
        << QStringList{"discover", "--until-quiet", "0.5"} << "--until-quiet";
    QTest::newRow("target not an address")
        << QStringList{"discover", "--target", "192.168.1"} << "192.168.1";
    QTest::newRow("target part beyond 255")
        << QStringList{"show", "Rack-07", "--target", "192.168.1.256"} << "192.168.1.256";
    QTest::newRow("unknown interface")
        << QStringList{"discover", "--interface", "nope0"} << "nope0";
    QTest::newRow("loopback interface")
        << QStringList{"show", "x", "--interface", "lo"} << "\"lo\"";
    QTest::newRow("unknown interface in a list")
        << QStringList{"discover", "--interface", "lo,nope1"} << "\"lo\"";
}

void TestCliUsage::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    const Run run = RunCli(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith("netvora-cli: ") && run.err.contains(named), qPrintable(run.err));
    QCOMPARE(run.out, QByteArray());
}

void TestCliUsage::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("shown"); // texts standard output must hold

    const QStringList subcommands = {"interfaces", "discover", "show"};
    QTest::newRow("--help") << QStringList{"--help"}
                            << subcommands + QStringList{"Exit status", "3 "};
    QTest::newRow("-h") << QStringList{"-h"} << subcommands;
    QTest::newRow("--version") << QStringList{"--version"} << QStringList{"netvora-cli 1."};
    QTest::newRow("discover --help") << QStringList{"discover", "--help"}
                                     << QStringList{"--json",   "--target",      "--interface",
                                                    "--rounds", "--until-quiet", "--timeout"};
    QTest::newRow("show --help") << QStringList{"show", "-h"}
                                 << QStringList{"show DEVICE", "--json"};
    QTest::newRow("help after refused values")
        << QStringList{"discover", "--timeout", "x", "--help"} << QStringList{"discover"};
}

void TestCliUsage::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, shown);
    const Run run = RunCli(arguments);
    QCOMPARE(run.exitCode, 0);
    for (const QString &text : shown)
        QVERIFY2(run.out.contains(text.toUtf8()), qPrintable(text + " not in:\n" + run.out));
    QCOMPARE(run.err, QString());
}

QTEST_GUILESS_MAIN(TestCliUsage)
#include "test_cli_usage.moc"
