// The monotonic clock every timing in the program reads.
#pragma once
#include <cstdint>

// Nanoseconds on CLOCK_MONOTONIC.
uint64_t now_ns();
