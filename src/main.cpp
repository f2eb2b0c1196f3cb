// The program's entry: reads the command line, picks the windowed game or a
// headless run, starts the shared services and hands over.
#include <csignal>
#include <cstdlib>
#include <cstdio>

#include "game/game_window.h"
#include "game/start_up.h"
#include "headless/headless.h"
#include "headless/options.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/clock.h"
#include "platform/crash_reporting.h"
#include "platform/files.h"
#include "platform/huge_page_malloc.h"
#include "platform/instance_lock.h"
#include "platform/log.h"
#include "platform/message_box.h"
#include "platform/store.h"
#include "platform/virtual_coords.h"

namespace {

// SIGINT and SIGTERM end the run the way closing the window does; a headless
// run publishes its report first. A second signal ends the process at once.
volatile std::sig_atomic_t stop_signal = 0;
static_assert(sizeof(std::sig_atomic_t) == sizeof(int));
void on_stop_signal(int) { stop_signal = 1; }

void install_stop_signals() {
    struct sigaction action = {};
    action.sa_handler = on_stop_signal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int run_headless(bool report) {
    // Checked before the archive is opened: a mistyped option stops at once.
    if (const std::string problem = headless_command_line_problem(headless_mode_of_command_line()); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 2;
    }
    // An output on a pipe whose reader has gone fails its write (exit 3 with
    // the reason) instead of ending the process without a word.
    signal(SIGPIPE, SIG_IGN);
    virtual_half_width = 480;
    virtual_half_height = 270;
    headless_mode = true;
    window_width = 854;
    window_height = 480;
    window_aspect = 854.0f / 480.0f;
    visible_virtual_area = visible_virtual_rect();
    open_asset_archive();
    start_up_after_pak();
    return report ? run_headless_report() : run_headless_simulation(stop_signal);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) command_line_args.emplace_back(argv[i]);
    const bool report = has_command_line_option("--headless_report");
    const bool simulation = has_command_line_option("--headless_sim") || has_command_line_option("-headless_sim");
    const bool headless = report || simulation;
    // The window's GL driver makes the big allocations; a headless run has none
    // worth a restart. Nothing has started yet that a restart would lose.
    if (!headless) restart_with_huge_page_malloc(argv);
    // A second game on the same saves stops before it touches anything of the
    // application-data folder (its first log line would empty the log of the
    // game that runs). Headless runs read and write no save: they run beside
    // a game.
    if (!headless) {
        if (const std::string running = take_instance_lock(); !running.empty()) {
            show_message_box("Quillmarsh", running);
            return 1;
        }
    }
    // A headless run never writes the log of a game running on the same folder.
    if (headless) use_headless_log();
    if (!headless || has_command_line_option("-enable_logging")) init_crash_reporting();
    start_time_ns = now_ns();
    install_stop_signals();
    ignore_file_size_limit_signal();
    if (headless) return run_headless(report);
    init_steam();
    return run_game_window(stop_signal);
}
