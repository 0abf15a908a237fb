// Files read whole under a bound and files replaced through a new file: what is refused, what is
// kept (content, permissions, links), and that nothing is left behind.

#include "core/settings/safe_file.h"

#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace netvora;
namespace fs = std::filesystem;

namespace {

// The whole file as raw bytes. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file is created under the umask, and the chmod afterwards sets the exact mode. For example,
// 0604 stays 0604 under umask 0077. The content is written before the chmod, so modes such as 0444
// and 0200 can be planted on a file that already holds "old".
void WriteFile(const std::string &path, const std::string &content, mode_t mode = 0644)
{
    // The temporary stream is destroyed at the end of this statement, so the content is flushed
    // and the file closed before chmod runs.
    std::ofstream(path, std::ios::binary) << content;
    ::chmod(path.c_str(), mode);
}

// Only the permission bits: 07777 masks out the file type bits. If stat fails, info stays zeroed
// and 0 is returned.
mode_t Mode(const std::string &path)
{
    struct stat info = {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Octal without a leading zero, so mode 0644 gives "644", the form the expected snapshot strings
// use.
std::string OctalMode(const std::string &path)
{
    std::ostringstream s;
    s << std::oct << Mode(path);
    return s.str();
}

// Every entry below the folder with what it is, in name order: a link's text, a file's mode and
// content, a folder, a named pipe. Named pipes are never opened.
QStringList Snapshot(const std::string &folder)
{
    // A std::map keeps entries sorted by relative path, which gives the name order that QCOMPARE
    // of two snapshots relies on.
    std::map<std::string, std::string> entries;
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        const std::string path = entry.path().string();
        // The key is relative to folder, e.g. "store/real.ini", so snapshots of different
        // temporary folders compare equal.
        std::string &what = entries[entry.path().lexically_relative(folder).string()];
        // The link test comes first because is_regular_file follows links: a link to a file would
        // otherwise be recorded as the file it points to. A dangling link still counts as a link
        // here.
        if (entry.is_symlink())
            what = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            what = "file " + OctalMode(path) + " " + ReadFile(path);
        else if (entry.is_directory())
            what = "folder";
        else
            what = "other";
    }
    QStringList list;
    for (const auto &[name, what] : entries)
        list << QString::fromStdString(name + ": " + what);
    return list;
}

// What a test plants at the path it reads or writes.
enum class Planted
{
    Nothing,
    File,            // "old" (mode 0644)
    ReadOnlyFile,    // "old" (mode 0444)
    UnreadableFile,  // "old" (mode 0200)
    Pipe,            // a named pipe
    Folder,          // an empty folder
    LinkToFile,      // a link to "target.ini" holding "old"
    LinkToReadOnly,  // a link to "target.ini" holding "old", mode 0444
    LinkToPipe,      // a link to the named pipe "target.ini"
    DanglingLink,    // a link to "target.ini", which does not exist
    InReadOnlyFolder // "old" (mode 0644) in a folder of mode 0555
};

// The cases whose outcome depends on permission bits, which do not stop the root user.
bool NeedsPermissions(Planted planted)
{
    return planted == Planted::ReadOnlyFile || planted == Planted::UnreadableFile ||
           planted == Planted::LinkToReadOnly || planted == Planted::InReadOnlyFolder;
}

// Plants at folder/"file.ini" (or folder/"locked"/"file.ini"); returns that path.
std::string Plant(const std::string &folder, Planted planted)
{
    const std::string path = folder + "/file.ini";
    // The link text is the relative "target.ini", resolved against the link's own folder.
    const std::string target = folder + "/target.ini";
    switch (planted) {
    case Planted::Nothing:
        break;
    case Planted::File:
        WriteFile(path, "old");
        break;
    case Planted::ReadOnlyFile:
        WriteFile(path, "old", 0444);
        break;
    case Planted::UnreadableFile:
        WriteFile(path, "old", 0200);
        break;
    // mkfifo only creates the pipe and does not open it, so planting never waits for a reader or
    // writer.
    case Planted::Pipe:
        ::mkfifo(path.c_str(), 0644);
        break;
    case Planted::Folder:
        fs::create_directory(path);
        break;
    case Planted::LinkToFile:
    case Planted::LinkToReadOnly:
    case Planted::LinkToPipe:
    case Planted::DanglingLink:
        // The target is planted first and the link made after. DanglingLink plants no target, but
        // its link is still created.
        if (planted == Planted::LinkToPipe)
            ::mkfifo(target.c_str(), 0644);
        else if (planted != Planted::DanglingLink)
            WriteFile(target, "old", planted == Planted::LinkToReadOnly ? 0444 : 0644);
        fs::create_symlink("target.ini", path);
        break;
    // The file is written while the folder is still writable; only then is the folder made 0555.
    // The file itself stays 0644, so only creating or renaming entries in the folder is refused.
    case Planted::InReadOnlyFolder: {
        const std::string locked = folder + "/locked";
        fs::create_directory(locked);
        WriteFile(locked + "/file.ini", "old");
        ::chmod(locked.c_str(), 0555);
        return locked + "/file.ini";
    }
    }
    return path;
}

} // namespace

// Lets Planted be used as a QTest column type with addColumn and QFETCH.
Q_DECLARE_METATYPE(Planted)

class TestSafeFile : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void readBound_data();
    void readBound();
    void replaceKeepsPermissions_data();
    void replaceKeepsPermissions();
    void replaceWritesThroughLink();
    void othersMayRead_data();
    void othersMayRead();
    void replaceRefused_data();
    void replaceRefused();
};

