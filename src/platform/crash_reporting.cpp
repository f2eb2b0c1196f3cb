#include "platform/crash_reporting.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/app.h"
#include "platform/files/app_data.h"
#include "platform/files/files.h"
#include "platform/log.h"

namespace {

const int handled_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
constexpr int handled_signal_count = int(sizeof handled_signals / sizeof handled_signals[0]);

struct CrashSetup {
    bool guard = false;
    bool result = false;
    std::string dir;
    int reports_fd = -1;
    bool handlers_installed = false;
    struct sigaction previous[handled_signal_count];
    stack_t previous_alt_stack;
};

CrashSetup setup;

// Everything the handler writes is prepared here beforehand: after a crash
// the heap may be broken, so the handler only formats numbers on the stack
// and makes plain system calls.
char report_header[2048];
size_t report_header_size = 0;
// Its own stack, so an overflowed main stack still gets a report.
alignas(16) char alternate_stack[64 * 1024];
std::atomic<bool> crash_in_progress{false};

const char* signal_name(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        case SIGSYS: return "SIGSYS";
        case SIGTRAP: return "SIGTRAP";
        default: return "unknown";
    }
}

// ---- async-signal-safe helpers

struct SafeText {
    char bytes[256];
    size_t size = 0;
    void add(const char* text) {
        while (*text && size < sizeof bytes) bytes[size++] = *text++;
    }
    void add_unsigned(unsigned long long value, unsigned base = 10) {
        char digits[32];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value && n < 32);
        while (n > 0 && size < sizeof bytes) bytes[size++] = digits[--n];
    }
};

void write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= size_t(n);
    }
}

void write_report(int sig, siginfo_t* info) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const unsigned long long pid = (unsigned long long)getpid();

    // Written under a temporary name and renamed when complete, so the folder
    // never holds half a report.
    SafeText temp_name, final_name;
    temp_name.add(".crash-");
    temp_name.add_unsigned(pid);
    temp_name.add(".tmp");
    temp_name.bytes[temp_name.size < 255 ? temp_name.size : 255] = 0;
    final_name.add("crash-");
    final_name.add_unsigned((unsigned long long)now.tv_sec);
    final_name.add("-");
    final_name.add_unsigned(pid);
    final_name.add(".txt");
    final_name.bytes[final_name.size < 255 ? final_name.size : 255] = 0;

    int fd = openat(setup.reports_fd, temp_name.bytes, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    write_all(fd, report_header, report_header_size);

    SafeText line;
    line.add("Signal: ");
    line.add_unsigned((unsigned long long)sig);
    line.add(" (");
    line.add(signal_name(sig));
    line.add(")\nFault address: 0x");
    line.add_unsigned((unsigned long long)(uintptr_t)(info ? info->si_addr : nullptr), 16);
    line.add("\nTime: ");
    line.add_unsigned((unsigned long long)now.tv_sec);
    line.add("\nBack-trace:\n");
    write_all(fd, line.bytes, line.size);

    void* frames[64];
    int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fd);
    fsync(fd);
    close(fd);
    renameat(setup.reports_fd, temp_name.bytes, setup.reports_fd, final_name.bytes);
}

void on_fatal_signal(int sig, siginfo_t* info, void*) {
    if (!crash_in_progress.exchange(true)) {
        write_report(sig, info);
    } else {
        // Another thread is writing the report and will end the process.
        for (;;) pause();
    }
    // Die of the same signal with the default action, so the parent (and a
    // core dump, if enabled) sees what happened. A raised signal is blocked
    // until the handler returns; a fault repeats on return.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
}

