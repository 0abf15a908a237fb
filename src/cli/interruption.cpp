#include "cli/interruption.h"

#include <csignal>
#include <initializer_list>

namespace netvora::cli {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void MarkInterrupted(int)
{
    g_interrupted = 1;
}

} // namespace

void CatchInterruptions()
{
    struct sigaction action = {};
    action.sa_handler = MarkInterrupted;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART needed: the event loop retries its poll, and its timers still end the waits.
    action.sa_flags = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

bool Interrupted()
{
    return g_interrupted != 0;
}

void IgnoreBrokenPipes()
{
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
}

} // namespace netvora::cli
