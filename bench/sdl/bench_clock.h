// Start-up is measured from a wall-clock stamp the harness takes just before it starts the
// program (the first argument after the mode, in nanoseconds) to the return of the first buffer swap.
#pragma once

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
