// Settings backup: proposed names, dump lines, name checks and the file written.

#include "core/service/backup.h"
#include "core/settings/ini_file.h"
#include "support/files.h"

#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace netvora;
using netvora::test::ReadFile;
using netvora::test::WriteFile;

namespace {

// This MAC is used throughout. Its colons become dashes in proposed names and it names the
// device's section in the written file.
constexpr const char *kMac = "02:00:5E:12:34:56";

// The golden file's record: byte i holds i mod 256, so every line shows where it was cut.
DeviceRecord CountingRecord()
{
    DeviceRecord record{};
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<std::uint8_t>(i % 256);
    return record;
}

// Lists names directly inside the folder, without recursion. directory_iterator gives no fixed
// order, so the tests compare only against empty or one-entry lists.
std::vector<std::string> FolderEntries(const QTemporaryDir &dir)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir.path().toStdString()))
        names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    void proposedName_data();
    void proposedName();
    void lines_data();
    void lines();
    void recordLines();
    void acceptedNames_data();
    void acceptedNames();
    void refusedNames_data();
    void refusedNames();
    void goldenFile();
    void secondRunReplacesKeysAndKeepsOtherDevices();
    void refusedNameWritesNothing();
    void noDeviceWritesNothing();
    void unwritableFolderFails_data();
    void unwritableFolderFails();
    void existingFileKept_data();
    void existingFileKept();
    void readsWhatWasWritten();
    void damagedBackupsAreNotRead_data();
    void damagedBackupsAreNotRead();
};

void TestBackup::proposedName_data()
{
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QList<int>>("when");
    QTest::addColumn<QByteArray>("expected");
    // The name is the time as YYYYMMDDhhmmss, then "-NDX", then the MAC with dashes in place of
    // colons: 2026-12-08 10:15:30 gives "20261208101530".
    QTest::newRow("example") << QByteArray(kMac) << QList<int>{2026, 12, 8, 10, 15, 30}
                             << QByteArray("20261208101530-NDX02-00-5E-12-34-56");
    // The year 987 is padded to the four digits "0987", and the other fields are padded to two
    // digits each.
    QTest::newRow("every field padded") << QByteArray("AA:BB") << QList<int>{987, 1, 2, 3, 4, 5}
                                        << QByteArray("09870102030405-NDXAA-BB");
    // An empty MAC leaves only the time and "-NDX".
    QTest::newRow("no device selected")
        << QByteArray("") << QList<int>{2026, 1, 1, 23, 59, 59} << QByteArray("20260101235959-NDX");
}

void TestBackup::proposedName()
{
    QFETCH(QByteArray, mac);
    QFETCH(QList<int>, when);
    QFETCH(QByteArray, expected);
    const BackupDateTime at{when[0], when[1], when[2], when[3], when[4], when[5]};
    QCOMPARE(QByteArray::fromStdString(ProposedBackupName(mac.toStdString(), at)), expected);
}

void TestBackup::lines_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    // Each line covers 16 bytes. Its key is the 1-based line number padded to three digits, ")
    // Hx", the offset as eight hex digits and two spaces. Its value is the bytes in upper-case
    // hex.
    QTest::newRow("one full line") << 16 << 1 << 0 << QByteArray("001) Hx00000000  ")
                                   << QByteArray("000102030405060708090A0B0C0D0E0F");
    // 17 bytes need ceil(17/16) = 2 lines. The second line holds only byte 16 (0x10) at offset
    // 0x10.
    QTest::newRow("one byte over starts a second line")
        << 17 << 2 << 1 << QByteArray("002) Hx00000010  ") << QByteArray("10");
    QTest::newRow("short buffer is one short line")
        << 3 << 1 << 0 << QByteArray("001) Hx00000000  ") << QByteArray("000102");
    // 256 bytes make 16 lines. Line index 15 starts at offset 15 × 16 = 240 = 0xF0.
    QTest::newRow("upper-case digits") << 256 << 16 << 15 << QByteArray("016) Hx000000F0  ")
                                       << QByteArray("F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF");
    // 16001 bytes make 1001 lines. The last line starts at 1000 × 16 = 16000 = 0x3E80 and holds
    // byte 16000 mod 256 = 128 = 0x80. Its number widens to four digits instead of being cut.
    QTest::newRow("line numbers beyond three digits")
        << 16001 << 1001 << 1000 << QByteArray("1001) Hx00003E80  ") << QByteArray("80");
}

