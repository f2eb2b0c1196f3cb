#include "platform/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/files.h"

static std::mutex log_mutex;
static FILE* log_file = nullptr;

static bool open_failure_reported = false;

// The log cannot report about itself: the reason goes to standard error, once
// a run, however many lines are lost after it.
static void report_open_failure(const std::string& reason) {
    if (open_failure_reported) return;
    open_failure_reported = true;
    std::fprintf(stderr, "%s\n", reason.c_str());
}

static bool open_log_locked() {
    std::string dir = app_data_dir_path();
    if (dir.empty() || !ensure_directory(dir)) {
        report_open_failure(app_data_dir_problem());
        return false;
    }
    const std::string path = path_join(dir, "log.txt");
    // Without waiting on a FIFO, and into a regular file only.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        fd = -1;
    }
    log_file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (fd >= 0 && !log_file) close(fd);
    if (!log_file) {
        report_open_failure("Failed to open log file: " + path);
        return false;
    }
    return true;
}

void log_line(std::string_view message) {
    std::lock_guard lock(log_mutex);
    if (!log_file && !open_log_locked()) return;
    timeval tv;
    gettimeofday(&tv, nullptr);
    time_t seconds = tv.tv_sec;
    tm local;
    char stamp[64] = "";
    if (localtime_r(&seconds, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    // One fprintf of the whole line under the lock: lines never interleave.
    std::fprintf(log_file, "[%s.%06d] %.*s\n", stamp, int(tv.tv_usec), int(message.size()), message.data());
    std::fflush(log_file);
}

void reset_log_for_tests() {
    std::lock_guard lock(log_mutex);
    if (log_file) std::fclose(log_file);
    log_file = nullptr;
    open_failure_reported = false;
}
