#include "platform/stderr_to_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/log.h"

void run_with_stderr_logged(std::string_view source, const std::function<void()>& call) {
    std::fflush(stderr);
    int ends[2];
    const int saved = dup(STDERR_FILENO);
    // Both ends never block: a library that prints more than the pipe holds
    // loses lines rather than stopping the game, and a helper process that
    // inherited the pipe and keeps it open cannot hold up the read below.
    if (saved < 0 || pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (saved >= 0) close(saved);
        call();
        return;
    }
    dup2(ends[1], STDERR_FILENO);
    close(ends[1]);
    call();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    close(ends[0]);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) log_line(std::string(source) + ": " + text.substr(start, end - start));
        start = end + 1;
    }
}
