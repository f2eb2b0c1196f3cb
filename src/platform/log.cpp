#include "platform/log.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/files.h"

static std::mutex log_mutex;
static FILE* log_file = nullptr;

static bool open_log_locked() {
    std::string dir = app_data_dir_path();
    if (dir.empty()) {
        std::fputs("Environment variable APPDATA is not set.\n", stderr);
        return false;
    }
    if (!ensure_directory(dir)) {
        std::fputs("Failed to create log directory.\n", stderr);
        return false;
    }
    log_file = std::fopen(path_join(dir, "log.txt").c_str(), "wb");
    if (!log_file) {
        std::fputs("Failed to open log file.\n", stderr);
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
}
