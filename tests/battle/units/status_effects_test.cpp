/*
 * Adds, replaces, stacks and removes status effects on spawned units, then checks their traces in
 * attributes, body mass, the random state, the totem queue and achievements. Before each test the
 * fixture registers a player side definition 1 and an enemy definition 2, and the tests spawn from
 * these by number. An added or removed effect marks its unit dirty, so most tests recompute before
 * they read an attribute value, while body mass and boss or enemy scaling are read straight after
 * the call. Random draws are checked by comparing the generator's state with the one saved before.
 */
#include "battle/units/status_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "achievement_store.h"
#include "battle/units/attribute_sources.h"
#include "battle_fixture.h"
#include "platform/random.h"

namespace {

struct StatusEffects : BattleFixture {
    void SetUp() override {
        BattleFixture::SetUp();
        UnitDefinition& d = define_unit(1, unit_kind_orc_warrior, unit_tag_player_side | unit_tag_fighter);
        d.base_values[attribute_rage_attack_speed_increase] = 0.2;
        d.base_values[attribute_attack_speed] = 1;
        d.body_mass = 40;
        define_unit(2, unit_kind_peasant, unit_tag_enemy | unit_tag_fighter);
        recompute_player_attributes();
    }
    // Builds an effect without setting any modifiers, so tests that use it look at presence,
    // marking and removal, not at attribute values. With keys left at 0 it carries no removal key.
    static StatusEffect effect(uint32_t code, bool stackable, uint32_t keys = 0) {
        StatusEffect e;
        e.code = code;
        e.stackable = stackable;
        e.removal_keys = keys;
        e.remaining = 3;
        return e;
    }
    static size_t count(const Unit& unit, uint32_t code) {
        return size_t(std::count_if(unit.status_effects.begin(), unit.status_effects.end(),
                                    [code](const StatusEffect& e) { return e.code == code; }));
    }
    // Returns the separate contributions in stored order, so a test can tell what each stack adds,
    // which the final attribute value would hide.
    static std::vector<double> contributions(const Unit& unit, AttributeKind kind) {
        std::vector<double> values;
        for (const AttributeContribution& c : unit.attributes[kind].contributions) values.push_back(c.value);
        return values;
    }
};

TEST_F(StatusEffects, ReplacedAndStackedCodesAndRemovalKeys) {
    EXPECT_EQ(effect_rage, 0x52414745u);
    Unit& unit = spawn_battle_unit(1, 0, 0, 0, 1);
    // The second round repeats every code: the ice javelin, not stackable, stays at one entry,
    // while the stackable rupture grows to two.
    for (int i = 0; i < 2; ++i) {
        add_status_effect(unit, effect(effect_ice_javelin, false, removal_key_slowing));
        add_status_effect(unit, effect(effect_blizzard, false, removal_key_slowing));
        add_status_effect(unit, effect(effect_rupture, true, removal_key_rupture));
    }
    EXPECT_TRUE(unit.attributes_dirty);
    EXPECT_EQ(count(unit, effect_ice_javelin), 1u);
    EXPECT_EQ(count(unit, effect_rupture), 2u);
    // The additions left the unit dirty, so without a recompute here the next check of the flag
    // would prove nothing about the removal.
    recompute_unit_attributes(unit);
    remove_status_effects(unit, {removal_key_slowing}, effect_none);
    EXPECT_TRUE(unit.attributes_dirty);
    ASSERT_EQ(unit.status_effects.size(), 2u);
    EXPECT_EQ(count(unit, effect_rupture), 2u);
    // An empty key list with a code removes by code alone, and takes every stack of it, not just
    // one.
    remove_status_effects(unit, {}, effect_rupture);
    EXPECT_TRUE(unit.status_effects.empty());
}

// The tick rebuilds flagged tables only when a unit was marked since its
// last walk: every way an effect comes or goes must mark the unit, or its
// table would keep the effect's old contribution.
TEST_F(StatusEffects, AddedAndRemovedEffectsReachTheMarkedWalk) {
    struct Case {
        const char* name;
        void (*change)(Unit&);
    };
    const Case cases[] = {
        {"added", [](Unit& u) { add_status_effect(u, effect(effect_rupture, true)); }},
        {"removed by key", [](Unit& u) { remove_status_effects(u, {removal_key_slowing}, effect_none); }},
        {"removed by code", [](Unit& u) { remove_status_effects(u, {}, effect_ice_javelin); }},
    };
    for (const Case& c : cases) {
        Unit& unit = spawn_battle_unit(1, 0, 0, 0, 1);
        // Gives both removal cases something to take away; it carries the slowing key for one and
        // its code for the other.
        add_status_effect(unit, effect(effect_ice_javelin, false, removal_key_slowing));
        recompute_marked_units();
        ASSERT_FALSE(unit.attributes_dirty) << c.name;
        c.change(unit);
        // This walk reaches only marked units, so a change that set the dirty flag without marking
        // the unit would leave the flag set below.
        recompute_marked_units();
        EXPECT_FALSE(unit.attributes_dirty) << c.name;
    }
}

TEST_F(StatusEffects, DensityEffectsComeAndGo) {
    Unit& unit = spawn_battle_unit(1, 0, 0, 0, 1);
    ASSERT_NEAR(b2Body_GetMass(unit.body), 40.0f, 1e-3f);
    // Density is mass over the circle's area, so with no effect on the unit the value in force is
    // the definition's 40 divided by this area.
    const float area = std::numbers::pi_v<float> * unit.radius * unit.radius;
    EXPECT_FLOAT_EQ(strongest_effect_value(unit), 40.0f / area);
    // The root carries only the rooting key, one of the two passed to the removal below, so
    // matching a single key is enough.
    StatusEffect root = effect(effect_potion_root, false, removal_key_rooting);
    root.density_override = 1;
    root.density = 100;
    add_status_effect(unit, root);
    EXPECT_NEAR(b2Body_GetMass(unit.body), 100.0f * area, 1e-2f);
    // Cleansing the rooting restores the definition's density.
    remove_status_effects(unit, {removal_key_slowing, removal_key_rooting}, effect_none);
    EXPECT_NEAR(b2Body_GetMass(unit.body), 40.0f, 1e-3f);
}

TEST_F(StatusEffects, RageStacksUpToTheCap) {
    EXPECT_EQ(rage_bonus_curve(0), 0);
    // The values fit 35 * log2(n + 1) / 4, capped at 35: one stack gives a quarter, three give
    // half, seven three quarters, and the cap is reached at 15.
    EXPECT_DOUBLE_EQ(rage_bonus_curve(1), 8.75);
    EXPECT_DOUBLE_EQ(rage_bonus_curve(3), 17.5);
    EXPECT_DOUBLE_EQ(rage_bonus_curve(7), 26.25);
    EXPECT_DOUBLE_EQ(rage_bonus_curve(99), 35);

    Unit& unit = spawn_battle_unit(1, 0, 0, 0, 1);
    const uint32_t before = game_rng_state;
    add_rage_stack(unit);
    EXPECT_EQ(game_rng_state, rng_step(before));  // the onset sound's pick, also when silent
    EXPECT_TRUE(unit.enraged);
    EXPECT_FLOAT_EQ(unit.rage_grow_timer, 0.35f);
    add_rage_stack(unit);
    EXPECT_EQ(game_rng_state, rng_step(before));  // only the first stack plays
    recompute_unit_attributes(unit);
    // Each stack contributes only its rise on the curve times the unit's 0.2. The first gives 8.75
    // * 0.2 = 1.75; the second gives (13.869 - 8.75) * 0.2, about 1.0237.
    const std::vector<double> steps = contributions(unit, attribute_attack_speed);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_DOUBLE_EQ(steps[0], 1.75);
    EXPECT_NEAR(steps[1], 1.0237, 1e-4);
    add_rage_stack(unit);
    add_rage_stack(unit);
    EXPECT_EQ(count(unit, effect_rage), 3u);  // the default cap

    // With the attribute at 20, the three stacks present grow only to 15, so a fixed limit holds
    // above the attribute. It is also the point where the curve goes flat.
    game_state.player_attributes[attribute_rage_stack_cap].value = 20;
    for (int i = 0; i < 20; ++i) add_rage_stack(unit);
    EXPECT_EQ(count(unit, effect_rage), 15u);
}

TEST_F(StatusEffects, RageHealsQueuesTheTotemAndSkipsTheFallen) {
    game_content.unit_definitions[1].base_values[attribute_heal_percent_when_in_rage] = 0.255;
    // The desert eagle has to be placed before the rage starts, as the event expected below is
    // meant for it.
    game_state.placed_totems[totem_desert_eagle] = {77};
    Unit& unit = spawn_battle_unit(1, 12, 34, 0, 1);
    unit.health = 40;
    add_rage_stack(unit);
    EXPECT_EQ(unit.health, 40 + 26);  // 25.5 rounds away from zero
    ASSERT_EQ(game_state.totem_event_queue.size(), 1u);
    EXPECT_EQ(game_state.totem_event_queue[0].kind, totem_desert_eagle);
    EXPECT_EQ(game_state.totem_event_queue[0].amount, 10);
    EXPECT_EQ(game_state.totem_event_queue[0].x, 12);

    // The totem is still placed, so the side of the unit is what keeps this rage out of the queue.
    Unit& enemy = spawn_battle_unit(2, 0, 0, 0, 1);
    add_rage_stack(enemy);
    EXPECT_EQ(game_state.totem_event_queue.size(), 1u);  // allies only

    struct Fallen {
        const char* how;
        void (*fall)(Unit&);
    };
    const Fallen ways[] = {
        {"dead", [](Unit& u) { u.alive = false; }},
        {"dying", [](Unit& u) { u.dying = true; }},
        {"a totem", [](Unit& u) { u.kind = UnitOrTotem::totem; }},
    };
    // These units use the player side definition with the totem placed, so a stack that got
    // through would draw, enrage the unit and queue a second event.
    for (const Fallen& way : ways) {
        Unit& fallen = spawn_battle_unit(1, 0, 0, 0, 1);
        way.fall(fallen);
        const uint32_t before = game_rng_state;
        add_rage_stack(fallen);
        EXPECT_EQ(game_rng_state, before) << way.how;
        EXPECT_TRUE(fallen.status_effects.empty()) << way.how;
        EXPECT_FALSE(fallen.enraged) << way.how;
    }
    EXPECT_EQ(game_state.totem_event_queue.size(), 1u);
}

TEST_F(StatusEffects, RupturesRaiseDamageTakenAndCountForTheAchievement) {
    Unit& enemy = spawn_battle_unit(2, 0, 0, 0, 1);
    const uint32_t before = game_rng_state;
    add_rupture(enemy);
    add_rupture(enemy);
    // Every rupture draws once, unlike rage, where only the first stack does.
    EXPECT_EQ(game_rng_state, rng_step(rng_step(before)));
    recompute_unit_attributes(enemy);
    EXPECT_DOUBLE_EQ(enemy.attributes[attribute_damage_taken_multiplier].value, 1.5);

    // The first rupture falls at first_time and the rest at 3.0. Ten within 2.5 s unlock, nine do
    // not, an age of exactly 3 s still counts, and at 3.01 s the first has lapsed, which leaves
    // nine.
    struct Case {
        int ruptures;
        double first_time;
        bool unlocked;
    } cases[] = {{10, 0.5, true}, {9, 0.5, false}, {10, 0.0, true}, {10, -0.01, false}};
    AchievementStore store;
    for (const Case& c : cases) {
        store.clear();
        // The enemy keeps its ruptures from case to case, but the achievement counts from these
        // stats, so resetting them starts each case at zero.
        game_state.achievement_stats = AchievementBattleStats{};
        game_state.achievement_stats.battle_time = c.first_time;
        add_rupture(enemy);
        game_state.achievement_stats.battle_time = 3.0;  // the first one is 3 s old or less
        for (int i = 1; i < c.ruptures; ++i) add_rupture(enemy);
        EXPECT_EQ(store.achieved(24), c.unlocked) << c.ruptures << " " << c.first_time;
    }
    // Allies' ruptures do not count.
    store.clear();
    game_state.achievement_stats = AchievementBattleStats{};
    Unit& ally = spawn_battle_unit(1, 0, 0, 0, 1);
    // Twelve would be more than enough to unlock it on an enemy; on an ally they are not even
    // recorded.
    for (int i = 0; i < 12; ++i) add_rupture(ally);
    EXPECT_TRUE(game_state.achievement_stats.ruptures.empty());
    EXPECT_TRUE(store.unlocked().empty());
}

TEST_F(StatusEffects, BossAndEnemyScaling) {
    // The levels sit on both sides of the band edges at 20 and 200. Within the last bands the
    // values grow: from 200 to 210 health rises by 18 % and damage by 10 %. A negative level gets
    // the lowest band.
    struct Case {
        int32_t level;
        double health, damage, factor;
    } cases[] = {{5, 700, 12, 0.5},           {19, 700, 12, 0.5},        {20, 5300, 5.5, 0.505},
                 {199, 55000, 165, 0.6},      {200, 132000, 40, 0.5},    {210, 155760, 44, 0.5},
                 {400, 4000000, 300, 0.5},    {-3, 700, 12, 0.5}};
    for (const Case& c : cases) {
        const BossScaling s = boss_scaling_for_level(c.level);
        EXPECT_NEAR(s.health, c.health, 1e-6) << c.level;
        EXPECT_NEAR(s.damage, c.damage, 1e-9) << c.level;
        EXPECT_EQ(s.reinforcement_factor, c.factor) << c.level;
        // A level below 1 is checked against the table only, and no boss is spawned for it.
        if (c.level < 1) continue;
        Unit& boss = spawn_battle_unit(2, 0, 0, 0, c.level);
        apply_boss_scaling(boss, c.level);
        apply_boss_scaling(boss, c.level);  // scaling again still ends at the table's values
        EXPECT_EQ(count(boss, effect_boss), 1u);
        // The attributes hold whole numbers, halves rounded away from zero: the 5.5 damage of
        // level 20 becomes 6. No recompute is called here, since the scaling does it and also sets
        // current health to the new maximum.
        EXPECT_EQ(boss.attributes[attribute_health].value, std::round(c.health)) << c.level;
        EXPECT_EQ(boss.attributes[attribute_damage].value, std::round(c.damage)) << c.level;
        EXPECT_EQ(boss.health, boss.attributes[attribute_health].value);
    }

    Unit& enemy = spawn_battle_unit(2, 0, 0, 0, 1);
    // Level 300 is the last one without scaling; 301 is the first to add the effect.
    apply_enemy_level_scaling(enemy, 300);
    EXPECT_TRUE(enemy.status_effects.empty());
    apply_enemy_level_scaling(enemy, 301);
    ASSERT_EQ(count(enemy, effect_enemy_level), 1u);
    // The modifier stores the gain over 1, not the whole factor: (301 / 300)^1.55 - 1 is about
    // 0.0052.
    EXPECT_NEAR(enemy.status_effects[0].modifiers[1].values[0], std::pow(301 / 300.0, 1.55) - 1, 1e-12);
    apply_enemy_level_scaling(enemy, 600);
    EXPECT_EQ(count(enemy, effect_enemy_level), 1u);
    // Level 600 is twice 300, so damage 10 * 2^1.25 = 23.78 becomes 24 and health 100 * 2^1.55 =
    // 292.8 becomes 293.
    EXPECT_EQ(enemy.attributes[attribute_damage].value, std::round(10 * std::pow(2.0, 1.25)));
    EXPECT_EQ(enemy.health, std::round(100 * std::pow(2.0, 1.55)));
    Unit& ally = spawn_battle_unit(1, 0, 0, 0, 1);
    apply_enemy_level_scaling(ally, 600);
    EXPECT_TRUE(ally.status_effects.empty());
}

TEST_F(StatusEffects, QuickAttacks) {
    Unit& unit = spawn_battle_unit(1, 0, 0, 0, 1);
    // A value of 0 adds neither an effect nor attacks; otherwise the count below would be 4
    // instead of 1 + 2 = 3.
    add_one_value_effect(unit, 1, 0);
    EXPECT_TRUE(unit.status_effects.empty());
    add_one_value_effect(unit, 1, 10);
    add_one_value_effect(unit, 2, 10);
    EXPECT_EQ(count(unit, effect_quick_attacks), 1u);
    EXPECT_EQ(unit.quick_attack_count, 3);
    EXPECT_TRUE(unit.quick_attack);
    recompute_unit_attributes(unit);
    // The attack counts add up but the speed bonus does not: base 1 plus a single 10, not 21.
    EXPECT_DOUBLE_EQ(unit.attributes[attribute_attack_speed].value, 11);
}

}  // namespace
