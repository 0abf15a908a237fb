// Typed reading of "Setting.ini": trimming, the whole-number rule, the model list.

#include "core/settings/ini_file.h"
#include "core/settings/settings_file.h"
#include "core/settings/whole_number.h"

#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace netvora;

namespace {

// Writes the content in binary mode, so "\r\n" endings and a leading byte-order mark stay exactly
// as given. The ofstream is a temporary, so it is flushed and closed before the path is returned.
std::string WriteSettings(const QTemporaryDir &dir, const std::string &content)
{
    const std::string path = dir.filePath("Setting.ini").toStdString();
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

} // namespace

// Tests that SettingsFile turns Setting.ini text into typed values. Missing, malformed or
// unreadable input falls back to the same defaults.
class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void wholeNumber_data();
    void wholeNumber();
    void number_data();
    void number();
    void missingFileGivesDefaults();
    void shippedExampleReadsAsNoFile();
    void runMode();
    void modelSelection_data();
    void modelSelection();
    void defaultNetworkAndDeviceSetting();
    void initialisationBehindByteOrderMark();
    void unusableFileReadsAsMissing_data();
    void unusableFileReadsAsMissing();
    void searchInterfaces_data();
    void searchInterfaces();
};

// IntegerSetting accepts an optional sign and decimal digits with spaces around them, as long as
// the value fits a 16-bit signed integer. Any other text reads as 0, the same as a missing key.
void TestSettingsFile::wholeNumber_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << QByteArray("2") << 2;
    QTest::newRow("spaces around") << QByteArray(" 2 ") << 2;
    QTest::newRow("negative") << QByteArray("-1") << -1;
    QTest::newRow("plus sign") << QByteArray("+3") << 3;
    QTest::newRow("leading zeros") << QByteArray("007") << 7;
    // 32767 is the largest int16_t value. One past it reads as 0 rather than wrapping round to
    // -32768.
    QTest::newRow("16-bit limit") << QByteArray("32767") << 32767;
    QTest::newRow("beyond 16 bits") << QByteArray("32768") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
    QTest::newRow("fraction") << QByteArray("2.5") << 0;
    QTest::newRow("letters") << QByteArray("two") << 0;
    QTest::newRow("number then text") << QByteArray("2x") << 0;
    QTest::newRow("inner space") << QByteArray("1 2") << 0;
    // Only one sign is allowed, so "+-3" is refused.
    QTest::newRow("two signs") << QByteArray("+-3") << 0;
    // Only the space character is trimmed. A tab makes the text fail the rule, so it reads as 0.
    QTest::newRow("tab is not a space") << QByteArray("\t2") << 0;
}

void TestSettingsFile::wholeNumber()
{
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    // The result is cast to int so that QCOMPARE matches it against the int column.
    QCOMPARE(int(IntegerSetting(text.toStdString())), expected);
}

// "AdvancedMode" and "ShowPassword" in their numeric uses: a floating-point number, trimmed.
void TestSettingsFile::number_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("one"); // ShowPassword compares equal to 1

    QTest::newRow("whole") << QByteArray("1") << 1.0 << true;
    QTest::newRow("decimal point") << QByteArray("1.0") << 1.0 << true;
    // Exponent notation is accepted, so "1e0" also counts as one for ShowPassword.
    QTest::newRow("exponent") << QByteArray("1e0") << 1.0 << true;
    QTest::newRow("spaces and zeros") << QByteArray(" 1.00") << 1.0 << true;
    QTest::newRow("plus sign, bare point") << QByteArray("+1.") << 1.0 << true;
    QTest::newRow("fraction") << QByteArray("1.5") << 1.5 << false;
    QTest::newRow("negative fraction") << QByteArray("-.5") << -0.5 << false;
    // Unlike IntegerSetting, NumberSetting has no 16-bit limit, so 40000 is kept.
    QTest::newRow("beyond 16 bits") << QByteArray("40000") << 40000.0 << false;
    QTest::newRow("two") << QByteArray("2") << 2.0 << false;
    QTest::newRow("empty") << QByteArray("") << 0.0 << false;
    // A comma is not a decimal separator here, so "1,0" reads as 0.0.
    QTest::newRow("decimal comma") << QByteArray("1,0") << 0.0 << false;
    QTest::newRow("hexadecimal") << QByteArray("0x1") << 0.0 << false;
    QTest::newRow("letters") << QByteArray("one") << 0.0 << false;
    QTest::newRow("number then text") << QByteArray("1x") << 0.0 << false;
    QTest::newRow("inner space") << QByteArray("1 0") << 0.0 << false;
    QTest::newRow("two signs") << QByteArray("+-1") << 0.0 << false;
    // Named values such as "inf" and "nan" are refused and read as 0.0.
    QTest::newRow("infinity") << QByteArray("inf") << 0.0 << false;
    QTest::newRow("not a number") << QByteArray("nan") << 0.0 << false;
    // 1e400 is too large for a double, so it reads as 0.0 rather than infinity.
    QTest::newRow("beyond a double") << QByteArray("1e400") << 0.0 << false;
}

