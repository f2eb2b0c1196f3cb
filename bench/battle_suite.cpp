// The speed of a headless battle: the mid-game fixture of the battle suite
// (level 60, twelve allies of six unit kinds, a mid-game run's upgrades)
// played again and again at 1/30 s per step, without drawing, until 600
// simulated seconds have passed. Reports steps per wall second, simulated
// seconds per wall second (the target is 200 or more on one core) and the
// share of the time spent in the physics world steps.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/game_update.h"
#include "battle/start_up.h"
#include "content/game_content.h"
#include "headless/battle_suite.h"
#include "headless/headless.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/clock.h"
#include "platform/files.h"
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

bool mid_game_fixture(SuiteFixture& out) {
    std::string text;
    std::vector<SuiteFixture> fixtures;
    if (!read_whole_file(std::string(QM_SOURCE_DIR) + "/tests/headless/fixtures/battle_suite.json", text) ||
        parse_suite_fixtures(text, fixtures) != 0)
        return false;
    for (const SuiteFixture& f : fixtures)
        if (f.id == "mid-game-60") out = f;
    return !out.id.empty();
}

// The simulated seconds of a result object.
double result_seconds(const std::string& result) {
    const size_t at = result.find("\"seconds\":");
    return at == std::string::npos ? 0 : std::strtod(result.c_str() + at + 10, nullptr);
}

void BM_MidGameFixtureFor600SimulatedSeconds(benchmark::State& state) {
    SuiteFixture fixture;
    if (!start_up() || !mid_game_fixture(fixture)) {
        state.SkipWithError("no archive or no mid-game fixture");
        return;
    }
    plain_world_step = battle_world_step;
    battle_world_step = timed_world_step;
    sim_fixed_dt = suite_step;
    updates_per_frame = 1;
    battle_suite_active = true;
    double simulated = 0, wall = 0;
    int fights = 0;
    physics_ns = 0;
    for (auto _ : state) {
        const uint64_t start = now_ns();
        double run = 0;
        for (; run < 600; ++fights) run += result_seconds(run_suite_fixture(fixture));
        wall += double(now_ns() - start) / 1e9;
        simulated += run;
    }
    battle_suite_active = false;
    updates_per_frame = 0;
    battle_world_step = plain_world_step;
    const double steps = std::round(simulated / suite_step);
    state.counters["steps_per_second"] = steps / wall;
    state.counters["sim_seconds_per_wall_second"] = simulated / wall;
    state.counters["physics_share"] = double(physics_ns) / 1e9 / wall;
    state.counters["fights"] = double(fights);
}

BENCHMARK(BM_MidGameFixtureFor600SimulatedSeconds)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
