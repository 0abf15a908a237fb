// Typed reading of "Setting.ini": trimming, the whole-number rule, the model list.

#include "core/settings/settings_file.h"
#include "core/settings/whole_number.h"

#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace netvora;

namespace {

std::string WriteSettings(const QTemporaryDir &dir, const std::string &content)
{
    const std::string path = dir.filePath("Setting.ini").toStdString();
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

} // namespace

class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void wholeNumber_data();
    void wholeNumber();
    void missingFileGivesDefaults();
    void runMode();
    void modelSelection_data();
    void modelSelection();
    void defaultNetworkAndDeviceSetting();
    void unusableFileReadsAsMissing_data();
    void unusableFileReadsAsMissing();
    void searchInterfaces_data();
    void searchInterfaces();
};

void TestSettingsFile::wholeNumber_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << QByteArray("2") << 2;
    QTest::newRow("spaces around") << QByteArray(" 2 ") << 2;
    QTest::newRow("negative") << QByteArray("-1") << -1;
    QTest::newRow("plus sign") << QByteArray("+3") << 3;
    QTest::newRow("leading zeros") << QByteArray("007") << 7;
    QTest::newRow("16-bit limit") << QByteArray("32767") << 32767;
    QTest::newRow("beyond 16 bits") << QByteArray("32768") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
    QTest::newRow("fraction") << QByteArray("2.5") << 0;
    QTest::newRow("letters") << QByteArray("two") << 0;
    QTest::newRow("number then text") << QByteArray("2x") << 0;
    QTest::newRow("inner space") << QByteArray("1 2") << 0;
    QTest::newRow("two signs") << QByteArray("+-3") << 0;
    QTest::newRow("tab is not a space") << QByteArray("\t2") << 0;
}

void TestSettingsFile::wholeNumber()
{
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    QCOMPARE(int(IntegerSetting(text.toStdString())), expected);
}

void TestSettingsFile::missingFileGivesDefaults()
{
    QTemporaryDir dir;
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
    QCOMPARE(settings.ReadDefaultDeviceSetting().ip, std::string("0"));
}

void TestSettingsFile::runMode()
{
    QTemporaryDir dir;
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
    QCOMPARE(settings.ReadStartupAutoDeviceType(), std::int16_t(2));
    QCOMPARE(run.kyraCoolMode, std::string("1"));
    QCOMPARE(run.advancedMode, std::string("1"));
    QCOMPARE(run.AdvancedModeNumber(), std::int16_t(1));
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

    QTest::newRow("three models") << QByteArray(
                                         "Count=3\nDefault=2\nSelectable=YES\n1= A \n2=B\n3=C\n")
                                  << QStringList{"A", "B", "C"} << 2 << true;
    QTest::newRow("missing entry reads 0")
        << QByteArray("Count=2\n1=A\n") << QStringList{"A", "0"} << 0 << false;
    QTest::newRow("lower-case yes is not selectable")
        << QByteArray("Count=1\nSelectable=yes\n1=A\n") << QStringList{"A"} << 0 << false;
    QTest::newRow("Selectable trimmed")
        << QByteArray("Count=1\nSelectable= YES \n1=A\n") << QStringList{"A"} << 0 << true;
    QTest::newRow("no count: default and selectable not read")
        << QByteArray("Default=1\nSelectable=YES\n1=A\n") << QStringList{} << 0 << false;
    QTest::newRow("negative count") << QByteArray("Count=-2\n") << QStringList{} << 0 << false;
    QTest::newRow("default beyond the list")
        << QByteArray("Count=1\nDefault=5\n1=A\n") << QStringList{"A"} << 0 << false;
    QTest::newRow("default negative")
        << QByteArray("Count=1\nDefault=-1\n1=A\n") << QStringList{"A"} << 0 << false;
    QTest::newRow("count not a number")
        << QByteArray("Count=three\n1=A\n") << QStringList{} << 0 << false;
}

void TestSettingsFile::modelSelection()
{
    QFETCH(QByteArray, section);
    QFETCH(QStringList, models);
    QFETCH(int, defaultIndex);
    QFETCH(bool, selectable);
    QTemporaryDir dir;
    const SettingsFile settings(WriteSettings(dir, "[ModelSelection]\n" + section.toStdString()));
    const ModelSelection read = settings.ReadModelSelection();
    QStringList got;
    for (const auto &m : read.models)
        got << QString::fromStdString(m);
    QCOMPARE(got, models);
    QCOMPARE(int(read.defaultIndex), defaultIndex);
    QCOMPARE(read.selectable, selectable);
}

void TestSettingsFile::defaultNetworkAndDeviceSetting()
{
    QTemporaryDir dir;
    const SettingsFile settings(WriteSettings(dir, "[DefaultNetwork]\nMode= 3 \n"
                                                   "Parameter= 192.168.0.50 \n"
                                                   "[DefaultDeviceSetting]\nDHCP= 1\n"
                                                   "IP= 10.0.0.5 \nPassWord=\n"));
    const DefaultNetwork network = settings.ReadDefaultNetwork();
    QCOMPARE(network.mode, std::int16_t(3));
    QCOMPARE(network.parameter, std::string("192.168.0.50"));
    const DefaultDeviceSetting device = settings.ReadDefaultDeviceSetting();
    QCOMPARE(device.dhcp, std::string(" 1")); // these values are not trimmed
    QVERIFY(!device.DhcpEnabled());
    QCOMPARE(device.ip, std::string(" 10.0.0.5 "));
    QCOMPARE(device.subnet, std::string("0"));
    QCOMPARE(device.password, std::string(""));
}

void TestSettingsFile::unusableFileReadsAsMissing_data()
{
    QTest::addColumn<qint64>("size"); // grown with zero bytes to this size; -1: a named pipe
    QTest::addColumn<QByteArray>("problem");
    QTest::newRow("64 MiB is read") << qint64(64) * 1024 * 1024 << QByteArray();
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
    if (size < 0) {
        QCOMPARE(::mkfifo(path.c_str(), 0644), 0);
    } else {
        path = WriteSettings(dir, "[RunMode]\nAdvancedMode=1\n");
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
    QTest::newRow("empty") << QByteArray("[network]\ninterfaces=\n") << QByteArray();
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
