/*
 * Tests where projectile attacks start, where they aim and what they carry. Aiming checks the
 * geometry helpers alone; the other tests let launch_projectile_attack pick the behaviour from the
 * attacker's kind, variant or health and then read the shots in game_state.projectiles. Shots pile
 * up in that vector, so a test that launches more than once clears it in between. Angles are
 * measured from the attacker to the target point, not from the place where the shot appears.
 */
#include "battle/combat/projectile_attacks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "battle/combat/projectiles.h"
#include "battle/units/units.h"
#include "platform/app.h"
#include "unit_behaviour_fixture.h"

namespace {

constexpr float degree = 3.14159265f / 180;

// The result lies between minus and plus half a turn, so larger angles come back as negative ones.
float aim_angle(const Projectile& p, const Unit& from) {
    return std::atan2(p.target_point[1] - from.y, p.target_point[0] - from.x);
}

struct ProjectileAttacks : BattleTest {
    // An attacker of `kind` at the origin facing right and a target without body 200 px ahead.
    Unit& attacker_of(int32_t kind) { return add_unit(definition_of_kind(kind), 0, 0, false); }
    Unit& target() { return add_unit(enemy_melee(), 200, 0, false); }
    // References to single shots end with the next clear and may end with the next launch, as the
    // vector can move its contents.
    std::vector<Projectile>& shots() { return game_state.projectiles; }
};

// The launch point lies 50 px towards the target, or 1 px before it when the target is near. With
// both points equal there is no direction, and the point itself is returned.
TEST(Aiming, LaunchPointsAndInterceptsTheirEdgeCases) {
    struct Case {
        Vec2 from, to, expected;
    };
    const Case launch_cases[] = {
        {{0, 0}, {30, 0}, {29, 0}},    // near: 1 px short of the target
        {{0, 0}, {0, 200}, {0, 50}},   // far: 50 px out
        {{5, 5}, {5, 5}, {5, 5}},      // the same point
    };
    for (const Case& c : launch_cases) {
        const Vec2 p = projectile_launch_point(c.from, c.to);
        EXPECT_FLOAT_EQ(p.x, c.expected.x);
        EXPECT_FLOAT_EQ(p.y, c.expected.y);
    }

    // A still target is met where it stands, after |q - p| / s.
    Vec2 out{-1, -1};
    // The distance is 200 px and the speed 200, so they meet after 1 s.
    ASSERT_TRUE(intercept_point({0, 0}, {120, 160}, {0, 0}, 200, out));
    EXPECT_NEAR(out.x, 120, 1e-3);
    EXPECT_NEAR(out.y, 160, 1e-3);
    // A moving one is met where shot and target arrive together.
    ASSERT_TRUE(intercept_point({0, 0}, {100, 0}, {0, 50}, 200, out));
    // Both sides are the travel time, of the shot on the left and of the target on the right. Here
    // it is about 0.516 s, with the target at about y = 25.8.
    EXPECT_NEAR(std::hypot(out.x, out.y) / 200, (out.y) / 50, 1e-4);
    // As fast as the shot: coming closer it is met, moving away it never is.
    ASSERT_TRUE(intercept_point({0, 0}, {100, 0}, {-200, 0}, 200, out));
    // At equal speeds the squared term of the meeting equation vanishes, so this needs a solution
    // of its own. Shot and target each cover 50 px in 0.25 s.
    EXPECT_NEAR(out.x, 50, 1e-3);
    // Set to a marker, to show that a failed call leaves the output untouched.
    out = {-1, -1};
    EXPECT_FALSE(intercept_point({0, 0}, {100, 0}, {200, 0}, 200, out));
    EXPECT_FALSE(intercept_point({0, 0}, {100, 0}, {0, 0}, 0, out));  // no speed, no target speed
    EXPECT_FALSE(intercept_point({0, 0}, {100, 0}, {400, 0}, 200, out));  // faster and moving away
    EXPECT_EQ(out.x, -1);
}

// The enemy does not move, so the meeting point is its own position. It stands only 30 px away, so
// the shot starts 1 px before it, at 29.
TEST_F(ProjectileAttacks, APlainShotAimsAtAStillBodyAndStartsOnTheWayThere) {
    Unit& archer = attacker_of(unit_kind_archer);
    Unit& enemy = add_unit(enemy_melee(), 30, 0);
    launch_projectile_attack(archer, enemy);
    ASSERT_EQ(shots().size(), 1u);
    const Projectile& p = shots()[0];
    EXPECT_NEAR(p.target_point[0], 30, 1e-3);
    EXPECT_NEAR(p.target_point[1], 0, 1e-3);
    EXPECT_FLOAT_EQ(p.position[0], 29);
    EXPECT_FLOAT_EQ(p.start_point[0], 29);
    EXPECT_EQ(p.speed, 200);
    EXPECT_EQ(p.hit.side, side_enemy);  // archers fight for the enemy
    EXPECT_EQ(p.hit.attacker_id, archer.id);

    // An aim point on the attacker itself moves the origin 0.1 px down first.
    shots().clear();
    Unit& on_top = add_unit(enemy_melee(), 0, 0, false);
    launch_projectile_attack(archer, on_top);
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_FLOAT_EQ(shots()[0].position[0], 0);
    EXPECT_FLOAT_EQ(shots()[0].position[1], -1);  // 1 px short of the target, coming from below
}

// A plain attack takes only the two draws of the damage flask's hit record. The single flasks take
// one for the additional flask, and the volley takes both kinds, 3 in all. The roll costs its draw
// whether it succeeds or not.
TEST_F(ProjectileAttacks, AWitchDoctorsVolleyAndItsAdditionalFlaskRoll) {
    Unit& doctor = attacker_of(unit_kind_witch_doctor);
    Unit& enemy = target();
    // With these at 0 the volley is limited to the damage and healing flasks.
    for (AttributeKind k : {attribute_attack_speed_flask, attribute_slow_flask, attribute_midas_flask_chance})
        doctor.attributes[k].value = 0;
    doctor.attributes[attribute_additional_flask_chance].value = 0.5;

    // Draws per variant: the roll (every flask variant but the plain one) and
    // the damage flask's two.
    const int expected_draws[6] = {2, 1, 1, 1, 1, 3};
    for (int32_t variant = attack_plain; variant <= attack_every_flask; ++variant) {
        shots().clear();
        // The variant values run from 0 to 5 without gaps and serve as the index into the expected
        // draws.
        doctor.attack_variant = AttackVariant(variant);
        const uint32_t before = game_rng_state;
        launch_projectile_attack(doctor, enemy);
        EXPECT_EQ(draws_between(before, game_rng_state), expected_draws[variant]) << variant;
    }
    // The last was the volley: damage, then healing, 5 degrees either side.
    ASSERT_EQ(shots().size(), 2u);
    EXPECT_EQ(shots()[0].potion, 0);
    EXPECT_EQ(shots()[0].hit.attacker_id, doctor.id);
    EXPECT_FLOAT_EQ(shots()[0].colour[0], 233.0f / 255);
    EXPECT_EQ(shots()[1].potion, 1);
    EXPECT_EQ(shots()[1].potion_kind, potion_heal);
    EXPECT_EQ(shots()[1].potion_radius, 50);
    // The healing flask carries no attacker, unlike the damage flask.
    EXPECT_EQ(shots()[1].hit.attacker_id, 0);
    EXPECT_NEAR(aim_angle(shots()[0], doctor), -5 * degree, 1e-4);
    EXPECT_NEAR(aim_angle(shots()[1], doctor), 5 * degree, 1e-4);

    // With every flask upgraded the volley holds all five.
    for (AttributeKind k : {attribute_attack_speed_flask, attribute_slow_flask, attribute_midas_flask_chance})
        doctor.attributes[k].value = 1;
    shots().clear();
    launch_projectile_attack(doctor, enemy);
    ASSERT_EQ(shots().size(), 5u);
    // The damage flask comes first, and each potion's value is also its place in the volley.
    for (int32_t potion : {potion_heal, potion_haste, potion_slow, potion_midas})
        EXPECT_EQ(shots()[size_t(potion)].potion_kind, potion);
}

// Health is 100, so the cases read as percentages. At 71 and 70 there is one waving shot, at 41 a
// fan of three at -22.5, 0 and 22.5 degrees. Exactly 40 already gives the full ring: ten shots, 36
// degrees apart.
TEST_F(ProjectileAttacks, AWizardsShotsFollowItsHealth) {
    Unit& wizard = attacker_of(unit_kind_wizard);
    Unit& enemy = target();
    wizard.boss_phases = build_boss_phases();
    wizard.attributes[attribute_health].value = 100;
    struct Case {
        double health;
        size_t shots;
        ProjectilePath path;
        float first_angle, step;
    };
    using enum ProjectilePath;
    const Case cases[] = {
        {71, 1, wave, 0, 0},
        {70, 1, wave, 0, 0},
        {41, 3, straight, -22.5f * degree, 22.5f * degree},
        {40, 10, straight, 0, 36 * degree},
    };
    for (const Case& c : cases) {
        shots().clear();
        wizard.health = c.health;
        launch_projectile_attack(wizard, enemy);
        ASSERT_EQ(shots().size(), c.shots) << c.health;
        for (size_t i = 0; i < c.shots; ++i) {
            const Projectile& p = shots()[i];
            EXPECT_EQ(p.path, c.path);
            EXPECT_EQ(p.two_colours, 1);
            // The difference is taken modulo a full turn. The ring's last shot is expected at 324
            // degrees but measured as -36, which is the same direction.
            EXPECT_NEAR(std::remainder(aim_angle(p, wizard) - (c.first_angle + float(i) * c.step), 2 * 3.14159265f),
                        0, 1e-4)
                << c.health << " shot " << i;
            // The aim point is turned around the wizard, so every shot keeps the target's distance
            // of 200 px.
            EXPECT_NEAR(std::hypot(p.target_point[0], p.target_point[1]), 200, 1e-2);
            // The directions differ, but all shots leave from one common point.
            EXPECT_FLOAT_EQ(p.position[0], shots()[0].position[0]);
        }
    }
}

// The breath goes 120 px along the facing of 0.5 rad, although the target stands elsewhere. At
// speed 300 that takes 0.4 s, the same time in which the hit radius grows from 1 to 50. The
// projectile is invisible; what is seen is the fire effect, placed 143 px ahead and turned the
// same way.
TEST_F(ProjectileAttacks, ADragonBreathesAlongItsFacing) {
    const bool was_headless = headless_mode, was_last = last_update_of_frame;
    // The fire is a visual effect, so the launch runs as in a drawn frame, with headless mode off
    // and the last update of the frame.
    headless_mode = false;
    last_update_of_frame = true;
    Unit& dragon = add_unit(definition_of_kind(unit_kind_dragon), 100, 100, false);
    dragon.angle = 0.5f;
    dragon.attributes[attribute_damage_radius].value = 50;
    Unit& enemy = add_unit(enemy_melee(), 100, 300, false);  // not where it faces
    launch_projectile_attack(dragon, enemy);
    // The globals are put back before the first assertion that could leave the test early.
    headless_mode = was_headless;
    last_update_of_frame = was_last;

    ASSERT_EQ(shots().size(), 1u);
    const Projectile& p = shots()[0];
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    EXPECT_NEAR(p.target_point[0], 100 + 120 * c, 1e-3);
    EXPECT_NEAR(p.target_point[1], 100 + 120 * s, 1e-3);
    EXPECT_FLOAT_EQ(p.speed, 300);
    EXPECT_EQ(p.visible, 0);
    EXPECT_EQ(p.hit_radius_start, 1);
    EXPECT_EQ(p.hit_radius_end, 50);
    EXPECT_NEAR(p.hit_radius_grow_time, 0.4f, 1e-6);
    EXPECT_EQ(p.splash_radius, 0);
    ASSERT_EQ(game_state.battle_effects.instances.size(), 1u);
    const EffectInstance& fire = game_state.battle_effects.instances[0];
    EXPECT_NEAR(fire.position.x, 100 + 143 * c, 1e-3);
    EXPECT_NEAR(fire.position.y, 100 + 143 * s, 1e-3);
    EXPECT_FLOAT_EQ(fire.rotation_curve.base.value, 0.5f);
}

// The flame is the atlas's of the moment: an atlas loaded again (as another
// start does) replaces the one the first breath saw.
TEST_F(ProjectileAttacks, ABreathShowsTheFireOfTheAtlasLoadedNow) {
    const SpriteAnimationLibrary kept = game_content.sprite_atlas.sprite_animations;
    const bool was_headless = headless_mode, was_last = last_update_of_frame;
    headless_mode = false;
    last_update_of_frame = true;
    // The width serves as a mark of the atlas. An animation remembered from the first round would
    // still show 40 in the second.
    for (uint32_t width : {40u, 70u}) {
        SpriteAnimationLibrary atlas;
        atlas["vfx-dragonfire-action"].width = width;
        game_content.sprite_atlas.sprite_animations = std::move(atlas);
        // Emptied so that entry 0 is the fire of this round.
        game_state.battle_effects.instances.clear();
        Unit& dragon = add_unit(definition_of_kind(unit_kind_dragon), 100, 100, false);
        launch_projectile_attack(dragon, add_unit(enemy_melee(), 100, 300, false));
        ASSERT_EQ(game_state.battle_effects.instances.size(), 1u);
        EXPECT_EQ(game_state.battle_effects.instances[0].animation.width, width);
    }
    headless_mode = was_headless;
    last_update_of_frame = was_last;
    game_content.sprite_atlas.sprite_animations = kept;
}

// The slowing bolt does no damage and carries no attacker, so no hit record is made. The fan has
// nine shots from -15 to 15 degrees, 3.75 apart, and each of them damages without slowing.
TEST_F(ProjectileAttacks, ACryomancersBoltSlowsAndItsRareFanDamages) {
    Unit& cryomancer = attacker_of(unit_kind_cryomancer);
    Unit& enemy = target();
    cryomancer.attack_variant = attack_slowing_bolt;
    // Making a hit record would take draws, so an unchanged state shows that none was made.
    const uint32_t before = game_rng_state;
    launch_projectile_attack(cryomancer, enemy);
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_EQ(shots()[0].slowing, 1);
    EXPECT_EQ(shots()[0].hit.damage, 0);
    EXPECT_EQ(shots()[0].hit.attacker_id, 0);
    EXPECT_EQ(game_rng_state, before);  // no hit record, no rolls

    shots().clear();
    cryomancer.attack_variant = attack_shard_fan;
    launch_projectile_attack(cryomancer, enemy);
    ASSERT_EQ(shots().size(), 9u);
    EXPECT_NEAR(aim_angle(shots()[0], cryomancer), -15 * degree, 1e-4);
    EXPECT_NEAR(aim_angle(shots()[8], cryomancer), 15 * degree, 1e-4);
    for (const Projectile& p : shots()) {
        EXPECT_EQ(p.slowing, 0);
        EXPECT_GT(p.hit.damage, 0);
    }
}

}  // namespace
