/*
 * Checks the rolling damage statistics: record_battle_damage() adds a credited hit to the current
 * row and to the running totals, while update_battle_statistics() steps through a ring of 20 rows
 * of 0.15 s as battle_time grows and drops a row's damage when its slot comes round again. The
 * tests work on the global game_state, settings and definition tables. Where damage is recorded,
 * an update with the meter on comes first, because that update resets the statistics.
 */
#include "battle/presentation/dps_meter_data.h"

#include <gtest/gtest.h>

#include "content/game_content.h"
#include "platform/settings.h"
#include "state/game_state.h"

namespace {

// The meter setting and the definition tables are global, so TearDown() switches the one off and
// rebuilds the other; otherwise rows changed by add_source() would carry over into later tests.
struct BattleStatisticsTest : testing::Test {
    void SetUp() override {
        init_definition_tables();
        init_game_state(game_state);
        settings_options.show_dps_meter = 1;
    }
    void TearDown() override {
        settings_options.show_dps_meter = 0;
        destroy_game_state(game_state);
        init_definition_tables();
    }
    static BattleStatistics& stats() { return game_state.battle_statistics; }
    // Battle time runs on in ticks of 1/60 s, each followed by the tick's step.
    static void run(double seconds) {
        // Adding 0.5 rounds to the nearest tick, so a product just under a whole number loses
        // none: 2.9 s gives 174 ticks.
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
            game_state.battle_time += 1.0 / 60;
            update_battle_statistics();
        }
    }
    static double all_totals() {
        double sum = stats().player_total;
        for (int side = 0; side < statistics_side_count; ++side) {
            for (double v : stats().totals.by_unit_kind[side]) sum += v;
            for (double v : stats().totals.by_totem_kind[side]) sum += v;
        }
        return sum;
    }
    static void add_source(int64_t id, uint32_t row, int32_t kind, uint32_t tags, UnitOrTotem unit_kind = UnitOrTotem::unit,
                           int32_t variant = 0) {
        UnitDefinition& d = game_content.unit_definitions[row];
        d.kind = kind;
        d.tags = tags;
        Unit& unit = game_state.battle_units[id];
        unit.id = id;
        unit.definition = row;
        unit.kind = unit_kind;
        unit.variant = variant;
    }
};

TEST_F(BattleStatisticsTest, RowsAdvanceEvery015SecondsOfBattleTime) {
    update_battle_statistics();  // the meter came on: reset
    EXPECT_TRUE(stats().active);
    EXPECT_EQ(stats().row_index, 0);
    game_state.battle_time = 0.14;
    update_battle_statistics();
    EXPECT_EQ(stats().row_index, 0);
    game_state.battle_time = 0.16;
    update_battle_statistics();
    EXPECT_EQ(stats().row_index, 1);
    // row_time is the start of the current row, not the time of the update, so the 0.01 s left
    // over counts towards the next row.
    EXPECT_NEAR(stats().row_time, 0.15, 1e-12);
    game_state.battle_time = 2.9;  // 18 rows on in one step
    update_battle_statistics();
    EXPECT_EQ(stats().row_index, 19);
    game_state.battle_time = 3.1;
    update_battle_statistics();
    // The row starting at 3.0 s takes slot 0 again; start_time staying at 0 shows that the ring
    // wrapped and was not reset.
    EXPECT_EQ(stats().row_index, 0);
    EXPECT_EQ(stats().start_time, 0);
}

TEST_F(BattleStatisticsTest, BattleTimeOutsideTheWindowResets) {
    struct Case {
        double row_time, now;
        bool reset;
    } cases[] = {
        {5.0, 4.0, true},    // battle_time went back (a new session)
        {5.0, 8.0, true},    // 3 s past the last row
        {5.0, 7.99, false},
        {5.0, 5.0, false},
    };
    for (const Case& c : cases) {
        stats() = BattleStatistics{};
        stats().active = true;
        stats().start_time = 1.0;
        stats().row_time = c.row_time;
        // The 7 is put in the totals but in no row, so moving on 19 rows at 7.99 takes nothing
        // from it and a change to 0 means a reset.
        stats().totals.by_unit_kind[statistics_player_side][2] = 7;
        game_state.battle_time = c.now;
        update_battle_statistics();
        EXPECT_EQ(stats().start_time, c.reset ? c.now : 1.0) << c.now;
        EXPECT_EQ(stats().totals.by_unit_kind[statistics_player_side][2], c.reset ? 0 : 7) << c.now;
    }
}

