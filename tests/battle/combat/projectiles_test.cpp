/*
 * Flies projectiles through update_projectiles, or applies projectile_hit directly, and judges the
 * result by the health the units have lost. Units start with 1000 health and take damage unscaled,
 * and a hit is worth 10, so a loss of 20 means two hits. Projectiles live in
 * game_state.projectiles, and an empty list is how the tests see that a flight has ended. The
 * frost tests skip the flight and call the hit, the attribute recompute or the frost timer
 * themselves, because none of these needs a moving projectile.
 */
#include "battle/combat/projectiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "battle/units/attribute_sources.h"
#include "battle/units/status_effects.h"
#include "battle_fixture.h"
#include "platform/app.h"
#include "platform/random.h"

namespace {

// Row 1 player-side fighters, row 2 enemies. Projectiles of side 1 touch
// enemies, those of side 2 the player's units.
struct Projectiles : BattleFixture {
    // The base fixture is set up first and the unit rows are defined on top of it. The fixed
    // random state makes every run draw the same numbers.
    void SetUp() override {
        BattleFixture::SetUp();
        define_unit(1, unit_kind_orc_warrior, unit_tag_player_side | unit_tag_fighter);
        define_unit(2, unit_kind_peasant, unit_tag_enemy);
        virtual_half_width = 480;
        game_rng_state = 99;
    }
    // The multiplier of 1 makes a hit of 10 cost exactly 10 health, and 1000 health keeps a unit
    // alive through every hit a test deals. The reference points into the game state, so it shows
    // later losses without a new lookup.
    static Unit& spawn(uint32_t row, float x, float y = 0) {
        Unit& unit = spawn_battle_unit(row, x, y, 0, 1);
        unit.attributes[attribute_damage_taken_multiplier].value = 1;
        unit.health = 1000;
        return unit;
    }
    // A projectile of `side` flying from (0, 0) to (tx, ty).
    static Projectile& launch(UnitSide side, float tx, float ty, float speed) {
        // The projectile is initialised before its fields are set, then copied into the list. The
        // returned reference is to the stored copy, so a test must set its extra fields through it
        // before the first update, which may remove the projectile.
        Projectile p;
        init_projectile(p);
        p.hit.side = side;
        p.hit.damage = 10;
        p.speed = speed;
        p.target_point[0] = tx;
        p.target_point[1] = ty;
        game_state.projectiles.push_back(p);
        return game_state.projectiles.back();
    }
    // The 1000 must match the health given in spawn.
    static double lost(const Unit& unit) { return 1000 - unit.health; }
};

// Ticks of 1/64 s keep the ages exact in floats.
constexpr double tick = 1.0 / 64;

// 100 px at 200 px/s take 0.5 s, which is 32 ticks. At tick 32 the age equals the flight time and
// the projectile still exists; tick 33 removes it. The tick limit in the loops ends the test if a
// projectile never leaves.
TEST_F(Projectiles, AStraightShotArrivesWhenItsAgePassesTheFlightTimeAndANoStopOneFliesOn) {
    launch(side_player, 100, 0, 200);
    int ticks = 0;
    while (!game_state.projectiles.empty() && ticks < 100) {
        update_projectiles(tick);
        ++ticks;
    }
    EXPECT_EQ(ticks, 33);  // age 33/64 s is the first beyond 0.5 s

    launch(side_player, 100, 0, 200).no_stop = 1;
    ticks = 0;
    float last_x = 0;
    while (!game_state.projectiles.empty() && ticks < 1000) {
        // Read before the update, because the last update removes the projectile. The value kept
        // is the position after 614 ticks, 1918.75 px; one more tick would make it 1921.875 px.
        last_x = game_state.projectiles[0].position[0];
        update_projectiles(tick);
        ++ticks;
    }
    EXPECT_EQ(ticks, 615);  // 200 px/s x 615/64 s is the first distance beyond 1,920 px
    EXPECT_FLOAT_EQ(last_x, 200.0f * 614 / 64);
}

TEST_F(Projectiles, AWaveCrossesTheStraightLineAtStartMiddleAndTarget) {
    // L = 1.5 s, k = round(1.5 x 4 / pi) = 2: omega = 2 pi / 1.5.
    Projectile& p = launch(side_player, 300, 0, 200);
    // Rounding 1.91 to the whole number 2 gives two half waves over the flight, so the offset is
    // zero again at the target. Tick 24 is 0.375 s, a quarter of the full wave and its crest; tick
    // 48 is 0.75 s, the crossing in the middle.
    p.path = ProjectilePath::wave;
    p.wave_amplitude = 70;
    p.wave_frequency = 4;
    // Tick 95 is 1.484 s, still short of the flight time, so the projectile must exist at each
    // step checked here.
    for (int n = 1; n <= 95; ++n) {
        update_projectiles(tick);
        ASSERT_EQ(game_state.projectiles.size(), 1u) << n;
        const float y = game_state.projectiles[0].position[1];
        EXPECT_NEAR(y, 70 * std::sin(2 * 3.14159265 / 1.5 * n * tick), 1e-2) << n;
        if (n == 48) {
            EXPECT_NEAR(y, 0, 1e-3) << "half-way";
        }
        if (n == 24) {
            EXPECT_NEAR(y, 70, 1e-3) << "the first crest";
        }
    }
    update_projectiles(tick);  // age 1.5 s: on the target, not yet past it
    update_projectiles(tick);
    EXPECT_TRUE(game_state.projectiles.empty());
}

TEST_F(Projectiles, WithoutAHitRadiusOnlyTheArrivalSplashDamages) {
    Unit& on_path = spawn(2, 50);
    Unit& at_target = spawn(2, 100);
    Projectile& p = launch(side_player, 100, 0, 200);
    // The splash reaches 10 px around (100, 0), so the unit at 50 stays outside it and could only
    // lose health to a hit in flight. Twenty steps of 0.05 s give 1 s, twice the flight time.
    p.splash_radius = 10;
    for (int i = 0; i < 20; ++i) update_projectiles(0.05);
    EXPECT_EQ(lost(on_path), 0);
    EXPECT_EQ(lost(at_target), 10);
}

TEST_F(Projectiles, AClosestHitStopsAtTheFirstQualifyingUnitAndPiercingHitsEachOnce) {
    Unit& ally = spawn(1, 40);  // wrong side: passed through
    Unit& first = spawn(2, 80);
    Unit& second = spawn(2, 160);
    Projectile& p = launch(side_player, 400, 0, 200);
    // Each step moves the projectile 10 px, from the ally at 40 to the enemies at 80 and 160. Both
    // enemies lie on its line, so the second is spared only because the first hit ends the flight.
    p.hit_radius_start = p.hit_radius_end = 4;
    for (int i = 0; i < 40; ++i) update_projectiles(0.05);
    EXPECT_EQ(lost(ally), 0);
    EXPECT_EQ(lost(first), 10);
    EXPECT_EQ(lost(second), 0);
    EXPECT_TRUE(game_state.projectiles.empty());

    // Slow enough to overlap each unit over several ticks.
    Projectile& pierce = launch(side_player, 400, 0, 100);
    // At 5 px a step and a radius of 30, each unit is overlapped for a dozen steps or more. The
    // losses are totals over both shots: the first enemy goes from 10 to 20, the second from 0 to
    // 10.
    pierce.hit_radius_start = pierce.hit_radius_end = 30;
    pierce.pierce = 1;
    for (int i = 0; i < 100; ++i) update_projectiles(0.05);
    EXPECT_EQ(lost(first), 20);
    EXPECT_EQ(lost(second), 10);
    EXPECT_EQ(lost(ally), 0);
}

// A hit on the way in the tick the projectile arrives does not cut the
// landing short: it still splashes at the target and lingers there.
TEST_F(Projectiles, AHitInTheTickOfArrivalStillLandsSplashesAndLingers) {
    Unit& on_path = spawn(2, 60);
    Unit& at_target = spawn(2, 100);
    Projectile& p = launch(side_player, 100, 0, 400);
    p.hit_radius_start = p.hit_radius_end = 4;
    p.splash_radius = 10;
    p.linger_time = 1;
    // The flight takes only 0.25 s, so this single step covers both the hit and the arrival. The
    // units are 40 px apart and the splash reaches 10, so the first loss comes from the hit and
    // the second from the splash.
    update_projectiles(0.5);  // passes the first unit and arrives in one tick
    EXPECT_EQ(lost(on_path), 10);
    EXPECT_EQ(lost(at_target), 10);
    ASSERT_EQ(game_state.projectiles.size(), 1u);
    EXPECT_TRUE(game_state.projectiles[0].lingering);
    EXPECT_FLOAT_EQ(game_state.projectiles[0].position[0], 100);
}

TEST_F(Projectiles, SlowingHitsDeepenTheSlowByFivePercentDownToTwenty) {
    Unit& victim = spawn(2, 50);
    std::vector<Projectile> bounces;
    Projectile p;
    init_projectile(p);
    p.slowing = 1;
    p.hit.side = side_player;
    p.hit.damage = 10;
    // The -1 for a missing effect lies far from any expected factor, so the comparisons fail if no
    // slow was applied.
    auto slow = [&] {
        for (const StatusEffect& e : victim.status_effects)
            if (e.code == effect_ice_javelin) return e.modifiers[0].values[0];
        return -1.0;
    };
    for (int hit = 1; hit <= 20; ++hit) {
        projectile_hit(p, victim.id, bounces);
        if (hit == 5) {
            EXPECT_NEAR(slow(), 0.75, 1e-9);
        }
        // The factor is 1 - 0.05 x hits: 0.75 after 5 and 0.2 after 16. Hit 20 would give 0
        // without the lower limit.
        if (hit == 16 || hit == 20) {
            EXPECT_NEAR(slow(), 0.2, 1e-9);
        }
    }
    EXPECT_EQ(lost(victim), 0);  // a slowing projectile deals no damage
    // Twenty hits must deepen one effect, not stack twenty of them.
    EXPECT_EQ(std::count_if(victim.status_effects.begin(), victim.status_effects.end(),
                            [](const StatusEffect& e) { return e.code == effect_ice_javelin; }),
              1);
}

// The javelins' ICEJ multiplies the unit's speeds: a freezing hit stops it,
// the fifth slowing hit leaves three quarters of them.
TEST_F(Projectiles, IceJavelinHitsMultiplyTheSpeeds) {
    struct Case {
        bool freezing;
        int hits;
        double factor;
    } cases[] = {{true, 1, 0.0}, {false, 5, 0.75}};
    // The recompute takes the attack speed from this base value. It must not be zero, or
    // multiplying it by any factor would prove nothing.
    game_content.unit_definitions[2].base_values[attribute_attack_speed] = 2;
    for (const Case& c : cases) {
        // Each case gets a fresh unit, so the freeze of the first does not carry over into the
        // slow of the second.
        Unit& victim = spawn(2, 50);
        recompute_unit_attributes(victim);
        const double walk = victim.attributes[attribute_battle_movement_speed].value;
        const double attack = victim.attributes[attribute_attack_speed].value;
        ASSERT_GT(walk, 0);
        ASSERT_GT(attack, 0);
        Projectile p;
        init_projectile(p);
        p.freezing = c.freezing;
        p.slowing = !c.freezing;
        p.hit.side = side_player;
        p.hit.damage = 10;
        std::vector<Projectile> bounces;
        for (int hit = 0; hit < c.hits; ++hit) projectile_hit(p, victim.id, bounces);
        // The hits only add the status effect; the recompute brings it into the speeds, so it must
        // run before they are read.
        recompute_unit_attributes(victim);
        EXPECT_DOUBLE_EQ(victim.attributes[attribute_battle_movement_speed].value, c.factor * walk) << c.freezing;
        EXPECT_DOUBLE_EQ(victim.attributes[attribute_attack_speed].value, c.factor * attack) << c.freezing;
    }
}

TEST_F(Projectiles, BouncesStrikeEachUnitOnceAndNoMoreThanTheirCount) {
    // The first strike is not counted as a bounce: 4 bounces strike 5 units and 0 strike 1. With
    // 10 bounces the seven units run out first.
    struct Case {
        uint32_t bounce_count;
        size_t struck;
    } cases[] = {{4, 5}, {0, 1}, {10, 7}};
    for (const Case& c : cases) {
        // The bodies belong to the battle world, so they are destroyed while their units still
        // exist. Clearing the units alone would leave the bodies of the last case in the world.
        for (auto& [id, unit] : game_state.battle_units) destroy_unit_body(game_state.battle_world, unit);
        game_state.battle_units.clear();
        game_state.projectiles.clear();
        std::vector<int64_t> ids;
        for (int i = 0; i < 7; ++i) ids.push_back(spawn(1, 60.0f + 70.0f * float(i), 0).id);
        Projectile& p = launch(side_enemy, 600, 0, 300);  // an enemy's: it touches the player's units
        p.hit_radius_start = p.hit_radius_end = 4;
        p.bounce_count = c.bounce_count;
        for (int i = 0; i < 200; ++i) update_projectiles(0.05);
        size_t struck = 0;
        for (int64_t id : ids) {
            // Looked up by id after the flight. Exactly 0 or 10 also shows that a bounce keeps the
            // full damage.
            const double l = lost(game_state.battle_units.at(id));
            EXPECT_TRUE(l == 0 || l == 10) << "struck twice: " << id;
            struck += l > 0;
        }
        EXPECT_EQ(struck, c.struck) << c.bounce_count;
    }
}

TEST_F(Projectiles, AFlaskLeavesOnePoolAtItsTarget) {
    spawn(2, 100);
    Projectile& p = launch(side_player, 100, 20, 200);
    p.potion = 1;
    p.potion_kind = potion_heal;
    p.potion_radius = 40;
    p.potion_duration = 5;
    // The flask lands after about 0.51 s, and the updates that follow must not add a second pool.
    // The target is 20 px off the unit, so the pool's y shows that it lies at the target point and
    // not at the unit.
    for (int i = 0; i < 20; ++i) update_projectiles(0.05);
    ASSERT_EQ(game_state.potion_areas.size(), 1u);
    EXPECT_EQ(game_state.potion_areas[0].x, 100);
    EXPECT_EQ(game_state.potion_areas[0].y, 20);
    EXPECT_EQ(game_state.potion_areas[0].radius, 40);
}

TEST_F(Projectiles, AFrozenUnitTakesTheHitAgainAfterOneTwoAndThreeSeconds) {
    Unit& victim = spawn(2, 50);
    std::vector<Projectile> bounces;
    Projectile p;
    init_projectile(p);
    p.freezing = 1;
    p.hit.side = side_player;
    p.hit.damage = 10;
    projectile_hit(p, victim.id, bounces);
    EXPECT_EQ(lost(victim), 10);
    // Four seconds pass, beyond the third repeat. The loss is the first hit plus three repeats, 4
    // x 10.
    for (int i = 0; i < 400; ++i) update_frost_hits(victim, 0.01);
    EXPECT_EQ(lost(victim), 40);
    EXPECT_EQ(victim.frost_hits_left, 0u);
}

}  // namespace
