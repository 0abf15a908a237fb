// The private-profile INI rules, on temporary files.

#include "core/settings/ini_file.h"
#include "support/files.h"

#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace netvora;
using netvora::test::ReadFile;
using netvora::test::WriteFile;

// Each slot with a _data twin runs once per row added there, and QFETCH pulls that row's columns
// by name.
class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void readMissingFile();
    void readLimitsLength_data();
    void readLimitsLength();
    void write_data();
    void write();
    void writesFollowedByLookups();
    void writeCreatesFile();
    void writeRefusesBrokenNames_data();
    void writeRefusesBrokenNames();
    void writeKeepsUnreadableFile();
    void writeIntoMissingFolderFails();
};

// Each row gives a file's bytes, a lookup and the exact bytes ReadIniValue must return. A missing
// file, section or key returns the text "0", never an empty string, so an empty value and an
// absent one stay apart.
void TestIniFile::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("expected");

    // The shared file uses CRLF breaks, and the rows expect values without the "\r": ShowPassword
    // gives "1", not "1\r".
    const QByteArray file = "[RunMode]\r\nShowPassword=1\r\nAdvLPKMode=\r\nOEMLogo= 2 \r\n"
                            "[ModelSelection]\r\nCount=3\r\n";
    QTest::newRow("value") << file << QByteArray("RunMode") << QByteArray("ShowPassword")
                           << QByteArray("1");
    QTest::newRow("names in other case")
        << file << QByteArray("runmode") << QByteArray("showpassword") << QByteArray("1");
    QTest::newRow("empty value is empty, not 0")
        << file << QByteArray("RunMode") << QByteArray("AdvLPKMode") << QByteArray("");
    // Only the line break is taken off a value, so " 2 " keeps both spaces, while names are
    // matched after trimming (row "spaces around names").
    QTest::newRow("value kept as written, spaces included")
        << file << QByteArray("RunMode") << QByteArray("OEMLogo") << QByteArray(" 2 ");
    QTest::newRow("missing key") << file << QByteArray("RunMode") << QByteArray("SkipPassword")
                                 << QByteArray("0");
    QTest::newRow("missing section")
        << file << QByteArray("DefaultNetwork") << QByteArray("Mode") << QByteArray("0");
    // Count sits under [ModelSelection], so a lookup in [RunMode] stops at the next header and
    // gives "0".
    QTest::newRow("key of another section is not found")
        << file << QByteArray("RunMode") << QByteArray("Count") << QByteArray("0");
    QTest::newRow("first of duplicate keys")
        << QByteArray("[a]\nk=1\nk=2\n") << QByteArray("a") << QByteArray("k") << QByteArray("1");
    // The second [a] block is never consulted, so k gives 1 from the first block, not 2.
    QTest::newRow("first of duplicate sections")
        << QByteArray("[a]\nk=1\n[a]\nk=2\nj=3\n") << QByteArray("a") << QByteArray("k")
        << QByteArray("1");
    QTest::newRow("spaces around names") << QByteArray("  [ a ]  \n  k  =v\n") << QByteArray("a")
                                         << QByteArray("k") << QByteArray("v");
    // The line splits at its first '=', so everything after it, "x=y", is the value.
    QTest::newRow("value with =") << QByteArray("[a]\nk=x=y\n") << QByteArray("a")
                                  << QByteArray("k") << QByteArray("x=y");
    QTest::newRow("last line without break")
        << QByteArray("[a]\nk=end") << QByteArray("a") << QByteArray("k") << QByteArray("end");
    // A bare "k" line has no '=' and is skipped, so the later k=2 is the first match.
    QTest::newRow("lines without = are not keys")
        << QByteArray("[a]\nk\nk=2\n") << QByteArray("a") << QByteArray("k") << QByteArray("2");
    QTest::newRow("8-bit text") << QByteArray("[a]\nk=\xe9t\xe9\n") << QByteArray("a")
                                << QByteArray("k") << QByteArray("\xe9t\xe9");
    // "x=[b]" is a key line whose value starts with a bracket, so no section b exists and j falls
    // back to "0".
    QTest::newRow("header not at the start of its line is no header")
        << QByteArray("[a]\nk=1\nx=[b]\nj=2\n") << QByteArray("b") << QByteArray("j")
        << QByteArray("0");
    // Spaces and tabs before '[' still make a header, unlike other text before it.
    QTest::newRow("header with blanks before it")
        << QByteArray("[a]\nk=1\n \t[b]\nj=2\n") << QByteArray("b") << QByteArray("j")
        << QByteArray("2");
    // "[b" has no ']' and does not end section a, so k=1 after it still belongs to a.
    QTest::newRow("bracket without its close is no header")
        << QByteArray("[a]\n[b\nk=1\n") << QByteArray("a") << QByteArray("k") << QByteArray("1");

    // A UTF-8 byte-order mark at the very start of the file is skipped, so the first section is
    // found; anywhere else it is text, as the private-profile rules take it.
    const QByteArray mark = "\xEF\xBB\xBF";
    QTest::newRow("byte-order mark before the first section")
        << mark + "[RunMode]\r\nShowPassword=1\r\n"
        << QByteArray("RunMode") << QByteArray("ShowPassword") << QByteArray("1");
    QTest::newRow("byte-order mark before blank lines")
        << mark + "\r\n[a]\r\nk=1\r\n"
        << QByteArray("a") << QByteArray("k") << QByteArray("1");
    // The mark's three bytes stand before "[b]" on the same line, so that line is text and b is
    // not found.
    QTest::newRow("byte-order mark not at the start")
        << "[a]\nk=1\n" + mark + "[b]\nj=2\n"
        << QByteArray("b") << QByteArray("j") << QByteArray("0");
    // Only one mark is skipped; the second turns "[a]" into text, so nothing is found.
    QTest::newRow("second byte-order mark")
        << mark + mark + "[a]\nk=1\n"
        << QByteArray("a") << QByteArray("k") << QByteArray("0");

    // A settings file with the most models "Count" can hold.
    QByteArray models = "[ModelSelection]\r\nCount=32767\r\n";
    // One line per model, 1=KB-1 up to 32767=KB-32767; the text appended after the loop adds a
    // duplicate 32767 key, a repeated section in other case and a later section.
    for (int i = 1; i <= 32767; ++i)
        models += QByteArray::number(i) + "=KB-" + QByteArray::number(i) + "\r\n";
    models += "32767=second\r\n[modelselection]\r\n1=third\r\nLast=x\r\n[RunMode]\r\nA=1\r\n";
    QTest::newRow("first of 32767 models")
        << models << QByteArray("ModelSelection") << QByteArray("1") << QByteArray("KB-1");
    // Section and key match ignoring case and surrounding spaces, so "MODELSELECTION" and " 32767
    // " find 32767=KB-32767, the first of the two 32767 keys.
    QTest::newRow("last of 32767 models, the first of its duplicates")
        << models << QByteArray("MODELSELECTION") << QByteArray(" 32767 ")
        << QByteArray("KB-32767");
    // Last exists only under [modelselection], which equals ModelSelection ignoring case and is
    // therefore skipped as a duplicate.
    QTest::newRow("key of a repeated section is not found")
        << models << QByteArray("ModelSelection") << QByteArray("Last") << QByteArray("0");
    // [RunMode] after the repeated section is still found, and "a" matches key A.
    QTest::newRow("section after 32767 models")
        << models << QByteArray("runmode") << QByteArray("a") << QByteArray("1");
}

