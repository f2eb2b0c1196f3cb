// Run records on a real game: what a lost, won or warpath battle does to the
// run and the level, which events carry the cards, when balance points are
// added, and how a unit type's balance is taken apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "autoplay/run_records.h"
#include "content/game_content.h"
#include "headless_game.h"
#include "platform/frame_driver.h"
#include "platform/strings.h"
#include "progression/session_actions.h"
#include "progression/upgrades.h"
#include "state/game_state.h"

namespace {

struct RunRecords : HeadlessGameSuite {
    void SetUp() override {
        updates_per_frame = 1;
        start_reproducible_game(7);
        current_run = RunRecord{};
        game_state.max_level = 40;
    }
    void TearDown() override {
        updates_per_frame = 0;
        current_run = RunRecord{};
        end_reproducible_session();
    }
    // Enters `level` as the level being fought, as the run records' own
    // retreat does.
    static void fight_at(int32_t level) {
        session_actions.go_to_level(level);
        ASSERT_EQ(game_state.current_level, level);
    }
};

const UnitBalance* balance_of_kind(const BalancePoint& point, int32_t kind) {
    for (const UnitBalance& unit : point.units)
        if (game_content.unit_definitions[size_t(unit.definition)].kind == kind) return &unit;
    return nullptr;
}

}  // namespace

TEST_F(RunRecords, ALossRetreatsPastBossLevelsAndStartsFarming) {
    struct Case {
        int32_t fought;
        bool already_farming;
        int32_t retreat_to;
        int32_t target;  // the farming stretch's purchases
        int32_t count;
    } cases[] = {
        {11, false, 9, 1, 0},  // 10 is a boss level: two back
        {2, false, 1, 1, 0},   {1, false, 1, 1, 0},
        {20, false, 19, 8, 0},  // a lost boss level asks for eight purchases
        {21, false, 19, 1, 0},
        {21, true, 19, 8, 3},  // a loss while farming keeps the stretch running
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fought);
        current_run = RunRecord{};
        if (c.already_farming) {
            current_run.farming = true;
            current_run.farming_purchase_target = 8;
            current_run.farming_purchase_count = 3;
        }
        current_run.boss_health = 250;
        current_run.boss_max_health = 900;
        ASSERT_NO_FATAL_FAILURE(fight_at(c.fought));
        record_level_result(false);

        EXPECT_EQ(game_state.current_level, c.retreat_to);
        ASSERT_EQ(current_run.battle_events.size(), 1u);
        const BattleEvent& event = current_run.battle_events[0];
        EXPECT_EQ(event.level, c.retreat_to);
        EXPECT_EQ(event.battle_level, c.fought);
        EXPECT_FALSE(event.player_victory);
        EXPECT_EQ(event.boss_health_before_final_tick, 250);
        EXPECT_EQ(event.boss_max_health_before_final_tick, 900);
        EXPECT_TRUE(current_run.farming);
        EXPECT_TRUE(current_run.farmed_last_battle);
        EXPECT_EQ(current_run.farming_purchase_target, c.target);
        EXPECT_EQ(current_run.farming_purchase_count, c.count);
    }
}

TEST_F(RunRecords, WinsMoveOnUnlessFarmingAndCountTheFarmingStretch) {
    current_run.boss_health = 250;
    ASSERT_NO_FATAL_FAILURE(fight_at(5));
    game_state.battle_time = 100;
    record_level_result(true);  // not farming: the run goes on with level 6
    current_run.farming = true;
    game_state.battle_time = 130;
    record_level_result(true);  // farming: the run stays on the level fought
    game_state.battle_time = 170;
    record_level_result(true);  // the battle before ended while farming: counted

    const auto& events = current_run.battle_events;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].level, 6);
    EXPECT_EQ(events[1].level, 5);
    EXPECT_EQ(events[2].level, 5);
    EXPECT_EQ(events[0].boss_health_before_final_tick, 0);  // a win reports no boss
    EXPECT_EQ(events[2].battles, 3);
    EXPECT_EQ(events[1].farming_battles, 0);
    EXPECT_EQ(events[2].farming_battles, 1);
    EXPECT_EQ(events[2].farming_time, 40);
    EXPECT_EQ(current_run.battles_at_level, 3);  // max_level never moved
    EXPECT_EQ(events[2].historic_gold_text, format_number_short(game_state.run_gold, 2));
    game_state.max_level = 41;
    record_level_result(true);
    EXPECT_EQ(current_run.battles_at_level, 1);
    EXPECT_EQ(current_run.streak_level, 41);
}