void TestSafeFile::read_data()
{
    QTest::addColumn<Planted>("planted");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QByteArray>("reason");
    // A missing file gives no content and no reason. Missing() is what tells it apart from a
    // success.
    QTest::newRow("missing file") << Planted::Nothing << false << QByteArray();
    QTest::newRow("file") << Planted::File << true << QByteArray();
    QTest::newRow("link to a file") << Planted::LinkToFile << true << QByteArray();
    // No writer ever opens this pipe, so a read that opened it and waited for a writer would hang
    // the test.
    QTest::newRow("named pipe, without waiting for a writer")
        << Planted::Pipe << false << QByteArray("it is a named pipe, not a file");
    QTest::newRow("link to a named pipe")
        << Planted::LinkToPipe << false << QByteArray("it is a named pipe, not a file");
    QTest::newRow("folder") << Planted::Folder << false << QByteArray("it is a folder, not a file");
    QTest::newRow("unreadable file")
        << Planted::UnreadableFile << false << QByteArray("Permission denied");
}

void TestSafeFile::read()
{
    QFETCH(Planted, planted);
    QFETCH(bool, read);
    // Root bypasses permission bits, so the rows whose outcome rests on them are skipped when the
    // effective user id is 0.
    QFETCH(QByteArray, reason);
    if (NeedsPermissions(planted) && ::geteuid() == 0)
        QSKIP("running as root: file permissions do not stop reads");
    QTemporaryDir dir;
    // The bound of 1000 is far above the 3 bytes of "old", so the bound plays no part in these
    // rows.
    const FileRead file = ReadWholeFile(Plant(dir.path().toStdString(), planted), 1000);
    QCOMPARE(file.content.has_value(), read);
    if (read)
        QCOMPARE(*file.content, std::string("old"));
    QCOMPARE(QByteArray::fromStdString(file.reason), reason);
    // Only the Nothing row counts as missing; a folder, a pipe or an unreadable file is a failure
    // of another kind.
    QCOMPARE(file.Missing(), planted == Planted::Nothing);
}

