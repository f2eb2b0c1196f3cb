// Waiting in a test for something it cannot be told of (a file that appears,
// a process that ends, another thread's result): the condition is looked at
// every few milliseconds until it holds. The deadline only stops a test that
// would otherwise wait for ever, so it is generous: a busy machine stretches
// every wait, and the test must not fail for that.
#pragma once
#include <chrono>
#include <functional>
#include <thread>

// True once `done` holds; false when `seconds` passed first.
inline bool wait_until(const std::function<bool()>& done, double seconds = 120) {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