TEST_F(RunRecords, EventsCarryTheWarbandOnlyWhenItChanged) {
    ASSERT_FALSE(game_state.warband.empty());  // the starting card
    ASSERT_NO_FATAL_FAILURE(fight_at(3));
    record_level_result(true);
    record_level_result(true);
    current_run.cards_changed = true;
    record_warpath_result(true, 3);
    append_closing_event();  // whatever changed

    const auto& events = current_run.battle_events;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].cards.size(), game_state.warband.size());
    EXPECT_TRUE(events[1].cards.empty());
    EXPECT_EQ(events[2].cards.size(), game_state.warband.size());
    EXPECT_FALSE(current_run.cards_changed);
    EXPECT_EQ(events[3].cards.size(), game_state.warband.size());
    EXPECT_EQ(events[3].battle_level, 0);
    EXPECT_EQ(events[3].level, game_state.current_level);
    EXPECT_FALSE(events[3].player_victory);
}

TEST_F(RunRecords, WarpathResultsNeverRetreat) {
    ASSERT_NO_FATAL_FAILURE(fight_at(12));
    current_run.boss_health = 50;
    record_warpath_result(true, 12);
    record_warpath_result(false, 14);
    record_warpath_result(true, 14);  // farming now: the run stays on 14
    const auto& events = current_run.battle_events;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].level, 13);
    EXPECT_EQ(events[1].level, 14);
    EXPECT_EQ(events[1].boss_health_before_final_tick, 50);
    EXPECT_EQ(events[2].level, 14);
    EXPECT_EQ(current_run.farming_purchase_target, 1);
    EXPECT_EQ(game_state.current_level, 12);
}

TEST_F(RunRecords, NothingIsRecordedOutsideAFastSimulation) {
    updates_per_frame = 0;
    ASSERT_NO_FATAL_FAILURE(fight_at(11));
    record_level_result(false);
    record_warpath_result(false, 11);
    EXPECT_TRUE(current_run.battle_events.empty());
    EXPECT_EQ(current_run.battles, 0);
    EXPECT_EQ(game_state.current_level, 11);
}

TEST_F(RunRecords, BalancePointsFollowTheHighestLevelAndRebirths) {
    record_balance_snapshot(false);
    record_balance_snapshot(false);  // nothing moved
    ASSERT_EQ(current_run.balance_points.size(), 1u);
    record_balance_snapshot(true);  // forced: an equal second point
    ASSERT_EQ(current_run.balance_points.size(), 2u);
    EXPECT_EQ(current_run.balance_points[1].units.size(), current_run.balance_points[0].units.size());
    EXPECT_EQ(current_run.balance_points[1].upgrade_levels, current_run.balance_points[0].upgrade_levels);
    game_state.max_level = 41;
    record_balance_snapshot(false);
    game_state.max_level = 39;
    game_state.prestige_count = 1;  // a rebirth lowers the level but is a new point
    record_balance_snapshot(false);
    ASSERT_EQ(current_run.balance_points.size(), 4u);
    EXPECT_EQ(current_run.balance_points[2].level, 41);
    EXPECT_EQ(current_run.balance_points[3].prestige, 1);

    // Only player-side, listed types up to legendary; each model rebuilds its value.
    const BalancePoint& point = current_run.balance_points[0];
    ASSERT_FALSE(point.units.empty());
    for (const UnitBalance& unit : point.units) {
        const UnitDefinition& d = game_content.unit_definitions[size_t(unit.definition)];
        EXPECT_TRUE(d.tags & unit_tag_player_side);
        EXPECT_TRUE(d.listed);
        EXPECT_LE(d.rarity, rarity_legendary);
        const double values[3] = {unit.damage, unit.health, unit.attack_speed};
        for (size_t i = 0; i < 3; ++i) {
            const AttributeModel& m = unit.models[i];
            double value = (m.base + m.pre) * (1 + m.gain) * m.extra + m.post;
            if (m.round) value = round_half_away_from_zero(value);
            EXPECT_DOUBLE_EQ(value, values[i]) << d.id << " model " << i;
        }
        const bool native = d.kind == unit_kind_catapult || d.kind == unit_kind_troll;
        EXPECT_EQ(unit.native_sustained_damage > 0, native) << d.id;
    }
    const UnitBalance* orc = balance_of_kind(point, unit_kind_orc_warrior);
    const UnitBalance* catapult = balance_of_kind(point, unit_kind_catapult);
    ASSERT_TRUE(orc && catapult);
    EXPECT_TRUE(orc->unlocked);
    EXPECT_FALSE(catapult->unlocked);  // a new game has not earned it
}