void TestSafeFile::readBound_data()
{
    // An empty path means the test makes its own file of the given size.
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<QByteArray>("reason");
    // The bound is inclusive: 4096 bytes under a bound of 4096 are read, while 4097 are refused.
    QTest::newRow("at the bound") << "" << qint64(4096) << qint64(4096) << QByteArray();
    QTest::newRow("one byte over")
        << "" << qint64(4097) << qint64(4096) << QByteArray("it is larger than 4096 bytes");
    // A bound of exactly kMebibyte is reported in MiB rather than in bytes.
    QTest::newRow("bound in MiB") << "" << qint64(kMebibyte + 1) << qint64(kMebibyte)
                                  << QByteArray("it is larger than 1 MiB");
    // /dev/zero never ends, so it must be refused by its type. Its size of 0 is unused.
    QTest::newRow("device") << "/dev/zero" << qint64(0) << qint64(4096)
                            << QByteArray("it is a device, not a file");
}

void TestSafeFile::readBound()
{
    QFETCH(QString, path);
    QFETCH(qint64, size);
    QFETCH(qint64, bound);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    if (path.isEmpty()) {
        path = dir.filePath("sparse.ini");
        WriteFile(path.toStdString(), "");
        // truncate extends the empty file to size bytes as a sparse file that reads back as zeros,
        // so the MiB row costs almost no disk space.
        QCOMPARE(::truncate(path.toStdString().c_str(), size), 0);
    }
    const FileRead file = ReadWholeFile(path.toStdString(), static_cast<std::uint64_t>(bound));
    QCOMPARE(QByteArray::fromStdString(file.reason), reason);
    // Content is present exactly when no reason is given.
    QCOMPARE(file.content.has_value(), reason.isEmpty());
    if (file.content)
        QCOMPARE(*file.content, std::string(static_cast<std::size_t>(size), '\0'));
}

void TestSafeFile::replaceKeepsPermissions_data()
{
    QTest::addColumn<int>("oldMode"); // -1: no file yet
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("expected");
    // An existing file keeps its mode.
    QTest::newRow("existing 0640") << 0640 << 0022 << 0640;
    QTest::newRow("existing 0604, the umask does not apply") << 0604 << 0077 << 0604;
    // A new file may hold a device's password: its owner's alone, whatever the umask.
    QTest::newRow("new file, umask 027") << -1 << 0027 << 0600;
    QTest::newRow("new file, umask 022") << -1 << 0022 << 0600;
}

void TestSafeFile::replaceKeepsPermissions()
{
    QFETCH(int, oldMode);
    QFETCH(int, umask);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const std::string path = dir.filePath("Setting.ini").toStdString();
    if (oldMode >= 0)
        WriteFile(path, "old content, longer than the new", static_cast<mode_t>(oldMode));
    // The umask is changed only around the call and restored before any QCOMPARE, since a failing
    // QCOMPARE returns at once.
    const mode_t previousUmask = ::umask(static_cast<mode_t>(umask));
    const auto error = ReplaceFile(path, "new");
    ::umask(previousUmask);
    QVERIFY2(!error, error ? error->c_str() : "");
    QCOMPARE(ReadFile(path), std::string("new"));
    QCOMPARE(int(Mode(path)), expected);
    QCOMPARE(Snapshot(dir.path().toStdString()).size(), std::size_t(1)); // no temporary file left
}

void TestSafeFile::othersMayRead_data()
{
    QTest::addColumn<int>("mode"); // -1: no file
    QTest::addColumn<QByteArray>("told");
    QTest::newRow("private") << 0600 << QByteArray();
    QTest::newRow("missing") << -1 << QByteArray();
    // The message shows the mode in octal with its leading zero.
    QTest::newRow("the group may read") << 0640 << QByteArray("(mode 0640;");
    QTest::newRow("anyone may read") << 0604 << QByteArray("(mode 0604;");
}

void TestSafeFile::othersMayRead()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, told);
    QTemporaryDir dir;
    const std::string path = dir.filePath("journal.jsonl").toStdString();
    if (mode >= 0)
        WriteFile(path, "{}\n", static_cast<mode_t>(mode));
    // The rows expect a message only when the group or others may read the file; a private or
    // missing file gives none.
    const auto text = OthersMayRead(path);
    QCOMPARE(text.has_value(), !told.isEmpty());
    if (text) {
        QVERIFY2(text->starts_with(path + " can be read by other users"), text->c_str());
        QVERIFY2(text->find(told.toStdString()) != std::string::npos, text->c_str());
        QCOMPARE(int(Mode(path)), mode); // told, not changed
    }
}

