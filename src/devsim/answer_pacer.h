#pragma once
// Sends queued answers a few datagrams per millisecond, so that hundreds of devices answering
// one broadcast do not overrun the receiver's socket buffer in a single burst. On request it
// also drops answers and delays each by a random time, as a lossy, busy LAN would; both are
// drawn from a seed, so a run can be replayed.

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>
#include <deque>
#include <map>

class QUdpSocket;

namespace netvora {

class TrafficLog;

// Whatever the pace, a backlog is sent within this time, well inside the ~5.7 s the tool
// listens after a discovery request.
inline constexpr qint64 kAnswerWindowMs = 4000;
// Drop chances are given in hundredths of a percent: 10000 drops everything.
inline constexpr int kAllDropped = 10000;
inline constexpr int kMaxReplyJitterMs = 10000;

class AnswerPacer : public QObject
{
    Q_OBJECT

public:
    // perMillisecond 0 sends every datagram at once, unpaced.
    AnswerPacer(TrafficLog &log, int perMillisecond, QObject *parent = nullptr);

    // The socket must stay alive until the pacer is destroyed or Flush() has run.
    void Enqueue(QUdpSocket *socket, QNetworkDatagram datagram);
    // Sends at once, in their order, every answer still waiting for its delay or its turn.
    void Flush();
    // Drops each answer with a chance of hundredths / 100 percent (0..kAllDropped). Dropped
    // answers are noted in the log. Whether an answer is dropped is drawn when it is queued,
    // so the same seed drops the same answers of the same requests, with or without delays.
    void SetDrops(int hundredths, quint32 seed);
    // Holds each answer back for a random 0..maxMs milliseconds before it joins the paced
    // queue, so that the answers of different devices interleave. Drawn from its own sequence
    // of the seed: the delays never change which answers are dropped.
    void SetJitter(int maxMs, quint32 seed);

private slots:
    void sendDue();
    void releaseDelayed();

private:
    struct Outgoing
    {
        QUdpSocket *socket;
        QNetworkDatagram datagram;
    };
    void EnqueuePaced(Outgoing item);
    void Send(const Outgoing &item);
    void ArmDelayTimer();

    TrafficLog &m_log;
    int m_perMillisecond;
    std::deque<Outgoing> m_queue;
    QTimer m_timer;
    QElapsedTimer m_burstClock; // runs from the first datagram of the current burst
    qint64 m_sentInBurst = 0;
    double m_burstRate = 0; // datagrams per millisecond for the current burst
    int m_dropHundredths = 0;
    QRandomGenerator m_dropRandom;
    int m_jitterMs = 0;
    QRandomGenerator m_jitterRandom;
    QElapsedTimer m_clock;                     // the due times of delayed answers count from here
    std::multimap<qint64, Outgoing> m_delayed; // by due time; equal times keep their order
    QTimer m_delayTimer;
};

} // namespace netvora
