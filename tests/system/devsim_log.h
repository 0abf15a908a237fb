#pragma once
// The device simulator's log as a test reads it.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <optional>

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
// The simulator's times (ms since its start) of the commands it received (clears, record writes,
// resets, adapter updates) that carry the bytes (any command for none), in the log's order; no
// value when the log cannot be read.
inline std::optional<QList<qint64>> CommandTimes(const QByteArray &carrying = {})
{
    QFile log(qEnvironmentVariable("NETVORA_DEVSIM_LOG"));
    if (!log.open(QIODevice::ReadOnly))
        return std::nullopt;
    static const QRegularExpression command(
        "^RX \\d+ \\d+ \\S+ \\S+ (1031|1007|\\d+ .*(636C7243666742756600|726573657400|"
        "5570646174654C4D))");
    QList<qint64> times;
    for (const QByteArray &line : log.readAll().split('\n')) {
        if (!command.match(QString::fromLatin1(line)).hasMatch())
            continue;
        const QByteArray bytes = QByteArray::fromHex(line.mid(line.lastIndexOf(' ') + 1));
        if (carrying.isEmpty() || bytes.contains(carrying))
            times << line.split(' ').value(1).toLongLong();
    }
    return times;
}

inline int CommandsReceived(const QByteArray &carrying = {})
{
    const auto times = CommandTimes(carrying);
    return times ? static_cast<int>(times->size()) : -1;
}

} // namespace netvora::systemtest
