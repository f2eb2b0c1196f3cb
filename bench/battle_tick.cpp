// What the battle tick costs on top of the physics it steps: the player's
// melee fighters with area attacks against as many enemy melee units,
// headless from a fixed seed, against a bare world step of the same bodies
// with the same sub-steps. Reported for real time (4 sub-steps, all three
// worlds) and fast simulation (1 sub-step, the battle world only).
//
// Every battle is set up afresh and run untimed through the approach; only
// the melee that follows is timed, and a new battle is set up (untimed) when
// that window ends, for the ticks and the bare steps alike. Each tick also
// reports the physics step timed inside it ("physics_us") and the tick's
// cost over that step ("tick/physics"); at the end the tick/bare ratios of
// the run's CPU times are printed (other work on the machine counts little),
// from the medians when repetitions are asked for.
//
// BM_FastSimulationUnits runs the fast tick at a step of 1/30 s for several
// unit counts and reports simulated seconds per wall second;
// BM_BareWorldStepUnits steps the same bodies alone at the same step and
// counts, so that the tick's cost over its physics is read at each count
// from one run (the ratios are printed at the end). Target: the fast tick
// costs at most 1.4 times the bare step at 80 units and 1.5 times at 200,
// in CPU time (the printed lines "BM_FastSimulationUnits/80 /
// BM_BareWorldStepUnits/80" and "/200"). On a shared machine run
// them with --benchmark_repetitions=6 --benchmark_enable_random_interleaving=true:
// the fast and bare runs then alternate, so a drift of the machine's speed
// falls on both alike.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "battle/presentation/battlefield_view.h"
#include "battle/units/unit_movement.h"
#include "battle/units/units.h"
#include "content/game_content.h"
#include "game/game_update.h"
#include "platform/app.h"
#include "platform/frame_driver.h"
#include "platform/random.h"
#include "state/game_state.h"

// Under callgrind (--collect-atstart=no) only the timed ticks and bare steps
// are counted, so their instruction counts can be compared on a busy machine.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define QM_COLLECT_START() CALLGRIND_TOGGLE_COLLECT
#define QM_COLLECT_STOP() CALLGRIND_TOGGLE_COLLECT
#else
#define QM_COLLECT_START() ((void)0)
#define QM_COLLECT_STOP() ((void)0)
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr double window_tick = 1.0 / 60.0;
// The two blocks meet after about two seconds; the melee thins out after
// eight.
constexpr double approach_seconds = 2.5;
constexpr double window_seconds = 4.0;

// Physics time spent inside the timed ticks.
bool timing_ticks = false;
double timed_physics_seconds = 0;

void timed_world_step(b2WorldId world, float time_step, int sub_steps) {
    if (!timing_ticks) {
        b2World_Step(world, time_step, sub_steps);
        return;
    }
    const Clock::time_point start = Clock::now();
    b2World_Step(world, time_step, sub_steps);
    timed_physics_seconds += std::chrono::duration<double>(Clock::now() - start).count();
}

uint32_t first_definition(uint32_t all_of, uint32_t none_of) {
    const auto& rows = game_content.unit_definitions;
    for (uint32_t i = 0; i < rows.size(); ++i)
        if ((rows[i].tags & all_of) == all_of && (rows[i].tags & none_of) == 0 && rows[i].kind != unit_kind_none) return i;
    return 0;
}

void prepare() {
    static bool content_ready = false;
    if (!content_ready) {
        init_content_tables();
        TiledMap& map = game_content.terrain_maps["om-terrain-wastelands"];
        map.height = 18;
        map.tileheight = 30;
        content_ready = true;
    }
    headless_mode = true;
    game_mode = GameMode::battle;
    last_update_of_frame = true;
    battle_world_step = timed_world_step;
}

// A fresh battle: the two sides in blocks of eight rows, 500 px apart,
// facing each other; then the approach, untimed.
void start_fight(int unit_count, double dt) {
    destroy_physics_worlds();
    destroy_game_state(game_state);
    init_game_state(game_state);
    game_state.battle_world = create_physics_world();
    game_state.camp_world = create_physics_world();
    game_state.coin_world = create_physics_world();
    game_state.terrain_key = "om-terrain-wastelands";
    game_state.warband_deployed = true;
    game_rng_state = 20261214;
    battle_seconds = 0;
    create_bounds_body();
    const uint32_t ally = first_definition(unit_tag_player_side | unit_tag_melee | unit_tag_area_attack, unit_tag_enemy);
    const uint32_t enemy = first_definition(unit_tag_enemy | unit_tag_melee, unit_tag_boss | unit_tag_flying);
    const BattlefieldOrigin origin = battlefield_origin(false);
    for (int i = 0; i < unit_count / 2; ++i) {
        const float row = float(i % 8) * 30 - 105, column = float(i / 8) * 30;
        spawn_battle_unit(ally, float(origin.x) - 250 - column, float(origin.y) + row, 0, 1);
        spawn_battle_unit(enemy, float(origin.x) + 250 + column, float(origin.y) + row, 3.14159265f, 2);
    }
    for (int i = 0; i < int(approach_seconds / dt + 0.5); ++i) battle_tick(dt);
}

struct FightWindow {
    int unit_count;
    double dt;
    int ticks_left = 0;

