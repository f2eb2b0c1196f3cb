// Achievements: the store names, the unlock call's gate and persistence, the
// per-tick progress set, the battle-end checks, the death and spell windows.
#include "progression/achievements.h"

#include <gtest/gtest.h>

#include "battle_fixture.h"
#include "achievement_store.h"
#include "content/trial_definitions.h"
#include "platform/store.h"
#include "state/game_state.h"

namespace {

// Gives each test a battle and an emptied achievement store, with one unit row for each role the
// checks tell apart. Tests spawn by row number: 1 to 4 are the four player families, 5 is a plain
// enemy and 6 a boss. Changing a row's tags changes the outcome of the tables below.
struct Achievements : BattleFixture {
    AchievementStore store;
    void SetUp() override {
        // This override replaces the base version, so the battle setup runs only because it is
        // called here.
        BattleFixture::SetUp();
        store.clear();
        define_unit(1, 1, unit_tag_player_side | unit_tag_fighter);
        define_unit(2, 1, unit_tag_player_side | unit_tag_spellcaster);
        define_unit(3, 1, unit_tag_player_side | unit_tag_creature);
        define_unit(4, 1, unit_tag_player_side | unit_tag_machine_of_war);
        define_unit(5, 1, unit_tag_enemy);
        define_unit(6, 1, unit_tag_enemy | unit_tag_boss);
        // Two milestone rows, so the every-unit achievement has rows to look at.
        game_content.level_unlock_milestones = {{5, 10}, {9, 11}};
    }
    Unit& spawn(uint32_t row) { return spawn_battle_unit(row, 0, 0, 0, 1); }
    // Refers to the live game state, so a test can set the clock or a flag and the next check sees
    // it.
    AchievementBattleStats& stats() { return game_state.achievement_stats; }
};

// The position in the list is the id, and the tables below use these plain numbers: 21 is the
// entry for twenty kills in three seconds. Reordering the names would give an unlock to the wrong
// store entry.
TEST(AchievementNames, EveryIdHasTheStoreName) {
    const char* expected[] = {
        "ACH_WIN_FIRST_BATTLE", "ACH_DEFEAT_LEVEL_10_BOSS", "ACH_REACH_LEVEL_60", "ACH_DEFEAT_GRUB",
        "ACH_DEFEAT_SNAKE", "ACH_PERFORM_FIRST_DARK_REBIRTH", "ACH_PERFORM_10_DARK_REBIRTHS",
        "ACH_PURCHASE_FIRST_BLIGHT_TREE_NODE", "ACH_UNLOCK_EVERY_RECRUITABLE_UNIT",
        "ACH_WIN_WITH_ALL_UNIT_FAMILIES_ALIVE", "ACH_CATCH_10_ENEMIES_IN_BLACK_HOLE", "ACH_KILL_BOSS_WITH_FIREBALL",
        "ACH_DEFEAT_BOSS_WITHOUT_FIREBALLS_OR_SPELLS", "ACH_DEFEAT_BOSS_WITHOUT_ALLIED_DEATH",
        "ACH_WIN_WITH_ONE_ALLIED_UNIT_ALIVE", "ACH_CLEAR_10_DEATHLESS_WARPATH_WAVES", "ACH_KILL_100_BIRDS",
        "ACH_RECRUIT_FIRST_CHIEFTAIN", "ACH_COMPLETE_FIRST_TRIAL", "ACH_COMPLETE_EVERY_TRIAL",
        "ACH_DEFEAT_BOSS_WITHIN_10_SECONDS", "ACH_KILL_20_ENEMIES_IN_3_SECONDS", "ACH_USE_EVERY_SPELL_IN_5_SECONDS",
        "ACH_KILL_10_ENEMIES_WITH_FIREBALLS_IN_5_SECONDS", "ACH_RUPTURE_10_ENEMIES_IN_3_SECONDS",
        "ACH_ACTIVATE_4_TOTEMS_IN_3_SECONDS", "ACH_CLEAR_10_WARPATH_WAVES_IN_2_MINUTES",
        "ACH_REVIVE_3_ALLIES_IN_5_SECONDS",
    };
    // Adding an id without its name stops the build here.
    static_assert(std::size(expected) == achievement_count);
    for (uint32_t id = 0; id < achievement_count; ++id) EXPECT_STREQ(achievement_api_name(id), expected[id]) << id;
    EXPECT_EQ(achievement_api_name(achievement_count), nullptr);
}

TEST_F(Achievements, UnlocksWaitForTheStatisticsAndSurviveARestart) {
    // An unlock asked for before the statistics are ready is dropped, not queued: raising the flag
    // afterwards does not bring it back, and the call has to be made again.
    stats_ready = false;
    unlock_achievement(achievement_first_trial);
    stats_ready = true;
    EXPECT_FALSE(store.achieved(achievement_first_trial));

    unlock_achievement(achievement_first_trial);
    unlock_achievement(achievement_count);  // no such achievement: nothing
    EXPECT_EQ(store.unlocked(), std::vector<uint32_t>{achievement_first_trial});
    // Storing comes before the restart, and a failure stops the test here, since the check after
    // the restart would then tell nothing.
    ASSERT_TRUE(store_store_stats());
    store.restart();
    EXPECT_EQ(store.unlocked(), std::vector<uint32_t>{achievement_first_trial});
}

TEST_F(Achievements, TheProgressSetUnlocksOnTheNextTickOfANormalSessionOnly) {
    // The trial rows need the definitions, which decide which trials are enabled and so how many
    // marks complete the set.
    build_trial_definitions();
    struct Case {
        const char* name;
        void (*set_up)(GameState&);
        std::vector<uint32_t> unlocked;
    };
    // A level counts as won once max_level is past it, so 2 stands for level 1 won and 11 for
    // level 10, while level 60 only has to be reached. The every-unit rows need upgrades 10 and
    // 11, the second numbers of the two milestones in SetUp. Trials 4 and 6 can stay unmarked, but
    // leaving out 7 unlocks nothing. Trial marks alone do not give id 18, the first trial.
    const Case cases[] = {
        {"level 1 won", [](GameState& g) { g.max_level = 2; }, {0}},
        {"level 10 won", [](GameState& g) { g.max_level = 11; }, {0, 1}},
        {"level 60 reached", [](GameState& g) { g.max_level = 60; }, {0, 1, 2}},
        {"level 300 won", [](GameState& g) { g.max_level = 301; }, {0, 1, 2, 3, 4}},
        {"ten rebirths", [](GameState& g) { g.prestige_count = 10; }, {5, 6}},
        {"a tree node", [](GameState& g) { g.prestige_purchases = {{0}, {1}}; }, {7}},
        {"every unit row", [](GameState& g) { g.upgrade_levels[10] = g.upgrade_levels[11] = 1; }, {8}},
        {"one unit row", [](GameState& g) { g.upgrade_levels[10] = 1; }, {}},
        {"a chieftain", [](GameState& g) { g.chieftain.present = true; }, {17}},
        {"every enabled trial", [](GameState& g) { for (int i : {0, 1, 2, 3, 5, 7}) g.trial_marks[i] = true; }, {19}},
        {"one enabled trial short", [](GameState& g) { for (int i : {0, 1, 2, 3, 5}) g.trial_marks[i] = true; }, {}},
    };
    for (const Case& c : cases) {
        for (SessionMode session : {SessionMode::normal, SessionMode::trial, SessionMode::mission}) {
            SCOPED_TRACE(std::string(c.name) + ", session " + std::to_string(int32_t(session)));
            // Both the store and the game state start afresh, or an unlock from one case would
            // show up in the next.
            store.clear();
            init_game_state(game_state);
            game_state.session_mode = session;
            c.set_up(game_state);
            // Changing the state unlocks nothing by itself; it takes the check on the next line.
            EXPECT_TRUE(store.unlocked().empty());
            check_progress_achievements(0.1);
            // The same progress in a trial or mission session must leave the store empty.
            EXPECT_EQ(store.unlocked(), session == SessionMode::normal ? c.unlocked : std::vector<uint32_t>{});
        }
    }
}

TEST_F(Achievements, ClocksAndTheFirstBossSeen) {
    check_progress_achievements(0.5);
    EXPECT_DOUBLE_EQ(stats().battle_time, 0.5);
    EXPECT_EQ(stats().warpath_time, 0);  // only while a warpath runs
    Unit& boss = spawn(6);
    boss.dying = true;  // a dying boss is not seen
    check_progress_achievements(0.5);
    EXPECT_FALSE(stats().boss_seen);
    boss.dying = false;
    check_progress_achievements(0.5);
    EXPECT_TRUE(stats().boss_seen);
    // The clock moves before the units are looked at: this is the third tick of 0.5 s, and the
    // recorded time already includes it.
    EXPECT_DOUBLE_EQ(stats().boss_seen_time, 1.5);
    check_progress_achievements(0.5);
    EXPECT_DOUBLE_EQ(stats().boss_seen_time, 1.5);  // the first sight is kept

    game_state.warpath_active = true;
    check_progress_achievements(2);
    EXPECT_DOUBLE_EQ(stats().warpath_time, 2);
    stats().fireball_used = true;
    stats().enemy_deaths.push_back({1, 0});
    // The warpath clock outlives this reset only while warpath_active is set, so the flag has to
    // be cleared before a reset that should zero it, as is done further down.
    reset_achievement_battle_stats();
    EXPECT_DOUBLE_EQ(stats().warpath_time, 2);  // runs across the warpath's waves
    EXPECT_EQ(stats().battle_time, 0);
    EXPECT_FALSE(stats().fireball_used || stats().boss_seen);
    EXPECT_TRUE(stats().enemy_deaths.empty());
    game_state.warpath_active = false;
    reset_achievement_battle_stats();
    EXPECT_EQ(stats().warpath_time, 0);

    AchievementBattleStats copy;
    // The second number of an event is its subject, which has to survive the copy.
    stats().ruptures.push_back({3, 7});
    copy_achievement_battle_stats(copy, stats());
    ASSERT_EQ(copy.ruptures.size(), 1u);
    EXPECT_EQ(copy.ruptures.front().subject, 7);
}

TEST_F(Achievements, BossKillWithinTenSecondsOfSight) {
    // The boss is seen at 0.5 s, so a kill at 10.5 s is exactly ten seconds later and still
    // counts, while 10.51 s is too late. Both 0.5 and 10.5 are exact in binary, so rounding cannot
    // tip the comparison.
    for (double killed_at : {10.5, 10.51}) {
        SCOPED_TRACE(killed_at);
        store.clear();
        reset_achievement_battle_stats();
        Unit& boss = spawn(6);
        check_progress_achievements(0.5);  // seen at 0.5 s
        stats().battle_time = killed_at;
        on_unit_death_achievements(boss, false);
        EXPECT_EQ(store.achieved(achievement_boss_within_10_seconds), killed_at == 10.5);
        EXPECT_FALSE(store.achieved(achievement_boss_by_fireball));
    }
    // Killed by the player's fireball.
    store.clear();
    // The fireball achievement depends on the flag passed in, not on the time since the boss was
    // seen.
    on_unit_death_achievements(spawn(6), true);
    EXPECT_TRUE(store.achieved(achievement_boss_by_fireball));
}

TEST_F(Achievements, DeathWindows) {
    // Twenty enemy deaths, the first and last exactly 3 s apart: all count.
    // With the last 0.01 s later the first has left the window.
    for (double last : {3.0, 3.01}) {
        SCOPED_TRACE(last);
        store.clear();
        reset_achievement_battle_stats();
        // One unit stands for all twenty, as each call is logged as a death of its own.
        Unit& enemy = spawn(5);
        // Nineteen deaths from 0 to 1.8 s; the twentieth follows at the time under test.
        for (int i = 0; i < 19; ++i) {
            stats().battle_time = i * 0.1;
            on_unit_death_achievements(enemy, false);
        }
        stats().battle_time = last;
        on_unit_death_achievements(enemy, false);
        EXPECT_EQ(store.unlocked(), last == 3.0 ? std::vector<uint32_t>{21} : std::vector<uint32_t>{});
    }

    // Ten fireball kills within 5 s.
    store.clear();
    reset_achievement_battle_stats();
    Unit& enemy = spawn(5);
    // Kills fall at 0, 0.5 and so on up to 4.5 s. The check before each one shows that nine are
    // not enough.
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(store.achieved(achievement_10_fireball_kills_in_5_seconds));
        stats().battle_time = i * 0.5;
        on_unit_death_achievements(enemy, true);
    }
    EXPECT_TRUE(store.achieved(achievement_10_fireball_kills_in_5_seconds));