void TestBackup::lines()
{
    QFETCH(int, size);
    QFETCH(int, lineCount);
    QFETCH(int, line);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    // Each byte holds its offset mod 256, so a wrong cut shows up as a wrong starting value.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 256);
    const auto lines = BackupLines(bytes);
    QCOMPARE(int(lines.size()), lineCount);
    QCOMPARE(QByteArray::fromStdString(lines[static_cast<std::size_t>(line)].key), key);
    QCOMPARE(QByteArray::fromStdString(lines[static_cast<std::size_t>(line)].value), value);
}

void TestBackup::recordLines()
{
    const auto lines = BackupLines(CountingRecord());
    QCOMPARE(lines.size(), std::size_t(188));
    QCOMPARE(lines.front(), (BackupLine{"001) Hx00000000  ", "000102030405060708090A0B0C0D0E0F"}));
    QCOMPARE(lines[1], (BackupLine{"002) Hx00000010  ", "101112131415161718191A1B1C1D1E1F"}));
    // Bytes 2992..3000: 2992 mod 256 is 0xB0.
    QCOMPARE(lines.back(), (BackupLine{"188) Hx00000BB0  ", "B0B1B2B3B4B5B6B7B8"}));
}

void TestBackup::acceptedNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("plain") << QByteArray("box1");
    QTest::newRow("proposed name") << QByteArray("20261208101530-NDX02-00-5E-12-34-56");
    // Spaces inside and around the name do not refuse it. The "only spaces" and "Lpt1  " rows show
    // that spaces are ignored at least when judging emptiness and reserved names.
    QTest::newRow("spaces inside and around") << QByteArray(" rack 3 backup ");
    QTest::newRow("single dots") << QByteArray("box.v2.final");
    QTest::newRow("8-bit characters") << QByteArray("r\xe9seau");
    // 200 characters is the largest length accepted; the 201-character row is refused.
    QTest::newRow("200 characters") << QByteArray(200, 'x');
    // Dots inside the name and the marks that are ordinary characters of a file name.
    QTest::newRow("double dot inside") << QByteArray("rack..1");
    QTest::newRow("ends with dots") << QByteArray("box1..");
    QTest::newRow("colon") << QByteArray("C:box1");
    QTest::newRow("marks") << QByteArray("a<b>c\"d|e?f*g");
    // Characters are counted, not bytes: 120 Greek letters are 240 bytes of UTF-8.
    QTest::newRow("120 two-byte letters") << QByteArray("\xce\xa9").repeated(120);
    QTest::newRow("61 four-byte characters: 244 bytes")
        << QByteArray("\xf0\x9f\x93\xa6").repeated(61);
    QTest::newRow("two-byte letter that is no control character") << QByteArray("\xc2\xa0"
                                                                                "box");
    // Reserved device names are matched as a whole name: a name that only starts with or contains
    // one is accepted.
    QTest::newRow("starts like a device name") << QByteArray("console");
    QTest::newRow("device name inside") << QByteArray("my CON");
}

void TestBackup::acceptedNames()
{
    QFETCH(QByteArray, name);
    const auto refusal = CheckBackupName(name.toStdString());
    // On failure, the refusal's text is printed to show which check refused the name.
    QVERIFY2(!refusal, refusal ? std::string(*refusal).c_str() : "");
}

