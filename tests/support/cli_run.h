#pragma once
// Runs netvora-cli (NETVORA_CLI_PATH) as a script would, and keeps what it printed and its
// exit status.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace netvora::clitest {

struct CliRun
{
    int exitCode = -1; // -1: it did not end within the bound, or crashed
    QByteArray out;
    QString err;
};

inline CliRun RunCli(const QStringList &arguments, int boundMs = 30000)
{
    QProcess process;
    process.start(QStringLiteral(NETVORA_CLI_PATH), arguments);
    CliRun run;
    if (!process.waitForFinished(boundMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace netvora::clitest