void TestSettingsFile::number()
{
    QFETCH(QByteArray, text);
    QFETCH(double, expected);
    QFETCH(bool, one);
    // The same text goes through the free function and through both RunModeSettings accessors, and
    // all three must agree.
    QCOMPARE(NumberSetting(text.toStdString()), expected);
    RunModeSettings run;
    run.advancedMode = text.toStdString();
    run.showPassword = text.toStdString();
    QCOMPARE(run.AdvancedModeNumber(), expected);
    // ShowPasswordIsOne holds only when the number is exactly 1.0. "1.5" and "2" both give false.
    QCOMPARE(run.ShowPasswordIsOne(), one);
}

// With no file at all, string keys read as "0", integer keys read as 0, and the model list is
// empty and not selectable.
void TestSettingsFile::missingFileGivesDefaults()
{
    QTemporaryDir dir;
    // This path lies inside a fresh temporary directory, so no file exists at it.
    const SettingsFile settings(dir.filePath("Setting.ini").toStdString());
    const RunModeSettings run = settings.ReadRunMode();
    QCOMPARE(run.startupAutoDeviceType, std::int16_t(0));
    QCOMPARE(run.advancedMode, std::string("0"));
    QCOMPARE(run.advLpkMode, std::string("0"));
    QCOMPARE(run.oemLogo, std::string("0"));
    QVERIFY(!run.ShowPasswordIsOne());
    QCOMPARE(run.passwordMask, std::int16_t(0));
    const ModelSelection models = settings.ReadModelSelection();
    QVERIFY(models.models.empty());
    QVERIFY(!models.selectable);
    QCOMPARE(models.defaultIndex, std::int16_t(0));
    QCOMPARE(settings.ReadDefaultNetwork().mode, std::int16_t(0));
    // A missing IP reads as the text "0", not as an empty string.
    QCOMPARE(settings.ReadDefaultDeviceSetting().ip, std::string("0"));
}

