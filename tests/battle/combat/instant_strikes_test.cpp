/*
 * Tests attacks that land at once, without a projectile: direct strikes, heals, blasts, the
 * juggernaut's detonation and the paladin's protection beam. Most tests call strike_target or
 * perform_instant_attack and compare health, effects and queued events. Where chance is involved,
 * a test sets game_rng_state itself and counts the draws, since an extra or missing draw would
 * change every later roll. The enemies get 1000 health so that an ordinary strike leaves them
 * alive to be measured.
 */
#include "battle/combat/instant_strikes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "battle/combat/protection_beam.h"
#include "battle/units/status_effects.h"
#include "state/run_mode.h"
#include "unit_behaviour_fixture.h"

namespace {

bool has_effect(const Unit& unit, uint32_t code) {
    return std::any_of(unit.status_effects.begin(), unit.status_effects.end(),
                       [&](const StatusEffect& e) { return e.code == code; });
}

struct InstantStrikes : BattleTest {
    Unit& enemy_at(float x, float y = 0) {
        Unit& unit = add_unit(enemy_melee(), x, y);
        unit.attributes[attribute_damage_taken_multiplier].value = 1;
        // The maximum is raised along with the health, so that half health means 500 and a heal
        // has room to show.
        unit.health = unit.attributes[attribute_health].value = 1000;
        return unit;
    }
};

// The priest fights for the enemy, so the unit from enemy_at is its friend and the player's
// fighter its foe. Each variant is tried on the foe first, where it must do nothing.
TEST_F(InstantStrikes, AHealerHealsOrEnragesItsOwnSideOnly) {
    Unit& priest = add_unit(definition_of_kind(unit_kind_priest), 0, 0);
    Unit& friend_unit = enemy_at(50);
    Unit& foe = add_unit(player_melee(), 60, 0);
    friend_unit.health = 500;
    const double foe_health = foe.health;

    priest.attack_variant = attack_heal;
    strike_target(priest, foe, 1);
    EXPECT_EQ(foe.health, foe_health);
    strike_target(priest, friend_unit, 1);
    EXPECT_GT(friend_unit.health, 500);
    EXPECT_FALSE(has_effect(friend_unit, effect_rage));

    priest.attack_variant = attack_rage;
    game_state.player_attributes[attribute_rage_stack_cap].value = 15;
    // Taken after the heal, to show that the rage variant gives its effect without healing as
    // well.
    const double healed = friend_unit.health;
    strike_target(priest, foe, 1);
    EXPECT_FALSE(has_effect(foe, effect_rage));
    strike_target(priest, friend_unit, 1);
    EXPECT_TRUE(has_effect(friend_unit, effect_rage));
    EXPECT_EQ(friend_unit.health, healed);
}

// The usual critical chance is 0, so extra damage can come only from the first strike. A chance of
// 2 always succeeds. The middle case has that chance too, but its attack count of 1 makes it a
// later strike, which must not even roll.
TEST_F(InstantStrikes, AnAssassinsFirstStrikeRollsItsOwnCritical) {
    Unit& assassin = add_unit(definition_of_kind(unit_kind_assassin), 0, 0);
    assassin.attributes[attribute_critical_chance].value = 0;
    assassin.attributes[attribute_damage].value = 10;
    struct Case {
        int32_t attack_count;
        double chance;
    };
    // A first strike that fails its roll, a later one, and a first one that succeeds.
    const Case cases[3] = {{0, 0}, {1, 2}, {0, 2}};
    int draws[3] = {0, 0, 0};
    double damage[3] = {0, 0, 0};
    uint32_t flashes[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        assassin.attack_count = cases[i].attack_count;
        assassin.attributes[attribute_critical_on_first_attack_after_reveal_chance].value = cases[i].chance;
        Unit& enemy = enemy_at(30 + 10 * float(i));
        // Every case starts from the same state, so the draw counts and damages can be compared.
        game_rng_state = 777;
        // Effects have a generator of their own, so the flash does not disturb the battle's rolls.
        const uint32_t effects_before = effects_random_state;
        strike_target(assassin, enemy, 1);
        draws[i] = draws_between(777, game_rng_state);
        damage[i] = 1000 - enemy.health;
        flashes[i] = uint32_t(draws_between(effects_before, effects_random_state));
    }
    EXPECT_EQ(draws[0], draws[1] + 1);  // the first-attack roll
    EXPECT_EQ(damage[0], damage[1]);
    EXPECT_GT(damage[2], damage[1]);
    // Only the critical first strike flashes, with one draw of the effects' generator.
    EXPECT_EQ(flashes[0] + flashes[1], 0u);
    EXPECT_EQ(flashes[2], 1u);
}

// The base radius is 50 and the blast is centred on the target at (30, 0). The enemy 45 px away is
// reached; the one 120 px away is not, though the upgraded 500 would cover it. The ally at 30 px
// is inside and spared.
TEST_F(InstantStrikes, ABlastStrikesTheOtherSideWithinTheBaseSplashRadius) {
    const uint32_t row = player_melee();
    game_content.unit_definitions[row].base_values[attribute_splash_radius] = 50;
    Unit& fighter = add_unit(row, 0, 0);
    fighter.attributes[attribute_splash_radius].value = 500;  // an upgrade does not widen it
    fighter.attributes[attribute_instant_blast_damage_factor].value = 1;
    Unit& target = enemy_at(30);
    Unit& near = enemy_at(30, 45);
    Unit& far = enemy_at(30, 120);
    Unit& ally = add_unit(player_melee(), 30, -30);
    const double ally_health = ally.health;
    perform_instant_attack(fighter, target);
    EXPECT_LT(target.health, near.health);  // struck and splashed
    EXPECT_LT(near.health, 1000);
    EXPECT_EQ(far.health, 1000);
    EXPECT_EQ(ally.health, ally_health);

    // Without a side tag a blast finds nobody.
    game_content.unit_definitions[row].tags &= ~uint32_t(unit_tag_player_side);
    const double near_health = near.health;
    // The near enemy is well within 200 px, so only the missing side tag can keep it unharmed. The
    // tag is read from the definition, so the change affects a unit that already exists.
    area_blast(fighter, {30, 0}, 200, 1);
    EXPECT_EQ(near.health, near_health);
}

// A target without a body and one with a disabled body both leave the juggernaut alive. Once it
// does detonate, its upgraded radius of 200 counts, unlike the fighter's blast: the enemy at 190
// is hurt and the one at 260 is not.
TEST_F(InstantStrikes, AJuggernautDetonatesOnlyAtAUsableBody) {
    Unit& juggernaut = add_unit(definition_of_kind(unit_kind_juggernaut), 0, 0);
    juggernaut.attributes[attribute_splash_radius].value = 200;  // upgraded from its base
    juggernaut.attributes[attribute_instant_blast_damage_factor].value = 1;
    const int64_t id = juggernaut.id;
    Unit& ghost = add_unit(enemy_melee(), 30, 0, false);
    perform_instant_attack(juggernaut, ghost);
    EXPECT_TRUE(unit(id).alive);

    Unit& disabled = enemy_at(40);
    b2Body_Disable(disabled.body);
    perform_instant_attack(unit(id), disabled);
    EXPECT_TRUE(unit(id).alive);

    Unit& target = enemy_at(30);
    Unit& wide = enemy_at(190);
    Unit& beyond = enemy_at(260);
    // Placed only now, so the single queued event belongs to the real detonation. The event
    // carries source id 0.
    game_state.placed_totems[totem_cobalt_drake] = {999};
    battle_suite_active = true;
    suite_detonations = 0;
    perform_instant_attack(unit(id), target);
    // The flag is global, so it is switched off again right after the attack.
    battle_suite_active = false;
    EXPECT_FALSE(unit(id).alive);
    EXPECT_EQ(suite_detonations, 1);
    EXPECT_LT(target.health, 1000);
    EXPECT_LT(wide.health, 1000);
    EXPECT_EQ(beyond.health, 1000);
    ASSERT_EQ(game_state.totem_event_queue.size(), 1u);
    EXPECT_EQ(game_state.totem_event_queue[0].kind, totem_cobalt_drake);
    EXPECT_EQ(game_state.totem_event_queue[0].source_id, 0);
}

// The beam needs three things in turn: more than 0.5 s on the clock, a successful roll, and an
// enemy below half health that is not yet protected. The clock returns to 0 after a roll whether
// it succeeds or not. The first three units each fail one of the conditions for a candidate.
TEST_F(InstantStrikes, APaladinBeamsAWoundedEnemyAtMostTwiceASecond) {
    Unit& paladin = add_unit(definition_of_kind(unit_kind_paladin), 0, 0);
    Unit& half = enemy_at(50);
    half.health = 500;  // exactly half: no candidate
    Unit& guarded = enemy_at(60);
    guarded.health = 100;
    guarded.beam_protected = true;
    Unit& player_unit = add_unit(player_melee(), 70, 0);
    player_unit.health = 1;  // wounded but not of the enemy

    // The clock must pass 0.5 s; the roll, when it comes, succeeds below 0.1.
    game_rng_state = state_before(1000);
    // The first 0.3 s must draw nothing. The second brings the clock to 0.6 and triggers the roll.
    update_protection_beam(0.3, paladin);
    EXPECT_EQ(game_rng_state, state_before(1000));
    update_protection_beam(0.3, paladin);
    EXPECT_EQ(game_rng_state, 1000u);  // the roll only: no candidate, no second draw
    EXPECT_EQ(paladin.beam_clock, 0);

    Unit& wounded = enemy_at(80);
    // Just below half of 1000. With a candidate there is a second draw, which picks the unit.
    wounded.health = 499;
    game_rng_state = state_before(1000);
    update_protection_beam(0.6, paladin);
    EXPECT_EQ(draws_between(state_before(1000), game_rng_state), 2);
    EXPECT_TRUE(wounded.beam_protected);
    EXPECT_TRUE(has_effect(wounded, effect_protection));
    EXPECT_FALSE(has_effect(half, effect_protection));

    // A failed roll resets the clock as well; other units only count time.
    game_rng_state = state_before(0xF0000000u);
    update_protection_beam(0.6, paladin);
    EXPECT_EQ(game_rng_state, 0xF0000000u);
    EXPECT_EQ(paladin.beam_clock, 0);
    update_protection_beam(0.6, wounded);
    EXPECT_FLOAT_EQ(wounded.beam_clock, 0.6f);
    EXPECT_EQ(game_rng_state, 0xF0000000u);
}

}  // namespace

// The same detonation runs outside and inside a suite, and the count is cleared only before the
// loop. The final 1 therefore has to come from the second round alone.
TEST_F(InstantStrikes, OnlyABattleSuiteCountsDetonations) {
    suite_detonations = 0;
    float x = 0;
    for (bool suite : {false, true}) {
        Unit& juggernaut = add_unit(definition_of_kind(unit_kind_juggernaut), x, 0);
        Unit& target = add_unit(enemy_melee(), x + 30, 0);
        battle_suite_active = suite;
        perform_instant_attack(juggernaut, target);
        battle_suite_active = false;
        EXPECT_FALSE(juggernaut.alive);
        // The next pair stands 1000 px away, out of reach of the units left from this round.
        x += 1000;
    }
    EXPECT_EQ(suite_detonations, 1);
}
