#pragma once
// CPU time of this process so far (user and system), for the benchmarks' CPU figures.

#include <sys/resource.h>

namespace netvora::bench {

inline double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace netvora::bench
