// What the battle tick costs on top of the physics it steps: 40 of the
// player's melee fighters with area attacks against 40 enemy melee units,
// headless from a fixed seed, against a bare world step of the same 80
// bodies with the same sub-steps. Reported for real time (4 sub-steps, all
// three worlds) and fast simulation (1 sub-step, the battle world only).
#include <benchmark/benchmark.h>

#include <vector>

#include "battle/battlefield_view.h"
#include "battle/game_state.h"
#include "battle/game_update.h"
#include "battle/unit_movement.h"
#include "battle/units.h"
#include "content/game_content.h"
#include "platform/app.h"
#include "platform/frame_driver.h"
#include "platform/random.h"

namespace {

constexpr int side_count = 40;
constexpr float tick = 1.0f / 60.0f;

uint32_t first_definition(uint32_t all_of, uint32_t none_of) {
    const auto& rows = game_content.unit_definitions;
    for (uint32_t i = 0; i < rows.size(); ++i)
        if ((rows[i].tags & all_of) == all_of && (rows[i].tags & none_of) == 0 && rows[i].kind != 0) return i;
    return 0;
}

// A fresh battle: the two sides in blocks 500 px apart, facing each other.
void set_up_battle() {
    destroy_physics_worlds();
    destroy_game_state(game_state);
    init_game_state(game_state);
    game_state.battle_world = create_physics_world();
    game_state.camp_world = create_physics_world();
    game_state.coin_world = create_physics_world();
    game_state.terrain_key = "om-terrain-wastelands";
    game_state.warband_deployed = true;
    game_rng_state = 20261214;
    create_bounds_body();
    const uint32_t ally = first_definition(unit_tag_player_side | unit_tag_melee | unit_tag_area_attack, unit_tag_enemy);
    const uint32_t enemy = first_definition(unit_tag_enemy | unit_tag_melee, unit_tag_boss | unit_tag_flying);
    const BattlefieldOrigin origin = battlefield_origin(false);
    for (int i = 0; i < side_count; ++i) {
        const float row = float(i % 8) * 30 - 105, column = float(i / 8) * 30;
        spawn_battle_unit(ally, float(origin.x) - 250 - column, float(origin.y) + row, 0, 1);
        spawn_battle_unit(enemy, float(origin.x) + 250 + column, float(origin.y) + row, 3.14159265f, 2);
    }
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
    game_mode = 1;
    last_update_of_frame = true;
}

// The fight lasts a few hundred ticks; the battle is set up afresh (outside
// the timing) every 240 ticks so the timed ticks are always mid-fight.
void run_ticks(benchmark::State& state, int fast_updates) {
    prepare();
    updates_per_frame = fast_updates;
    set_up_battle();
    int ticks = 0;
    for (auto _ : state) {
        if (++ticks % 240 == 0) {
            state.PauseTiming();
            set_up_battle();
            state.ResumeTiming();
        }
        battle_seconds += tick;
        battle_tick(tick);
    }
    state.counters["units"] = double(game_state.battle_units.size());
    updates_per_frame = 0;
}

void bare_steps(benchmark::State& state, int sub_steps) {
    prepare();
    set_up_battle();
    // The same bodies walking at one another, stepped alone.
    for (auto _ : state) {
        for (auto& [id, unit] : game_state.battle_units) {
            const float towards = unit.group == 1 ? 1.0f : -1.0f;
            b2Body_SetLinearVelocity(unit.body, {towards * 2.0f, 0.0f});
        }
        b2World_Step(game_state.battle_world, tick, sub_steps);
    }
}

void BM_BattleTick(benchmark::State& state) { run_ticks(state, 0); }
void BM_BareWorldStep(benchmark::State& state) { bare_steps(state, 4); }
void BM_BattleTickFastSimulation(benchmark::State& state) { run_ticks(state, 8); }
void BM_BareWorldStepOneSubStep(benchmark::State& state) { bare_steps(state, 1); }

BENCHMARK(BM_BattleTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWorldStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleTickFastSimulation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWorldStepOneSubStep)->Unit(benchmark::kMicrosecond);

}  // namespace
