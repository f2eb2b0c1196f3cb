// One battle tick's coin work: `update_coins`, the coin world's step (4
// sub-steps of 1/60 s) and recording `draw_coins` on the CPU.
// - Settled: 2,000 resting coins dropped at 40 points over the view. Target:
//   1 ms or less.
// - Merging: 2,100 resting coins merged down to 2,000 in the tick. Target:
//   2 ms or less. (100 coins landing in one tick on a settled field cost far
//   more, in the physics: see Landing.)
// - Landing (no target): 100 coins come to rest on 1,900 settled ones.
// - Heaped (no target): 2,000 coins dropped on one point and settled.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "abilities/coins.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/units/unit_movement.h"
#include "content/game_assets.h"
#include "content/game_content.h"
#include "game/game_update.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/frame_driver.h"
#include "platform/mouse_state.h"
#include "render/sprite_batch.h"
#include "state/game_state.h"

// Under callgrind (--collect-atstart=no) only the measured merging tick is
// counted.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define QM_COLLECT_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define QM_COLLECT_TOGGLE() ((void)0)
#endif

namespace {

constexpr double tick_seconds = 1.0 / 60;
SpriteBatch batch;

bool load_assets() {
    static bool ready = false;
    if (ready) return true;
    if (!open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak")) return false;
    asset_source_mode = asset_source_archive;
    headless_mode = true;  // the atlas's description without a GPU
    init_content_tables();
    load_game_assets();
    headless_mode = false;
    last_update_of_frame = true;
    virtual_half_width = 480;
    virtual_half_height = 270;
    visible_virtual_area = {-480, -270, 960, 540};
    ready = true;
    return true;
}

void coin_tick() {
    GameState& g = game_state;
    battle_seconds += tick_seconds;
    update_coins(tick_seconds);
    follow_battlefield_origin(tick_seconds, g.coin_arena_body, 1);
    b2World_Step(g.coin_world, float(tick_seconds), 4);
    clear_sprite_batch(batch);
    current_batch = &batch;
    draw_coins();
    current_batch = nullptr;
}

// A fresh battle on level 1 with an empty coin world and its arena.
void start_field() {
    GameState& g = game_state;
    destroy_physics_worlds();
    init_game_state(g);
    game_mode = GameMode::battle;
    g.ui.hud_view = hud_view_first_vendor;
    g.current_level = 1;
    g.terrain_key = "om-terrain-wastelands";
    g.player_attributes[attribute_gold_gain].value = 1;
    g.coin_world = create_coin_world();
    create_coin_arena();
    updates_per_frame = 0;
    mouse_in_client = false;
}

// `count` landing coins of denomination 0 at each of the points.
void drop_coins(const std::vector<Vec2>& points, int count) {
    for (const Vec2& p : points)
        for (int i = 0; i < count; ++i) spawn_coin(p.x, p.y, 0, 80);
}

std::vector<Vec2> forty_points() {
    const BattlefieldOrigin origin = battlefield_origin(false);
    std::vector<Vec2> points;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 8; ++column)
            points.push_back({float(origin.x - 420 + 120 * column), float(origin.y - 110 + 80 * row)});
    return points;
}

void settle(int ticks) {
    for (int i = 0; i < ticks; ++i) coin_tick();
}

// The archive's field, ready for coins; false (the benchmark skipped)
// without the archive.
bool open_field(benchmark::State& state) {
    if (!load_assets()) {
        state.SkipWithError("no gamedata.pak");
        return false;
    }
    start_field();
    return true;
}

void BM_SettledCoinsTick(benchmark::State& state) {
    if (!open_field(state)) return;
    drop_coins(forty_points(), 50);
    settle(240);
    for (auto _ : state) coin_tick();
    state.counters["coins"] = double(coin_count());
}
BENCHMARK(BM_SettledCoinsTick)->Unit(benchmark::kMillisecond);

void BM_MergingCoinsTick(benchmark::State& state) {
    if (!open_field(state)) return;
    const std::vector<Vec2> points = forty_points();
    drop_coins(points, 50);
    settle(240);
    size_t after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Coins come to rest until 2,100 lie on the field: the missing ones
        // land and settle while as many others are held aside (their bodies
        // stay in the world), so that nothing merges before the measured tick.
        const size_t missing = 2100 - coin_count();
        auto& fullest = *std::max_element(game_state.coin_lists.begin(), game_state.coin_lists.end(),
                                          [](const auto& a, const auto& b) { return a.size() < b.size(); });
        std::vector<Coin> aside(fullest.end() - std::ptrdiff_t(missing), fullest.end());
        fullest.resize(fullest.size() - missing);
        for (size_t i = 0; i < missing; ++i) {
            const Vec2& p = points[i % points.size()];
            spawn_coin(p.x, p.y, 0, 80);
        }
        settle(180);
        fullest.insert(fullest.end(), aside.begin(), aside.end());
        state.ResumeTiming();
        QM_COLLECT_TOGGLE();
        coin_tick();
        QM_COLLECT_TOGGLE();
        after = coin_count();
    }
    state.counters["coins_after"] = double(after);
}
// Every iteration first lets 100 coins land and settle for 180 ticks, untimed
// but far dearer than the measured tick, so the count is fixed rather than
// left to the library's half a second of measured time.
BENCHMARK(BM_MergingCoinsTick)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_LandingCoinsTick(benchmark::State& state) {
    if (!open_field(state)) return;
    const std::vector<Vec2> points = forty_points();
    drop_coins(points, 50);
    settle(240);
    auto& gold_coins = game_state.coin_lists[0];
    // The last 100 coins go, with their bodies, and land anew each time.
    auto lift_last_hundred = [&] {
        for (size_t i = gold_coins.size() - 100; i < gold_coins.size(); ++i) b2DestroyBody(gold_coins[i].body);
        gold_coins.resize(gold_coins.size() - 100);
    };
    lift_last_hundred();
    settle(60);
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < 100; ++i) {
            const Vec2& p = points[i % points.size()];
            spawn_coin(p.x, p.y, 0, 80);
            gold_coins.back().age = 0.149f;
        }
        state.ResumeTiming();
        coin_tick();
        state.PauseTiming();
        lift_last_hundred();
        settle(30);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LandingCoinsTick)->Unit(benchmark::kMillisecond);

void BM_HeapedCoinsTick(benchmark::State& state) {
    if (!open_field(state)) return;
    const BattlefieldOrigin origin = battlefield_origin(false);
    drop_coins({{float(origin.x), float(origin.y)}}, 2000);
    settle(240);
    for (auto _ : state) coin_tick();
    state.counters["coins"] = double(coin_count());
}
BENCHMARK(BM_HeapedCoinsTick)->Unit(benchmark::kMillisecond);

}  // namespace
