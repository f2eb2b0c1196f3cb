/*
 * Places a few units, adjusts their tags, attributes or flags, calls retarget_unit and reads back
 * the target, attack variant, movement flags and next retarget time it wrote on the unit. Ids
 * follow the order in which units are added, starting at 1, so literal ids below depend on that
 * order. Where chance may play a part, the random state before and after the call shows how many
 * draws were made.
 */
#include <gtest/gtest.h>

#include "battle/units/target_choice.h"
#include "content/trial_definitions.h"
#include "unit_behaviour_fixture.h"

namespace {

class TargetChoiceTest : public BattleTest {};

TEST_F(TargetChoiceTest, AnAssassinIsTargetedOnlyWhileRevealed) {
    Unit& hunter = add_unit(player_melee(), 0, 0, false);
    Unit& assassin = add_unit(definition_of_kind(unit_kind_assassin), 10, 0, false);
    // Makes the assassin an enemy of the hunter, so that only its being hidden can keep it from
    // being chosen at distance 10 over the enemy at 200.
    game_content.unit_definitions[assassin.definition].tags = unit_tag_enemy | unit_tag_melee;
    add_unit(enemy_melee(), 200, 0, false);
    retarget_unit(hunter, game_state.battle_units, 0);
    EXPECT_EQ(hunter.target_id, 3);
    assassin.reveal_timer = 0.5f;
    retarget_unit(hunter, game_state.battle_units, 0);
    EXPECT_EQ(hunter.target_id, assassin.id);
    EXPECT_DOUBLE_EQ(hunter.next_retarget_time, 0.45);
}

TEST_F(TargetChoiceTest, AUnitOfNeitherSideMayTargetAnyone) {
    Unit& loner = add_unit(player_melee(), 0, 0, false);
    // Both units share this definition, so both lose their side. The opposite side mask is then 0,
    // which filters nobody out, and the nearer unit at 30 wins over the enemy at 60.
    game_content.unit_definitions[loner.definition].tags = unit_tag_melee;
    const Unit& same_kind = add_unit(loner.definition, 30, 0, false);
    add_unit(enemy_melee(), 60, 0, false);
    retarget_unit(loner, game_state.battle_units, 0);
    EXPECT_EQ(loner.target_id, same_kind.id);
    EXPECT_EQ(opposite_side_mask(loner), 0u);
}

TEST_F(TargetChoiceTest, WitchDoctorWithoutWoundedAllyAndFlasksDrawsNothing) {
    Unit& doctor = add_unit(definition_of_kind(unit_kind_witch_doctor), 0, 0, false);
    // With all flask attributes at 0 there is no flask to roll for, which is why the random state
    // must stay as it was.
    for (int k : {attribute_slow_flask, attribute_midas_flask_chance, attribute_all_flask_chance,
                  attribute_attack_speed_flask})
        doctor.attributes[k].value = 0;
    add_unit(player_melee(), 5, 0, false);         // a healthy ally
    // Height counts one and a half times in the weighted search: this enemy scores 100, the next
    // one 80 * 1.5 = 120.
    const Unit& near_enemy = add_unit(enemy_melee(), 100, 0, false);
    add_unit(enemy_melee(), 0, 80, false);          // nearer by plain distance, farther weighted
    const uint32_t before = game_rng_state;
    retarget_unit(doctor, game_state.battle_units, 0);
    EXPECT_EQ(doctor.target_id, near_enemy.id);
    EXPECT_EQ(doctor.attack_variant, attack_plain);
    EXPECT_EQ(game_rng_state, before);

    // A wounded ally gets the plain flask.
    unit(2).health = 1;
    // The wounded ally now comes before both enemies, and choosing the heal flask takes no draw
    // either.
    retarget_unit(doctor, game_state.battle_units, 0);
    EXPECT_EQ(doctor.target_id, 2);
    EXPECT_EQ(doctor.attack_variant, attack_heal_flask);
    EXPECT_EQ(game_rng_state, before);
}

TEST_F(TargetChoiceTest, AssassinDangerScanPassesOverFartherThreats) {
    Unit& assassin = add_unit(definition_of_kind(unit_kind_assassin), 0, 0, false);
    game_content.unit_definitions[assassin.definition].tags = unit_tag_player_side | unit_tag_melee;
    const uint32_t enemy = enemy_melee();
    // Attack speed is fixed at 1, so the danger of each threat is simply its damage.
    auto threat = [&](float x, double damage) -> Unit& {
        Unit& u = add_unit(enemy, x, 0, false);
        u.attributes[attribute_damage].value = damage;
        u.attributes[attribute_attack_speed].value = 1;
        return u;
    };
    threat(100, 10);  // kept first
    threat(300, 50);  // more dangerous but farther: passed over
    // The scan goes in id order and replaces its choice only with a threat that is both nearer and
    // more dangerous: 20 at 50 beats 10 at 100. Picking the highest damage alone would give the
    // unit at 300.
    const Unit& kept = threat(50, 20);
    retarget_unit(assassin, game_state.battle_units, 0);
    EXPECT_EQ(assassin.target_id, kept.id);
    EXPECT_EQ(assassin.attack_variant, attack_plain);

    assassin.nearest_only = true;  // no more hunting: the weighted nearest
    // The weakest threat but the nearest, so it wins only once danger no longer counts.
    threat(10, 1);
    retarget_unit(assassin, game_state.battle_units, 0);
    EXPECT_EQ(assassin.target_id, 5);
}

TEST_F(TargetChoiceTest, DrunkenMasterRetargetTakesThreeToEightDraws) {
    game_state.session_mode = SessionMode::trial;
    game_state.trial_index = trial_drunken_master;
    Unit& drunk = add_unit(player_melee(), 0, 0, false);
    add_unit(player_melee(), 40, 0, false);
    add_unit(enemy_melee(), 300, 0, false);
    int fewest = 100, most = 0;
    bool wandered = false, stumbled = false, befriended = false;
    uint32_t seed = 1;
    // Many seeds are needed for the rarest branches, and with them the lowest and highest number
    // of draws, to turn up. The sequence starts from a fixed seed, so every run sees the same
    // ones.
    for (int i = 0; i < 20000; ++i) {
        seed = rng_step(seed * 2654435761u + 1u);
        game_rng_state = seed;
        // The unit is reused, so flags left by the previous round would be mistaken for this
        // round's result.
        drunk.stumbling = drunk.wandering = false;
        retarget_unit(drunk, game_state.battle_units, 0);
        const int draws = draws_between(seed, game_rng_state);
        fewest = std::min(fewest, draws);
        most = std::max(most, draws);
        wandered |= drunk.wandering;
        stumbled |= drunk.stumbling;
        befriended |= drunk.target_id == 2;
        if (drunk.wandering) {
            const float d = std::hypot(drunk.wander_point[0] - drunk.x, drunk.wander_point[1] - drunk.y);
            // A wander point lies 100 to 200 away from the unit; the extra 0.01 allows for float
            // rounding.
            EXPECT_GE(d, 99.99f);
            EXPECT_LE(d, 200.01f);
        }
    }
    EXPECT_EQ(fewest, 3);
    EXPECT_EQ(most, 8);
    EXPECT_TRUE(wandered && stumbled && befriended);
}

TEST_F(TargetChoiceTest, ForcedTargetsAndArrivalMarks) {
    Unit& fighter = add_unit(player_melee(), 0, 0, false);
    add_unit(enemy_melee(), 50, 0, false);
    const Unit& far = add_unit(enemy_melee(), 500, 0, false);
    // A live forced target wins over distance: 500 away against 50.
    fighter.forced_target_id = far.id;
    retarget_unit(fighter, game_state.battle_units, 2);
    EXPECT_EQ(fighter.target_id, far.id);
    unit(far.id).dying = true;  // no longer live: the nearest again
    retarget_unit(fighter, game_state.battle_units, 2);
    EXPECT_EQ(fighter.target_id, 2);
    // An arrival mark leaves the unit without a target, though enemy 2 is still alive and near.
    fighter.arrival_marked = true;
    retarget_unit(fighter, game_state.battle_units, 2);
    EXPECT_EQ(fighter.target_id, 0);
    fighter.retreat_requested = true;
    retarget_unit(fighter, game_state.battle_units, 2);
    EXPECT_TRUE(fighter.retreating);
    // A retreat puts the next choice 2 after the time passed in: 2 + 2 = 4.
    EXPECT_DOUBLE_EQ(fighter.next_retarget_time, 4);
}

}  // namespace
