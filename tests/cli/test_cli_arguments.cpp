// How the searching subcommands read their options into search settings before anything is
// sent: the defaults, each option's accepted forms, the interfaces named in Setting.ini, and
// every refused value with the message that names it. Reads the machine's interface list, but
// sends nothing.

#include "cli/command_line.h"

#include <QCommandLineParser>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace netvora;
using namespace netvora::cli;

namespace {

// The options read as a searching subcommand reads them, with a program folder of its own that
// holds settingsFile as Setting.ini (none when it is empty).
std::optional<SearchSettings> ReadOptions(const QStringList &arguments,
                                          const QByteArray &settingsFile, QString *error)
{
    // The folder, and the Setting.ini written into it, lasts until ReadOptions returns, so it is
    // still there while the parser and options.read run.
    QTemporaryDir folder;
    // A missing folder or a failed write stops the whole test run with qFatal instead of failing
    // one row, since no row could then be read as it means to be.
    if (!folder.isValid())
        qFatal("no temporary folder");
    // An empty settingsFile writes no Setting.ini at all, while "Setting.ini without interfaces"
    // writes one with an empty Interfaces key; both rows expect the same settings and no interface
    // names.
    if (!settingsFile.isEmpty()) {
        QFile file(folder.filePath("Setting.ini"));
        // A short write counts as a failure too, so a row never reads a truncated Setting.ini.
        if (!file.open(QIODevice::WriteOnly) || file.write(settingsFile) != settingsFile.size())
            qFatal("Setting.ini not written");
    }
    QCommandLineParser parser;
    const CommonOptions common;
    parser.addOption(common.programFolder);
    const SearchOptions options(parser);
    // QCommandLineParser::parse takes the first element as the program name, so kProgramName goes
    // first; the program folder option comes before the row's own arguments.
    const QStringList all =
        QStringList{kProgramName, "--program-folder", folder.path()} + arguments;
    // A parse failure is reported with a "not parsed: " prefix, so it never equals a message that
    // a refused row expects from options.read.
    if (!parser.parse(all)) {
        *error = "not parsed: " + parser.errorText();
        return std::nullopt;
    }
    // The refused rows expect nothing back here, with *error set to exactly their message; the
    // other rows expect settings.
    return options.read(parser, error);
}

} // namespace

// Three data-driven tests: each slot runs once per row that its _data slot adds.
class TestCliArguments : public QObject
{
    Q_OBJECT

private slots:
    void settings_data();
    void settings();
    void maxDevices_data();
    void maxDevices();
    void refused_data();
    void refused();
};

// Each row gives the arguments, the Setting.ini contents and every search setting expected; most
// rows change one value from the defaults.
void TestCliArguments::settings_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("settingsFile");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("broadcast");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("quietMs");
    QTest::addColumn<int>("timeoutMs");

    // The rows pair a broadcast target with port 8888 and broadcast true, and a single device's
    // address with port 8890 and broadcast false.
    const QString all = "255.255.255.255";
    QTest::newRow("defaults: every device, as the window's Search")
        << QStringList{} << QByteArray() << all << "8888" << true << 2 << 300 << 10000;
    // This row ends its lines with \r\n, while the Setting.ini rows in refused_data use \n; both
    // are expected to be read.
    QTest::newRow("Setting.ini without interfaces")
        << QStringList{} << QByteArray("[Network]\r\nInterfaces=\r\n") << all << "8888" << true << 2
        << 300 << 10000;
    QTest::newRow("a network's broadcast address")
        << QStringList{"--target", "192.168.1.255"} << QByteArray() << "192.168.1.255"
        << "8888" << true << 2 << 300 << 10000;
    // No device answers at a network's own address: its broadcast address is searched (no
    // interface of the test is on that network, so the one ending in 255).
    QTest::newRow("a network address ending in 0")
        << QStringList{"--target", "10.1.2.0"} << QByteArray() << "10.1.2.255"
        << "8888" << true << 2 << 300 << 10000;
    QTest::newRow("one device's address")
        << QStringList{"--target", "192.0.2.20"} << QByteArray() << "192.0.2.20"
        << "8890" << false << 2 << 300 << 10000;
    // Spaces around a value are accepted here and in the --rounds and --max-devices rows.
    QTest::newRow("a device's address, spaces around")
        << QStringList{"--target", " 192.0.2.20 "} << QByteArray() << "192.0.2.20"
        << "8890" << false << 2 << 300 << 10000;
    QTest::newRow("a loopback device")
        << QStringList{"--target=127.0.0.1"} << QByteArray() << "127.0.0.1"
        << "8890" << false << 2 << 300 << 10000;
    // Rounds may be 0, 1 or 2; the refused rows check 3, -1 and a word.
    QTest::newRow("no rounds") << QStringList{"--rounds", "0"} << QByteArray() << all << "8888"
                               << true << 0 << 300 << 10000;
    QTest::newRow("one round, spaces around") << QStringList{"--rounds", " 1 "} << QByteArray()
                                              << all << "8888" << true << 1 << 300 << 10000;
    QTest::newRow("quiet at once") << QStringList{"--until-quiet", "0"} << QByteArray() << all
                                   << "8888" << true << 2 << 0 << 10000;
    QTest::newRow("quiet for a minute, the longest")
        << QStringList{"--until-quiet", "60000"} << QByteArray() << all << "8888" << true << 2
        << 60000 << 10000;
    // --timeout is given in seconds and kept in milliseconds: 2.5 s becomes 2500 ms.
    QTest::newRow("timeout in fractions of a second")
        << QStringList{"--timeout=2.5"} << QByteArray() << all << "8888" << true << 2 << 300
        << 2500;
    // 0.0001 s is 0.1 ms; the row expects 1 ms rather than 0, since a timeout of 0 is refused.
    QTest::newRow("timeout below a millisecond is one")
        << QStringList{"--timeout", "0.0001"} << QByteArray() << all << "8888" << true << 2 << 300
        << 1;
    // 3600 s is 3600000 ms, the largest timeout accepted; 3600.5 is refused.
    QTest::newRow("timeout of an hour, the longest")
        << QStringList{"--timeout", "3600"} << QByteArray() << all << "8888" << true << 2 << 300
        << 3600000;
}

