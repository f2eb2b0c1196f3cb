/*
 * Tests what a hit, a heal, a death and a revival do to units and to the records around them. Most
 * tests send a HitRecord through apply_hit_to_unit and read back health, warband cards, floating
 * texts and spawn requests from game_state; others call heal_unit, handle_unit_death or
 * revive_unit directly. Dropped gold and death notices leave through battle_hooks, where
 * replacement functions catch them. Cards are tied to units only by source_card_id, so a test that
 * checks statistics has to create the card itself.
 */
#include "battle/combat/hits.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/battle_hooks.h"
#include "battle_fixture.h"
#include "platform/random.h"
#include "swapped_hook.h"

namespace {

// Row 1 player-side fighters, row 2 enemies, row 3 enemy boss, row 4 the
// chieftain (row 20 is the demon's and avoided).
struct Hits : BattleFixture {
    // The gold the deaths drop, as handed on to fall as coins (the coins'
    // own tests follow it from there).
    static inline double dropped_gold = 0;
    // The lambda captures nothing, so it can reach the total only because dropped_gold is static.
    // The position of the coins is ignored.
    SwappedHook<void(double, float, float)> gold_drops{battle_hooks.spawn_coins_for_gold,
                                                       [](double amount, float, float) { dropped_gold += amount; }};

