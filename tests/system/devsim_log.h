#pragma once
// The device simulator's log as a test reads it.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>

namespace netvora::systemtest {

// The notes of the simulator's log ("# ..." lines), without the "# ".
inline QList<QByteArray> Notes(const QString &logPath)
{
    QList<QByteArray> notes;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return notes;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("# "))
            notes.append(line.mid(2));
    }
    return notes;
}

// The commands the simulator received so far (clears, record writes, resets, adapter updates),
// by its log in NETVORA_DEVSIM_LOG; -1 when there is no log. With `carrying` (for example a MAC
// address, which commands carry as the identifier of the device they are for) only the commands
// whose datagram holds those bytes.
inline int CommandsReceived(const QByteArray &carrying = {})
{
    QFile log(qEnvironmentVariable("NETVORA_DEVSIM_LOG"));
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression command(
        "^RX \\d+ \\d+ \\S+ \\S+ (1031|1007|\\d+ .*(636C7243666742756600|726573657400|"
        "5570646174654C4D))");
    int count = 0;
    for (const QByteArray &line : log.readAll().split('\n')) {
        if (!command.match(QString::fromLatin1(line)).hasMatch())
            continue;
        const QByteArray bytes = QByteArray::fromHex(line.mid(line.lastIndexOf(' ') + 1));
        count += carrying.isEmpty() || bytes.contains(carrying) ? 1 : 0;
    }
    return count;
}

} // namespace netvora::systemtest
