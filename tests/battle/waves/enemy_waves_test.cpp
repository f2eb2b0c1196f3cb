/*
 * Checks how a level number becomes enemies: a budget and caps per type give a list of definition
 * numbers, the level picks the kind of wave, a seed picks the formation, and spawning turns the
 * result into placed units and a gold value. Budget, caps and wave kinds are tested without a
 * fixture; the rest needs the unit definitions and a known spawn multiplier. Random choices come
 * from a seed that is passed along or built from the level, so results can be repeated exactly.
 * Spawning adds to the units already in game_state, so a test that spawns several waves clears
 * them in between.
 */
#include "battle/waves/enemy_waves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "battle/units/status_effects.h"
#include "battle_fixture.h"
#include "platform/random.h"

namespace {

struct EnemyWaves : BattleFixture {
    // The base set-up runs first, so the definitions and the multiplier are written onto the state
    // it has prepared.
    void SetUp() override {
        BattleFixture::SetUp();
        build_unit_definitions();
        set_multiplier(1);
    }
    // Writes the final attribute value directly, so a later recalculation of the player's
    // attributes would replace it.
    static void set_multiplier(double m) { game_state.player_attributes[attribute_spawn_unit_multiplier].value = m; }
    // Bodies are destroyed before the map is cleared, because the units hold the handles.
    // Otherwise the bodies would stay in the world, which lives on.
    static void clear_units() {
        for (auto& [id, unit] : game_state.battle_units) destroy_unit_body(game_state.battle_world, unit);
        game_state.battle_units.clear();
    }
    // Lists definitions in id order, which is the order of spawning.
    static std::vector<int32_t> spawned_definitions() {
        std::vector<int32_t> out;
        for (auto& [id, unit] : game_state.battle_units) out.push_back(int32_t(unit.definition));
        return out;
    }
};

int32_t count_of(const WaveList& list, int32_t definition) {
    return int32_t(std::count(list.begin(), list.end(), definition));
}

TEST(WaveBudget, FollowsTheLevelCurveWithinItsBounds) {
    struct Case {
        int32_t level;
        double budget, tolerance;
    };
    // The rows fit 10 x (level / 10)^1.7, held between 2 and 10000. Level 26 gives 10 x 2.6^1.7 =
    // 50.75. Level 1 would give 0.2 and is raised to 2, and 582 is the first level to pass the
    // top, at about 10009.
    for (Case c : {Case{1, 2.0, 1e-12}, {4, 2.106, 0.001}, {5, 3.078, 0.001}, {10, 10.0, 1e-9},
                   {26, 50.75, 0.01}, {100, 501.19, 0.01}, {581, 9979.3, 0.1}, {582, 10000, 1e-9},
                   {5000, 10000, 1e-9}, {0, 2.0, 1e-12}})
        EXPECT_NEAR(wave_budget(c.level), c.budget, c.tolerance) << "level " << c.level;
}

TEST(WaveBudget, CapsCountsByLevelStep) {
    const EnemyWaveRow& knight = enemy_wave_table[2];
    // Guards the row index: the counts below are for definition 16 and mean nothing if the table
    // is reordered.
    ASSERT_EQ(knight.definition, 16);
    // The cap opens with one knight at level 26 and grows by one every two levels: (30 - 26) / 2 +
    // 1 = 3.
    for (auto [level, count] : {std::pair{25, 0}, {26, 1}, {27, 1}, {28, 2}, {30, 3}})
        EXPECT_EQ(wave_max_count(knight, level), count) << "level " << level;
    EXPECT_EQ(wave_max_count(enemy_wave_table[0], 1), 300);
    EXPECT_EQ(wave_cost(16), 10);
    EXPECT_EQ(wave_cost(99), 1);  // not a wave type
}

TEST_F(EnemyWaves, LevelFourComposesTwoPeasantsAndAPartialReplacementLeavesOne) {
    WaveList list;
    // Level 4 has a budget of 2.106, enough for two peasants at 1 each but not for an archer at 3.
    compose_wave(list, 4);
    ASSERT_EQ(list, (WaveList{13, 13}));

    // A seed whose first draw is at least 50/51 takes half of two peasants
    // away; an archer costs 3, so nothing comes back.
    uint32_t seed = 1;
    for (;; ++seed) {
        // The draw advances the seed it is given, so each candidate is tried on a copy. The
        // untouched seed then repeats that first draw inside replace_part_of_types.
        uint32_t probe = seed;
        if (seeded_random_unit(probe) >= 50.0 / 51.0) break;
    }
    replace_part_of_types(list, 4, seed);
    EXPECT_EQ(list, (WaveList{13}));
}

TEST_F(EnemyWaves, KnightsJoinFromLevelTwentySix) {
    for (auto [level, knights] : {std::pair{25, 0}, {26, 1}, {27, 1}, {28, 2}}) {
        WaveList list;
        compose_wave(list, level);
        EXPECT_EQ(count_of(list, 16), knights) << "level " << level;
        // The lambda adds up the cost of the list. At level 26 the budget is 50.75, so the total
        // must reach 49.75, which in whole numbers means 50.
        EXPECT_LE(wave_budget(level) - 1, [&] { int32_t c = 0; for (int32_t d : list) c += wave_cost(d); return c; }())
            << "the budget is spent down to less than one peasant, level " << level;
    }
}

TEST_F(EnemyWaves, CompositionStepsKeepBudgetsAndCaps) {
    // One seed runs through the whole test, so a call added or moved changes the draws of the
    // later steps. The checks therefore hold for whichever type is drawn.
    uint32_t seed = 12345;
    WaveList list(30, 13);
    make_single_type_wave(list, 30, seed);  // budget 30
    ASSERT_FALSE(list.empty());
    int32_t d = list[0];
    EXPECT_EQ(count_of(list, d), int32_t(list.size()));
    EXPECT_LE(int32_t(list.size()) * wave_cost(d), 30);
    // Turns the drawn definition into its table row: 16 is row 2, 14 is row 1 and anything else is
    // taken as row 0.
    EXPECT_LE(int32_t(list.size()), wave_max_count(enemy_wave_table[d == 16 ? 2 : d == 14 ? 1 : 0], 30));

    WaveList one_type(10, 14);
    replace_one_type(one_type, 30, seed);  // fewer than two types: no change
    EXPECT_EQ(one_type, WaveList(10, 14));

    WaveList mixed{13, 14, 13, 16, 13};
    // Removal starts at the front and keeps the order of the rest: the first two 13s go and the
    // last one stays.
    remove_wave_entries(mixed, 13, 2);
    EXPECT_EQ(mixed, (WaveList{14, 16, 13}));

    WaveList refill;
    // Spends 40 on types other than 13 at level 30. That would pay for four knights at 10 each,
    // but their cap at this level is 3.
    refill_wave(refill, 40, 13, 30, seed);
    EXPECT_EQ(count_of(refill, 13), 0);
    EXPECT_LE(count_of(refill, 16), wave_max_count(enemy_wave_table[2], 30));

    set_multiplier(3);
    WaveList tripled{13, 14};
    multiply_wave(tripled);
    EXPECT_EQ(tripled, (WaveList{13, 13, 13, 14, 14, 14}));
    // 200 entries times 3 would be 600, so the list is cut at wave_limit.
    WaveList full(200, 13);
    multiply_wave(full);
    EXPECT_EQ(full.size(), wave_limit);
}

// The rules overlap and the order decides. 100 is also a multiple of 20 and of 10, yet the boss
// wins; 20 and 40 are rings before they are columns. Bosses end at 400, so 500 is a ring again.
TEST(WaveKinds, FallOnTheirLevels) {
    for (int32_t l : {1, 2, 3}) EXPECT_EQ(wave_kind_for_level(l), wave_fixed) << l;
    for (int32_t l : {100, 200, 300, 400}) EXPECT_EQ(wave_kind_for_level(l), wave_boss) << l;
    for (int32_t l : {20, 40, 60, 80, 120, 500}) EXPECT_EQ(wave_kind_for_level(l), wave_ring) << l;
    for (int32_t l : {10, 30, 50, 70, 90, 110, 410}) EXPECT_EQ(wave_kind_for_level(l), wave_column) << l;
    for (int32_t l : {4, 9, 11, 21, 99, 101, 199, 399, 401, 581}) EXPECT_EQ(wave_kind_for_level(l), wave_composed) << l;
}

TEST_F(EnemyWaves, TheFormationRollIsTheFirstDrawOnEveryLevel) {
    int32_t seen[formation_type_count] = {};
    for (int32_t level = 1; level <= 420; ++level) {
        // Independently: level x 31, four raw steps, then the first roll.
        uint32_t s = uint32_t(level) * 31u;
        // A raw step seeds a fresh generator with rng_step(s) and takes its first output as the
        // new state.
        for (int i = 0; i < 4; ++i) s = uint32_t(std::mt19937(rng_step(s))());
        double r = double(uint32_t(std::mt19937(rng_step(s))())) / 4294967295.0;
        // A draw of exactly 1 would give 101, so the roll is held at 100. The bands below are then
        // 40, 20, 10, 10 and 20 in a hundred.
        int32_t roll = std::min(int32_t(r * 100 + 1), 100);
        const FormationType type = roll <= 40   ? formation_ranks
                                   : roll <= 60 ? formation_shuffled_rows
                                   : roll <= 70 ? formation_columns
                                   : roll <= 80 ? formation_block
                                                : formation_wedge;
        WavePlan plan = plan_level_wave(level, 1.0);
        ASSERT_EQ(plan.formation_type, type) << "level " << level;
        ++seen[type];
    }
    // Each formation type must turn up somewhere in the 420 levels, or its band above would have
    // gone untested.
    for (int32_t n : seen) EXPECT_GT(n, 0);
}

TEST_F(EnemyWaves, OneLevelAlwaysGivesTheSameListAndFormation) {
    for (int32_t level : {3, 7, 26, 45, 99, 157, 399, 657}) {
        WavePlan a = plan_level_wave(level, 1.0);
        WavePlan b = plan_level_wave(level, 1.0);
        EXPECT_EQ(a.list, b.list);
        EXPECT_EQ(a.seed, b.seed);
        std::vector<std::array<float, 3>> placed[2];
        for (auto& out : placed) {
            // Without this the second pass would also list the units of the first.
            clear_units();
            spawn_level_enemies(level, level, 500, 300, 0, 280, 1.0);
            // The definition is stored as a float so that one array holds the whole row; such
            // small whole numbers stay exact.
            for (auto& [id, u] : game_state.battle_units) out.push_back({float(u.definition), u.x, u.y});
        }
        EXPECT_EQ(placed[0], placed[1]) << "level " << level;
        EXPECT_EQ(placed[0].size(), a.list.size());
    }
}

TEST_F(EnemyWaves, AReinforcementWaveIsThePreviousLevelsWaveCut) {
    for (int32_t level : {100, 200, 300, 400, 57}) {
        WavePlan full = plan_level_wave(level - 1, 1.0);
        for (double fraction : {0.0, 0.06, 0.5, 1.0, 1.5}) {
            WavePlan cut = plan_level_wave(level - 1, fraction);
            // The cut keeps the front of the list and rounds down: 40 entries at 0.06 give 2.4, so
            // 2 stay. Fractions above 1 give the full list.
            size_t keep = size_t(double(full.list.size()) * std::clamp(fraction, 0.0, 1.0));
            EXPECT_EQ(cut.list, WaveList(full.list.begin(), full.list.begin() + long(keep)))
                << "level " << level << " fraction " << fraction;
        }
    }
}

TEST_F(EnemyWaves, ABossCallsEachReinforcementStageOnce) {
    game_state.current_level = 100;
    spawn_level_enemies(100, 100, 500, 300, 0, 280, 1.0);
    ASSERT_EQ(game_state.battle_units.size(), 1u);
    EXPECT_EQ(game_state.wave_gold_value, 1000);
    // This reference is used across later spawns, so battle_units must not move its units when one
    // is added.
    Unit& boss = game_state.battle_units.begin()->second;
    EXPECT_EQ(boss.definition, 26u);

    double f = boss_scaling_for_level(100).reinforcement_factor;
    // Builds the boss plus the level 99 wave cut to each fraction. Both sides are sorted because
    // the order of spawning is not under test.
    auto expected = [&](std::initializer_list<double> fractions) {
        std::vector<int32_t> out{26};
        for (double fr : fractions) {
            WaveList l = plan_level_wave(99, fr).list;
            out.insert(out.end(), l.begin(), l.end());
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    // A single call has to catch up on both stages that the fall to 40 percent has passed.
    boss.health = boss.attributes[attribute_health].value * 0.4;  // stages 0 and 1
    boss_stage_reinforcements(boss);
    EXPECT_EQ(boss.reinforcement_stage, 2);
    std::vector<int32_t> got = spawned_definitions();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected({f * 0.06, f * 0.12}));
    EXPECT_GT(got.size(), 1u) << "the stages call some units";

    boss_stage_reinforcements(boss);  // same stage: nothing new
    boss.health = boss.attributes[attribute_health].value * 0.9;  // healed: no stage again
    boss_stage_reinforcements(boss);
    EXPECT_EQ(game_state.battle_units.size(), got.size());

    boss.health = 1;
    boss_stage_reinforcements(boss);
    EXPECT_EQ(boss.reinforcement_stage, 3);
    got = spawned_definitions();
    std::sort(got.begin(), got.end());
    // The last stage calls two waves of f x 0.15, so four cuts are expected although the stage
    // counter ends at 3.
    EXPECT_EQ(got, expected({f * 0.06, f * 0.12, f * 0.15, f * 0.15}));
}

TEST_F(EnemyWaves, RingsColumnsAndBossesSpawnTheirUnits) {
    // Summoning ring: five wizards a hundred pixels around one point, hidden
    // until the arrival sequence ends.
    spawn_level_enemies(40, 40, 500, 300, 0, 280, 1.0);
    ASSERT_EQ(game_state.battle_units.size(), 5u);
    for (auto& [id, u] : game_state.battle_units) {
        EXPECT_EQ(u.definition, 18u);
        EXPECT_TRUE(u.arrival_marked);
        EXPECT_FALSE(u.visible);
        EXPECT_NEAR(std::hypot(u.x - game_state.arrival.x, u.y - game_state.arrival.y), 100, 0.01);
    }
    EXPECT_FLOAT_EQ(game_state.arrival.arrival_countdown, 6.0f);
    // The ring is worth as much gold as ten peasants, not as its five wizards.
    EXPECT_EQ(game_state.wave_gold_value, average_gold_drop(13, 10));

    // Wizard column: one per spawn multiple, 50 px apart.
    clear_units();
    set_multiplier(3);
    spawn_level_enemies(30, 30, 500, 300, 0, 280, 1.0);
    std::vector<float> ys;
    for (auto& [id, u] : game_state.battle_units) {
        EXPECT_EQ(u.definition, 18u);
        EXPECT_FALSE(u.arrival_marked);
        ys.push_back(u.y);
    }
    ASSERT_EQ(ys.size(), 3u);
    // Units are read in id order, so positive gaps also show that the column is spawned towards
    // larger y.
    EXPECT_FLOAT_EQ(ys[1] - ys[0], 50);
    EXPECT_FLOAT_EQ(ys[2] - ys[1], 50);
    EXPECT_EQ(game_state.wave_gold_value, 300);

    clear_units();
    set_multiplier(1);
    for (auto [level, definition] : {std::pair{200, 54u}, {300, 38u}, {400, 55u}}) {
        spawn_level_enemies(level, level, 500, 300, 0, 280, 1.0);
        ASSERT_EQ(game_state.battle_units.size(), 1u);
        EXPECT_EQ(game_state.battle_units.begin()->second.definition, definition);
        clear_units();
    }
}

TEST_F(EnemyWaves, ComposedWavesPayTwoThirdsOfTheirGold) {
    spawn_level_enemies(3, 3, 500, 300, 0, 280, 1.0);
    // Level 3 is a fixed wave and pays in full, for two peasants and one archer.
    EXPECT_EQ(game_state.wave_gold_value, average_gold_drop(13, 2) + average_gold_drop(14, 1));
    clear_units();
    WavePlan plan = plan_level_wave(47, 1.0);
    int32_t sum = 0;
    for (int32_t d : plan.list) sum += average_gold_drop(d, 1);
    spawn_level_enemies(47, 47, 500, 300, 0, 280, 1.0);
    // Whole-number division drops the remainder before the 1 is added: a sum of 100 pays 66 + 1 =
    // 67. An empty wave therefore still pays 1, as checked below.
    EXPECT_EQ(game_state.wave_gold_value, 2 * sum / 3 + 1);
    clear_units();
    spawn_level_enemies(47, 47, 500, 300, 0, 280, 0.0);
    EXPECT_TRUE(game_state.battle_units.empty());
    EXPECT_EQ(game_state.wave_gold_value, 1);
}

TEST_F(EnemyWaves, FormationRowsPartitionTheWaveWithinTheWidth) {
    WaveList wave = plan_level_wave(157, 1.0).list;
    ASSERT_GT(wave.size(), 20u);
    for (FormationType type : {formation_ranks, formation_shuffled_rows, formation_columns, formation_block, formation_wedge}) {
        // build_formation_rows reorders the list it is given, so each type starts from a fresh
        // copy and the same seed.
        WaveList list = wave;
        uint32_t seed = 777;
        const float width = 200;
        std::vector<FormationRow> rows = build_formation_rows(list, width, type, seed);
        WaveList a = list, b = wave;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << "type " << type << " only reorders";
        int64_t next = 0;
        for (const FormationRow& row : rows) {
            // Each row starts where the last one ended, so no entry is skipped or placed twice;
            // the total is checked after the loop.
            EXPECT_EQ(row.first, next);
            EXPECT_GT(row.count, 0);
            float w = 0;
            for (int64_t i = row.first; i < row.first + row.count; ++i)
                w += game_content.unit_definitions[size_t(list[size_t(i)])].body_radius * 40;
            // A unit is body_radius x 40 pixels wide, its diameter at 20 pixels to the metre. One
            // that is wider than the limit still gets a row to itself.
            EXPECT_TRUE(row.count == 1 || w <= width) << "type " << type;
            // A row may shift only as far as its free space allows: 120 pixels of units in a width
            // of 200 leave 40 to either side.
            EXPECT_LE(std::abs(row.offset), std::max(0.0f, width / 2 - w / 2) + 1e-3f);
            next += row.count;
        }
        EXPECT_EQ(next, int64_t(list.size()));
        // These two types also promise an order, with formation_position never falling from front
        // to end of the list.
        if (type == formation_ranks || type == formation_wedge) {
            for (size_t i = 1; i < list.size(); ++i) {
                EXPECT_LE(game_content.unit_definitions[size_t(list[i - 1])].formation_position,
                          game_content.unit_definitions[size_t(list[i])].formation_position);
            }
        }

        float chosen = choose_formation_width(wave, type, 777, 280);
        EXPECT_GE(chosen, 1.0f);
        EXPECT_LE(chosen, 280.0f);
        EXPECT_GT(formation_depth(wave, chosen, type, 777), 0.0f);
    }
}

TEST_F(EnemyWaves, AFormationFacesBackAlongItsAngle) {
    WaveList list(6, 13);
    std::vector<int64_t> ids = spawn_formation(list, 5, 60, 100, 200, 0, formation_shuffled_rows, 42);
    ASSERT_EQ(ids.size(), 6u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    float radius = game_content.unit_definitions[13].body_radius * 20;
    for (int64_t id : ids) {
        const Unit& u = game_state.battle_units.at(id);
        // The formation was given angle 0, so its units look the opposite way, at pi.
        EXPECT_NEAR(u.angle, std::numbers::pi, 1e-5);
        EXPECT_EQ(u.group, 5);
        EXPECT_GE(u.x, 100 - 1e-3);  // rows stack towards +x from the anchor
        // A width of 60 centred on y 200 reaches 30 pixels to either side, with one body radius of
        // leeway.
        EXPECT_LE(std::abs(u.y - 200), 30 + radius);
    }
}

}  // namespace
