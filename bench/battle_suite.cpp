// The speed of a headless battle: a fixture of the battle suite played again
// and again at 1/30 s per step, without drawing, until 600 simulated seconds
// have passed. The mid-game fixture (level 60, twelve allies of six unit
// kinds, a mid-game run's upgrades) aims at 200 simulated seconds per wall
// second on one core; the late-game one (level 199, about 190 units, a
// 10-hour run's army and upgrades) at 300 per CPU second. Reports steps per
// wall second, simulated seconds per wall and per CPU second (the CPU time
// counts little of what other work on the machine takes), and the share of
// the wall time spent in the physics world steps.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "game/game_update.h"
#include "game/start_up.h"
#include "headless/battle_suite.h"
#include "headless/headless.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/clock.h"
#include "platform/files/files.h"
#include "platform/frame_driver.h"

namespace {

uint64_t physics_ns = 0;
void (*plain_world_step)(b2WorldId, float, int) = nullptr;

void timed_world_step(b2WorldId world, float step, int sub_steps) {
    const uint64_t start = now_ns();
    plain_world_step(world, step, sub_steps);
    physics_ns += now_ns() - start;
}

bool start_up() {
    static bool ready = false;
    if (ready) return true;
    if (!open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak")) return false;
    headless_mode = true;
    setenv("APPDATA", (std::string(QM_BUILD_DIR) + "/bench-battle-suite-appdata").c_str(), 1);
    start_up_after_pak();
    ready = true;
    return true;
}

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

bool shipped_fixture(const std::string& id, SuiteFixture& out) {
    std::string text;
    std::vector<SuiteFixture> fixtures;
    if (!read_whole_file(std::string(QM_SOURCE_DIR) + "/tests/headless/fixtures/battle_suite.json", text) ||
        parse_suite_fixtures(text, fixtures) != 0)
        return false;
    for (const SuiteFixture& f : fixtures)
        if (f.id == id) out = f;
    return !out.id.empty();
}

// The simulated seconds of a result object.
double result_seconds(const std::string& result) {
    const size_t at = result.find("\"seconds\":");
    return at == std::string::npos ? 0 : std::strtod(result.c_str() + at + 10, nullptr);
}

void play_fixture_for_600_simulated_seconds(benchmark::State& state, const std::string& id) {
    SuiteFixture fixture;
    if (!start_up() || !shipped_fixture(id, fixture)) {
        state.SkipWithError(("no archive or no fixture " + id).c_str());
        return;
    }
    plain_world_step = battle_world_step;
    battle_world_step = timed_world_step;
    sim_fixed_dt = suite_step;
    updates_per_frame = 1;
    battle_suite_active = true;
    double simulated = 0, wall = 0, cpu = 0;
    int fights = 0;
    physics_ns = 0;
    for (auto _ : state) {
        const uint64_t start = now_ns();
        const double cpu_start = process_cpu_seconds();
        double run = 0;
        for (; run < 600; ++fights) run += result_seconds(run_suite_fixture(fixture));
        wall += double(now_ns() - start) / 1e9;
        cpu += process_cpu_seconds() - cpu_start;
        simulated += run;
    }
    battle_suite_active = false;
    updates_per_frame = 0;
    battle_world_step = plain_world_step;
    const double steps = std::round(simulated / suite_step);
    state.counters["steps_per_second"] = steps / wall;
    state.counters["sim_seconds_per_wall_second"] = simulated / wall;
    state.counters["sim_seconds_per_cpu_second"] = simulated / cpu;
    state.counters["physics_share"] = double(physics_ns) / 1e9 / wall;
    state.counters["fights"] = double(fights);
}

void BM_MidGameFixtureFor600SimulatedSeconds(benchmark::State& state) {
    play_fixture_for_600_simulated_seconds(state, "mid-game-60");
}
void BM_LateGameFixtureFor600SimulatedSeconds(benchmark::State& state) {
    play_fixture_for_600_simulated_seconds(state, "late-game-199");
}

BENCHMARK(BM_MidGameFixtureFor600SimulatedSeconds)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LateGameFixtureFor600SimulatedSeconds)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
