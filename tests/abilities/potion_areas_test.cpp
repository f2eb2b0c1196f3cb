/*
 * Checks the pools that potions leave on the ground: when they pulse, whom each kind affects, what
 * a pulse does and when the pool disappears. Pools are put straight into game_state.potion_areas
 * and advanced by update_potions in steps of 0.1 s, and the results are read from the units'
 * health and status effects. The Midas test skips the pool's timing and calls apply_potion_pulse
 * itself, so that it can count random draws.
 */
#include "abilities/potion_areas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "unit_behaviour_fixture.h"
#include "battle/units/status_effects.h"

namespace {

// Returns null when the unit has no such effect. Otherwise the pointer leads into the unit's own
// list, so it must not be used after that list changes.
const StatusEffect* find_effect(const Unit& unit, uint32_t code) {
    const auto it = std::find_if(unit.status_effects.begin(), unit.status_effects.end(),
                                 [&](const StatusEffect& e) { return e.code == code; });
    return it == unit.status_effects.end() ? nullptr : &*it;
}

struct PotionAreas : BattleTest {
    static PotionArea& pool(int32_t kind, float x, float duration, double value = 1.5) {
        PotionArea area;
        area.kind = kind;
        area.x = x;
        area.radius = 60;
        area.duration = duration;
        area.amount = 50;
        area.value = value;
        area.source_card_id = 7;
        game_state.potion_areas.push_back(area);
        return game_state.potion_areas.back();
    }
    // 100 of 1000 health leaves room for every heal, so none is cut short by the maximum.
    Unit& wounded(uint32_t definition, float x) {
        Unit& unit = add_unit(definition, x, 0);
        unit.attributes[attribute_health].value = 1000;
        unit.health = 100;
        return unit;
    }
    static uint32_t flying_enemy() {
        return find_definition([](const UnitDefinition& d) {
            return (d.tags & (unit_tag_enemy | unit_tag_flying)) == (unit_tag_enemy | unit_tag_flying);
        });
    }
    static uint32_t boss() {
        return find_definition([](const UnitDefinition& d) { return (d.tags & unit_tag_boss) != 0; });
    }
};

// Time sums in single precision: the pulse after the first comes at the
// first step past half a second, the sixth step of 0.1 s.
TEST_F(PotionAreas, APoolPulsesAtItsFirstUpdateAndThenAtTheFirstStepPastHalfASecond) {
    struct Case {
        float duration;
        std::vector<int> pulse_steps;  // 1-based steps at which a heal lands
    };
    // With a duration of 2 s the next pulse would come at step 25, after the pool has ended; with
    // 0.5 s the one at step 7 is already too late.
    const Case cases[] = {
        {2.0f, {1, 7, 13, 19}},
        {0.5f, {1}},
        {0.1f, {}},  // a duration not past the first step never pulses
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        game_state.potion_areas.clear();
        Unit& ally = wounded(player_melee(), 0);
        pool(potion_heal, 0, c.duration);
        std::vector<int> steps;
        for (int step = 1; step <= 25; ++step) {
            // Heals are counted rather than measured, because repeated heals on one unit diminish.
            const int before = ally.heal_count;
            update_potions(0.1);
            if (ally.heal_count != before) steps.push_back(step);
        }
        EXPECT_EQ(steps, c.pulse_steps);
        game_state.battle_units.erase(ally.id);
    }
}

TEST_F(PotionAreas, EachKindReachesOnlyItsOwnWalkingSide) {
    Unit& ally = wounded(player_melee(), 0);
    Unit& enemy = wounded(enemy_melee(), 20);
    // The flyer is only 20 px from the middle of a pool of radius 60, so it is spared for flying
    // and not for distance; the unit at 200 is simply out of range.
    Unit& flyer = wounded(flying_enemy(), -20);
    Unit& outside = wounded(enemy_melee(), 200);

    pool(potion_heal, 0, 5);
    pool(potion_haste, 0, 5, 1.5);
    pool(potion_slow, 0, 5, 0.6);
    update_potions(0.1);

    EXPECT_EQ(ally.health, 150);  // healed by the amount, first diminishing heal
    EXPECT_EQ(enemy.health, 100);
    ASSERT_NE(find_effect(ally, effect_potion_speed), nullptr);
    EXPECT_EQ(find_effect(ally, effect_potion_speed)->remaining, 3.0f);
    EXPECT_EQ(find_effect(ally, effect_potion_slow), nullptr);
    const StatusEffect* slow = find_effect(enemy, effect_potion_slow);
    ASSERT_NE(slow, nullptr);
    EXPECT_EQ(slow->removal_keys, removal_key_slowing);
    ASSERT_EQ(slow->modifiers.size(), 2u);
    EXPECT_EQ(slow->modifiers[0].values, std::vector<double>{0.6});
    EXPECT_TRUE(flyer.status_effects.empty());
    EXPECT_TRUE(outside.status_effects.empty());

    // Off the pool the haste keeps its 3 s; the pool neither renews nor ends it.
    ally.status_effects[0].remaining = 2.0f;
    teleport_unit_body(ally, 400, 0);
    b2World_Step(game_state.battle_world, 1.0f / 60, 1);
    // A second passes in ten steps. A renewed haste would read 3 again and an ended one would be
    // gone; it stays at 2 because update_potions does not count effects down either.
    for (int i = 0; i < 10; ++i) update_potions(0.1);
    ASSERT_NE(find_effect(ally, effect_potion_speed), nullptr);
    EXPECT_EQ(find_effect(ally, effect_potion_speed)->remaining, 2.0f);
    // Without a pool the pulse reports false.
    EXPECT_FALSE(apply_potion_pulse(ally, nullptr));
}

TEST_F(PotionAreas, MidasRootsAboutFourPulsesInTenAndNeverABoss) {
    Unit& enemy = wounded(enemy_melee(), 0);
    Unit& big = wounded(boss(), 300);
    PotionArea midas;
    midas.kind = potion_midas;
    game_rng_state = 2024;
    int rooted = 0, boss_rooted = 0;
    for (int i = 0; i < 1000; ++i) {
        const uint32_t before = game_rng_state;
        EXPECT_TRUE(apply_potion_pulse(enemy, &midas));
        rooted += find_effect(enemy, effect_potion_root) != nullptr;
        // Cleared after each pulse, so a root is counted only for the pulse that caused it.
        enemy.status_effects.clear();
        EXPECT_TRUE(apply_potion_pulse(big, &midas));
        boss_rooted += find_effect(big, effect_potion_root) != nullptr;
        // A boss uses up a draw although it can never be rooted, so the random sequence does not
        // depend on who stands in the pool.
        EXPECT_EQ(draws_between(before, game_rng_state, 2), 2);  // one draw each, boss or not
    }
    // 400 of 1000 are expected with a standard deviation of about 15, so the bounds lie more than
    // three deviations out.
    EXPECT_GE(rooted, 350);
    EXPECT_LE(rooted, 450);
    EXPECT_EQ(boss_rooted, 0);

    // A statue: no moving, no attacking, double gold, a heavy body, 5 s.
    game_rng_state = state_before(0);
    apply_potion_pulse(enemy, &midas);
    const StatusEffect* statue = find_effect(enemy, effect_potion_root);
    ASSERT_NE(statue, nullptr);
    EXPECT_EQ(statue->remaining, 5.0f);
    EXPECT_EQ(statue->removal_keys, removal_key_rooting);
    EXPECT_TRUE(statue->density_override);
    EXPECT_EQ(statue->density, 100);
    ASSERT_EQ(statue->modifiers.size(), 4u);
    EXPECT_EQ(statue->modifiers[2].values, std::vector<double>{2});
}

TEST_F(PotionAreas, APoolGoesWhenItsEndAnimationIsOver) {
    SpriteAnimation end;
    // In milliseconds: the pool stays 0.45 s beyond its duration of 1 s, and step 15, at 1.5 s, is
    // the first past 1.45.
    end.loop_length = 450;
    end.frames.resize(4);
    game_content.sprite_atlas.sprite_animations["vfx-potion-impact-end"] = end;
    pool(potion_heal, 0, 1.0f);
    int steps = 0;
    while (!game_state.potion_areas.empty() && steps < 100) {
        update_potions(0.1);
        ++steps;
    }
    EXPECT_EQ(steps, 15);  // the first age past 1.0 + 0.45 s
    // game_content is shared with other tests, so the animation added above is taken out again.
    game_content.sprite_atlas.sprite_animations.erase("vfx-potion-impact-end");
}

}  // namespace