void TestSettingsFile::shippedExampleReadsAsNoFile()
{
    // The example installed in share/netvora names every key, and a copy of it behaves as no file
    // at all until the operator edits a value.
    QTemporaryDir dir;
    const SettingsFile none(dir.filePath("Setting.ini").toStdString());
    // QT_TESTCASE_SOURCEDIR is a string literal, so the two adjacent literals join into the path
    // of the shipped example under the source tree.
    const SettingsFile example(QT_TESTCASE_SOURCEDIR "/../data/share/Setting.ini");
    QCOMPARE(example.ReadRunMode(), none.ReadRunMode());
    QCOMPARE(example.ReadModelSelection(), none.ReadModelSelection());
    QCOMPARE(example.ReadDefaultNetwork(), none.ReadDefaultNetwork());
    QCOMPARE(example.ReadDefaultDeviceSetting(), none.ReadDefaultDeviceSetting());
    QCOMPARE(example.ReadSearchInterfaces(), none.ReadSearchInterfaces());
    // An empty ReadProblem means the example was read without any complaint.
    QVERIFY(example.ReadProblem().empty());

    // Each key is also looked up directly in the parsed document. This proves the equality above
    // comes from the example's values matching the defaults, not from its keys being absent.
    const LoadedIni file = IniDocument::Load(example.Path(), kIniFileMaxBytes);
    QVERIFY(file.document);
    // QVERIFY2 puts the missing key's name into the failure message.
    for (const auto &[section, key] : std::initializer_list<std::pair<const char *, const char *>>{
             {"RunMode", "StartupAutoDeviceType"},
             {"RunMode", "KyraCoolMode"},
             {"RunMode", "AdvancedMode"},
             {"RunMode", "AdvLPKMode"},
             {"RunMode", "ShowPassword"},
             {"RunMode", "SkipPassword"},
             {"RunMode", "PasswordMask"},
             {"RunMode", "OEMLogo"},
             {"ModelSelection", "Count"},
             {"ModelSelection", "Default"},
             {"ModelSelection", "Selectable"},
             {"DefaultNetwork", "Mode"},
             {"DefaultNetwork", "Parameter"},
             {"DefaultDeviceSetting", "DHCP"},
             {"DefaultDeviceSetting", "IP"},
             {"DefaultDeviceSetting", "Subnet"},
             {"DefaultDeviceSetting", "Gateway"},
             {"DefaultDeviceSetting", "PassWord"},
             {"Network", "Interfaces"}})
        QVERIFY2(file.document->Find(section, key), key);
}

void TestSettingsFile::runMode()
{
    QTemporaryDir dir;
    // Section and key names match regardless of case. Integer and text values are trimmed, so " 2
    // " reads as 2 and " 1 " as "1".
    const SettingsFile settings(WriteSettings(dir, "[runmode]\n"
                                                   "startupautodevicetype= 2 \n"
                                                   "KyraCoolMode= 1 \n"
                                                   "AdvancedMode= 1\n"
                                                   "AdvLPKMode=\n"
                                                   "ShowPassword= 1 \n"
                                                   "SkipPassword=yes\n"
                                                   "PasswordMask=-1\n"
                                                   "OEMLogo= \n"));
    const RunModeSettings run = settings.ReadRunMode();
    // ReadStartupAutoDeviceType reads this single key on its own.
    QCOMPARE(settings.ReadStartupAutoDeviceType(), std::int16_t(2));
    QCOMPARE(run.kyraCoolMode, std::string("1"));
    QCOMPARE(run.advancedMode, std::string("1"));
    QCOMPARE(run.AdvancedModeNumber(), 1.0);
    QCOMPARE(run.advLpkMode, std::string("")); // empty is not "0": the full panel
    QVERIFY(run.ShowPasswordIsOne());
    QCOMPARE(run.skipPassword, std::int16_t(0)); // not a whole number: as if missing
    QCOMPARE(run.passwordMask, std::int16_t(-1));
    QCOMPARE(run.oemLogo, std::string(""));
}

void TestSettingsFile::modelSelection_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QStringList>("models");
    QTest::addColumn<int>("defaultIndex");
    QTest::addColumn<bool>("selectable");

    // Model names are trimmed, so " A " becomes "A". Selectable is true only when the trimmed
    // value is exactly "YES".
    QTest::newRow("three models") << QByteArray(
                                         "Count=3\nDefault=2\nSelectable=YES\n1= A \n2=B\n3=C\n")
                                  << QStringList{"A", "B", "C"} << 2 << true;
    // Entries 1 to Count are read. A missing entry takes the default "0", and a missing Default
    // reads as 0.
    QTest::newRow("missing entry reads 0")
        << QByteArray("Count=2\n1=A\n") << QStringList{"A", "0"} << 0 << false;
    QTest::newRow("lower-case yes is not selectable")
        << QByteArray("Count=1\nSelectable=yes\n1=A\n") << QStringList{"A"} << 0 << false;
    QTest::newRow("Selectable trimmed")
        << QByteArray("Count=1\nSelectable= YES \n1=A\n") << QStringList{"A"} << 0 << true;
    // Without a usable Count the section yields nothing, even though Default, Selectable and an
    // entry are present.
    QTest::newRow("no count: default and selectable not read")
        << QByteArray("Default=1\nSelectable=YES\n1=A\n") << QStringList{} << 0 << false;
    QTest::newRow("negative count") << QByteArray("Count=-2\n") << QStringList{} << 0 << false;
    // A Default larger than Count reads as 0. A negative Default, in the next row, does the same.
    QTest::newRow("default beyond the list")
        << QByteArray("Count=1\nDefault=5\n1=A\n") << QStringList{"A"} << 0 << false;
    QTest::newRow("default negative")
        << QByteArray("Count=1\nDefault=-1\n1=A\n") << QStringList{"A"} << 0 << false;
    QTest::newRow("count not a number")
        << QByteArray("Count=three\n1=A\n") << QStringList{} << 0 << false;
    // Builds 32767 entries, the largest count an int16_t holds, named "KB-1" to "KB-32767" with a
    // space before each name. The last entry is the default, so both the count and the default
    // reach the top of the 16-bit range.
    QByteArray many = "Count=32767\nDefault=32767\nSelectable=YES\n";
    QStringList manyModels;
    for (int i = 1; i <= 32767; ++i) {
        many += QByteArray::number(i) + "= KB-" + QByteArray::number(i) + "\n";
        manyModels << "KB-" + QString::number(i);
    }
    QTest::newRow("32767 models, the last one the default") << many << manyModels << 32767 << true;
}