// No row names an interface, so interfaceNames is expected empty in every row.
void TestCliArguments::settings()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, settingsFile);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(bool, broadcast);
    QFETCH(int, rounds);
    QFETCH(int, quietMs);
    QFETCH(int, timeoutMs);
    QString error;
    const auto read = ReadOptions(arguments, settingsFile, &error);
    // QVERIFY2 prints the refusal or parse message when a row that should be accepted is not.
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(read->connection.host, host);
    QCOMPARE(read->connection.remotePort, port);
    QCOMPARE(read->connection.broadcast, broadcast);
    QCOMPARE(read->rounds, rounds);
    QCOMPARE(read->quietMs, quietMs);
    QCOMPARE(read->timeoutMs, timeoutMs);
    QCOMPARE(read->interfaceNames, QStringList());
}

void TestCliArguments::maxDevices_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("lastRow");

    // A /20 network holds 2^12 = 4096 addresses, the default that this row expects.
    QTest::newRow("default: a /20 with room") << QStringList{} << 4096;
    QTest::newRow("the window's table") << QStringList{"--max-devices", "255"} << 255;
    QTest::newRow("one") << QStringList{"--max-devices=1"} << 1;
    // 32767 is the top of the accepted range 1..32767; 32768 is refused.
    QTest::newRow("the most, spaces around") << QStringList{"--max-devices", " 32767 "} << 32767;
}

void TestCliArguments::maxDevices()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, lastRow);
    QString error;
    const auto read = ReadOptions(arguments, QByteArray(), &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(read->maxDevices, lastRow);
}