    // Sets up a new fight, outside the timing, once the window has run out.
    void next(benchmark::State& state) {
        if (ticks_left-- > 0) return;
        state.PauseTiming();
        start_fight(unit_count, dt);
        ticks_left = int(window_seconds / dt + 0.5) - 1;
        state.ResumeTiming();
    }
};

void run_ticks(benchmark::State& state, int fast_updates, int unit_count, double dt) {
    prepare();
    updates_per_frame = fast_updates;
    FightWindow window{unit_count, dt};
    timed_physics_seconds = 0;
    double tick_seconds = 0;
    size_t live_units = 0;
    for (auto _ : state) {
        window.next(state);
        timing_ticks = true;
        const Clock::time_point start = Clock::now();
        QM_COLLECT_START();
        battle_tick(dt);
        QM_COLLECT_STOP();
        tick_seconds += std::chrono::duration<double>(Clock::now() - start).count();
        timing_ticks = false;
        live_units += game_state.battle_units.size();
    }
    using benchmark::Counter;
    state.counters["units"] = Counter(double(live_units), Counter::kAvgIterations);
    state.counters["physics_us"] = Counter(timed_physics_seconds * 1e6, Counter::kAvgIterations);
    if (timed_physics_seconds > 0) state.counters["tick/physics"] = tick_seconds / timed_physics_seconds;
    state.counters["sim_s_per_s"] = Counter(double(state.iterations()) * dt, Counter::kIsRate);
    updates_per_frame = 0;
}

// The same bodies in the same fight, stepped alone, pressing on at 2 m/s.
void bare_steps(benchmark::State& state, int fast_updates, int sub_steps, int unit_count, double dt) {
    prepare();
    updates_per_frame = fast_updates;
    FightWindow window{unit_count, dt};
    for (auto _ : state) {
        window.next(state);
        for (auto& [id, unit] : game_state.battle_units) {
            const float towards = unit.group == 1 ? 1.0f : -1.0f;
            b2Body_SetLinearVelocity(unit.body, {towards * 2.0f, 0.0f});
        }
        QM_COLLECT_START();
        b2World_Step(game_state.battle_world, float(dt), sub_steps);
        QM_COLLECT_STOP();
    }
    updates_per_frame = 0;
}

void BM_BattleTick(benchmark::State& state) { run_ticks(state, 0, 80, window_tick); }
void BM_BareWorldStep(benchmark::State& state) { bare_steps(state, 0, 4, 80, window_tick); }
void BM_BattleTickFastSimulation(benchmark::State& state) { run_ticks(state, 8, 80, window_tick); }
void BM_BareWorldStepOneSubStep(benchmark::State& state) { bare_steps(state, 8, 1, 80, window_tick); }
void BM_FastSimulationUnits(benchmark::State& state) { run_ticks(state, 8, int(state.range(0)), 1.0 / 30.0); }
void BM_BareWorldStepUnits(benchmark::State& state) { bare_steps(state, 8, 1, int(state.range(0)), 1.0 / 30.0); }

constexpr int unit_counts[] = {10, 40, 80, 200};
void unit_count_args(benchmark::internal::Benchmark* b) {
    for (int n : unit_counts) b->Arg(n);
}

BENCHMARK(BM_BattleTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWorldStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleTickFastSimulation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWorldStepOneSubStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FastSimulationUnits)->Apply(unit_count_args)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWorldStepUnits)->Apply(unit_count_args)->Unit(benchmark::kMicrosecond);
// The same at 80 and 200 units over exactly three fight windows: a timed run's
// count of ticks, and so its mix of early and late melee, changes from run to
// run, so instruction counts (callgrind) are compared on these.
constexpr int window_ticks = int(window_seconds * 30 + 0.5);
BENCHMARK(BM_FastSimulationUnits)->Name("BM_FastSimulationWindows")->Arg(80)->Arg(200)->Iterations(3 * window_ticks);
BENCHMARK(BM_BareWorldStepUnits)->Name("BM_BareWorldStepWindows")->Arg(80)->Arg(200)->Iterations(3 * window_ticks);

// The console output, then the tick/bare ratios of this run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // The median when there are repetitions, else the single run.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            if (run.run_type == Run::RT_Iteration && run.repetitions > 1) continue;
            times_[run.run_name.str()] = run.GetAdjustedCPUTime();
        }
    }
    void Finalize() override {
        print_ratio("BM_BattleTick", "BM_BareWorldStep");
        print_ratio("BM_BattleTickFastSimulation", "BM_BareWorldStepOneSubStep");
        for (int n : unit_counts)
            print_ratio("BM_FastSimulationUnits/" + std::to_string(n), "BM_BareWorldStepUnits/" + std::to_string(n));
        for (int n : {80, 200}) {
            const std::string suffix = "/" + std::to_string(n) + "/iterations:" + std::to_string(3 * window_ticks);
            print_ratio("BM_FastSimulationWindows" + suffix, "BM_BareWorldStepWindows" + suffix);
        }
        ConsoleReporter::Finalize();
    }

private:
    void print_ratio(const std::string& tick, const std::string& bare) {
        const auto t = times_.find(tick), b = times_.find(bare);
        if (t == times_.end() || b == times_.end() || !(b->second > 0)) return;
        std::printf("%s / %s: %.2f\n", tick.c_str(), bare.c_str(), t->second / b->second);
    }
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