TEST(RunRecordModels, NativeStrengthLeavesOutOnlyTheSharedUpgrades) {
    init_attribute_info();
    AttributeTable table{};
    init_attribute_table(table);
    auto set = [&](int32_t kind, double base, std::vector<AttributeContribution> contributions) {
        table[size_t(kind)].base = base;
        table[size_t(kind)].contributions = std::move(contributions);
        evaluate_attribute(table[size_t(kind)], kind);
    };
    set(attribute_damage, 10,
        {{modifier_add_to_base, 5, source_unit_upgrade, 5, 1},     // shared: left out
         {modifier_percent, 0.5, source_unit_upgrade, 11, 1},      // the unit's own row: kept
         {modifier_multiplier, 2, source_card_attribute, 5, 0}});  // row 5 of another source: kept
    set(attribute_health, 100, {{modifier_flat, 40, source_unit_upgrade, 42, 1}});
    set(attribute_attack_speed, 2, {{modifier_percent, 1, source_unit_upgrade, 37, 1}});

    EXPECT_DOUBLE_EQ(native_sustained_damage(table), (10 * 1.5 * 2) * 100 * 2);
    const AttributeModel damage = make_attribute_model(table, attribute_damage);
    EXPECT_EQ(damage.base, 10);
    EXPECT_EQ(damage.pre, 5);
    EXPECT_EQ(damage.gain, 0.5);
    EXPECT_EQ(damage.extra, 2);
    EXPECT_EQ(damage.post, 0);
    const AttributeModel health = make_attribute_model(table, attribute_health);
    EXPECT_EQ(health.post, 40);
    EXPECT_EQ(health.extra, 1);  // no multiplier
}

namespace {

// A logged purchase writes its line only when a level was bought.
TEST_F(RunRecords, ALoggedPurchaseLogsOnlyWhatItBought) {
    double gold = 0, blight = 0;
    upgrade_cost(0, 0, gold, blight);
    game_state.gold = gold;
    ASSERT_TRUE(buy_upgrade_logged(0, "[UPGRADE]", "20.00", "white"));
    EXPECT_EQ(game_state.upgrade_levels[0], 1u);
    ASSERT_EQ(current_run.log.size(), 1u);
    EXPECT_EQ(current_run.log[0].message,
              "[UPGRADE] Bought " + game_content.upgrade_definitions[0].key + " level 1 for 20.00");
    EXPECT_EQ(current_run.log[0].color, "white");

    game_state.gold = 0;  // too little gold: nothing bought, nothing logged
    EXPECT_FALSE(buy_upgrade_logged(1, "[UPGRADE]", "", "white"));
    EXPECT_EQ(current_run.log.size(), 1u);
}

}  // namespace