void TestBackup::refusedNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("message");
    // The message constants expose data() and size(), and are copied into byte arrays so each row
    // can compare the exact refusal text.
    const QByteArray empty(kBackupNameEmpty.data(), kBackupNameEmpty.size());
    const QByteArray separator(kBackupNameHasSeparator.data(), kBackupNameHasSeparator.size());
    const QByteArray leadingDot(kBackupNameLeadingDot.data(), kBackupNameLeadingDot.size());
    const QByteArray bad(kBackupNameBadCharacter.data(), kBackupNameBadCharacter.size());
    const QByteArray tooLong(kBackupNameTooLong.data(), kBackupNameTooLong.size());
    const QByteArray tooLongForFiles(kBackupNameTooLongForFiles.data(),
                                     kBackupNameTooLongForFiles.size());
    const QByteArray reserved(kBackupNameReserved.data(), kBackupNameReserved.size());

    QTest::newRow("empty") << QByteArray("") << empty;
    QTest::newRow("only spaces") << QByteArray("   ") << empty;
    QTest::newRow("folder below") << QByteArray("sub/box1") << separator;
    QTest::newRow("absolute path") << QByteArray("/etc/passwd") << separator;
    QTest::newRow("Windows separator") << QByteArray("sub\\box1") << separator;
    // "../box1" also starts with a dot but gets the separator message. The separator check
    // therefore runs before the leading-dot check, and ".." with no separator gets the leading-dot
    // message.
    QTest::newRow("parent folder") << QByteArray("../box1") << separator;
    QTest::newRow("parent folder alone") << QByteArray("..") << leadingDot;
    QTest::newRow("hidden file") << QByteArray(".box1") << leadingDot;
    QTest::newRow("hidden file with dots inside") << QByteArray(".box..1") << leadingDot;
    QTest::newRow("only a dot") << QByteArray(".") << leadingDot;
    QTest::newRow("tab") << QByteArray("box\t1") << bad;
    QTest::newRow("line break") << QByteArray("box1\n") << bad;
    // The explicit length 5 keeps the zero byte and the "1" after it. Built from the plain text,
    // the array would stop at the zero byte.
    QTest::newRow("zero byte") << QByteArray("box\0"
                                             "1",
                                             5)
                               << bad;
    QTest::newRow("delete character") << QByteArray("box\x7f") << bad;
    QTest::newRow("control character beyond ASCII") << QByteArray("box\xc2\x85") << bad;
    QTest::newRow("201 characters") << QByteArray(201, 'x') << tooLong;
    // 201 two-byte letters are 402 bytes, yet the row gets the character-count message. The
    // character count is judged before the byte count.
    QTest::newRow("201 two-byte letters") << QByteArray("\xce\xa9").repeated(201) << tooLong;
    // 123 letters are within 200 characters but take 246 bytes, so only the byte limit refuses
    // them.
    QTest::newRow("123 two-byte letters: 246 bytes")
        << QByteArray("\xce\xa9").repeated(123) << tooLongForFiles;
    QTest::newRow("62 four-byte characters: 248 bytes")
        << QByteArray("\xf0\x9f\x93\xa6").repeated(62) << tooLongForFiles;
    // The reserved-name check ignores case ("con", "NUL", "Lpt1"), an extension and trailing
    // spaces, and covers numbered names such as COM9.
    QTest::newRow("device name") << QByteArray("con") << reserved;
    QTest::newRow("device name with extension") << QByteArray("NUL.backup") << reserved;
    QTest::newRow("device name with trailing spaces") << QByteArray("Lpt1  ") << reserved;
    QTest::newRow("numbered device name") << QByteArray("COM9") << reserved;
}

void TestBackup::refusedNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, message);
    const auto refusal = CheckBackupName(name.toStdString());
    QVERIFY(refusal);
    QCOMPARE(QByteArray(refusal->data(), qsizetype(refusal->size())), message);
}

