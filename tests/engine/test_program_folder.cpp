// Where the program folder is: the command line, then the environment, then the executable's
// folder while it is writable (a checkout behaves as always), else the per-user folder of an
// installed program.

#include "engine/program_folder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace netvora;

// The tests call ChooseProgramFolder and PrepareProgramFolder with the folder sources passed in as
// values, so each row sets the command line, environment, executable folder, writability,
// XDG_CONFIG_HOME, home and installed state directly. ProgramFiles::find picks between a program
// folder and an optional shared folder, and the last test checks the mode of the per-user folder
// it makes.
class TestProgramFolder : public QObject
{
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
    void findFile_data();
    void findFile();
    void perUserFolderIsPrivate_data();
    void perUserFolderIsPrivate();
};

void TestProgramFolder::choose_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("xdgConfigHome");
    QTest::addColumn<QString>("expected");

    // Both the command line and the environment are given here and both other conditions hold, yet
    // the command line's path comes back unchanged.
    QTest::newRow("command line wins") << "/opt/a"
                                       << "/opt/b" << true << true << ""
                                       << "/opt/a";
    // The environment's trailing slash is dropped: "/opt/b/" gives "/opt/b".
    QTest::newRow("then the environment") << ""
                                          << "/opt/b/" << false << true << ""
                                          << "/opt/b";
    // Not installed and writable: the executable folder "/usr/bin" is chosen and the XDG value
    // "/x" plays no part.
    QTest::newRow("a writable executable folder") << ""
                                                  << "" << true << false << "/x"
                                                  << "/usr/bin";
    QTest::newRow("installed: XDG_CONFIG_HOME") << ""
                                                << "" << false << true << "/home/u/cfg"
                                                << "/home/u/cfg/netvora";
    QTest::newRow("installed: ~/.config") << ""
                                          << "" << false << true << ""
                                          << "/home/u/.config/netvora";
    // Installed and writable together still give the per-user folder, so writability decides only
    // for a program that is not installed.
    QTest::newRow("installed, run by root: never bin/") << ""
                                                        << "" << true << true << ""
                                                        << "/home/u/.config/netvora";
    // A relative XDG_CONFIG_HOME such as "cfg" falls back to the home folder's ".config", exactly
    // as an empty one does.
    QTest::newRow("a relative XDG_CONFIG_HOME is ignored") << ""
                                                           << "" << false << true << "cfg"
                                                           << "/home/u/.config/netvora";
}

void TestProgramFolder::choose()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, environment);
    QFETCH(bool, writable);
    QFETCH(bool, installed);
    QFETCH(QString, xdgConfigHome);
    QFETCH(QString, expected);
    // Aggregate order matters: command line, environment, executable folder, writable,
    // XDG_CONFIG_HOME, home folder, installed.
    const ProgramFolderSources sources{commandLine,   environment, "/usr/bin", writable,
                                       xdgConfigHome, "/home/u",   installed};
    QCOMPARE(ChooseProgramFolder(sources), expected);
}

void TestProgramFolder::findFile_data()
{
    QTest::addColumn<bool>("inProgramFolder");
    QTest::addColumn<bool>("inShared");
    QTest::addColumn<bool>("hasShared");
    QTest::addColumn<QString>("found"); // "own" or "shared"

    QTest::newRow("the program folder's own") << true << true << true << "own";
    QTest::newRow("else the installed example") << false << true << true << "shared";
    QTest::newRow("neither: the program folder's path") << false << false << true << "own";
    QTest::newRow("no shared folder (a checkout)") << false << false << false << "own";
}

void TestProgramFolder::findFile()
{
    QFETCH(bool, inProgramFolder);
    QFETCH(bool, inShared);
    QFETCH(bool, hasShared);
    QFETCH(QString, found);
    QTemporaryDir own;
    QTemporaryDir shared;
    // Makes an empty OEMLogo.bmp in the folder and reports whether it could be opened for writing,
    // so the QVERIFY below fails if the file was not made.
    const auto touch = [](const QTemporaryDir &dir) {
        QFile file(dir.filePath("OEMLogo.bmp"));
        return file.open(QIODevice::WriteOnly);
    };
    // The file is made only when the row asks for it; otherwise the expression is true without
    // touching the folder.
    QVERIFY(!inProgramFolder || touch(own));
    QVERIFY(!inShared || touch(shared));
    // An empty shared path means there is no shared folder, as in the last row.
    const ProgramFiles files(own.path(), hasShared ? shared.path() : QString());
    // When neither folder holds the file, find still returns the program folder's path rather than
    // an empty string.
    QCOMPARE(files.find("OEMLogo.bmp"), (found == "own" ? own : shared).filePath("OEMLogo.bmp"));
}

void TestProgramFolder::perUserFolderIsPrivate_data()
{
    QTest::addColumn<bool>("existing"); // made before, mode 0755
    QTest::addColumn<int>("expected");
    QTest::newRow("made on the first start") << false << 0700;
    QTest::newRow("one that exists keeps its mode") << true << 0755;
}

void TestProgramFolder::perUserFolderIsPrivate()
{
    // What the window and the command line start with, for an installed program, under
    // Debian's default umask.
    QFETCH(bool, existing);
    QFETCH(int, expected);
    QTemporaryDir home;
    const QString folder = home.filePath("cfg/netvora");
    if (existing) {
        QVERIFY(QDir().mkpath(folder));
        // The mode is set explicitly because mkpath's result depends on the umask; 0755 is what
        // the folder must then keep.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    }
    // Nothing on the command line or in the environment, not writable, installed, XDG_CONFIG_HOME
    // inside the temporary home: the chosen folder is home/cfg/netvora.
    const ProgramFolderSources sources{{},          {},  "/usr/bin", false, home.filePath("cfg"),
                                       home.path(), true};
    // With umask 0022 a plain mkdir would give 0755, so expecting 0700 shows PrepareProgramFolder
    // sets the mode itself; the previous umask is restored right after so later tests are
    // unaffected.
    const mode_t previous = ::umask(0022);
    const QString prepared = PrepareProgramFolder(sources);
    ::umask(previous);
    QCOMPARE(prepared, folder);
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
    QVERIFY(S_ISDIR(info.st_mode));
    // Only the permission bits 07777 are compared, dropping the file-type bits that S_ISDIR
    // checked.
    QCOMPARE(int(info.st_mode & 07777), expected);
}

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "test_program_folder.moc"