void TestSafeFile::replaceWritesThroughLink()
{
    // "Setting.ini" links to a file of another folder; a file beside the link is not touched.
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    fs::create_directory(folder + "/store");
    WriteFile(folder + "/store/real.ini", "old", 0640);
    WriteFile(folder + "/other.ini", "other");
    // A relative link into a subfolder, so the file written is in a folder other than the link's.
    fs::create_symlink("store/real.ini", folder + "/Setting.ini");

    const auto error = ReplaceFile(folder + "/Setting.ini", "new");
    QVERIFY2(!error, error ? error->c_str() : "");
    // The link keeps its text, the real file gets the new content and keeps mode 640, and
    // other.ini is untouched. No further entries are allowed, so no temporary file may remain in
    // either folder.
    const QStringList expected = {"Setting.ini: link to store/real.ini",
                                  "other.ini: file 644 other", "store: folder",
                                  "store/real.ini: file 640 new"};
    QCOMPARE(Snapshot(folder), expected);
}

void TestSafeFile::replaceRefused_data()
{
    QTest::addColumn<Planted>("planted");
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<bool>("writeCutShort"); // by a file size limit of 2 bytes
    // The 2-byte limit lets the new file be created but stops the 3 bytes of "new" from being
    // written. The failure therefore comes after a file was made, and the unchanged snapshot shows
    // it was removed. "File too large" is the text of EFBIG.
    QTest::newRow("write cut short after the new file was made")
        << Planted::File << QByteArray("File too large") << true;
    QTest::newRow("read-only file")
        << Planted::ReadOnlyFile << QByteArray("the file is read-only") << false;
    QTest::newRow("link to a read-only file")
        << Planted::LinkToReadOnly << QByteArray("the file is read-only") << false;
    QTest::newRow("link to nothing")
        << Planted::DanglingLink << QByteArray("it is a link to a file that does not exist")
        << false;
    QTest::newRow("named pipe") << Planted::Pipe << QByteArray("it is a named pipe, not a file")
                                << false;
    QTest::newRow("folder") << Planted::Folder << QByteArray("it is a folder, not a file") << false;
    // The file itself is writable, yet replacing it is refused because nothing can be created in
    // its folder.
    QTest::newRow("file in a read-only folder")
        << Planted::InReadOnlyFolder << QByteArray("Permission denied") << false;
}

void TestSafeFile::replaceRefused()
{
    QFETCH(Planted, planted);
    QFETCH(QByteArray, reason);
    QFETCH(bool, writeCutShort);
    if (NeedsPermissions(planted) && ::geteuid() == 0)
        QSKIP("running as root: permissions do not stop writes");
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string path = Plant(folder, planted);
    // Every entry, with its mode, content and link text, must be the same after the refused call
    // as before.
    const auto before = Snapshot(folder);
    // The current limits are saved so they can be put back right after the call.
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // The default action of SIGXFSZ ends the process, which would end the whole test run.
    if (writeCutShort) {
        ::signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG
        // Only the soft limit is lowered. The hard limit is kept, so the saved soft limit can be
        // restored without privilege.
        const rlimit small{2, limit.rlim_max};
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    const auto error = ReplaceFile(path, "new");
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The snapshot is taken before the folder is made writable again, so it shows the state
    // ReplaceFile left.
    const auto after = Snapshot(folder);
    ::chmod((folder + "/locked").c_str(), 0755); // lets the folder be removed
    // The checks come after the limits and permissions are restored, so a failing check, which
    // returns at once, cannot leave them changed.
    QVERIFY(error);
    QCOMPARE(QByteArray::fromStdString(*error), reason);
    QCOMPARE(after, before);
}

// Runs the private slots without creating a Qt application object.
QTEST_APPLESS_MAIN(TestSafeFile)
#include "test_safe_file.moc"