void TestBackup::goldenFile()
{
    // The golden file's folder comes from the environment, and the test is skipped when that
    // variable is not set.
    const QByteArray fixtures = qgetenv("NETVORA_TEST_FIXTURES");
    if (fixtures.isEmpty())
        QSKIP("NETVORA_TEST_FIXTURES is not set");
    const std::string golden = ReadFile(fixtures.toStdString() + "/backup/golden_backup.ini");
    QVERIFY(!golden.empty());

    QTemporaryDir dir;
    // The file written is the name plus ".ini" inside the given folder. A written result carries
    // no message.
    const auto result = WriteBackup(dir.path().toStdString(), "box1", kMac, CountingRecord());
    QCOMPARE(result.status, BackupStatus::Written);
    QCOMPARE(result.path, dir.filePath("box1.ini").toStdString());
    QVERIFY(result.message.empty());
    // The folder holds only the backup, so no other file is left in it.
    QCOMPARE(FolderEntries(dir), std::vector<std::string>{"box1.ini"});
    QCOMPARE(QByteArray::fromStdString(ReadFile(result.path)), QByteArray::fromStdString(golden));

    // The keys are found as BackupLines names them.
    const IniDocument written(ReadFile(result.path));
    QCOMPARE(written.Read("NDX", "Bytes"), std::string("3000"));
    // The device's section is named by the MAC, and its keys are spelled exactly as BackupLines
    // produces them, trailing spaces included.
    QCOMPARE(written.Read(kMac, "188) Hx00000BB0  "), std::string("B0B1B2B3B4B5B6B7B8"));
}

void TestBackup::secondRunReplacesKeysAndKeepsOtherDevices()
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string path = dir.filePath("box1.ini").toStdString();
    // The existing file holds a comment line and another device's section, with CRLF line ends.
    // The first run must keep both.
    const std::string otherDevice = "; kept\r\n[02:00:5E:00:00:01]\r\n001) Hx00000000=FFFF\r\n";
    WriteFile(path, otherDevice);

    DeviceRecord first{};
    first.fill(0x11);
    DeviceRecord second{};
    second.fill(0x22);
    second[kRecordSize - 1] = 0xAB;
    QCOMPARE(WriteBackup(folder, "box1", kMac, first).status, BackupStatus::Written);
    QCOMPARE(WriteBackup(folder, "box1", kMac, second).status, BackupStatus::Written);

    // Same keys replaced in place: the file is what one run over the other device's file gives.
    QTemporaryDir reference;
    const std::string referencePath = reference.filePath("box1.ini").toStdString();
    WriteFile(referencePath, otherDevice);
    QCOMPARE(WriteBackup(reference.path().toStdString(), "box1", kMac, second).status,
             BackupStatus::Written);
    // The two files must match byte for byte. The second run over the first run's file therefore
    // left no duplicate keys and nothing of the first record.
    QCOMPARE(ReadFile(path), ReadFile(referencePath));

    const std::string text = ReadFile(path);
    QVERIFY(text.starts_with(otherDevice));
    const IniDocument written(ReadFile(path));
    QCOMPARE(written.Read("02:00:5E:00:00:01", "001) Hx00000000"), std::string("FFFF"));
    QCOMPARE(written.Read(kMac, "001) Hx00000000"), std::string(32, '2'));
    // The final line holds eight 0x22 bytes and then 0xAB from the changed last byte.
    QCOMPARE(written.Read(kMac, "188) Hx00000BB0"), std::string(16, '2') + "AB");
}

void TestBackup::refusedNameWritesNothing()
{
    QTemporaryDir dir;
    // The backup folder is a subfolder, so a write that followed "../escaped" would land in dir.
    // The checks below find nothing beside "program" and nothing inside it.
    const std::string inner = dir.filePath("program").toStdString();
    std::filesystem::create_directory(inner);
    const auto result = WriteBackup(inner, "../escaped", kMac, CountingRecord());
    QCOMPARE(result.status, BackupStatus::NameRefused);
    QCOMPARE(result.message, std::string(kBackupNameHasSeparator));
    QCOMPARE(FolderEntries(dir), std::vector<std::string>{"program"});
    QVERIFY(std::filesystem::is_empty(inner));
}

