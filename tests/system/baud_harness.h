#pragma once
// Shared pieces of the baud command tests: the simulator's baud port from its ready file, its
// notes, and the bytes its log shows on one TCP connection.

#include "devsim_harness.h"
#include "devsim_log.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTest>
#include <algorithm>

namespace netvora::systemtest {

// A value of the simulator's ready file ("baud-port" ...), empty when missing.
inline QString ReadyValue(const QString &readyPath, const QByteArray &key)
{
    QFile file(readyPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key + "="))
            return QString::fromLatin1(line.mid(key.size() + 1));
    }
    return {};
}

inline int CountNotes(const QString &logPath, const QByteArray &text)
{
    const QList<QByteArray> notes = Notes(logPath);
    return int(std::count_if(notes.begin(), notes.end(),
                             [&](const QByteArray &note) { return note.contains(text); }));
}

inline bool WaitForNote(const QString &logPath, const QByteArray &text, int times = 1)
{
    return QTest::qWaitFor([&] { return CountNotes(logPath, text) >= times; }, kPatienceMs);
}

// The bytes of every TCPRX (or TCPTX) line of the connection from `peer` ("ip:port"), joined in
// log order.
inline QByteArray StreamBytes(const QString &logPath, const QByteArray &kind,
                              const QByteArray &peer)
{
    QByteArray bytes;
    for (const LogLine &line : ReadLog(logPath)) {
        if (line.kind == kind && line.peer == peer)
            bytes += line.data;
    }
    return bytes;
}

// The peers ("ip:port") of the connections the baud port noted as opened, in order.
inline QList<QByteArray> OpenedConnections(const QString &logPath)
{
    QList<QByteArray> peers;
    for (const QByteArray &note : Notes(logPath)) {
        if (!note.startsWith("baud port ") || !note.endsWith(" opened"))
            continue;
        const qsizetype from = note.indexOf(" from ");
        if (from >= 0)
            peers.append(note.mid(from + 6, note.size() - from - 6 - 7));
    }
    return peers;
}

} // namespace netvora::systemtest
