// The CPU time of the calling thread and of the whole process, for counts of where it went.
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <cstdint>

// Nanoseconds of CPU the calling thread has used: a system call, to be read seldom.
inline std::uint64_t thread_cpu_ns() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(t.tv_nsec);
}

// Seconds of CPU, user and system, that every thread of the process has used so far.
inline double process_cpu_seconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}