void TestSettingsFile::modelSelection()
{
    QFETCH(QByteArray, section);
    QFETCH(QStringList, models);
    QFETCH(int, defaultIndex);
    QFETCH(bool, selectable);
    QTemporaryDir dir;
    // The section header is put in front, so each row only has to supply the keys.
    const SettingsFile settings(WriteSettings(dir, "[ModelSelection]\n" + section.toStdString()));
    const ModelSelection read = settings.ReadModelSelection();
    QStringList got;
    for (const auto &m : read.models)
        got << QString::fromStdString(m);
    QCOMPARE(got, models);
    QCOMPARE(int(read.defaultIndex), defaultIndex);
    QCOMPARE(read.selectable, selectable);
    // The main window's initialisation reads the same from its one reading of the file.
    const ModelSelection initial = settings.ReadInitialisation().models;
    QVERIFY(initial.models == read.models);
    QCOMPARE(initial.defaultIndex, read.defaultIndex);
    QCOMPARE(initial.selectable, read.selectable);
}

// A file saved by an editor that puts a UTF-8 byte-order mark first: the first section counts.
void TestSettingsFile::initialisationBehindByteOrderMark()
{
    QTemporaryDir dir;
    const SettingsFile settings(WriteSettings(dir, "\xEF\xBB\xBF[RunMode]\r\n"
                                                   "StartupAutoDeviceType=2\r\n"
                                                   "AdvancedMode=1.0\r\n"
                                                   "[ModelSelection]\r\nCount=1\r\n1=KB-1\r\n"
                                                   "[DefaultNetwork]\r\nMode=2\r\n"
                                                   "Parameter=10.0.0.255\r\n"));
    QCOMPARE(settings.ReadStartupAutoDeviceType(), std::int16_t(2));
    const InitialisationSettings initial = settings.ReadInitialisation();
    QCOMPARE(initial.runMode.startupAutoDeviceType, std::int16_t(2));
    // The stored string keeps "1.0" exactly as written; only AdvancedModeNumber turns it into a
    // number.
    QCOMPARE(initial.runMode.advancedMode, std::string("1.0"));
    QCOMPARE(initial.runMode.AdvancedModeNumber(), 1.0);
    QVERIFY(initial.models.models == std::vector<std::string>{"KB-1"});
    QCOMPARE(initial.network.mode, std::int16_t(2));
    QCOMPARE(initial.network.parameter, std::string("10.0.0.255"));
}

