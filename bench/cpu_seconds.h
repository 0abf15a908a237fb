#pragma once
// CPU time of this process (or of its ended children) so far, user and system, for the
// benchmarks' CPU figures.

#include <sys/resource.h>

namespace netvora::bench {

// who: RUSAGE_SELF, or RUSAGE_CHILDREN for the child processes that ended and were waited for.
inline double CpuSeconds(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace netvora::bench
