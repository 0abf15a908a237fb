// The journal file after damage: a last line cut short (a full disk, a crash) never swallows the
// line appended after it, and a line the disk takes only part of is cut off again, leaving the
// file as it was. The short write is made real: a child process appends under a file size limit
// (RLIMIT_FSIZE) that ends inside the line.

#include "core/fleet/journal_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace netvora;

namespace {

QByteArray Content(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Appends the line in a child process whose files may grow to at most limit bytes; its exit
// status: 0 appended, 1 refused (told), -1 it did not end normally.
int AppendInChild(const std::string &path, const std::string &line, rlim_t limit)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN); // the write is cut short instead of ending the process
        const rlimit bound{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &bound) != 0)
            ::_exit(2);
        ::_exit(AppendJournalLine(path, line) ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

class TestJournalFile : public QObject
{
    Q_OBJECT

private slots:
    void damagedTailKeepsTheNextLine_data();
    void damagedTailKeepsTheNextLine();
    void shortWriteIsCutBack();
    void modeUnderUmask_data();
    void modeUnderUmask();
};

void TestJournalFile::damagedTailKeepsTheNextLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QList<QByteArray>>("lines"); // as read back after the append

    QTest::newRow("no file") << QByteArray() << QList<QByteArray>{"{\"b\":2}"};
    QTest::newRow("whole lines") << QByteArray("{\"a\":1}\n")
                                 << QList<QByteArray>{"{\"a\":1}", "{\"b\":2}"};
    QTest::newRow("last line cut by a full disk")
        << QByteArray("{\"a\":1}\n{\"a\":")
        << QList<QByteArray>{"{\"a\":1}", "{\"a\":", "{\"b\":2}"};
    QTest::newRow("only a cut line")
        << QByteArray("{\"ti") << QList<QByteArray>{"{\"ti", "{\"b\":2}"};
}

void TestJournalFile::damagedTailKeepsTheNextLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QList<QByteArray>, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath("journal.jsonl");
    if (!before.isEmpty())
        QVERIFY(Write(path, before));
    QCOMPARE(AppendJournalLine(path.toStdString(), "{\"b\":2}"), std::nullopt);
    const JournalLines read = ReadJournalLines(path.toStdString());
    QList<QByteArray> got;
    for (const std::string &line : read.lines)
        got << QByteArray::fromStdString(line);
    QCOMPARE(got, lines);
    QVERIFY(Content(path).endsWith('\n'));
}

void TestJournalFile::shortWriteIsCutBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("journal.jsonl");
    const QByteArray before = "{\"a\":1}\n";
    QVERIFY(Write(path, before));
    const std::string line(200, 'x');
    // The disk takes 20 bytes of the line: refused, and nothing of it stays.
    QCOMPARE(AppendInChild(path.toStdString(), line, rlim_t(before.size() + 20)), 1);
    QCOMPARE(Content(path), before);
    // With room again the next line is whole, on its own line.
    QCOMPARE(AppendInChild(path.toStdString(), "{\"b\":2}", RLIM_INFINITY), 0);
    QCOMPARE(Content(path), before + "{\"b\":2}\n");
}

void TestJournalFile::modeUnderUmask_data()
{
    QTest::addColumn<int>("oldMode"); // -1: no journal yet
    QTest::addColumn<int>("expected");
    // The journal tells which device was given which address (and, in lines of older versions,
    // password): a new one is its owner's alone under Debian's umask 022.
    QTest::newRow("new journal") << -1 << 0600;
    QTest::newRow("a journal kept as it was made") << 0644 << 0644;
}

void TestJournalFile::modeUnderUmask()
{
    QFETCH(int, oldMode);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("journal.jsonl");
    if (oldMode >= 0) {
        QVERIFY(Write(path, "{\"a\":1}\n"));
        QVERIFY(::chmod(path.toLocal8Bit().constData(), static_cast<mode_t>(oldMode)) == 0);
    }
    const mode_t previous = ::umask(0022);
    const auto error = AppendJournalLine(path.toStdString(), "{\"b\":2}");
    ::umask(previous);
    QCOMPARE(error, std::nullopt);
    struct stat info = {};
    QCOMPARE(::stat(path.toLocal8Bit().constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), expected);
}

QTEST_GUILESS_MAIN(TestJournalFile)
#include "test_journal_file.moc"