void TestBackup::noDeviceWritesNothing()
{
    QTemporaryDir dir;
    // An empty MAC means no device is selected. Nothing is written and the folder stays empty.
    const auto result = WriteBackup(dir.path().toStdString(), "box1", "", CountingRecord());
    QCOMPARE(result.status, BackupStatus::NotWritten);
    QCOMPARE(result.message, std::string(kBackupNoDevice));
    QVERIFY(FolderEntries(dir).empty());
}

void TestBackup::unwritableFolderFails_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("folder that does not exist") << false;
    QTest::newRow("read-only folder") << true;
}

void TestBackup::unwritableFolderFails()
{
    QFETCH(bool, readOnlyFolder);
    // Root ignores folder permissions, so the read-only case could not fail and is skipped.
    if (readOnlyFolder && ::geteuid() == 0)
        QSKIP("running as root: folder permissions do not stop writes");
    QTemporaryDir dir;
    // The missing folder is not created by WriteBackup, so the write must fail.
    std::string folder = dir.filePath("missing").toStdString();
    if (readOnlyFolder) {
        folder = dir.filePath("locked").toStdString();
        std::filesystem::create_directory(folder);
        ::chmod(folder.c_str(), 0555);
    }
    const auto result = WriteBackup(folder, "box1", kMac, CountingRecord());
    // The permissions are restored before any assertion, since a failing QCOMPARE returns at once
    // and the temporary folder must still be removable.
    if (readOnlyFolder)
        ::chmod(folder.c_str(), 0755);
    QCOMPARE(result.status, BackupStatus::NotWritten);
    QVERIFY(!result.reason.empty());
    // The message is kBackupNotWritten, the target path, ": ", the reason and a final period.
    // result.path is filled even when nothing was written.
    QCOMPARE(result.message,
             std::string(kBackupNotWritten) + result.path + ": " + result.reason + ".");
    QVERIFY(!std::filesystem::exists(result.path));
}

void TestBackup::existingFileKept_data()
{
    QTest::addColumn<int>("mode");    // of the existing file; 0 for a named pipe
    QTest::addColumn<qint64>("size"); // grown to this size with zero bytes; 0: as written
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("unreadable") << 0200 << qint64(0) << QByteArray("Permission denied");
    QTest::newRow("read-only") << 0444 << qint64(0) << QByteArray("the file is read-only");
    QTest::newRow("larger than 1 MiB")
        << 0644 << qint64(kBackupFileMaxBytes + 1) << QByteArray("it is larger than 1 MiB");
    QTest::newRow("named pipe") << 0 << qint64(0) << QByteArray("it is a named pipe, not a file");
}

void TestBackup::existingFileKept()
{
    QFETCH(int, mode);
    QFETCH(qint64, size);
    QFETCH(QByteArray, reason);
    // Root ignores file permissions, so the rows without owner read and write (0200, 0444) are
    // skipped for it. The pipe and 0644 rows still run.
    if ((mode & 0600) != 0600 && mode != 0 && ::geteuid() == 0)
        QSKIP("running as root: file permissions do not stop reads and writes");
    QTemporaryDir dir;
    const std::string path = dir.filePath("box1.ini").toStdString();
    // "before" holds the content the file must still have after the refused write.
    std::string before = "[NDX]\r\nMAC=02:00:5E:00:00:01\r\n";
    if (mode == 0) {
        QCOMPARE(::mkfifo(path.c_str(), 0644), 0);
    } else {
        WriteFile(path, before);
        if (size > 0) {
            QCOMPARE(::truncate(path.c_str(), size), 0);
            before.resize(static_cast<std::size_t>(size));
        }
        ::chmod(path.c_str(), static_cast<mode_t>(mode));
    }

    const auto result = WriteBackup(dir.path().toStdString(), "box1", kMac, CountingRecord());
    QCOMPARE(result.status, BackupStatus::NotWritten);
    QCOMPARE(QByteArray::fromStdString(result.reason), reason);
    QCOMPARE(result.message, std::string(kBackupNotWritten) + path + ": " + result.reason + ".");
    QCOMPARE(FolderEntries(dir), std::vector<std::string>{"box1.ini"});
    if (mode == 0) {
        QVERIFY(std::filesystem::is_fifo(path));
    } else {
        ::chmod(path.c_str(), 0600);
        QVERIFY(ReadFile(path) == before);
    }
}

