#include "platform/log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/files/app_data.h"
#include "platform/files/files.h"
#include "platform/strings.h"

static std::mutex log_mutex;
static int log_fd = -1;
static bool headless_log = false;

static bool open_failure_reported = false;
static long run_log_bytes = 0;  // written by this run, against log_run_ceiling_bytes
static bool ceiling_reached = false;

// The log cannot report about itself: the reason goes to standard error, once
// a run, however many lines are lost after it.
static void report_open_failure(const std::string& reason) {
    if (open_failure_reported) return;
    open_failure_reported = true;
    std::fprintf(stderr, "%s\n", printable_text(reason).c_str());
}

// Every headless run holds a shared lock on the headless log while it runs;
// the one that gets it alone may start an overgrown log afresh.
static void trim_headless_log(int fd) {
    struct stat st;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &st) == 0 && st.st_size > headless_log_trim_bytes)
        (void)ftruncate(fd, 0);
    flock(fd, LOCK_SH);
}

static bool open_log_locked() {
    std::string problem;
    const std::shared_ptr<const Descriptor> folder = app_data_folder(&problem);
    if (!folder) {
        report_open_failure(problem + " Nothing is logged.");
        return false;
    }
    const char* name = headless_log ? "headless-log.txt" : "log.txt";
    // In the folder held, without waiting on a FIFO, and into a regular file only.
    const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | (headless_log ? O_APPEND : O_TRUNC);
    int fd = openat(folder->fd, name, flags, 0644);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        fd = -1;
    }
    if (fd < 0) {
        report_open_failure("Failed to open log file: " + path_join(app_data_dir_path(), name));
        return false;
    }
    if (headless_log) trim_headless_log(fd);
    log_fd = fd;
    return true;
}

void log_line(std::string_view message) {
    std::lock_guard lock(log_mutex);
    if (ceiling_reached || (log_fd < 0 && !open_log_locked())) return;
    timeval tv;
    gettimeofday(&tv, nullptr);
    time_t seconds = tv.tv_sec;
    tm local;
    char stamp[64] = "";
    if (localtime_r(&seconds, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    char head[128];
    if (headless_log)
        std::snprintf(head, sizeof head, "[%s.%06d] [%d] ", stamp, int(tv.tv_usec), int(getpid()));
    else
        std::snprintf(head, sizeof head, "[%s.%06d] ", stamp, int(tv.tv_usec));
    std::string line = head;
    if (run_log_bytes + long(line.size()) + long(message.size()) + 1 > log_run_ceiling_bytes) {
        ceiling_reached = true;
        line += "The log reached " + std::to_string(log_run_ceiling_bytes >> 20) +
                " MiB, the most a run writes: the rest of this run's lines are left out.";
    } else {
        line.append(message);
    }
    line += '\n';
    run_log_bytes += long(line.size());
    // One write of the whole line: under the lock lines never interleave, and
    // on the appended headless log another process's lines never cut into it.
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = write(log_fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
}

void use_headless_log() {
    std::lock_guard lock(log_mutex);
    headless_log = true;
}

void reset_log_for_tests() {
    std::lock_guard lock(log_mutex);
    if (log_fd >= 0) close(log_fd);
    log_fd = -1;
    headless_log = false;
    open_failure_reported = false;
    run_log_bytes = 0;
    ceiling_reached = false;
}