// Each row writes into a fresh temporary directory, so rows never share a file; QTemporaryDir
// removes it when the slot ends.
void TestIniFile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    const std::string path = dir.filePath("Setting.ini").toStdString();
    WriteFile(path, content.toStdString());
    QCOMPARE(
        QByteArray::fromStdString(ReadIniValue(section.toStdString(), key.toStdString(), path)),
        expected);
}

// A path that does not exist reads like a missing key: "0".
void TestIniFile::readMissingFile()
{
    QTemporaryDir dir;
    QCOMPARE(ReadIniValue("RunMode", "ShowPassword", dir.filePath("none.ini").toStdString()),
             std::string("0"));
}

// The size column is ReadIniValue's fourth argument. With 0 the value is capped at 999 characters;
// with n at most n - 1 are kept, so 10 gives 9 of the 20.
void TestIniFile::readLimitsLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("expected");
    QTest::newRow("999 fits") << 999 << 0 << 999;
    QTest::newRow("1000 cut to 999") << 1000 << 0 << 999;
    QTest::newRow("5000 cut to 999") << 5000 << 0 << 999;
    QTest::newRow("small buffer") << 20 << 10 << 9;
}

void TestIniFile::readLimitsLength()
{
    QFETCH(int, length);
    QFETCH(int, size);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const std::string path = dir.filePath("long.ini").toStdString();
    // The value is length x characters on one line, so the returned size counts only value bytes.
    WriteFile(path, "[a]\nk=" + std::string(static_cast<std::size_t>(length), 'x') + "\n");
    QCOMPARE(int(ReadIniValue("a", "k", path, size).size()), expected);
}

