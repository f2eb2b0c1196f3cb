// The simulation runner: reads the run's options, starts a fresh game from
// the seed, drives the battle tick at a fixed step until a stop condition,
// and publishes the run report with checkpoints on the way. The analysis
// report's command, run_headless_report, is in analysis_report.cpp.
#include "headless/headless.h"

#include <cmath>
#include <cstdio>

#include "autoplay/army_plan.h"
#include "autoplay/auto_player.h"
#include "battle/units/unit_movement.h"
#include "game/game_update.h"
#include "game/session_flow.h"
#include "headless/battle_suite.h"
#include "headless/options.h"
#include "headless/run_report.h"
#include "headless/simulation_options.h"
#include "platform/app.h"
#include "platform/clock.h"
#include "platform/files/files.h"
#include "platform/files/output_publishing.h"
#include "platform/frame_driver.h"
#include "platform/random.h"
#include "platform/strings.h"
#include "progression/save_slots.h"
#include "state/game_state.h"

uint64_t (*headless_clock_ns)() = now_ns;
void (*headless_start_up)() = nullptr;

namespace {

constexpr int64_t checkpoint_interval_ns = 60'000'000'000;
constexpr int64_t progress_interval_ns = 250'000'000;

int64_t clock_ns() { return int64_t(headless_clock_ns()); }

void set_up_run(const SimulationOptions& options) {
    sim_fixed_dt = options.dt;
    current_run = RunRecord{};
    updates_per_frame = 1;
    // No session reset touches the two clocks, and unit retargeting reads
    // battle_seconds: a run starts them from 0 so its fights depend on the seed alone.
    game_time = 0;
    battle_seconds = 0;
    HeadlessRunConfig& config = headless_run_config;
    config = HeadlessRunConfig{};
    config.total_runs = 1;
    config.hours_per_run = options.hours_per_run;
    config.name = "headless";
    config.auto_prestige = options.auto_prestige;
    config.max_level = options.max_level;
    config.batch_run = true;
    config.seed = options.seed;
    config.duration_seconds = options.duration_seconds;
    config.headless = true;
    game_rng_state = options.seed;
    start_session(first_save_slot, {.new_game = true, .seed = options.seed});
}

}  // namespace

uint32_t default_run_seed(int32_t run_index) { return uint32_t(run_index) * 747796405u + 2654435769u; }

int run_headless_simulation(const volatile int& stop) {
    const std::string suite = get_option_string("--battle_suite", "");
    if (!suite.empty()) return run_battle_suite(suite, &stop);
    SimulationOptions options;
    if (const int refused = read_simulation_options(options); refused != 0) return refused;
    if (headless_start_up) headless_start_up();

    set_up_run(options);
    HeadlessRunConfig& config = headless_run_config;
    const GameState& g = game_state;
    const double step = options.dt;
    auto_plan_army();
    record_balance_snapshot(true);

    // A checkpoint replaces a report file whole; on a device or FIFO it would
    // only come before the final report, so only the final one goes there.
    const bool checkpoints = options.report_target.kind == OutputKind::file;
    const int64_t start = clock_ns();
    int64_t next_checkpoint = start + checkpoint_interval_ns;
    int64_t next_progress = start + progress_interval_ns;
    uint64_t steps = 0;
    double report_save_seconds = 0;
    // A line its reader took part of is given up on once a stop has come.
    const auto write_progress = [&](double save_seconds, std::string* why = nullptr) {
        return write_progress_file(options.progress_target, options.run_index, options.seed, steps, save_seconds, why, &stop);
    };
    // A progress file that cannot be written at the start (a full device, a
    // path under a file) stops the run: a watcher would wait on it for hours.
    if (std::string why; !write_progress(0, &why)) {
        std::fprintf(stderr, "headless simulation: cannot write the progress file %s (%s)\n",
                     printable_text(options.progress).c_str(), printable_text(why).c_str());
        destroy_physics_worlds();
        return 3;
    }

    while (config.duration_seconds > g.battle_time) {
        if (config.max_level > 0 && g.max_level >= config.max_level) break;
        if (stop != 0) config.stop_requested = true;
        if (config.stop_requested) break;
        // The battle tick advances battle_seconds and battle_time itself.
        game_time += step;
        battle_tick(step);
        auto_prestige();
        record_balance_snapshot(false);
        ++steps;
        if (steps % 64 != 0) continue;
        const int64_t now = clock_ns();
        if (checkpoints && now >= next_checkpoint) {
            config.wall_time_seconds = double(now - start) / 1e9;
            const int64_t t0 = clock_ns();
            const bool published = write_simulation_report(options.report_target, &current_run);
            const int64_t t1 = clock_ns();
            report_save_seconds += double(t1 - t0) / 1e9;
            next_checkpoint = t1 + checkpoint_interval_ns;
            if (!published)
                std::fprintf(stderr, "headless run %d: periodic report checkpoint failed\n", options.run_index);
        }
        if (now >= next_progress) {
            write_progress(report_save_seconds);
            next_progress = now + progress_interval_ns;
        }
    }

    config.wall_time_seconds = double(clock_ns() - start) / 1e9;
    write_progress(report_save_seconds);
    record_balance_snapshot(true);
    append_closing_event();
    current_run.cards_changed = false;
    config.finished_runs.push_back(current_run);
    const int64_t t0 = clock_ns();
    const bool published = write_simulation_report(options.report_target, nullptr, &stop);
    const double save_seconds = double(clock_ns() - t0) / 1e9 + report_save_seconds;
    write_progress(save_seconds);
    if (stop != 0)
        std::fprintf(stderr, "headless run %d: stopped by a signal after %.3f simulated seconds\n", options.run_index,
                     g.battle_time);
    // Behind a report on the standard output the line would leave the stream
    // no longer one JSON document: it goes with the messages instead.
    const bool output_is_stdout =
        names_standard_output(options.report_target) || names_standard_output(options.progress_target);
    std::fprintf(published && !output_is_stdout ? stdout : stderr,
                 "headless run %d: seed=%u sim_seconds=%.3f steps=%llu max_level=%d wall_seconds=%.3f "
                 "report_save_seconds=%.3f output=%s\n",
                 options.run_index, options.seed, g.battle_time, static_cast<unsigned long long>(steps), g.max_level,
                 config.wall_time_seconds, save_seconds, printable_text(options.output).c_str());
    std::fflush(stdout);
    destroy_physics_worlds();
    return published ? 0 : 3;
}


