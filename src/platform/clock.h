// The monotonic clock every timing in the program reads.
#pragma once
#include <cstdint>

// Nanoseconds on CLOCK_MONOTONIC.
uint64_t now_ns();

// Wall-clock time in whole milliseconds since 1970-01-01 00:00 UTC; save time
// stamps and revision numbers come from it.
uint64_t wall_clock_ms();
// Tests only: wall_clock_ms returns this value from now on (-1: the real clock).
void set_wall_clock_ms_for_tests(int64_t ms);