// Each row gives the whole file before and after one WriteIniValue call, so any byte the writer
// adds, drops or moves fails the compare.
void TestIniFile::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("replace, other lines kept byte for byte")
        << QByteArray("; note\r\n[RunMode]\r\nA = 1\r\nB=2\r\n\r\n[Other]\r\nB=9\r\n")
        << QByteArray("runmode") << QByteArray("b") << QByteArray("5")
        << QByteArray("; note\r\n[RunMode]\r\nA = 1\r\nB=5\r\n\r\n[Other]\r\nB=9\r\n");
    // n=v lands after k=1, the last non-blank line of [a], so the blank line still separates [a]
    // from [b].
    QTest::newRow("new key after the section's last line, before blank lines")
        << QByteArray("[a]\r\nk=1\r\n\r\n[b]\r\nx=2\r\n") << QByteArray("a") << QByteArray("n")
        << QByteArray("v") << QByteArray("[a]\r\nk=1\r\nn=v\r\n\r\n[b]\r\nx=2\r\n");
    QTest::newRow("new section at the end")
        << QByteArray("[a]\r\nk=1\r\n") << QByteArray("b") << QByteArray("n") << QByteArray("v")
        << QByteArray("[a]\r\nk=1\r\n[b]\r\nn=v\r\n");
    // The missing break after k=1 is added before the new line, and an empty value is written as
    // "n=".
    QTest::newRow("last line without break gets one")
        << QByteArray("[a]\nk=1") << QByteArray("a") << QByteArray("n") << QByteArray("")
        << QByteArray("[a]\nk=1\nn=\n");
    // The new lines follow the file's own "\n" breaks; the CRLF rows above get CRLF.
    QTest::newRow("Unix line breaks are followed")
        << QByteArray("[a]\nk=1\n") << QByteArray("b") << QByteArray("n") << QByteArray("v")
        << QByteArray("[a]\nk=1\n[b]\nn=v\n");
    // The match ignores case but keeps the line's "Key " text before '='; only what follows '=' is
    // replaced, so " old" becomes "new" without its space.
    QTest::newRow("key spelling kept")
        << QByteArray("[a]\nKey = old\n") << QByteArray("A") << QByteArray("KEY")
        << QByteArray("new") << QByteArray("[a]\nKey =new\n");
    QTest::newRow("byte-order mark kept")
        << QByteArray("\xEF\xBB\xBF[a]\r\nk=1\r\n") << QByteArray("a") << QByteArray("k")
        << QByteArray("2") << QByteArray("\xEF\xBB\xBF[a]\r\nk=2\r\n");
    QTest::newRow("new key behind a byte-order mark")
        << QByteArray("\xEF\xBB\xBF[a]\r\nk=1\r\n") << QByteArray("a") << QByteArray("n")
        << QByteArray("v") << QByteArray("\xEF\xBB\xBF[a]\r\nk=1\r\nn=v\r\n");
}

// After the byte compare the same section and key are read back, so each row also checks that
// ReadIniValue returns exactly the written value.
void TestIniFile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const std::string path = dir.filePath("w.ini").toStdString();
    WriteFile(path, before.toStdString());
    QVERIFY(WriteIniValue(section.toStdString(), key.toStdString(), value.toStdString(), path));
    QCOMPARE(QByteArray::fromStdString(ReadFile(path)), after);
    QCOMPARE(
        QByteArray::fromStdString(ReadIniValue(section.toStdString(), key.toStdString(), path)),
        value);
}

