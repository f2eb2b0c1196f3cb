// Runs a piece of work in a forked child and measures what it took: the most
// memory the work held at once, over what the child held as it began, for
// tests that a reader stays within a memory bound whatever its input holds.
// The child begins as a copy of the test program, whose size depends on the
// tests that ran before in it; that copy is left out.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

struct ChildRun {
    bool done = false;  // the work returned true
    long peak_kb = 0;
};

// A "Vm..." figure of this process's status, in KB; -1 when it is not there.
inline long own_memory_kb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, field.size() + 1, field + ":") == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

inline ChildRun run_in_child(const std::function<bool()>& work) {
    ChildRun run;
    int report[2];
    if (pipe(report) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        // The peak so far is the copy's own size: what the work adds is
        // measured from there.
        const long held = own_memory_kb("VmRSS");
        const bool done = work();
        const long added = own_memory_kb("VmHWM") - held;
        _exit(write(report[1], &added, sizeof added) == sizeof added && done ? 0 : 1);
    }
    close(report[1]);
    int status = 0;
    long added = 0;
    const bool reported = pid > 0 && read(report[0], &added, sizeof added) == sizeof added;
    close(report[0]);
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return run;
    run.done = reported && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peak_kb = added;
    return run;
}

// The bound the tests hold a reader to; a sanitizer's shadow memory and red
// zones add to every allocation.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr long reader_peak_bound_kb = 512 * 1024;
#else
inline constexpr long reader_peak_bound_kb = 256 * 1024;
#endif