// Each row expects the read to be refused with one exact message that quotes the offending value
// as given; the lambdas below build those messages.
void TestCliArguments::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("settingsFile");
    QTest::addColumn<QString>("message");

    // This suffix ends every message about an unknown or loopback interface, but not the one about
    // an empty name.
    const QString lists = " (netvora-cli interfaces lists the usable ones)";
    const auto target = [](const QString &value) {
        return QString("--target \"%1\" is no IPv4 address").arg(value);
    };
    QTest::newRow("target of three parts")
        << QStringList{"--target", "192.168.1"} << QByteArray() << target("192.168.1");
    QTest::newRow("target part beyond 255")
        << QStringList{"--target", "192.168.1.256"} << QByteArray() << target("192.168.1.256");
    QTest::newRow("target with a letter")
        << QStringList{"--target", "192.168.1.2x"} << QByteArray() << target("192.168.1.2x");
    // The "--target=" form gives an empty value, which is quoted as "" in the message.
    QTest::newRow("target empty") << QStringList{"--target="} << QByteArray() << target("");
    QTest::newRow("target a name")
        << QStringList{"--target", "rack-07"} << QByteArray() << target("rack-07");

    const auto rounds = [](const QString &value) {
        return QString("--rounds \"%1\" is not 0, 1 or 2").arg(value);
    };
    QTest::newRow("rounds beyond 2") << QStringList{"--rounds", "3"} << QByteArray() << rounds("3");
    QTest::newRow("rounds negative") << QStringList{"--rounds=-1"} << QByteArray() << rounds("-1");
    QTest::newRow("rounds a word")
        << QStringList{"--rounds", "two"} << QByteArray() << rounds("two");

    const auto most = [](const QString &value) {
        return QString("--max-devices \"%1\" is not a whole number 1..32767").arg(value);
    };
    QTest::newRow("max-devices zero")
        << QStringList{"--max-devices", "0"} << QByteArray() << most("0");
    QTest::newRow("max-devices beyond the row numbers")
        << QStringList{"--max-devices", "32768"} << QByteArray() << most("32768");
    QTest::newRow("max-devices a word")
        << QStringList{"--max-devices", "many"} << QByteArray() << most("many");

    const auto quiet = [](const QString &value) {
        return QString("--until-quiet \"%1\" is not a whole number of milliseconds 0..60000")
            .arg(value);
    };
    // Quiet time must be whole milliseconds, so 0.5 is refused, even though --timeout accepts
    // fractions of a second.
    QTest::newRow("until-quiet not whole")
        << QStringList{"--until-quiet", "0.5"} << QByteArray() << quiet("0.5");
    QTest::newRow("until-quiet beyond a minute")
        << QStringList{"--until-quiet", "60001"} << QByteArray() << quiet("60001");
    QTest::newRow("until-quiet negative")
        << QStringList{"--until-quiet=-1"} << QByteArray() << quiet("-1");

    const auto timeout = [](const QString &value) {
        return QString("--timeout \"%1\" is not a number of seconds above 0 and up to 3600")
            .arg(value);
    };
    QTest::newRow("timeout zero") << QStringList{"--timeout", "0"} << QByteArray() << timeout("0");
    QTest::newRow("timeout negative")
        << QStringList{"--timeout=-1"} << QByteArray() << timeout("-1");
    QTest::newRow("timeout a word")
        << QStringList{"--timeout", "ten"} << QByteArray() << timeout("ten");
    QTest::newRow("timeout beyond an hour")
        << QStringList{"--timeout", "3600.5"} << QByteArray() << timeout("3600.5");
    // The words nan and inf are refused with the same message as a timeout out of range.
    QTest::newRow("timeout not a number")
        << QStringList{"--timeout", "nan"} << QByteArray() << timeout("nan");
    QTest::newRow("timeout infinite")
        << QStringList{"--timeout", "inf"} << QByteArray() << timeout("inf");

    // A value of only a comma is expected to yield no name at all.
    QTest::newRow("interface without a name")
        << QStringList{"--interface", ","} << QByteArray() << "--interface needs a name";
    QTest::newRow("unknown interface") << QStringList{"--interface", "nope0"} << QByteArray()
                                       << "--interface: no interface \"nope0\"" + lists;
    QTest::newRow("loopback interface")
        << QStringList{"--interface", "lo"} << QByteArray()
        << "--interface: interface \"lo\" is the loopback: no devices there" + lists;
    // Only the loopback refusal for lo is expected, because lo is the first of the two interfaces
    // given.
    QTest::newRow("unknown interface after others")
        << QStringList{"--interface", "lo", "--interface", "nope1"} << QByteArray()
        << "--interface: interface \"lo\" is the loopback: no devices there" + lists;
    // A refusal that comes from Setting.ini names the file, section and key instead of an option.
    QTest::newRow("unknown interface in Setting.ini")
        << QStringList{} << QByteArray("[Network]\nInterfaces=nope2\n")
        << "Setting.ini [Network] Interfaces: no interface \"nope2\"" + lists;
    // A lowercase section and key are still read; nope3 is named because it comes before lo in the
    // list.
    QTest::newRow("Setting.ini keys in any letter case")
        << QStringList{} << QByteArray("[network]\ninterfaces=nope3, lo\n")
        << "Setting.ini [Network] Interfaces: no interface \"nope3\"" + lists;
}

void TestCliArguments::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, settingsFile);
    QFETCH(QString, message);
    QString error;
    const auto read = ReadOptions(arguments, settingsFile, &error);
    // A row that is wrongly accepted fails here, before the message is compared.
    QVERIFY(!read);
    QCOMPARE(error, message);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI; the moc include
// provides the meta-object for the Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(TestCliArguments)
#include "test_cli_arguments.moc"
