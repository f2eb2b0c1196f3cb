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
#include "platform/files/files.h"
#include "platform/files/stop_signals.h"
#include "platform/huge_page_malloc.h"
#include "platform/instance_lock.h"
#include "platform/log.h"
#include "platform/message_box.h"
#include "platform/process_descriptors.h"
#include "platform/store.h"
#include "platform/virtual_coords.h"

namespace {

// Everything a headless mode needs besides its own inputs, which it checks
// first (headless_start_up): a refused run has touched nothing.
void start_headless_services() {
    if (has_command_line_option("-enable_logging")) init_crash_reporting();
    virtual_half_width = 480;
    virtual_half_height = 270;
    window_width = 854;
    window_height = 480;
    window_aspect = 854.0f / 480.0f;
    visible_virtual_area = visible_virtual_rect();
    open_asset_archive();
    start_up_after_pak();
}

int run_headless(HeadlessMode mode) {
    // An output on a pipe whose reader has gone fails its write (exit 3 with
    // the reason) instead of ending the process without a word.
    signal(SIGPIPE, SIG_IGN);
    headless_mode = true;
    // A headless run never writes the log of a game running on the same folder.
    use_headless_log();
    headless_start_up = start_headless_services;
    return mode == HeadlessMode::report ? run_headless_report(&stop_signal) : run_headless_simulation(stop_signal);
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything opens a file: whatever it opened first would otherwise
    // become a closed standard output or error, and take the messages.
    take_standard_descriptors();
    for (int i = 1; i < argc; ++i) command_line_args.emplace_back(argv[i]);
    // A headless flag with a value ("--headless_sim=1") asks for a headless
    // run too: its check refuses it, where an exact match alone would start
    // the windowed game on the player's saves.
    const bool headless = command_line_asks_for_headless();
    if (headless) {
        // Checked before anything else: a mistyped option stops at once and
        // touches nothing of the application-data folder.
        const HeadlessMode mode = headless_mode_of_command_line();
        if (const std::string problem = headless_command_line_problem(mode); !problem.empty()) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            return 2;
        }
        start_time_ns = now_ns();
        install_stop_signals();
        ignore_file_size_limit_signal();
        return run_headless(mode);
    }
    // The window's GL driver makes the big allocations; a headless run has none
    // worth a restart. Nothing has started yet that a restart would lose.
    restart_with_huge_page_malloc(argv);
    // A second game on the same saves stops before it touches anything of the
    // application-data folder (its first log line would empty the log of the
    // game that runs). Headless runs read and write no save: they run beside
    // a game.
    if (const std::string running = take_instance_lock(); !running.empty()) {
        show_message_box("Quillmarsh", running);
        return 1;
    }
    init_crash_reporting();
    start_time_ns = now_ns();
    install_stop_signals();
    ignore_file_size_limit_signal();
    init_steam();
    return run_game_window(stop_signal);
}
