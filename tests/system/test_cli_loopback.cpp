// netvora-cli in the loopback-only mode against the simulator on 127.0.0.1, on the devices' own
// ports: a write to a device reached through a target that is not the address its record holds
// is verified where the search found it, not at the address the record names.

#include "support/cli_run.h"
#include "system/devsim_harness.h"

#include <QTemporaryDir>

using namespace netvora::systemtest;

class TestCliLoopback : public QObject
{
    Q_OBJECT

private slots:
    void writeVerifiedWhereTheSearchWent();
};

void TestCliLoopback::writeVerifiedWhereTheSearchWent()
{
    QTemporaryDir folder;
    qputenv("NETVORA_PROGRAM_FOLDER", folder.path().toLocal8Bit());
    SimulatorProcess run;
    // The device's record says 192.168.1.2; it answers on loopback only.
    const QString config =
        run.WriteConfig("[Device1]\nMAC=02:00:5E:50:00:01\nIP=192.168.1.2\nServerName=Before\n");
    run.process.setProgram(DevsimPath());
    run.process.setArguments({"--bind", "127.0.0.1", "--config", config, "--log", run.LogPath(),
                              "--ready", run.ReadyPath(), "--timeout", "120", "--restart-delay",
                              "0.3"});
    run.process.start();
    QVERIFY(run.WaitReady());

    const netvora::clitest::CliRun set =
        netvora::clitest::RunCli({"set", "02:00:5E:50:00:01", "server_name=After", "--yes",
                                  "--target", "127.0.0.1", "--wait", "10"},
                                 60000);
    QVERIFY2(set.exitCode == 0, qPrintable(set.err));
    QVERIFY2(set.out.contains("verified: 02:00:5E:50:00:01 holds the new values"),
             set.out.constData());
}

QTEST_GUILESS_MAIN(TestCliLoopback)
#include "test_cli_loopback.moc"
