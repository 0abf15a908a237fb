#pragma once
// Sends queued answers a few datagrams per millisecond, so that hundreds of devices answering
// one broadcast do not overrun the receiver's socket buffer in a single burst.

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>
#include <deque>

class QUdpSocket;

namespace netvora {

class TrafficLog;

// Whatever the pace, a backlog is sent within this time, well inside the ~5.7 s the tool
// listens after a discovery request.
inline constexpr qint64 kAnswerWindowMs = 4000;

class AnswerPacer : public QObject
{
    Q_OBJECT

public:
    // perMillisecond 0 sends every datagram at once, unpaced.
    AnswerPacer(TrafficLog &log, int perMillisecond, QObject *parent = nullptr);

    // The socket must stay alive until the pacer is destroyed or Clear() has run.
    void Enqueue(QUdpSocket *socket, QNetworkDatagram datagram);
    void Clear();
    // Drops each answer with this chance (0..100 percent), as a lossy network would; the seed
    // makes a run repeatable. Dropped answers are noted in the log.
    void SetLoss(int percent, quint32 seed);

private slots:
    void sendDue();

private:
    struct Outgoing
    {
        QUdpSocket *socket;
        QNetworkDatagram datagram;
    };
    void Send(const Outgoing &item);

    TrafficLog &m_log;
    int m_perMillisecond;
    std::deque<Outgoing> m_queue;
    QTimer m_timer;
    QElapsedTimer m_burstClock; // runs from the first datagram of the current burst
    qint64 m_sentInBurst = 0;
    double m_burstRate = 0; // datagrams per millisecond for the current burst
    int m_lossPercent = 0;
    QRandomGenerator m_lossRandom;
};

} // namespace netvora
