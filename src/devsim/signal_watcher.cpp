// Delivers POSIX termination signals through the event loop.

#include "devsim/signal_watcher.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace netvora {
namespace {

int g_pipe[2] = {-1, -1}; // [0] read by the event loop, [1] written by the handler

} // namespace

SignalWatcher::SignalWatcher(std::initializer_list<int> signalNumbers, QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatcher::readSignal);
    for (const int number : signalNumbers) {
        m_signalNumbers.push_back(number);
        struct sigaction action = {};
        action.sa_handler = &SignalWatcher::Handle;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(number, &action, nullptr);
    }
}

SignalWatcher::~SignalWatcher()
{
    for (const int number : m_signalNumbers)
        ::signal(number, SIG_DFL);
    delete m_notifier;
    for (int &fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void SignalWatcher::Handle(int signalNumber)
{
    const int savedErrno = errno; // only async-signal-safe calls here
    const char byte = static_cast<char>(signalNumber);
    if (g_pipe[1] >= 0) {
        const ssize_t written = ::write(g_pipe[1], &byte, 1);
        static_cast<void>(written); // a full pipe already holds a signal to handle
    }
    errno = savedErrno;
}

void SignalWatcher::readSignal()
{
    char byte = 0;
    if (::read(g_pipe[0], &byte, 1) == 1)
        emit caught(static_cast<unsigned char>(byte));
}

} // namespace netvora
