// A new game fought headless for a minute with one placed totem of every
// kind: the totems' triggers and effects keep the fight reproducible across
// processes and never make a health value NaN.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "reproducible_battle.h"
#include "abilities/totem_events.h"
#include "battle/camp/base_camp.h"
#include "battle/units/attribute_sources.h"
#include "battle/units/units.h"
#include "content/game_content.h"
#include "game/game_update.h"
#include "game/level_flow.h"
#include "state/game_state.h"

namespace totem_battle_test {

// A level whose enemies kill and die enough for some twenty kinds to fire.
constexpr int32_t totem_battle_level = 38;
// The upgrade row that raises the camp's power cap.
constexpr size_t power_upgrade_row = 17;


// A placed card of the warband: the next level start deploys it.
void add_placed_card(UnitOrTotem kind, uint32_t definition, int32_t variant, float camp_x, float camp_y) {
    Card card;
    card.kind = kind;
    card.definition = definition;
    card.variant = variant;
    card.active = true;
    card.placed = true;
    card.camp_position[0] = camp_x;
    card.camp_position[1] = camp_y;
    // The camp keeps a card placed only while its camp unit stands placed.
    spawn_camp_unit(add_warband_card(game_state.warband, card));
}

// The first ordinary player-side definition of a family (all bits of `tags`),
// or the first definition of unit kind `kind`.
uint32_t definition_row(uint32_t tags, int32_t kind) {
    const auto& rows = game_content.unit_definitions;
    for (uint32_t row = 0; row < rows.size(); ++row) {
        const UnitDefinition& d = rows[row];
        const bool ordinary = d.kind != unit_kind_none && (d.tags & tags) == tags &&
                              !(d.tags & (unit_tag_enemy | unit_tag_boss)) && !d.own_behaviour &&
                              d.kind != unit_kind_chieftain;
        if (kind != unit_kind_none ? d.kind == kind : ordinary) return row;
    }
    ADD_FAILURE() << "no definition for tags " << tags << " kind " << kind;
    return 0;
}

// Two units of each of the four friendly families, so that every family's
// triggers get their chance, and a totem of every enabled kind behind them;
// then a level with enough enemies to fight back.
void deploy_families_and_every_totem_kind(int32_t level) {
    const uint32_t families[4] = {0x1001, 0x2001, 0x4001, 0x8001};
    // Every card stands in the camp's formation strip with power to spare
    // (the power upgrade at level 100), so the camp's update keeps them all
    // placed for every level start.
    game_state.upgrade_levels[power_upgrade_row] = 100;
    recompute_player_attributes();
    int32_t spot = 0;
    const auto next_spot = [&spot](float& x, float& y) {
        x = 565.0f + 21.0f * float(spot % 8);
        y = 215.0f + 36.0f * float(spot / 8);
        ++spot;
    };
    float x = 0, y = 0;
    for (int i = 0; i < 8; ++i) {
        next_spot(x, y);
        add_placed_card(UnitOrTotem::unit, definition_row(families[i % 4], unit_kind_none), 0, x, y);
    }
    const uint32_t totem_row = definition_row(0, unit_kind_totem);
    for (int32_t kind = 0; kind < int32_t(game_content.totem_definitions.size()); ++kind)
        if (game_content.totem_definitions[size_t(kind)].enabled)
        {
            next_spot(x, y);
            add_placed_card(UnitOrTotem::totem, totem_row, kind, x, y);
        }
    game_state.max_level = std::max(game_state.max_level, level);
    start_level(level);
}

}  // namespace totem_battle_test

using namespace totem_battle_test;

TEST(TotemBattle, AMinuteWithEveryTotemKindStaysFinite) {
    ASSERT_NO_FATAL_FAILURE(start_up_headless_from_archive());

    const GameMode mode_before = game_mode;
    const int64_t id_base = start_reproducible_game(battle_seed());
    deploy_families_and_every_totem_kind(totem_battle_level);
    size_t placed_kinds = 0;
    for (const auto& list : game_state.placed_totems) placed_kinds += list.size() == 1;
    EXPECT_EQ(placed_kinds, 34u);

    // The kinds whose totems showed an activation: the achievement window
    // holds every activation of the last 3 s.
    std::set<int32_t> active_kinds;
    bool finite = true;
    for (int i = 0; i < reproducible_battle_ticks && finite; ++i) {
        battle_tick(reproducible_battle_dt);
        for (const AchievementEvent& activation : game_state.achievement_stats.totem_activations)
            active_kinds.insert(int32_t(activation.subject));
        for (const auto& [id, unit] : game_state.battle_units)
            if (!std::isfinite(unit.health)) {
                ADD_FAILURE() << "unit " << id << " has health " << unit.health << " at tick " << i;
                finite = false;
            }
    }
    std::printf("active-kinds %zu\n", active_kinds.size());
    EXPECT_GE(active_kinds.size(), 15u) << "the totems hardly ever fired";
    std::printf("battle-hash %s\n", simulation_hash(id_base).c_str());

    end_reproducible_game();
    // Later tests of this program build the tables they need on empty ones
    // and expect the mode they found.
    init_definition_tables();
    game_mode = mode_before;
}

TEST(TotemBattle, FreshProcessesFightTheSameMinute) {
    const std::string first = battle_hash_from_fresh_process(4321, "TotemBattle.AMinuteWithEveryTotemKindStaysFinite");
    const std::string again = battle_hash_from_fresh_process(4321, "TotemBattle.AMinuteWithEveryTotemKindStaysFinite");
    ASSERT_EQ(first.size(), 16u);
    EXPECT_EQ(first, again);
}
