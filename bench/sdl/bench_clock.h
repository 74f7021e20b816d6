// Clocks of the desktop measurements.
//
// Start-up is measured from a wall-clock stamp the harness takes just before it starts the
// program (the first argument after the mode, in nanoseconds) to the return of the first buffer
// swap. CPU is measured inside the program over the window that matters (the process's own
// user and system time, every thread included), so loading and opening do not count towards a
// still screen; peak memory is the process's peak resident size.
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

inline int64_t wallNs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

inline void reportFirstFrame(const char* since) {
    if (since) std::printf("first-frame-ms %.1f\n", double(wallNs() - std::atoll(since)) / 1e6);
}

// User plus system seconds of the whole process so far.
inline double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline long peakKib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Prints what run.sh reads: the CPU spent since `cpuAtStart` and the peak memory.
inline void reportWindow(double cpuAtStart) {
    std::printf("cpu-seconds %.3f\npeak-kib %ld\n", cpuSeconds() - cpuAtStart, peakKib());
    std::fflush(stdout);
}