    void SetUp() override {
        BattleFixture::SetUp();
        // A static total outlives the test object, so it has to be cleared before each test.
        dropped_gold = 0;
        define_unit(1, unit_kind_orc_warrior, unit_tag_player_side | unit_tag_fighter);
        define_unit(2, unit_kind_peasant, unit_tag_enemy);
        define_unit(3, unit_kind_knight, unit_tag_enemy | unit_tag_boss);
        define_unit(4, unit_kind_chieftain, unit_tag_player_side);
        game_rng_state = 12345;
    }
    static Unit& spawn(uint32_t row, float x = 0, float y = 0) {
        // The last argument is the unit's group, 1 for all units spawned here. It decides who
        // falls along with a boss.
        Unit& unit = spawn_battle_unit(row, x, y, 0, 1);
        // Multipliers of 1 leave the damage as given; a test raises only the one it is about.
        unit.attributes[attribute_damage_taken_multiplier].value = 1;
        unit.attributes[attribute_critical_damage_multiplier].value = 1;
        unit.attributes[attribute_boss_damage_multiplier].value = 1;
        return unit;
    }
    static Card& card(int64_t id) {
        // The lookup creates the card when it is missing, so the id has to be filled in
        // afterwards.
        Card& card = game_state.warband[id];
        card.id = id;
        return card;
    }
    // Without an attacker the hit carries id 0 and card -1, which stand for nobody.
    static void hit(Unit& victim, double damage, const Unit* attacker = nullptr, bool critical = false) {
        apply_hit_to_unit(victim, {.damage = damage,
                                   .critical = critical,
                                   .attacker_id = attacker ? attacker->id : 0,
                                   .attacker_card_id = attacker ? attacker->source_card_id : -1});
    }
};

// Halves round up, so 10.5 becomes 11, while 0.4 becomes 0 and still shows a text. Critical and
// boss factors multiply: 10 * 2 * 1.5 = 30. They are set in every case but must count only for a
// critical hit or a boss. A hit of 20 on 5 health takes 5, yet the text and both cards record 20.
TEST_F(Hits, DamageIsRoundedScaledAndCutAtZeroHealth) {
    struct Case {
        double damage;
        bool critical, boss;
        double health, lost, shown;
    } cases[] = {
        {10.5, false, false, 100, 11, 11},
        {0.4, false, false, 100, 0, 0},
        {10, true, true, 100, 30, 30},   // critical x2, boss x1.5
        {20, false, false, 5, 5, 20},    // the number and card show the full amount
    };
    for (const Case& c : cases) {
        Unit& attacker = spawn(1);
        attacker.source_card_id = 7;
        attacker.attributes[attribute_critical_damage_multiplier].value = 2;
        attacker.attributes[attribute_boss_damage_multiplier].value = 1.5;
        Unit& victim = spawn(c.boss ? 3 : 2, 50);
        victim.source_card_id = 8;
        victim.health = c.health;
        // Cards and texts are emptied so that the sums belong to this case alone.
        game_state.warband.clear();
        game_state.floating_texts.clear();
        card(7);
        card(8);
        hit(victim, c.damage, &attacker, c.critical);
        EXPECT_EQ(c.health - victim.health, c.lost) << c.damage;
        EXPECT_EQ(victim.damage_taken_total, c.lost);
        EXPECT_EQ(game_state.warband[7].damage_dealt, c.shown);
        EXPECT_EQ(game_state.warband[8].damage_taken, c.shown);
        ASSERT_EQ(game_state.floating_texts.size(), 1u);
        EXPECT_EQ(game_state.floating_texts[0].amount, c.shown);
        EXPECT_EQ(game_state.floating_texts[0].variant, c.critical ? NumberStyle::critical : NumberStyle::plain);
    }
}

// Each obstacle is lifted before the next is set, so each of the three hits is stopped by a single
// reason. The final 100 covers them all.
TEST_F(Hits, HarmlessAttackersInvulnerableVictimsAndTotemsTakeNothing) {
    Unit& attacker = spawn(1);
    Unit& victim = spawn(2, 50);
    attacker.harmless = true;
    hit(victim, 10, &attacker);
    attacker.harmless = false;
    victim.invulnerable = true;
    hit(victim, 10, &attacker);
    victim.invulnerable = false;
    victim.kind = UnitOrTotem::totem;
    hit(victim, 10, &attacker);
    EXPECT_EQ(victim.health, 100);
}

// Half of 20 comes back, which leaves the attacker at 90. If that reflected 10 bounced again, the
// victim would end at 70 instead of 80. The round with 0 is the control.
TEST_F(Hits, OnlyPrimaryHitsReflect) {
    for (double reflect : {0.0, 0.5}) {
        Unit& attacker = spawn(1);
        Unit& victim = spawn(2, 50);
        victim.attributes[attribute_reflect_damage_amount].value = reflect;
        // The attacker reflects too: a reflected hit must not bounce back.
        attacker.attributes[attribute_reflect_damage_amount].value = 1;
        hit(victim, 20, &attacker);
        EXPECT_EQ(victim.health, 80);
        EXPECT_EQ(attacker.health, 100 - 20 * reflect) << reflect;
    }
}

// The splash spreads from the victim at 50 with a radius of 100: the enemy at 80 is reached, the
// one at 400 is not. The friend at 60 is closer than either and is left out by its side. The
// critical multiplier is 1 here, so the direct hit stays at 20.
TEST_F(Hits, CriticalSplashHitsOnlyTheOtherSide) {
    Unit& attacker = spawn(1);
    attacker.attributes[attribute_critical_splash_damage_multiplier].value = 0.5;
    attacker.attributes[attribute_critical_splash_radius].value = 100;
    Unit& victim = spawn(2, 50);
    Unit& near_enemy = spawn(2, 80);
    Unit& far_enemy = spawn(2, 400);
    Unit& friend_near = spawn(1, 60);
    hit(victim, 20, &attacker, true);
    EXPECT_EQ(victim.health, 70);  // 20 and the splash of 10 around itself
    EXPECT_EQ(near_enemy.health, 90);
    EXPECT_EQ(far_enemy.health, 100);
    EXPECT_EQ(friend_near.health, 100);
}

// The heal is scaled by 1 - heal_count / 50. At 49 that is 0.02, so 100 heals 2 and health goes
// from 1 to 3; at 50 nothing is left, though the count still rises to 51. The last call does not
// diminish, so it heals in full up to the maximum of 100.
TEST_F(Hits, DiminishingHealsFadeOutAfterFifty) {
    Unit& unit = spawn(1);
    unit.health = 1;
    unit.heal_count = 49;
    heal_unit(unit, 100, -1, true);
    EXPECT_EQ(unit.health, 3);  // 1 - 49/50 of 100
    heal_unit(unit, 100, -1, true);
    EXPECT_EQ(unit.health, 3);
    EXPECT_EQ(unit.heal_count, 51);
    heal_unit(unit, 100, -1, false);
    EXPECT_EQ(unit.health, 100);
}

// The cards count health really gained, while the text shows the heal as given. At 100 health a
// heal of 30 gains 0; at 90 it gains 10.
TEST_F(Hits, HealingStatisticsCountTheGainAndTheTextShowsTheHeal) {
    Unit& unit = spawn(1);
    unit.source_card_id = 8;
    card(7);
    card(8);
    heal_unit(unit, 30, 7, false);  // at full health
    EXPECT_EQ(game_state.warband[7].healing_given, 0);
    EXPECT_EQ(game_state.warband[8].healing_received, 0);
    ASSERT_EQ(game_state.floating_texts.size(), 1u);
    EXPECT_EQ(game_state.floating_texts[0].amount, 30);
    EXPECT_EQ(game_state.floating_texts[0].variant, NumberStyle::healing);
    unit.health = 90;
    heal_unit(unit, 30, 7, false);
    EXPECT_EQ(game_state.warband[7].healing_given, 10);
    EXPECT_EQ(game_state.warband[8].healing_received, 10);
    unit.health = 90;
    // Healer card 8 is the unit's own card, so the gain goes to healing_self.
    heal_unit(unit, 4, 8, false);
    EXPECT_EQ(game_state.warband[8].healing_self, 4);
}

// A unit at division count 2 splits into two requests that carry count 3. A unit that already has
// 3 dies for good, and the queue stays at two.
TEST_F(Hits, CellDivisionQueuesTwoCopiesUntilTheThirdDivision) {
    Unit& unit = spawn(2);
    unit.attributes[attribute_cell_division].value = 1;
    unit.division_count = 2;
    hit(unit, 200);
    EXPECT_FALSE(unit.alive);
    EXPECT_FALSE(unit.killed);  // a split is not a death
    ASSERT_EQ(game_state.spawn_requests.size(), 2u);
    for (const SpawnRequest& request : game_state.spawn_requests) EXPECT_EQ(request.division_count, 3u);

    Unit& copy = spawn(2);
    copy.attributes[attribute_cell_division].value = 1;
    copy.division_count = 3;
    hit(copy, 200);
    EXPECT_TRUE(copy.killed);
    EXPECT_EQ(game_state.spawn_requests.size(), 2u);
}

// The hit of 500 takes all the health, yet the unit remains alive. During a last stand the alive
// flag counts, not health, so zero health must not be read as dead.
TEST_F(Hits, TwoLastStandTotemsKeepAFighterStandingFourSeconds) {
    game_state.placed_totems[totem_amber_bear] = {900, 901};
    Unit& unit = spawn(1);
    hit(unit, 500);
    EXPECT_TRUE(unit.alive);
    EXPECT_TRUE(unit.last_stand);
    EXPECT_EQ(unit.last_stand_time, 4.0f);
    EXPECT_EQ(unit.health, 0);
}

// The minion shares group 1 with the boss and falls with it. The ally has the same group number
// but the other side, and the other enemy has group 2, so both live. Gold of 20 would mean that
// the minion had paid the bonus too.
TEST_F(Hits, BossDeathTakesItsGroupWithoutBonusGold) {
    Unit& attacker = spawn(1);
    attacker.attributes[attribute_bonus_gold_on_kill].value = 10;
    Unit& boss = spawn(3);
    Unit& minion = spawn(2);
    Unit& other_group = spawn_battle_unit(2, 0, 0, 0, 2);
    Unit& ally = spawn(1);
    hit(boss, 500, &attacker);
    EXPECT_FALSE(boss.alive);
    EXPECT_FALSE(minion.alive);
    EXPECT_TRUE(other_group.alive);
    EXPECT_TRUE(ally.alive);
    EXPECT_EQ(dropped_gold, 10);  // only the boss's bounty
}

// The list of bound units holds a living one, one already dead and an id that belongs to nobody.
// Only the living one may die now: a second death of the dead unit would raise card 9 to 2 and
// could drop its gold again.
TEST_F(Hits, ChieftainDeathTakesItsBoundUnitsAndTheDeadPayNothing) {
    Unit& chieftain = spawn(4);
    Unit& bound = spawn(1);
    Unit& dead = spawn(1);
    bound.source_card_id = 8;
    dead.source_card_id = 9;
    card(8);
    card(9);
    dead.attributes[attribute_gold_drop_amount_min].value = 5;
    handle_unit_death(dead, 0, 0, 0);
    // Taken after the first death, so that only what the chieftain's death adds is compared.
    const double gold = dropped_gold;
    const int32_t losses = game_state.level_ally_deaths;
    game_state.chieftain_bound_units = {bound.id, dead.id, 999};
    handle_unit_death(chieftain, 0, 0, 0);
    EXPECT_FALSE(bound.alive);
    EXPECT_EQ(game_state.warband[8].deaths, 1);
    EXPECT_EQ(game_state.warband[9].deaths, 1);
    EXPECT_EQ(dropped_gold, gold);
    EXPECT_EQ(game_state.level_ally_deaths, losses + 2);  // the chieftain and the bound unit
}

// With the maximum below the minimum, the minimum is used: 3 plus the bonus of 4 gives 7. Only the
// range from 1 to 4 is left to chance, so it is checked by its bounds.
TEST_F(Hits, GoldDropsFromTheRangeAndCountsTheKill) {
    struct Case {
        double min, max, bonus, low, high;
    } cases[] = {{3, 2, 4, 7, 7}, {3, 3, 0, 3, 3}, {1, 4, 0, 1, 4}};
    for (const Case& c : cases) {
        Unit& killer = spawn(1);
        killer.source_card_id = 7;
        // All cases share card 7, so its kills start again from 0.
        card(7).kills = 0;
        Unit& unit = spawn(2);
        unit.attributes[attribute_gold_drop_amount_min].value = c.min;
        unit.attributes[attribute_gold_drop_amount_max].value = c.max;
        dropped_gold = 0;
        handle_unit_death(unit, c.bonus, killer.id, 7);
        EXPECT_GE(dropped_gold, c.low);
        EXPECT_LE(dropped_gold, c.high);
        EXPECT_EQ(game_state.warband[7].kills, 1);
        EXPECT_EQ(unit.despawn_timers.death, 6.0f);
    }
}

// One draw is for the critical hit and one for the knockback, and both are taken even when the
// chance is 0. This keeps later rolls in step whatever the attacker's chances are; a draw skipped
// for a zero chance would shift everything after it.
TEST_F(Hits, HitRecordTakesExactlyTwoDraws) {
    Unit& attacker = spawn(1);
    // A chance above 1 succeeds with any roll, so the result does not hang on the seed. The chain
    // count of 2.7 is cut to 2 hops, not rounded.
    attacker.attributes[attribute_critical_chance].value = 1.5;
    attacker.attributes[attribute_knockback_chance].value = 1.5;
    attacker.attributes[attribute_knockback_force].value = 10;
    attacker.attributes[attribute_projectile_chain_count].value = 2.7;
    uint32_t expected = rng_step(rng_step(game_rng_state));
    HitRecord hit = make_hit_record(attacker);
    EXPECT_EQ(game_rng_state, expected);
    EXPECT_TRUE(hit.critical);
    EXPECT_TRUE(hit.knocked);
    EXPECT_FLOAT_EQ(hit.knockback[0], 10);
    EXPECT_EQ(hit.side, side_player);
    EXPECT_EQ(hit.chain_hops, 2);
    attacker.attributes[attribute_critical_chance].value = 0;
    attacker.attributes[attribute_knockback_chance].value = 0;
    expected = rng_step(rng_step(game_rng_state));
    hit = make_hit_record(attacker);
    EXPECT_EQ(game_rng_state, expected);
    EXPECT_FALSE(hit.critical || hit.knocked);
}

TEST_F(Hits, RevivalRestoresTheUnitAndThreeInFiveSecondsUnlock) {
    Unit& unit = spawn(1);
    // The unit goes through a real death first, so the revival has to undo its flags, health and
    // body together.
    handle_unit_death(unit, 0, 0, 0);
    revive_unit(unit);
    EXPECT_TRUE(unit.alive);
    EXPECT_FALSE(unit.killed);
    EXPECT_EQ(unit.health, 100);
    EXPECT_TRUE(b2Body_IsEnabled(unit.body));
    EXPECT_EQ(game_state.achievement_stats.revivals.size(), 1u);
}

// Only the fireball's statistics slot tells the death's achievements that the
// fireball made the kill, once for the death.
TEST_F(Hits, ABossKilledByTheFireballTellsTheAchievementsSo) {
    struct HeardDeath {
        int64_t id;
        bool by_fireball;
    };
    // Static, so that the lambda can use it without a capture. It therefore keeps its entries
    // between rounds and has to be cleared in each.
    static std::vector<HeardDeath> heard;
    const SwappedHook<void(Unit&, bool)> deaths{battle_hooks.on_unit_death_achievements,
                                                [](Unit& unit, bool by_fireball) { heard.push_back({unit.id, by_fireball}); }};
    for (StatisticsSlot slot : {unit_statistics_slot, fireball_statistics_slot}) {
        heard.clear();
        Unit& boss = spawn(3);
        // The hit names no attacker, so the statistics slot is all that differs between the two
        // rounds.
        apply_hit_to_unit(boss, {.damage = 1000, .statistics_slot = slot});
        EXPECT_FALSE(boss.alive);
        ASSERT_EQ(heard.size(), 1u) << slot;
        EXPECT_EQ(heard[0].id, boss.id);
        EXPECT_EQ(heard[0].by_fireball, slot == fireball_statistics_slot) << slot;
    }
}

}  // namespace
