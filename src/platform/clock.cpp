/*
 * Reads two system clocks, monotonic for intervals and real-time for time stamps; an atomic
 * override can replace only the second.
 */
#include "platform/clock.h"

#include <time.h>

#include <atomic>

// Negative means no override, so 0 still works as a fixed time.
static std::atomic<int64_t> wall_clock_override{-1};

uint64_t now_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

uint64_t wall_clock_ms() {
    int64_t fixed = wall_clock_override.load();
    if (fixed >= 0) return uint64_t(fixed);
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    // A clock set before 1970 counts as 0.
    if (ts.tv_sec < 0) return 0;
    return uint64_t(ts.tv_sec) * 1000ull + uint64_t(ts.tv_nsec) / 1000000ull;
}

void set_wall_clock_ms_for_tests(int64_t ms) { wall_clock_override = ms; }
