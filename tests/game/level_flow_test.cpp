/*
 * Checks how levels start, end and follow one another: the terrain a level gets, what a win or a
 * loss sets in motion, how the warpath moves from wave to wave, and how units leave at the end.
 * Most tests call start_level, arrange the units or fields that matter, then call finish_level or
 * check_level_cleared and read the global game state. A level change is either immediate or left
 * to level_change_timer and level_change_delta, which battle_tick then carries out. The settings
 * and mode flags are global and are reset in TearDown.
 */
#include "game/level_flow.h"

#include <gtest/gtest.h>

#include <climits>

#include "achievement_store.h"
#include "abilities/chests.h"
#include "battle_fixture.h"
#include "game/game_update.h"
#include "platform/app.h"
#include "platform/settings.h"
#include "state/run_mode.h"

namespace {

// A session's three worlds and a terrain whose fields are centred at y 270;
// the content tables hold only the rows a test writes.
struct LevelFlow : BattleFixture {
    void SetUp() override {
        BattleFixture::SetUp();
        b2WorldDef def = b2DefaultWorldDef();
        def.gravity = {0, 0};
        game_state.camp_world = b2CreateWorld(&def);
        game_state.coin_world = b2CreateWorld(&def);
        TiledMap& map = game_content.terrain_maps["om-terrain-wastelands"];
        map.height = 18;
        map.tileheight = 30;
        headless_mode = true;
        define_unit(1, unit_kind_orc_warrior, unit_tag_player_side);
        define_unit(2, unit_kind_peasant, unit_tag_enemy);
        game_state.ui.hud_view = hud_view_first_vendor;
        game_state.warband_deployed = true;
    }
    void TearDown() override {
        b2DestroyWorld(game_state.camp_world);
        b2DestroyWorld(game_state.coin_world);
        game_content.terrain_maps.clear();
        // Settings outlive the game state of a single test, so this one is switched off for
        // whatever runs next.
        settings_options.go_back_one_level_when_losing_to_a_boss = 0;
        battle_suite_active = false;
        headless_mode = false;
        BattleFixture::TearDown();
    }
};

// Zones are 20 levels long and the three terrains repeat: levels 1 to 20 are the first zone, 21
// and 41 open the second and third, and 61 wraps round to the first terrain.
TEST_F(LevelFlow, TerrainChangesEveryTwentyLevelsAndMissionsShiftItSafely) {
    game_state.current_level = 20;
    start_level(20);
    EXPECT_EQ(game_state.terrain_key, "om-terrain-wastelands");
    start_level(21);
    EXPECT_EQ(game_state.terrain_key, "om-terrain-springlands");
    EXPECT_EQ(game_state.battlefield_x, 0);  // the new zone's strip starts at 0
    start_level(41);
    EXPECT_EQ(game_state.terrain_key, "om-terrain-frostlands");
    start_level(60);
    start_level(61);
    EXPECT_EQ(game_state.terrain_key, "om-terrain-wastelands");

    // Missions: (zone mod 3 + seed + 7384502) reduced into 0..2, without
    // overflow at the top of the seed range (this runs under UBSan too).
    game_state.session_mode = SessionMode::mission;
    struct Case {
        int32_t seed, level, index;
    } cases[] = {{INT_MAX, 1, 0}, {INT_MAX, 21, 1}, {-7384600, 1, 1}, {INT_MIN, 1, 0}, {0, 1, 2}};
    // For seed 0 at level 1 the sum is 0 + 0 + 7384502, which leaves 2. For seed -7384600 it is
    // -98, and the remainder must be brought up to 1 instead of staying negative.
    for (const Case& c : cases) {
        game_state.session_seed = c.seed;
        EXPECT_EQ(terrain_index_for_level(c.level), c.index) << c.seed << " " << c.level;
    }
}

// Level 30 counts as a boss level and 31 does not. With the setting on, losing the boss level
// waits 2 s and steps back one level, while losing the other restarts it inside finish_level, with
// no timer.
TEST_F(LevelFlow, LosingABossLevelStepsBackOnlyWithTheSetting) {
    settings_options.go_back_one_level_when_losing_to_a_boss = 1;
    game_state.max_level = 40;
    start_level(30);
    finish_level(false, 0);
    EXPECT_EQ(game_state.level_change_timer, 2.0f);
    EXPECT_EQ(game_state.level_change_delta, -1);
    EXPECT_EQ(game_state.losses_in_row, 1);
    battle_suite_active = true;  // the empty field would end the level again
    // 119 ticks are about 1.98 s, just short of the 2 s wait. The next three carry it to about
    // 2.03 s, so rounding in the timer cannot decide the result.
    for (int i = 0; i < 119; ++i) battle_tick(1.0 / 60);
    EXPECT_EQ(game_state.current_level, 30);
    for (int i = 0; i < 3; ++i) battle_tick(1.0 / 60);
    EXPECT_EQ(game_state.current_level, 29);

    battle_suite_active = false;
    start_level(31);
    const int32_t starts = game_state.level_start_count;
    finish_level(false, 0);
    EXPECT_EQ(game_state.current_level, 31);
    EXPECT_EQ(game_state.level_start_count, starts + 1);  // fought again at once
    EXPECT_EQ(game_state.level_change_timer, 0);
}

// Level 5 is a first win only while max_level is still 5. With max_level 6 it has been won before:
// no chest, and a wait of 2 s instead of 3.4. A double chance of 1 gives two chests of the full 40
// gold, not two halves.
TEST_F(LevelFlow, TheFirstWinPaysTheWaveGoldAsChests) {
    struct Case {
        int32_t max_level;
        double double_chance;
        size_t chests;
        float change_timer;
    } cases[] = {{5, 0.0, 1, 3.4f}, {5, 1.0, 2, 3.4f}, {6, 1.0, 0, 2.0f}};
    for (const Case& c : cases) {
        game_state.max_level = c.max_level;
        start_level(5);
        // Set up after start_level, so that chests from the previous row and whatever starting the
        // level did to the wave gold do not count.
        game_state.chests.clear();
        game_state.wave_gold_value = 40;
        game_state.player_attributes[attribute_double_chest_chance].value = c.double_chance;
        finish_level(true, 1);
        ASSERT_EQ(game_state.chests.size(), c.chests) << c.max_level << " " << c.double_chance;
        for (const Chest& chest : game_state.chests) EXPECT_EQ(chest.gold, 40);
        EXPECT_EQ(game_state.max_level, 6);
        EXPECT_FLOAT_EQ(game_state.level_change_timer, c.change_timer);
        EXPECT_EQ(game_state.level_change_delta, 1);
        game_state.level_change_timer = 0;
    }
}

TEST_F(LevelFlow, AWarpathWaveIsNotClearedWhileTheEndDelayRuns) {
    start_level(7);
    for (auto& [id, unit] : game_state.battle_units) unit.alive = false;  // only this ally remains
    spawn_battle_unit(1, 100, 270, 0, 7);
    game_state.warpath_active = true;
    game_state.warpath_start_level = 7;
    game_state.current_level = 8;
    // No enemy is alive, so the delay alone keeps the wave from counting as cleared; the same call
    // succeeds once it is 0.
    game_state.level_end_delay = 0.5f;
    check_level_cleared();
    EXPECT_EQ(game_state.warpath_waves, 0);
    EXPECT_EQ(game_state.current_level, 8);
    game_state.level_end_delay = 0;
    check_level_cleared();
    EXPECT_EQ(game_state.warpath_waves, 1);
    EXPECT_EQ(game_state.current_level, 9);
    EXPECT_EQ(game_state.max_level, 9);
    EXPECT_TRUE(game_state.warpath_active);

    // The allies gone, the warpath ends and its last level is fought on the
    // normal track.
    for (auto& [id, unit] : game_state.battle_units) unit.alive = false;
    check_level_cleared();
    // Losing the last ally does not lower the level: 9 stays current, while the warpath's own
    // start level is cleared.
    EXPECT_FALSE(game_state.warpath_active);
    EXPECT_EQ(game_state.current_level, 9);
    EXPECT_EQ(game_state.warpath_start_level, 0);
}

// The tenth level cleared in one warpath: deathless and within two minutes
// of warpath time are two achievements.
TEST_F(LevelFlow, TheTenthWarpathLevelChecksDeathsAndTime) {
    AchievementStore store;
    struct Case {
        double warpath_time;
        int32_t deaths;
        std::vector<uint32_t> unlocked;
    };
    // Id 15 needs zero ally deaths and id 26 a time of at most 120 s. The limit itself still
    // counts: 120 unlocks 26 and 121 does not. One death costs only id 15.
    for (const Case& c : {Case{121, 0, {15}}, Case{120, 0, {15, 26}}, Case{100, 1, {26}}}) {
        SCOPED_TRACE(c.warpath_time);
        // Emptied for each row, since the comparison is with the full list of unlocked ids.
        store.clear();
        start_level(7);
        for (auto& [id, unit] : game_state.battle_units) unit.alive = false;
        spawn_battle_unit(1, 100, 270, 0, 7);
        game_state.warpath_active = true;
        // Nine waves are already counted, so the single clear below is the tenth.
        game_state.warpath_waves = 9;
        game_state.warpath_ally_deaths = c.deaths;
        game_state.achievement_stats.warpath_time = c.warpath_time;
        game_state.level_end_delay = 0;
        check_level_cleared();
        EXPECT_EQ(game_state.warpath_waves, 10);
        EXPECT_EQ(store.unlocked(), c.unlocked);
    }
}

// Three kinds of unit leave in three ways: an ordinary fighter is set dying with 20 s to leave, a
// hidden unit stops being alive and vanishes almost at once, and a totem fades over half a second.
TEST_F(LevelFlow, RetreatAtLevelEnd) {
    game_content.unit_definitions[3] = game_content.unit_definitions[2];
    game_content.unit_definitions[3].hidden = 1;
    Unit& fighter = spawn_battle_unit(1, 0, 270, 0, 1);
    const int64_t fighter_id = fighter.id;
    const int64_t hidden_id = spawn_battle_unit(3, 50, 270, 0, 1).id;
    Unit& totem = spawn_battle_unit(2, 80, 270, 0, 1);
    // The kind is changed after spawning, so the totem shares its definition with an ordinary
    // enemy and only the kind can set it apart.
    totem.kind = UnitOrTotem::totem;
    const int64_t totem_id = totem.id;
    retreat_units_at_level_end({.won = true, .show_result = true});
    const Unit& f = game_state.battle_units.at(fighter_id);
    EXPECT_TRUE(f.dying);
    EXPECT_EQ(f.despawn_timers.leave, 20.0f);
    const Unit& h = game_state.battle_units.at(hidden_id);
    EXPECT_FALSE(h.alive);
    // The time must be tiny but above 0, as a despawn timer of 0 stands for no timer set.
    EXPECT_GT(h.despawn_timers.fade, 0);
    EXPECT_LT(h.despawn_timers.fade, 1e-6f);  // gone in the next tick
    EXPECT_EQ(game_state.battle_units.at(totem_id).despawn_timers.fade, 0.5f);
}

// A request is held between 1 and max_level: with 12 reached, 40 becomes 12, 0 becomes 1 and 7
// stays. Free choice lifts the upper limit and raises max_level along with the level.
TEST_F(LevelFlow, GoToLevelStaysWithinTheReachedLevels) {
    game_state.max_level = 12;
    for (auto [asked, reached] : {std::pair{40, 12}, {0, 1}, {7, 7}}) {
        go_to_level(asked);
        EXPECT_EQ(game_state.current_level, reached) << asked;
    }
    game_state.free_level_choice = true;
    go_to_level(40);
    EXPECT_EQ(game_state.current_level, 40);
    EXPECT_EQ(game_state.max_level, 40);
}

}  // namespace