void TestBackup::readsWhatWasWritten()
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    DeviceRecord other{};
    other.fill(0x5A);
    // Two devices go into one file. The second write also makes [NDX] name kMac, which is what
    // ReadBackup returns.
    QCOMPARE(WriteBackup(folder, "box1", "02:00:5E:00:00:01", other).status, BackupStatus::Written);
    QCOMPARE(WriteBackup(folder, "box1", kMac, CountingRecord()).status, BackupStatus::Written);
    // The device written last is the one the [NDX] section names.
    const BackupReadResult read = ReadBackup(dir.filePath("box1.ini").toStdString());
    QVERIFY2(read.content, read.reason.c_str());
    QCOMPARE(read.content->macText, std::string(kMac));
    QVERIFY(read.content->record == CountingRecord());
}

void TestBackup::damagedBackupsAreNotRead_data()
{
    QTest::addColumn<QByteArray>("from"); // replaced in the written file...
    QTest::addColumn<QByteArray>("to");   // ...by this
    QTest::addColumn<QByteArray>("reason");

    QTest::newRow("a line missing")
        << QByteArray("\r\n002) Hx00000010=") << QByteArray("\r\nx=")
        << QByteArray("\"002) Hx00000010\" of [02:00:5E:12:34:56] is missing");
    // Dropping one digit of a value leaves 31 hex digits where 32 are needed.
    QTest::newRow("a digit missing")
        << QByteArray("=000102") << QByteArray("=00102") << QByteArray("31 digits instead of 32");
    QTest::newRow("not hexadecimal")
        << QByteArray("=000102") << QByteArray("=0G0102") << QByteArray("no hexadecimal digit");
    QTest::newRow("another byte count")
        << QByteArray("Bytes=3000") << QByteArray("Bytes=2999") << QByteArray("is not 3000");
    // Renaming the MAC key is enough for the file not to be taken as a settings backup at all.
    QTest::newRow("no MAC") << QByteArray("MAC=") << QByteArray("MAX=")
                            << QByteArray("not a settings backup");
}

void TestBackup::damagedBackupsAreNotRead()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    QCOMPARE(WriteBackup(dir.path().toStdString(), "box1", kMac, CountingRecord()).status,
             BackupStatus::Written);
    const std::string path = dir.filePath("box1.ini").toStdString();
    QByteArray text = QByteArray::fromStdString(ReadFile(path));
    // If the text to replace is absent, the start of the file is printed so the row's premise can
    // be checked.
    QVERIFY2(text.contains(from), text.left(200).constData());
    WriteFile(path, text.replace(from, to).toStdString());
    const BackupReadResult read = ReadBackup(path);
    QVERIFY(!read.content);
    QVERIFY2(QByteArray::fromStdString(read.reason).contains(reason), read.reason.c_str());
    // A file that does not exist gives the reason "no such file" and no content.
    QCOMPARE(ReadBackup(dir.filePath("none.ini").toStdString()).reason,
             std::string("no such file"));
}

// Builds a main with no application object that runs every private slot.
QTEST_APPLESS_MAIN(TestBackup)
#include "test_backup.moc"