bool install_handlers() {
    // The first back-trace may load the unwinder, which allocates: do it now.
    void* warm[4];
    backtrace(warm, 4);

    stack_t alt{};
    alt.ss_sp = alternate_stack;
    alt.ss_size = sizeof alternate_stack;
    if (sigaltstack(&alt, &setup.previous_alt_stack) != 0) return false;

    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < handled_signal_count; ++i) {
        if (sigaction(handled_signals[i], &action, &setup.previous[i]) != 0) {
            for (int j = 0; j < i; ++j) sigaction(handled_signals[j], &setup.previous[j], nullptr);
            sigaltstack(&setup.previous_alt_stack, nullptr);
            return false;
        }
    }
    setup.handlers_installed = true;
    return true;
}

void build_report_header(const std::string& info_text) {
    std::string header = "Crash report for Quillmarsh\n";
    for (const auto& [name, value] : crash_report_annotations()) header += name + ": " + value + "\n";
    header += "\ncrash_report_info.txt:\n" + info_text + "\n";
    report_header_size = std::min(header.size(), sizeof report_header);
    std::memcpy(report_header, header.data(), report_header_size);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> crash_report_annotations() {
    return {
        {"product", "Quillmarsh"},
        {"version", game_version},
        {"game_initials", "GAME_INITIALS"},
        {"platform", "linux64"},
    };
}

const std::string& crash_dumps_dir() { return setup.dir; }

bool init_crash_reporting() {
    if (setup.guard) return setup.result;
    setup.guard = true;

    // Each folder to the same rules as the application-data folder itself.
    std::string problem;
    std::string dir, reports, metrics;
    if ((dir = app_data_subfolder("CrashDumps", &problem)).empty() ||
        (reports = app_data_subfolder("CrashDumps/reports", &problem)).empty() ||
        (metrics = app_data_subfolder("CrashDumps/metrics", &problem)).empty()) {
        // Silent as any folder that cannot be made, but for one the game
        // will not use, whose reason the player needs.
        if (errno == EPERM) log_line("No crash reports: " + problem);
        return false;
    }
    setup.dir = dir;

    // Failures to write the two texts are ignored: the reports still work.
    const std::string readme =
        "Crash reports for Quillmarsh\r\n"
        "Send this whole folder to us when we ask you for a crash dump.\r\n"
        "VERY IMPORTANT: Send it only to verified staff on Discord (people with a blue nickname),\r\n"
        "these minidumps are snapshots of your memory, and although extremely unlikely, it's possible that\r\n"
        "they could contain sensitive information.\r\n"
        "\r\n"
        "Crashpad database: " + reports + "\r\n";
    // Each start would otherwise pay for two synced writes of texts that are
    // nearly always there already, word for word.
    const auto write_when_changed = [](const std::string& path, const std::string& text) {
        std::string current;
        if (!read_whole_file(path, current, text.size() + 1) || current != text) write_whole_file(path, text);
    };
    write_when_changed(path_join(dir, "README.txt"), readme);
    const std::string info = std::string("Product: Quillmarsh\r\nVersion: ") + game_version + "\r\n";
    write_when_changed(path_join(dir, "crash_report_info.txt"), info);

    // The report folder stays open so the handler can write into it without
    // building paths after a crash.
    setup.reports_fd = open(reachable_path(reports).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (setup.reports_fd < 0) {
        log_line("Failed to initialize Crashpad database: " + dir);
        return false;
    }
    build_report_header(info);
    setup.result = install_handlers();
    if (setup.result) {
        log_line("Crashpad initialized: " + dir);
    } else {
        log_line("Failed to start Crashpad handler: " + reports);
        close(setup.reports_fd);
        setup.reports_fd = -1;
    }
    return setup.result;
}

void reset_crash_reporting_for_tests() {
    if (setup.handlers_installed) {
        for (int i = 0; i < handled_signal_count; ++i) sigaction(handled_signals[i], &setup.previous[i], nullptr);
        sigaltstack(&setup.previous_alt_stack, nullptr);
    }
    if (setup.reports_fd >= 0) close(setup.reports_fd);
    setup.guard = false;
    setup.result = false;
    setup.dir.clear();
    setup.reports_fd = -1;
    setup.handlers_installed = false;
    crash_in_progress = false;
}
