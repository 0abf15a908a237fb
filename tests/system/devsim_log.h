#pragma once
// The device simulator's log as a test reads it.

#include <QByteArray>
#include <QFile>
#include <QList>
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

} // namespace netvora::systemtest
