// Runs a piece of work in a forked child and measures what it took: the peak
// resident memory of the child (which starts with the test program's own
// pages), for tests that a reader stays within a memory bound whatever its
// input holds.
#pragma once
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

struct ChildRun {
    bool done = false;  // the work returned true
    long peak_kb = 0;
};

inline ChildRun run_in_child(const std::function<bool()>& work) {
    const pid_t pid = fork();
    if (pid == 0) _exit(work() ? 0 : 1);
    ChildRun run;
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
    run.done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peak_kb = usage.ru_maxrss;
    return run;
}

// The bound the tests hold a reader to; a sanitizer's shadow memory and red
// zones add to every allocation.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr long reader_peak_bound_kb = 512 * 1024;
#else
inline constexpr long reader_peak_bound_kb = 256 * 1024;
#endif
