// Where the program folder is: the command line, then the environment, then the executable's
// folder while it is writable (a checkout behaves as always), else the per-user folder of an
// installed program.

#include "engine/program_folder.h"

#include <QTest>

using namespace netvora;

class TestProgramFolder : public QObject
{
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
};

void TestProgramFolder::choose_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("xdgConfigHome");
    QTest::addColumn<QString>("expected");

    QTest::newRow("command line wins") << "/opt/a"
                                       << "/opt/b" << true << ""
                                       << "/opt/a";
    QTest::newRow("then the environment") << ""
                                          << "/opt/b/" << false << ""
                                          << "/opt/b";
    QTest::newRow("a writable executable folder") << ""
                                                  << "" << true << "/x"
                                                  << "/usr/bin";
    QTest::newRow("installed: XDG_CONFIG_HOME") << ""
                                                << "" << false << "/home/u/cfg"
                                                << "/home/u/cfg/netvora";
    QTest::newRow("installed: ~/.config") << ""
                                          << "" << false << ""
                                          << "/home/u/.config/netvora";
    QTest::newRow("a relative XDG_CONFIG_HOME is ignored") << ""
                                                           << "" << false << "cfg"
                                                           << "/home/u/.config/netvora";
}

void TestProgramFolder::choose()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, environment);
    QFETCH(bool, writable);
    QFETCH(QString, xdgConfigHome);
    QFETCH(QString, expected);
    const ProgramFolderSources sources{commandLine, environment,   "/usr/bin",
                                       writable,    xdgConfigHome, "/home/u"};
    QCOMPARE(ChooseProgramFolder(sources), expected);
}

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "test_program_folder.moc"