TEST_F(BattleStatisticsTest, DamageLeavesTheTotalsAfterThreeSeconds) {
    add_source(5, 1, unit_kind_orc_warrior, unit_tag_player_side);
    update_battle_statistics();
    run(0.5);
    // At 0.5 s the current row is slot 3, begun at 0.45 s. At 3.4 s the ring has come round to
    // slot 2, so the hits still count; slot 3 is reused at 3.45 s, before the last check at 3.6 s.
    record_battle_damage(40, 0, 5, unit_statistics_slot);
    record_battle_damage(2.5, 0, 0, fireball_statistics_slot);
    run(2.9);
    EXPECT_DOUBLE_EQ(stats().totals.by_unit_kind[statistics_player_side][unit_kind_orc_warrior], 40);
    EXPECT_DOUBLE_EQ(stats().player_total, 2.5);
    run(0.2);
    EXPECT_EQ(all_totals(), 0);
    for (const BattleStatisticsRow& row : stats().rows) EXPECT_EQ(row.damage.by_unit_kind[statistics_player_side][unit_kind_orc_warrior], 0);
}

TEST_F(BattleStatisticsTest, MeterOffRecordsNothingAndResetsOnce) {
    add_source(5, 1, unit_kind_orc_warrior, unit_tag_player_side);
    update_battle_statistics();
    record_battle_damage(10, 0, 5, unit_statistics_slot);
    // Switching off takes effect at the next update, which resets once. start_time holds the time
    // of the last reset, so it shows that the update at 2.0 s made no other.
    settings_options.show_dps_meter = 0;
    game_state.battle_time = 1.0;
    update_battle_statistics();
    EXPECT_FALSE(stats().active);
    EXPECT_EQ(stats().start_time, 1.0);
    EXPECT_EQ(all_totals(), 0);
    record_battle_damage(10, 0, 5, unit_statistics_slot);
    record_battle_damage(10, 0, 0, fireball_statistics_slot);
    EXPECT_EQ(all_totals(), 0);
    game_state.battle_time = 2.0;
    update_battle_statistics();  // already off: no second reset
    EXPECT_EQ(stats().start_time, 1.0);
}

TEST_F(BattleStatisticsTest, DamagePerSecondDividesByTheWindow) {
    game_state.battle_time = 10;
    reset_battle_statistics();
    // 5000 is 5 / 0.001: the elapsed time has a floor of 1 ms, which avoids a division by zero.
    EXPECT_DOUBLE_EQ(battle_damage_per_second(5), 5000);  // right after the reset
    game_state.battle_time = 11;
    EXPECT_DOUBLE_EQ(battle_damage_per_second(5), 5);
    // 20 s have passed, but the totals cover 3 s at most, so the divisor stops there: 6 / 3 = 2.
    game_state.battle_time = 30;
    EXPECT_DOUBLE_EQ(battle_damage_per_second(6), 2);
}

TEST_F(BattleStatisticsTest, SourcesAreCreditedBySideAndKind) {
    add_source(1, 1, unit_kind_orc_warrior, unit_tag_player_side);
    add_source(2, 2, unit_kind_golem, unit_tag_enemy | unit_tag_boss);
    add_source(3, 3, unit_kind_totem, unit_tag_player_side | unit_tag_totem, UnitOrTotem::totem, 7);
    add_source(4, 4, unit_kind_totem, unit_tag_player_side | unit_tag_totem, UnitOrTotem::totem, 40);
    add_source(5, 5, unit_kind_none, unit_tag_player_side);
    add_source(6, 6, unit_kind_count, unit_tag_enemy);
    add_source(7, 7, unit_kind_peasant, 0);  // of neither side
    update_battle_statistics();
    // With source id 0 the attacker is credited instead. Totem variant 7 has a column of its own,
    // while variant 40 falls back to the column of its unit kind; a kind outside the valid range
    // credits nothing.
    struct Case {
        int64_t source, attacker;
        double* column;  // null: nothing credited
    } cases[] = {
        {0, 1, &stats().totals.by_unit_kind[statistics_player_side][unit_kind_orc_warrior]},
        {2, 1, &stats().totals.by_unit_kind[statistics_enemy_side][unit_kind_golem]},  // the source id wins
        {3, 0, &stats().totals.by_totem_kind[statistics_player_side][totem_iron_eagle]},
        {4, 0, &stats().totals.by_unit_kind[statistics_player_side][unit_kind_totem]},
        {5, 0, nullptr},
        {6, 0, nullptr},
        {7, 0, nullptr},
        {99, 0, nullptr},  // gone
    };
    for (const Case& c : cases) {
        const double before = all_totals();
        const double column_before = c.column ? *c.column : 0;
        record_battle_damage(3, c.source, c.attacker, unit_statistics_slot);
        // The sum over all columns must rise by the same 3, so a hit credited twice would fail
        // here.
        EXPECT_EQ(all_totals() - before, c.column ? 3 : 0) << c.source << " " << c.attacker;
        if (c.column) {
            EXPECT_EQ(*c.column - column_before, 3) << c.source;
        }
    }
    record_battle_damage(0, 0, 1, unit_statistics_slot);
    record_battle_damage(-4, 0, 1, unit_statistics_slot);
    EXPECT_EQ(all_totals(), 12);
    EXPECT_EQ(stats().rows[0].damage.by_totem_kind[statistics_player_side][totem_iron_eagle], 3);
}

}  // namespace