// Many writes into one document, as a backup makes them: every lookup after them finds what was
// written, in sections before, between and after the others, and the text holds each line once.
void TestIniFile::writesFollowedByLookups()
{
    // [A] repeats [a] in other case, so it is a duplicate: Set and Find on "a" touch only the
    // first [a], and k=shadowed never changes.
    IniDocument doc("; head\n[a]\nk=1\n\n[b]\nx=2\n[A]\nk=shadowed\n");
    QVERIFY(doc.Set("a", "n1", "v1")); // before another section, before its blank line
    QVERIFY(doc.Set("B", "y", "w"));   // a section in the middle
    QVERIFY(doc.Set("c", "z", "u"));   // a new section at the end
    QVERIFY(doc.Set("a", "K", "one")); // replaced in place
    // Each of the 100 Set calls must append after the last key already in [c], as the expected
    // text lists key0..key99 in order.
    for (int i = 0; i < 100; ++i)      // the index of "c" grows
        QVERIFY(doc.Set("c", "key" + std::to_string(i), std::to_string(i)));
    // "C" and "KEY7" match the existing key7 ignoring case, so it is replaced in place and keeps
    // the spelling key7.
    QVERIFY(doc.Set("C", "KEY7", "seven"));
    QCOMPARE(doc.Find("a", "k"), std::optional<std::string>("one"));
    QCOMPARE(doc.Find("a", "n1"), std::optional<std::string>("v1"));
    QCOMPARE(doc.Find("b", "x"), std::optional<std::string>("2"));
    QCOMPARE(doc.Find("b", "y"), std::optional<std::string>("w"));
    QCOMPARE(doc.Find("c", "z"), std::optional<std::string>("u"));
    QCOMPARE(doc.Find("c", "key0"), std::optional<std::string>("0"));
    QCOMPARE(doc.Find("c", "key7"), std::optional<std::string>("seven"));
    QCOMPARE(doc.Find("c", "key99"), std::optional<std::string>("99"));
    // Find reports an absent key as an empty optional, not the "0" that ReadIniValue gives.
    QVERIFY(!doc.Find("c", "key100"));
    std::string expected =
        "; head\n[a]\nk=one\nn1=v1\n\n[b]\nx=2\ny=w\n[A]\nk=shadowed\n[c]\nz=u\n";
    for (int i = 0; i < 100; ++i)
        expected += "key" + std::to_string(i) + "=" + (i == 7 ? "seven" : std::to_string(i)) + "\n";
    // The full text shows each line once and in place: n1=v1 before the blank line, y=w at the end
    // of [b], [c] after [A].
    QCOMPARE(doc.Text(), expected);
    // A copy reads the same and is written on its own.
    IniDocument copy = doc;
    // Setting k in the copy leaves doc's k at "one", so a copy shares no state with its source.
    QVERIFY(copy.Set("a", "k", "two"));
    QCOMPARE(copy.Find("a", "k"), std::optional<std::string>("two"));
    QCOMPARE(doc.Find("a", "k"), std::optional<std::string>("one"));
    // Parsing doc's text again and printing it gives the same bytes.
    QCOMPARE(IniDocument(doc.Text()).Text(), expected);
}

void TestIniFile::writeCreatesFile()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("new.ini").toStdString();
    // The file does not exist yet: the first write creates it with a [Backup] header and CRLF
    // breaks, and the second adds Line2 to that section.
    QVERIFY(WriteIniValue("Backup", "Line1", "50 00", path));
    QVERIFY(WriteIniValue("Backup", "Line2", "01", path));
    QCOMPARE(ReadFile(path), std::string("[Backup]\r\nLine1=50 00\r\nLine2=01\r\n"));
}

// Each row would change the file's structure if written: a line break in a value, '=' in a key,
// ']' in a section, a key blank after trimming, or a key starting with '['.
void TestIniFile::writeRefusesBrokenNames_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("line break in value")
        << QByteArray("a") << QByteArray("k") << QByteArray("1\r\n[evil]");
    QTest::newRow("= in key") << QByteArray("a") << QByteArray("k=x") << QByteArray("1");
    QTest::newRow("] in section") << QByteArray("a]") << QByteArray("k") << QByteArray("1");
    QTest::newRow("empty key") << QByteArray("a") << QByteArray(" ") << QByteArray("1");
    QTest::newRow("key opening a section")
        << QByteArray("a") << QByteArray("[b") << QByteArray("1");
}

void TestIniFile::writeRefusesBrokenNames()
{
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QTemporaryDir dir;
    const std::string path = dir.filePath("r.ini").toStdString();
    WriteFile(path, "[a]\nk=0\n");
    // A refusal returns 0 and leaves the file's bytes as they were.
    QCOMPARE(WriteIniValue(section.toStdString(), key.toStdString(), value.toStdString(), path), 0);
    QCOMPARE(ReadFile(path), std::string("[a]\nk=0\n"));
}

void TestIniFile::writeKeepsUnreadableFile()
{
    // Root is not held back by permission bits, so the write-only file below could still be read.
    if (::geteuid() == 0)
        QSKIP("root reads every file; the unreadable case cannot be made here");
    QTemporaryDir dir;
    const std::string path = dir.filePath("locked.ini").toStdString();
    WriteFile(path, "[a]\nk=precious\n");
    ::chmod(path.c_str(), 0200);
    // With mode 0200 the owner may write but not read, and the call must fail with 0 instead of
    // rewriting the file without k=precious.
    QCOMPARE(WriteIniValue("a", "n", "1", path), 0);
    ::chmod(path.c_str(), 0600);
    // Read access is given back just before, so the test itself can check that the bytes survived.
    QCOMPARE(ReadFile(path), std::string("[a]\nk=precious\n"));
}

void TestIniFile::writeIntoMissingFolderFails()
{
    QTemporaryDir dir;
    std::string reason;
    // The fifth argument receives the system's message for the failed open, here the one for a
    // missing directory.
    QCOMPARE(
        WriteIniValue("a", "k", "1", dir.filePath("no/such/folder/x.ini").toStdString(), &reason),
        0);
    QCOMPARE(reason, std::string("No such file or directory"));
}

QTEST_APPLESS_MAIN(TestIniFile)
#include "test_ini_file.moc"
