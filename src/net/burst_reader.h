#pragma once
// Reads a bound UDP socket on a thread of its own, for a reader that must keep up with a burst of
// thousands of datagrams: they are taken from the system as fast as they arrive, whatever the
// event loop is busy with (a stock kernel buffers only a few milliseconds of such a burst), and
// handed to the event loop in arrival order. Linux only; elsewhere start() returns false and the
// socket is read by the event loop as before.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace netvora {

// Asks for a receive buffer of the given size beyond the system's limit for unprivileged
// programs (net.core.rmem_max), as a program with CAP_NET_ADMIN may (Linux); false where that is
// not allowed, and the buffer stays as it was.
bool ForceReceiveBuffer(qintptr descriptor, int bytes);

class BurstReader : public QObject
{
    Q_OBJECT
public:
    explicit BurstReader(QObject *parent = nullptr);
    ~BurstReader() override;

    // Starts reading the socket descriptor (bound, non-blocking); at most maxSize bytes of each
    // datagram are kept. False when this system has no such reader.
    bool start(qintptr descriptor, qint64 maxSize);
    // Stops the thread (within a few milliseconds) before the socket is closed; datagrams it
    // read and did not hand on yet are dropped.
    void stop();
    bool running() const { return m_thread.joinable(); }
    // Datagrams the system dropped on this socket since start() because its receive buffer was
    // full (the reader fell behind): replies that never reached the tool.
    quint32 dropped() const { return m_dropped; }

signals:
    void datagramReceived(const QByteArray &data, const QHostAddress &sender, quint16 senderPort,
                          int interfaceIndex);

private:
    struct Received
    {
        QByteArray data;
        quint32 sender = 0;
        quint16 port = 0;
        int interfaceIndex = 0;
    };
    void readLoop(int descriptor, qint64 maxSize);
    void handOn();

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<quint32> m_dropped{0};
    std::mutex m_mutex;
    std::deque<Received> m_queue; // guarded by m_mutex
    bool m_handOnPending = false; // guarded by m_mutex: a handOn call is queued
};

} // namespace netvora