void TestSettingsFile::defaultNetworkAndDeviceSetting()
{
    QTemporaryDir dir;
    // DefaultNetwork values are trimmed, but DefaultDeviceSetting values are kept with their
    // spaces.
    const SettingsFile settings(WriteSettings(dir, "[DefaultNetwork]\nMode= 3 \n"
                                                   "Parameter= 192.168.0.50 \n"
                                                   "[DefaultDeviceSetting]\nDHCP= 1\n"
                                                   "IP= 10.0.0.5 \nPassWord=\n"));
    const DefaultNetwork network = settings.ReadDefaultNetwork();
    QCOMPARE(network.mode, std::int16_t(3));
    QCOMPARE(network.parameter, std::string("192.168.0.50"));
    const DefaultDeviceSetting device = settings.ReadDefaultDeviceSetting();
    QCOMPARE(device.dhcp, std::string(" 1")); // these values are not trimmed
    // DhcpEnabled sees the untrimmed " 1", so it returns false.
    QVERIFY(!device.DhcpEnabled());
    QCOMPARE(device.ip, std::string(" 10.0.0.5 "));
    // Subnet is absent from the section and reads as "0". PassWord is present but empty and reads
    // as "".
    QCOMPARE(device.subnet, std::string("0"));
    QCOMPARE(device.password, std::string(""));
}

void TestSettingsFile::unusableFileReadsAsMissing_data()
{
    QTest::addColumn<qint64>("size"); // grown with zero bytes to this size; -1: a named pipe
    QTest::addColumn<QByteArray>("problem");
    // A file of exactly 64 MiB is still read, so its AdvancedMode of "1" comes through.
    QTest::newRow("64 MiB is read") << qint64(64) * 1024 * 1024 << QByteArray();
    // One byte past the limit, the file is refused. Every value falls back to its default, and
    // ReadProblem gives the reason.
    QTest::newRow("one byte more reads as missing")
        << qint64(64) * 1024 * 1024 + 1
        << QByteArray("Setting.ini not read: it is larger than 64 MiB.");
    QTest::newRow("named pipe reads as missing, without waiting for a writer")
        << qint64(-1) << QByteArray("Setting.ini not read: it is a named pipe, not a file.");
}

void TestSettingsFile::unusableFileReadsAsMissing()
{
    QFETCH(qint64, size);
    QFETCH(QByteArray, problem);
    QTemporaryDir dir;
    std::string path = dir.filePath("Setting.ini").toStdString();
    // A negative size selects the named-pipe case. Opening a FIFO for reading normally blocks
    // until a writer appears, so the reader has to recognise it before opening it.
    if (size < 0) {
        QCOMPARE(::mkfifo(path.c_str(), 0644), 0);
    } else {
        // The real text comes first, so a successful read shows AdvancedMode as "1", while a
        // refused file shows the default "0".
        path = WriteSettings(dir, "[RunMode]\nAdvancedMode=1\n");
        // The zero bytes added by the truncate call come after the valid text, so the file's size
        // alone decides whether it is read.
        QCOMPARE(::truncate(path.c_str(), size), 0); // sparse: no disk blocks for the zeros
    }
    const SettingsFile settings(path);
    QCOMPARE(settings.ReadRunMode().advancedMode, std::string(problem.isEmpty() ? "1" : "0"));
    QCOMPARE(QByteArray::fromStdString(settings.ReadProblem()), problem);
}

void TestSettingsFile::searchInterfaces_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("interfaces");
    // A missing key means every interface: not the "0" that older keys read as.
    QTest::newRow("missing file section")
        << QByteArray("[RunMode]\nAdvancedMode=1\n") << QByteArray();
    QTest::newRow("missing key") << QByteArray("[Network]\nOther=1\n") << QByteArray();
    // Section and key are matched regardless of case, as in the older sections.
    QTest::newRow("empty") << QByteArray("[network]\ninterfaces=\n") << QByteArray();
    // Only the outer spaces are trimmed; the space after the comma is kept.
    QTest::newRow("names, trimmed")
        << QByteArray("[NETWORK]\nInterfaces=  eth0, wlan0 \n") << QByteArray("eth0, wlan0");
}

void TestSettingsFile::searchInterfaces()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, interfaces);
    QTemporaryDir dir;
    const SettingsFile settings(WriteSettings(dir, content.toStdString()));
    QCOMPARE(settings.ReadSearchInterfaces(), interfaces.toStdString());
}

QTEST_APPLESS_MAIN(TestSettingsFile)
#include "test_settings_file.moc"
