// Recording one battle frame on the CPU (no submit): a full view of terrain
// from the generated archive, 200 units of both sides (some flying, some
// enraged) with their health bars, 300 effect instances and 50 floating
// numbers. Target: 2 ms or less per frame.
#include <benchmark/benchmark.h>

#include "battle/presentation/battlefield_view.h"
#include "content/game_assets.h"
#include "content/game_content.h"
#include "game/game_scene.h"
#include "game/game_update.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/frame_driver.h"
#include "render/fonts.h"
#include "state/game_state.h"

namespace {

// Fills the global game state by hand with one fixed battle, then records that same frame in each
// iteration. No battle tick runs in between, so ages, health and positions stay put and the
// iterations draw the same scene. The set-up happens once per process: its flag is set only at the
// end, so a failed open can be tried again, while a later call after success does not append the
// effects and numbers twice.
bool prepare() {
    static bool ready = false;
    if (ready) return true;
    if (!open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak")) return false;
    asset_source_mode = asset_source_archive;
    // The atlas's description and the maps, without a GPU; the font tables too.
    headless_mode = true;
    init_content_tables();
    load_game_assets();
    load_game_fonts(game_content.sprite_atlas.sprite_animations, 0);
    // Headless mode covers the loading only; the frame is recorded with it off.
    headless_mode = false;
    last_update_of_frame = true;
    virtual_half_width = 480;
    virtual_half_height = 270;
    // The visible area is twice the half sizes, centred on zero: 960 by 540.
    visible_virtual_area = {-480, -270, 960, 540};

    GameState& g = game_state;
    game_mode = GameMode::battle;
    g.ui.hud_view = hud_view_first_vendor;
    g.current_level = 1;
    g.terrain_key = "om-terrain-wastelands";
    const BattlefieldOrigin origin = battlefield_origin(false);
    // The camera sits on the battlefield origin, and everything below is placed relative to it,
    // which keeps the objects' positions inside the view.
    g.camera_position[0] = float(origin.x);
    g.camera_position[1] = float(origin.y);
    const uint32_t definitions[] = {0, 4, 11, 19, 13, 14, 15, 16, 18, 36};
    for (int i = 0; i < 200; ++i) {
        Unit unit;
        unit.id = i + 1;
        unit.definition = definitions[i % 10];
        // Twenty columns by ten rows: x offsets run from -440 to 396 and y offsets from -240 to
        // 192, within the half sizes of 480 and 270.
        unit.x = float(origin.x) - 440 + float(i % 20) * 44;
        unit.y = float(origin.y) - 240 + float(i / 20) * 48;
        unit.random_phase = float(i) * 0.31f;
        unit.attributes[attribute_health].value = 100;
        // Health stays between 10 and 99 of 100, so no unit is dead or at full health; unit 5 gets
        // 10 + 185 % 90 = 15.
        unit.health = 10 + (i * 37) % 90;
        unit.attributes[attribute_scale].value = 1;
        unit.attributes[attribute_battle_movement_speed] = {{}, 1, 1};
        unit.enraged = i % 7 == 0;
        unit.in_attack_range = i % 3 == 0;
        unit.attack_period = 1;
        unit.attack_timer = 0.4;
        g.battle_units[unit.id] = unit;
    }
    const SpriteAnimation& impact = game_content.sprite_atlas.sprite_animations["vfx-catapult-impact-action"];
    for (int i = 0; i < 300; ++i) {
        EffectInstance effect = init_effect_instance();
        effect.animation = impact;
        effect.position = {float(origin.x) - 450 + float(i % 30) * 30, float(origin.y) - 250 + float(i / 30) * 50, 125};
        // Ages spread from 0 to 2.99 s, well short of the lifetime of 10, so no effect has expired
        // and the instances stand at different points of the animation.
        effect.age = 0.01 * i;
        effect.lifetime = 10;
        g.battle_effects.instances.push_back(effect);
    }
    constexpr NumberStyle styles[] = {NumberStyle::plain, NumberStyle::critical, NumberStyle::healing};
    for (int i = 0; i < 50; ++i) {
        FloatingText text;
        text.amount = 12.5 * i;
        text.variant = styles[i % 3];
        text.life = 0.6f;
        text.rise = 20;
        // The oldest number is 0.49 s old, still under its life of 0.6.
        text.age = 0.01f * float(i);
        text.x = float(origin.x) - 400 + float(i) * 16;
        text.y = float(origin.y);
        text.depth = 12;
        g.floating_texts.push_back(text);
    }
    ready = true;
    return true;
}

void BM_RecordBattleFrame(benchmark::State& state) {
    if (!prepare()) {
        state.SkipWithError("build/gamedata.pak is missing");
        return;
    }
    for (auto _ : state) {
        record_game_scene();
        benchmark::DoNotOptimize(game_scene_batch().vertex_count);
    }
    state.counters["vertices"] = double(game_scene_batch().vertex_count);
}
BENCHMARK(BM_RecordBattleFrame)->Unit(benchmark::kMillisecond);

}  // namespace
