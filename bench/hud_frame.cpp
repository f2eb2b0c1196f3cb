// Recording one busy paint pass of the battle HUD on the CPU (no submit): the
// first vendor view with its 18 upgrade buttons (some sweeping their price),
// one of them hovered with its tooltip and before/after preview over a
// warband of 12 card kinds, the DPS meter with 60 rows, the currency bar with
// all five coin kinds, the level panel, a tip unrolled on its parchment with
// its arrow, and the chieftain's portrait. Target: 1 ms or less per frame.
// BM_HoveredRowPreview times the hovered row's tooltip text alone (the
// preview is most of it), to tell its share of the frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "battle/units/attribute_sources.h"
#include "content/game_assets.h"
#include "content/game_content.h"
#include "game/game_update.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/frame_driver.h"
#include "platform/localisation.h"
#include "platform/settings.h"
#include "platform/window.h"
#include "progression/upgrades.h"
#include "render/fonts.h"
#include "render/sprite_batch.h"
#include "state/game_state.h"
#include "ui/hud/upgrade_list.h"
#include "ui/onboarding/onboarding.h"
#include "ui/ui_root.h"
#include "ui/hud/upgrade_tooltip.h"

namespace {

SpriteBatch hud_batch;
uint32_t hovered_row = 0;

// Window pixels of a virtual point in the 960 x 540 window the bench assumes.
void put_mouse_at(float x, float y) {
    mouse_x = int32_t(480 + x);
    mouse_y = int32_t(270 - y);
}

bool prepare() {
    static bool ready = false;
    if (ready) return true;
    if (!open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak")) return false;
    asset_source_mode = asset_source_archive;
    headless_mode = true;
    init_content_tables();
    load_game_assets();
    load_languages();
    set_language();
    load_game_fonts(game_content.sprite_atlas.sprite_animations, 0);
    headless_mode = false;
    last_update_of_frame = true;
    virtual_half_width = 480;
    virtual_half_height = 270;
    visible_virtual_area = {-480, -270, 960, 540};
    window_width = 960;
    window_height = 540;
    window_aspect = 960.0f / 540.0f;
    mouse_in_client = true;

    GameState& g = game_state;
    game_mode = GameMode::battle;
    g.ui.hud_view = hud_view_first_vendor;
    g.ui.overlay_stack.clear();
    g.current_level = 1;
    g.max_level = 45;
    g.prestige_purchases.resize(game_content.prestige_tree_nodes.size());
    // Twelve unit card kinds: the orc warriors', shamans' and witch doctors'
    // rarity variants and the common catapult.
    for (uint32_t d = 0; d < 12; ++d) {
        Card card;
        card.id = int64_t(d) + 1;
        card.definition = d;
        card.rarity = game_content.unit_definitions[d].rarity;
        card.active = true;
        g.warband[card.id] = card;
    }
    recompute_player_attributes();
    // Enough gold for the cheap rows, a share of the price of the dear ones.
    g.gold = 1500;
    g.blight = 10;
    g.ui.collected_coin_kinds = 0x1f;
    // The DPS meter: every unit kind of both sides and six totem kinds.
    settings_options.show_dps_meter = 1;
    BattleStatistics& s = g.battle_statistics;
    s.active = true;
    g.battle_time = 2;
    for (int side = 0; side < statistics_side_count; ++side)
        for (int kind = unit_kind_none + 1; kind < unit_kind_count; ++kind)
            s.totals.by_unit_kind[side][kind] = 10.0 * kind + side;
    for (int totem = 0; totem < 6; ++totem) s.totals.by_totem_kind[statistics_player_side][totem] = 5.0 + totem;

    // A tip on its parchment, fully unrolled, pointing at the portal.
    queue_onboarding_message("", "tip-portal", {}, 1e9, 300, -80, {{-440, -200, 0}}, nullptr, nullptr, false);
    std::vector<OnboardingMessage>& vendor_tips = g.ui.onboarding_queues[tip_context_vendor_list];
    if (!vendor_tips.empty()) vendor_tips.front().elapsed = 5;
    // A recruited chieftain shows its portrait.
    g.chieftain.present = true;
    g.chieftain.seed = 7;

    // The fourth button of the first line is hovered.
    put_mouse_at(43 + 51 * 3, -189);
    ready = true;
    return true;
}

void BM_HudFrame(benchmark::State& state) {
    if (!prepare()) {
        state.SkipWithError("build/gamedata.pak is missing");
        return;
    }
    const bool hovered = state.range(0) != 0;
    put_mouse_at(hovered ? 43 + 51 * 3 : -300, hovered ? -189 : 150);
    for (auto _ : state) {
        clear_sprite_batch(hud_batch);
        current_batch = &hud_batch;
        ui_root(ui_paint);
        current_batch = nullptr;
        benchmark::DoNotOptimize(hud_batch.vertex_count);
    }
    state.counters["vertices"] = double(hud_batch.vertex_count);
}
BENCHMARK(BM_HudFrame)->Arg(1)->Arg(0)->ArgName("hovered")->Unit(benchmark::kMicrosecond);

// The tooltip text of the hovered button, preview included.
void BM_HoveredRowPreview(benchmark::State& state) {
    if (!prepare()) {
        state.SkipWithError("build/gamedata.pak is missing");
        return;
    }
    std::vector<uint32_t> rows;
    for (uint32_t r = 0; r < game_content.upgrade_definitions.size(); ++r)
        if (game_content.upgrade_definitions[r].enabled && game_content.upgrade_definitions[r].vendor == 0) rows.push_back(r);
    std::stable_sort(rows.begin(), rows.end(), upgrade_list_order);
    hovered_row = rows.size() > 3 ? rows[3] : 0;
    UpgradeTooltipText text;
    for (auto _ : state) {
        fill_upgrade_tooltip_text(text, hovered_row, -1, game_state.upgrade_levels[hovered_row], false, false);
        benchmark::DoNotOptimize(text.block.paragraphs.size());
    }
    state.counters["paragraphs"] = double(text.block.paragraphs.size());
}
BENCHMARK(BM_HoveredRowPreview)->Unit(benchmark::kMicrosecond);

}  // namespace
