/*
 * Tests when a unit strikes and what one strike sets off. The AttackCycle fixture sets a fighter's
 * period and timer by hand; a test then either ticks update_attack_cycle and watches attack_count,
 * or calls perform_attack directly to leave the timing out. Chains builds on the same units: a hit
 * with chain hops opens a chain, and its leaps come later from update_all_chain_attacks. The
 * units, chains and totem events are read back from the global game_state, so SetUp has to run
 * before a test spawns anything.
 */
#include "battle/combat/attack_cycle.h"

#include <gtest/gtest.h>

#include "battle/combat/chain_attacks.h"
#include "battle/combat/hits.h"
#include "battle/units/status_effects.h"
#include "battle_fixture.h"
#include "platform/random.h"

namespace {

// Row 1 player-side melee area fighters, row 2 player-side ranged units
// without attack tags, row 3 enemies, row 4 a player-side machine of war.
struct AttackCycle : BattleFixture {
    void SetUp() override {
        BattleFixture::SetUp();
        UnitDefinition& melee = define_unit(1, unit_kind_knight, unit_tag_player_side | unit_tag_area_attack);
        melee.area_size = {60, 20};
        define_unit(2, unit_kind_peasant, unit_tag_player_side | unit_tag_ranged);
        define_unit(3, unit_kind_peasant, unit_tag_enemy);
        define_unit(4, unit_kind_catapult, unit_tag_player_side | unit_tag_machine_of_war);
        // Row 5 can strike an area but carries no side tag, so it has no opposing side to look
        // for.
        define_unit(5, unit_kind_knight, unit_tag_area_attack).area_size = {60, 20};
        // A fixed seed makes the random rolls of the attacks the same in every run.
        game_rng_state = 4321;
    }
    static Unit& spawn(uint32_t row, float x = 0) {
        // The multipliers are set to 1 so that the expected losses follow from the damage alone,
        // as in 100 - 10 = 90.
        Unit& unit = spawn_battle_unit(row, x, 0, 0, 1);
        unit.attributes[attribute_damage_taken_multiplier].value = 1;
        unit.attributes[attribute_area_attack_size_multiplier].value = 1;
        return unit;
    }
    // An attacker facing right at 0 whose period starts now, and its target.
    static Unit& fighter(uint32_t row, double speed, Unit& target) {
        Unit& unit = spawn(row);
        unit.attributes[attribute_attack_speed].value = speed;
        unit.target_id = target.id;
        unit.in_attack_range = true;
        // Period and timer are equal, so none of the period has run yet. At speed 2 both are 0.5
        // s.
        unit.attack_period = 1 / speed;
        unit.attack_timer = 1 / speed;
        return unit;
    }
    // Ticks of dt until `until`; the times (from the start) of the attacks.
    static std::vector<double> strike_times(Unit& unit, double dt, double until) {
        std::vector<double> times;
        // The small margin keeps rounding in the summed t from adding one more tick at the end.
        for (double t = 0; t < until - 1e-9; t += dt) {
            const int32_t before = unit.attack_count;
            update_attack_cycle(unit, dt);
            // One tick can hold several strikes. Each gets its own entry, with the end of the tick
            // as its time.
            for (int32_t i = before; i < unit.attack_count; ++i) times.push_back(t + dt);
        }
        return times;
    }
};

// At speed 2 a period lasts 0.5 s. The melee row strikes in the tick that ends at 0.375, the
// ranged row already in the first one, and both repeat every 0.5 s. At speed 10 a period is 0.1 s,
// so a tick of 0.2 s covers two periods and must yield two strikes, not one.
TEST_F(AttackCycle, StrikesAtTheFractionOfEachPeriod) {
    struct Case {
        uint32_t row;
        double speed, dt, until;
        std::vector<double> times;  // tick end times of the strikes
    } cases[] = {
        {1, 2, 0.125, 1.5, {0.375, 0.875, 1.375}},
        {2, 2, 0.125, 1.0, {0.125, 0.625}},
        {1, 10, 0.2, 0.2, {0.2, 0.2}},  // two strikes in one tick
    };
    for (const Case& c : cases) {
        Unit& target = spawn(3, 30);
        Unit& unit = fighter(c.row, c.speed, target);
        const std::vector<double> times = strike_times(unit, c.dt, c.until);
        ASSERT_EQ(times.size(), c.times.size()) << c.row << " " << c.speed;
        for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.times[i], 1e-9);
    }
}