    // An allied fighter's death marks the battle; a totem's does not, and
    // neither counts as an enemy death.
    reset_achievement_battle_stats();
    Unit& totem = spawn(1);
    // Row 1 carries the tags of an allied fighter, so the kind alone keeps this death from marking
    // the battle.
    totem.kind = UnitOrTotem::totem;
    on_unit_death_achievements(totem, false);
    EXPECT_FALSE(stats().allied_death);
    on_unit_death_achievements(spawn(1), false);
    EXPECT_TRUE(stats().allied_death);
    EXPECT_TRUE(stats().enemy_deaths.empty());
}

TEST_F(Achievements, EverySpellWithinFiveSeconds) {
    struct Case {
        const char* name;
        // Slots 0 to 2 are the spells that make up the set. The limit includes its end: casts at
        // 0, 2 and 5 s count, but with the last at 5.01 s the first is too old.
        std::vector<std::pair<double, int32_t>> casts;  // time, slot
        bool unlocked;
    };
    const Case cases[] = {
        {"one spell three times", {{0, 1}, {1, 1}, {2, 1}}, false},
        {"all three within 5 s", {{0, 0}, {2, 1}, {5, 2}}, true},
        {"the first too old", {{0, 0}, {2, 1}, {5.01, 2}}, false},
        {"slot 3 is no spell", {{0, 0}, {1, 1}, {2, 3}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.clear();
        reset_achievement_battle_stats();
        for (auto [time, slot] : c.casts) {
            // The clock is set first because the event takes its time from it.
            stats().battle_time = time;
            log_achievement_event(slot);
        }
        // Casts that do not complete the set still mark the battle as one with spells, which the
        // battle-end check looks at.
        EXPECT_TRUE(stats().spell_used);
        EXPECT_EQ(store.achieved(achievement_every_spell_in_5_seconds), c.unlocked);
    }
}

TEST_F(Achievements, BattleEnd) {
    struct Case {
        const char* name;
        int32_t level;
        std::vector<uint32_t> living;  // unit rows alive at the end
        bool fireball, spell, allied_death, won;
        std::vector<uint32_t> unlocked;
    };
    // Levels 60 and 100 count as boss battles by their number alone, with no boss on the field,
    // and 61 does not. A fireball or spell costs only id 12, an allied death only id 13. The four
    // families need no special level, and living enemies do not disturb them. A lone ally earns id
    // 14 at level 101 but not at 100, and enemies beside it are not counted as allies.
    const Case cases[] = {
        {"level 60, no fireball or spell", 60, {1}, false, false, false, true, {12, 13}},
        {"level 61 never", 61, {1}, false, false, false, true, {}},
        {"level 60 with a fireball", 60, {1}, true, false, false, true, {13}},
        {"level 60 with a spell and a death", 60, {1}, false, true, true, true, {}},
        {"lost", 60, {1}, false, false, false, false, {}},
        {"four families", 7, {1, 2, 3, 4, 5}, true, false, false, true, {9}},
        {"one ally above level 100", 101, {1, 5, 6}, true, false, false, true, {14}},
        {"one ally at level 100", 100, {1}, true, true, false, true, {13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.clear();
        // The bodies have to leave the battle world while their units still exist; clearing the
        // list first would lose the means to remove them.
        for (auto& [id, unit] : game_state.battle_units) destroy_unit_body(game_state.battle_world, unit);
        game_state.battle_units.clear();
        reset_achievement_battle_stats();
        game_state.current_level = c.level;
        for (uint32_t row : c.living) spawn(row);
        // Were this unit counted, the lone-ally case would have two allies and fail.
        spawn(2).alive = false;  // the dead do not count
        // Set after the reset above, which would clear them.
        stats().fireball_used = c.fireball;
        stats().spell_used = c.spell;
        stats().allied_death = c.allied_death;
        check_battle_end_achievements(c.won);
        EXPECT_EQ(store.unlocked(), c.unlocked);
    }
}

}  // namespace
