/*
 * Sets up units by hand, advances them with update_unit or update_unit_hooks in chosen time steps,
 * and checks the timers, hooks, drops and effects that result. The steps are picked so that a
 * timer runs out on a known call, and values are often placed just on either side of a limit.
 * Several tests also compare game_rng_state before and after a call, because the number of random
 * draws is part of the behaviour: one draw more or less would shift every later random result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "battle/units/status_effects.h"
#include "battle/units/target_choice.h"
#include "battle/units/unit_update.h"
#include "unit_behaviour_fixture.h"

namespace {

// What the coins that fell are worth before the gold-gain multiplier: a drop
// falls as coins and is credited only when they reach the counter.
double coins_face_value() {
    double sum = 0;
    for (const auto& list : game_state.coin_lists)
        for (const Coin& coin : list) sum += std::pow(10.0, coin.denomination);
    return sum;
}

class UnitUpdate : public BattleTest {
protected:
    uint32_t warg() { return definition_of_kind(unit_kind_warg_raider); }
};

TEST_F(UnitUpdate, PaladinLastStandBelowHalfOnce) {
    struct Case {
        double health;
        // The limit is strict: exactly half of 100 does not heal, 49.999 does and goes back to
        // full health.
        bool heals;
    } cases[] = {{50, false}, {49.999, true}};
    for (const Case& c : cases) {
        SetUp();
        Unit& paladin = add_unit(definition_of_kind(unit_kind_paladin), 0, 0, false);
        paladin.attributes[attribute_health].value = 100;
        paladin.health = c.health;
        const uint32_t before = game_rng_state;
        update_unit(0.1, paladin);
        EXPECT_EQ(paladin.health, c.heals ? 100 : c.health);
        EXPECT_EQ(paladin.last_stand_used, c.heals);
        EXPECT_EQ(draws_between(before, game_rng_state), c.heals ? 1 : 0);  // the sound variant
        // Well below half for both cases. The paladin that has used its stand stays at 10, while
        // the other uses it now and rises to 100.
        paladin.health = 10;
        update_unit(0.1, paladin);
        EXPECT_EQ(paladin.health, c.heals ? 10 : 100);  // never a second time
        TearDown();
    }
}

TEST_F(UnitUpdate, HookSlotsFollowTheTruncatedCount) {
    Unit& raider = add_unit(warg(), 0, 0, false);
    // The count is cut, not rounded: 2.9 gives two slots, 1.0 one and 0.5 none. The same raider
    // goes through all three, so the list must also shrink.
    for (double count : {2.9, 1.0, 0.5}) {
        raider.attributes[attribute_hook_count].value = count;
        update_unit(0.01, raider);
        EXPECT_EQ(raider.hooks.size(), size_t(count)) << count;
    }
}

TEST_F(UnitUpdate, AHookThatMissesRetractsThenWaitsTheCooldown) {
    Unit& raider = add_unit(warg(), 0, 0, false);
    raider.attributes[attribute_hook_range].value = 100;
    raider.attributes[attribute_hook_cooldown].value = 2;
    // The hook is placed in mid-flight, running out from 0 with a limit of 150 px. The target at
    // 1000 px is out of its reach.
    raider.hooks.assign(1, UnitHook{HookState::extending, 150, 0, 0});
    Unit& target = add_unit(enemy_melee(), 1000, 0, false);
    raider.hooks[0].target_id = target.id;
    // Counts through both loops below, so the bound of 100 also ends the test if the hook never
    // changes state.
    int ticks = 0;
    while (raider.hooks[0].state == HookState::extending && ticks < 100) update_unit_hooks(raider, 0.1), ++ticks;
    EXPECT_EQ(ticks, 3);  // 60, 120, then 180 > 150
    EXPECT_EQ(raider.hooks[0].state, HookState::retracting);
    while (raider.hooks[0].state == HookState::retracting && ticks < 100) update_unit_hooks(raider, 0.1), ++ticks;
    EXPECT_EQ(raider.hooks[0].state, HookState::idle);
    // The cooldown starts when the hook is back, not when it misses, so the full 2 s are still
    // there on the tick that made it idle.
    EXPECT_EQ(raider.hook_cooldown, 2);
    EXPECT_FALSE(target.hooked);

    // A hook whose target left the map resets at once.
    raider.hooks[0] = {HookState::extending, 150, 0, 99};
    // Cleared, so the 2 read below must have been set by this reset.
    raider.hook_cooldown = 0;
    update_unit_hooks(raider, 0.1);
    EXPECT_EQ(raider.hooks[0].state, HookState::idle);
    EXPECT_EQ(raider.hook_cooldown, 2);
}

TEST_F(UnitUpdate, ACaughtTargetIsPulledBeyondTheHooker) {
    Unit& raider = add_unit(warg(), 100, 50, false);
    raider.attributes[attribute_hook_range].value = 300;
    raider.attributes[attribute_hook_count].value = 1;
    // 150 px from the raider on the same height, so the pull runs along x alone. The target needs
    // a body, as its collision mask is read below.
    Unit& target = add_unit(enemy_melee(), 250, 50);
    update_unit(0.1, raider);  // picks the target and extends 60 px
    ASSERT_EQ(raider.hooks.size(), 1u);
    EXPECT_EQ(raider.hooks[0].target_id, target.id);
    update_unit(0.1, raider);  // 120 px
    update_unit(0.1, raider);  // 180 px > 150: caught
    EXPECT_EQ(raider.hooks[0].state, HookState::retracting);
    EXPECT_TRUE(target.hooked);
    // The pull goes through the hooker and 100 px on: 100 - 100 = 0. The distance from the target
    // at 250 to that point is therefore 250.
    EXPECT_FLOAT_EQ(target.hook_point[0], 0);  // 100 px behind the hooker
    EXPECT_FLOAT_EQ(target.hook_point[1], 50);
    EXPECT_FLOAT_EQ(target.hook_distance, 250);
    b2ShapeId shape;
    b2Body_GetShapes(target.body, &shape, 1);
    // A caught unit collides with nothing while it is pulled; the movement update gives the mask
    // back on arrival.
    EXPECT_EQ(b2Shape_GetFilter(shape).maskBits, 0u);
    ASSERT_EQ(target.status_effects.size(), 1u);
    EXPECT_EQ(target.status_effects[0].code, effect_hooked_slow);
    EXPECT_FLOAT_EQ(target.status_effects[0].remaining, 4.5f);
}

TEST_F(UnitUpdate, RootedUnitsDropAtLeastOneGold) {
    Unit& rooted = add_unit(enemy_melee(), 0, 0, false);
    rooted.attributes[attribute_gold_drop_amount_min].value = 5;
    rooted.attributes[attribute_gold_drop_amount_max].value = 8;
    StatusEffect root;
    root.code = effect_potion_root;
    root.removal_keys = removal_key_rooting;
    rooted.status_effects.push_back(root);
    rooted.random_phase = 3;
    for (int drop = 1; drop <= 3; ++drop) {
        const uint32_t before = game_rng_state;
        // A full second is longer than the longest wait of 0.9 s, so each call makes one drop and
        // the total equals the loop counter.
        update_unit(1.0, rooted);
        // One coin of 1 falls each time; it takes three draws of its own.
        EXPECT_EQ(coins_face_value(), drop);
        // Two draws for the drop itself and three for its coin.
        EXPECT_EQ(draws_between(before, game_rng_state), 2 + 3);
        EXPECT_GE(rooted.gold_drop_timer, 0.5f);
        EXPECT_LE(rooted.gold_drop_timer, 0.9f);
    }
    EXPECT_EQ(rooted.random_phase, 3);  // the animation clock stands while rooted
}

TEST_F(UnitUpdate, TimersRunOut) {
    Unit& u = add_unit(player_melee(), 0, 0, false);
    u.forced_target_id = 7;
    // Both timers are shorter than the 0.1 s step, so this one call ends them. An ended timer also
    // clears what belongs to it: the forced target's id and the detour's age.
    u.forced_target_timer = 0.05f;
    u.avoid_time = 0.05f;
    u.avoid_age = 1;
    update_unit(0.1, u);
    EXPECT_EQ(u.forced_target_id, 0);
    EXPECT_EQ(u.avoid_age, 0);
    EXPECT_FLOAT_EQ(u.alive_time, 0.1f);
    EXPECT_FLOAT_EQ(u.random_phase, 0.1f);
}

TEST_F(UnitUpdate, AFrozenDemonExplodesAfterItsTimer) {
    Unit& demon = add_unit(20, 0, 0, false);
    Unit& near = add_unit(player_melee(), 30, 40, false);
    Unit& dead = add_unit(player_melee(), -10, 0, false);
    dead.alive = false;
    demon.frozen = true;
    demon.detonation_timer = 5.8f;
    // Leaves 0.01 s on the timer, so the demon must still stand; the next 0.02 s run past the end.
    // Being frozen does not stop this countdown.
    update_unit(5.79, demon);
    EXPECT_TRUE(demon.alive);
    EXPECT_TRUE(demon.visible);
    update_unit(0.02, demon);
    EXPECT_FALSE(demon.alive);
    EXPECT_FALSE(demon.visible);
    // The push is 5000 directly away from the demon, whatever the distance: (30, 40) is 50 px off,
    // so its direction (0.6, 0.8) gives 3000 and 4000. The unit only 10 px away gets the same
    // 5000.
    EXPECT_NEAR(near.knockback[0], 3000, 1e-6);
    EXPECT_NEAR(near.knockback[1], 4000, 1e-6);
    EXPECT_NEAR(dead.knockback[0], -5000, 1e-6);  // whatever its state
    EXPECT_FLOAT_EQ(game_state.level_end_delay, 1.55f);
    EXPECT_TRUE(game_state.ui.camera_shake.active);
}

// Every half second a stumbling unit shows a "z" that its one draw places.
TEST_F(UnitUpdate, TheStumbleShowsAZPlacedByItsDraw) {
    Unit& u = add_unit(player_melee(), 100, 50, false);
    u.stumbling = true;
    u.stumble_clock = 0.05f;
    game_state.floating_texts.clear();
    uint32_t before = game_rng_state;
    // Works out beforehand the draw that the update will make, scaled from 32 bits to 0..1. It
    // places the text within 5 px either side of the unit: r = 0.5 gives x = 100.
    const double r = double(rng_step(before)) / 4294967295.0;
    update_unit(0.1, u);
    EXPECT_EQ(draws_between(before, game_rng_state), 1);
    EXPECT_FLOAT_EQ(u.stumble_clock, 0.5f);
    ASSERT_EQ(game_state.floating_texts.size(), 1u);
    const FloatingText& z = game_state.floating_texts[0];
    EXPECT_EQ(z.kind, FloatingTextKind::text);
    EXPECT_EQ(z.text, "z");
    EXPECT_FLOAT_EQ(z.life, 0.6f);
    EXPECT_FLOAT_EQ(z.rise, 20);
    EXPECT_FLOAT_EQ(z.x, float(100 + 10 * r - 5));
    EXPECT_FLOAT_EQ(z.y, 70);
    before = game_rng_state;
    // The clock has just been set to 0.5 s, so this 0.1 s step shows no second text and makes no
    // draw.
    update_unit(0.1, u);
    EXPECT_EQ(game_rng_state, before);
    EXPECT_EQ(game_state.floating_texts.size(), 1u);
}

TEST_F(UnitUpdate, AssassinRevealAndHide) {
    Unit& assassin = add_unit(definition_of_kind(unit_kind_assassin), 0, 0, false);
    uint32_t before = game_rng_state;
    on_enter_attack_range(assassin);
    EXPECT_EQ(draws_between(before, game_rng_state), 1);
    EXPECT_FLOAT_EQ(assassin.reveal_timer, 1.5f);
    before = game_rng_state;
    on_enter_attack_range(assassin);  // already revealed: no new reveal sound
    EXPECT_EQ(game_rng_state, before);
    assassin.attack_count = 3;
    // 16 steps of 0.1 s make 1.6 s, just past the 1.5 s reveal. When the reveal ends the attack
    // count starts over, which is why it was set to 3 first.
    for (int i = 0; i < 16; ++i) update_unit(0.1, assassin);
    EXPECT_LE(assassin.reveal_timer, 0);
    EXPECT_EQ(assassin.attack_count, 0);
}

TEST_F(UnitUpdate, TheSkeletonKingHoldIsFiniteAtDtZero) {
    Unit& king = add_unit(definition_of_kind(unit_kind_skeleton_king), 40, 0);
    king.home_x = 0;
    update_unit(0, king);
    // 40 px from home is 2 m, to be covered in one step. A dt of 0 counts as 1/60 s, which gives
    // -120 m/s instead of a division by zero.
    EXPECT_NEAR(b2Body_GetLinearVelocity(king.body).x, -2 * 60.0f, 1e-3);
}

}  // namespace