// The speed takes effect when a period runs out, so both units are ticked past the end of theirs.
// Speed 50 would give a period of 0.02 s, but the result is 1/30 s. Speed 0 has no period at all:
// the unit leaves its attack state instead of dividing by zero.
TEST_F(AttackCycle, SpeedIsCappedAndZeroEndsTheCycle) {
    Unit& target = spawn(3, 30);
    Unit& fast = fighter(1, 50, target);
    // Almost at the end of its period, so that a tick of 0.002 s crosses into the next one.
    fast.attack_timer = 0.001;
    update_attack_cycle(fast, 0.002);
    EXPECT_DOUBLE_EQ(fast.attack_period, 1.0 / 30);

    Unit& stopped = fighter(1, 2, target);
    stopped.attributes[attribute_attack_speed].value = 0;
    update_attack_cycle(stopped, 0.6);
    EXPECT_FALSE(stopped.in_attack_range);
    EXPECT_EQ(stopped.attack_timer, 0);
    EXPECT_EQ(stopped.attack_period, 0);
}

// The four ticks add up to exactly one period of 0.5 s. The strike is skipped, yet the timer is
// loaded again with a full 0.5 s.
TEST_F(AttackCycle, AGoneTargetIsNotAttackedAndTheRhythmGoesOn) {
    Unit& target = spawn(3, 30);
    Unit& unit = fighter(1, 2, target);
    target.alive = false;
    EXPECT_TRUE(strike_times(unit, 0.125, 0.5).empty());
    EXPECT_NEAR(unit.attack_timer, 0.5, 1e-9);
    EXPECT_EQ(target.health, 100);
}

// The area is 60 px long and starts at the attacker, which faces right: 40 is inside, -80 is
// behind. The ally at 30 is inside too and is spared only by its side.
TEST_F(AttackCycle, AreaAttackHitsOpponentsInFrontOnly) {
    Unit& enemy_in_reach = spawn(3, 40);
    Unit& enemy_behind = spawn(3, -80);
    Unit& friend_in_reach = spawn(2, 30);
    Unit& unit = fighter(1, 2, enemy_in_reach);
    perform_attack(unit, enemy_in_reach);
    EXPECT_EQ(enemy_in_reach.health, 90);
    EXPECT_EQ(enemy_behind.health, 100);
    EXPECT_EQ(friend_in_reach.health, 100);

    Unit& neutral = fighter(5, 2, enemy_in_reach);  // neither side: mask 0
    perform_attack(neutral, enemy_in_reach);
    EXPECT_EQ(enemy_in_reach.health, 90);
    EXPECT_EQ(neutral.attack_count, 1);
}

// These effects are counted in attacks, not in seconds, so perform_attack is called directly. The
// quick attack survives four attacks and ends with the fifth. Fifteen attacks of the machine of
// war queue three totem events.
TEST_F(AttackCycle, PerAttackEffectsEndOnTime) {
    Unit& target = spawn(3, 300);
    Unit& quick = fighter(2, 2, target);
    add_one_value_effect(quick, 5, 50);
    for (int i = 0; i < 4; ++i) perform_attack(quick, target);
    EXPECT_TRUE(quick.quick_attack);
    perform_attack(quick, target);
    EXPECT_FALSE(quick.quick_attack);
    EXPECT_TRUE(quick.status_effects.empty());

    game_state.placed_totems[totem_obsidian_beacon] = {900};
    Unit& machine = fighter(4, 2, target);
    for (int i = 0; i < 15; ++i) perform_attack(machine, target);
    EXPECT_EQ(game_state.totem_event_queue.size(), 3u);

    Unit& limited = fighter(2, 2, target);
    // With a limit of 1 the first attack is also the last: the unit dies by its own strike.
    limited.attack_limit = 1;
    perform_attack(limited, target);
    EXPECT_FALSE(limited.alive);
    EXPECT_EQ(limited.despawn_timers.death, 1.0f);
    EXPECT_EQ(limited.attack_count, 1);  // a unit without attack tags still counts
}

struct Chains : AttackCycle {
    // The opening hit carries hops but no damage, so the first victim loses no health and only
    // marks where the chain begins. The reference returned is to the entry in game_state, so a
    // test can change the running chain.
    static ChainAttack& start_chain(Unit& attacker, Unit& first) {
        attacker.attributes[attribute_damage].value = 100;
        attacker.attributes[attribute_projectile_chain_count].value = 3;
        attacker.attributes[attribute_projectile_chain_damage_per_jump_multiplier].value = 0.65;
        apply_hit_to_unit(first, {.chain_hops = 3, .attacker_id = attacker.id});
        return game_state.chain_attacks.at(0);
    }
};

// Each leap carries 0.65 of the one before: 100 * 0.65 = 65, then 42.25 and 27.46, which cost 42
// and 27 health. The enemies stand at 30, 70 and 120, so the nearest one not yet struck is the
// next in the row.
TEST_F(Chains, LeapsWeakerToTheNearestUnstruckEnemy) {
    Unit& attacker = spawn(2, -100);
    Unit& first = spawn(3, 0);
    Unit& a = spawn(3, 30);
    Unit& ally = spawn(2, 10);  // never struck: chains leap to enemies only
    Unit& b = spawn(3, 70);
    Unit& c = spawn(3, 120);
    first.health = a.health = b.health = c.health = 1000;
    start_chain(attacker, first);
    // The chain outlives its attacker, removed as the frame update removes a unit.
    destroy_unit_body(game_state.battle_world, attacker);
    // The body goes first, because the unit that holds it is gone after the erase.
    game_state.battle_units.erase(attacker.id);
    // Ten ticks leave more time than three hops need, which also shows that a spent chain does not
    // leap again.
    for (int i = 0; i < 10; ++i) update_all_chain_attacks(0.11);
    EXPECT_EQ(first.health, 1000);
    EXPECT_EQ(a.health, 1000 - 65);
    EXPECT_EQ(b.health, 1000 - 42);
    EXPECT_EQ(c.health, 1000 - 27);
    EXPECT_EQ(ally.health, 100);
    EXPECT_TRUE(game_state.chain_attacks.empty());
}

TEST_F(Chains, OneHopLeapsOnceAfterItsIntervalAndEndsWithoutTargets) {
    Unit& attacker = spawn(2, -100);
    Unit& first = spawn(3, 0);
    Unit& second = spawn(3, 40);
    Unit& third = spawn(3, 80);
    start_chain(attacker, first).hops_left = 1;
    update_all_chain_attacks(0.05);
    update_all_chain_attacks(0.05);
    EXPECT_EQ(second.health, 100);  // 0.1 s is not yet past the interval
    update_all_chain_attacks(0.05);
    EXPECT_EQ(second.health, 35);
    EXPECT_EQ(third.health, 100);
    EXPECT_TRUE(game_state.chain_attacks.empty());

    // Built by hand and updated directly, to see the result codes that update_all_chain_attacks
    // does not hand out. The timer of 1 is well past the interval, so the call goes on to look for
    // a target.
    ChainAttack lonely;
    lonely.hit_ids = {first.id, second.id, third.id};
    lonely.hops_left = 2;
    lonely.timer = 1;
    EXPECT_EQ(update_chain_attacks(lonely), chain_no_target);
    lonely.timer = 1;
    // No unit has this id, so there is no place from which to measure the next leap.
    lonely.hit_ids = {987654};
    EXPECT_EQ(update_chain_attacks(lonely), chain_last_struck_gone);
}

}  // namespace
