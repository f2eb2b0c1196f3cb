// The grub: bite or potion by where the target stands, the bite's area, the
// head's swing limit and the tail that knock-back cannot move.
#include <cmath>

#include "battle/bosses/boss_helpers.h"
#include "battle/bosses/grub_boss.h"
#include "battle/combat/hits.h"
#include "battle/combat/projectile_attacks.h"
#include "boss_fixture.h"

namespace {

// The attack tests call update_grub_attacks directly, while those for turning, anchoring and odd
// time steps go through tick. Only the second kind needs the body's transform to be corrected.
class GrubBoss : public BossTest {
protected:
    // The grub stands at the origin facing left (angle pi), so a negative x is ahead of it and the
    // target's x in a case is its signed distance in px.
    Unit& spawn_grub() { return spawn(unit_kind_grub, 0, 0); }
    // Ticks until the running attack has struck (its strike lies at 40 %).
    void run_to_strike(Unit& grub) {
        // attack_timer runs down from attack_period, so the loop ends once 40 % of the period or
        // less is left. An attack must already have started: with both values at 0 it returns
        // without a tick. The cap of 40 ticks keeps a stuck timer from hanging the test.
        for (int i = 0; i < 40 && grub.attack_timer > 0.4 * grub.attack_period; ++i) update_grub_attacks(grub, 1.0 / 60);
    }
};

TEST_F(GrubBoss, BitesCloseInFrontAndThrowsAPotionAtEverythingElse) {
    struct Case {
        float target_x;
        // The limit is strict: 269 px ahead is bitten, 270 px is not. A target behind gets the
        // potion even at 60 px, so nearness alone does not earn a bite.
        bool bite;
    } cases[] = {{-269, true}, {-270, false}, {-1200, false}, {60, false}, {400, false}};
    for (const Case& c : cases) {
        // GoogleTest has already run SetUp once before the body and runs TearDown once after it,
        // so both must bear being called twice in a row.
        SetUp();
        Unit& grub = spawn_grub();
        Unit& target = spawn_player(c.target_x, 0);
        const double health = target.health;
        // One update picks the target and starts the attack, which is why grub_attack can be read
        // before anything has struck.
        update_grub_attacks(grub, 1.0 / 60);
        EXPECT_EQ(grub.target_id, target.id);
        EXPECT_EQ(grub.grub_attack, c.bite ? 0 : 1) << c.target_x;
        run_to_strike(grub);
        if (c.bite) {
            EXPECT_LT(target.health, health);
            EXPECT_TRUE(game_state.projectiles.empty());
        } else {
            ASSERT_EQ(game_state.projectiles.size(), 1u) << c.target_x;
            const Projectile& p = game_state.projectiles[0];
            EXPECT_EQ(p.speed, 200);
            EXPECT_TRUE(p.pierce);
            EXPECT_EQ(target.health, health);  // not yet: the potion is in flight
        }
        TearDown();
    }
}

TEST_F(GrubBoss, PotionLeadsAMovingTarget) {
    Unit& grub = spawn_grub();
    Unit& target = spawn_player(-600, 0);
    b2Body_SetLinearVelocity(target.body, {0, 3});  // 60 px/s upward
    update_grub_attacks(grub, 1.0 / 60);
    run_to_strike(grub);
    ASSERT_EQ(game_state.projectiles.size(), 1u);
    const Projectile& p = game_state.projectiles[0];
    Vec2 meet;
    // The potion needs 600 / sqrt(200² - 60²), about 3.14 s, to meet the target, which by then has
    // climbed about 189 px: the meeting point is near (-600, 189).
    ASSERT_TRUE(intercept_point({grub.x, grub.y}, {target.x, target.y}, {0, 60}, 200, meet));
    EXPECT_NEAR(p.target_point[0], meet.x, 0.01);
    EXPECT_NEAR(p.target_point[1], meet.y, 0.01);
    EXPECT_GT(p.target_point[1], 100);  // well above where the target stood
    EXPECT_EQ(p.start_point[0], grub.x);
}

TEST_F(GrubBoss, BiteAreaHitsOtherPlayerUnitsNearTheMouthOnce) {
    Unit& grub = spawn_grub();
    // The mouth point lies 120 px ahead (left); the area reaches 100 px from it.
    const int64_t bitten = spawn_player(-200, 0).id;
    const int64_t near = spawn_player(-120, 60).id;
    const float r = unit(near).radius * 20;
    // The unit's centre is 100 + r + 8 px from the mouth point, so its edge stays 8 px outside the
    // area.
    const int64_t far = spawn_player(-120, -(100 + r + 8)).id;
    const int64_t enemy = spawn_battle_unit(enemy_melee(), -110, -20, pi, 1).id;
    const double health = unit(bitten).health, enemy_health = unit(enemy).health;
    update_grub_attacks(unit(grub.id), 1.0 / 60);
    // The grub goes for this unit although the other one is closer to its centre, 200 px against
    // about 134.
    ASSERT_EQ(unit(grub.id).target_id, bitten);
    run_to_strike(unit(grub.id));
    const float angle = unit(grub.id).angle;
    for (int64_t id : {bitten, near}) {
        const Unit& u = unit(id);
        EXPECT_DOUBLE_EQ(u.health, unit(near).health) << "one bite each, of one size";
        EXPECT_LT(u.health, health);
        // The push follows the grub's facing, not the line from the mouth to the unit. A second
        // bite would show here as 3000.
        EXPECT_NEAR(u.knockback[0], 1500 * std::cos(angle), 0.01);
        EXPECT_NEAR(u.knockback[1], 1500 * std::sin(angle), 0.01);
    }
    EXPECT_EQ(unit(far).health, health);
    EXPECT_EQ(unit(enemy).health, enemy_health);
    // 0.45 x the grub's damage, as the fighter takes it.
    Unit& probe = spawn_player(-900, 300);
    const double before = probe.health;
    // The same hit on a fresh unit gives the expected loss, so whatever the victim's side does to
    // damage applies equally to both.
    apply_hit_to_unit(probe,
                      {.damage = 0.45 * unit(grub.id).attributes[attribute_damage].value, .attacker_id = grub.id});
    EXPECT_DOUBLE_EQ(health - unit(bitten).health, before - probe.health);
}

TEST_F(GrubBoss, HeadSwingsAtMostPointTwoFromLeftAndBackWithoutTarget) {
    Unit& grub = spawn_grub();
    const int64_t id = grub.id;
    const int64_t target = spawn_player(-300, 900).id;  // far up: wants about 1.25 rad
    for (int i = 0; i < 300; ++i) {
        tick(unit(id), 1.0 / 60);
        // Angles on either side of pi may be stored with opposite signs: -3.0 less pi is -6.14,
        // which wraps to the true 0.14.
        EXPECT_LE(std::fabs(wrap_angle(unit(id).angle - pi)), 0.2f + 1e-3f);
    }
    EXPECT_NEAR(wrap_angle(unit(id).angle - pi), -0.2f, 0.01);  // turned as far as it may, toward the target (clockwise)
    // The body goes first, since its handle is read from the unit that the next line erases.
    destroy_unit_body(game_state.battle_world, unit(target));
    game_state.battle_units.erase(target);
    for (int i = 0; i < 300; ++i) tick(unit(id), 1.0 / 60);
    EXPECT_NEAR(wrap_angle(unit(id).angle - pi), 0, 0.01);
}

TEST_F(GrubBoss, TailAnchorReturnsToItsGoalAtUpTo200MetresPerSecond) {
    Unit& grub = spawn_grub();
    const int64_t id = grub.id;
    // The anchor sits 200 px behind the head along the body.
    auto anchor = [&] {
        const b2Transform t = b2Body_GetTransform(unit(id).body);
        return t.p * 20.0f + rotate_vector({-200, 0}, b2Rot_GetAngle(t.q));
    };
    const b2Vec2 goal = anchor();
    struct Case {
        float shove;  // px
        // 200 m/s at 20 px a metre is 66.7 px in one step: a shove of 30 is made good at once, one
        // of 400 leaves 333.3.
        float left;   // px still off after one 1/60 s step
    } cases[] = {{30, 0}, {400, 400 - 200 * 20 / 60.0f}};
    for (const Case& c : cases) {
        // The head goes 200 px to the left of where the anchor should land. With the goal at (200,
        // 0) and a shove of 30, the head is put at x 30 and the anchor at 230.
        b2Body_SetTransform(unit(id).body, (goal + b2Vec2{-200 + c.shove, 0}) * (1 / 20.0f), b2MakeRot(pi));
        tick(unit(id), 1.0 / 60);
        EXPECT_NEAR(anchor().x - goal.x, c.left, 0.5) << c.shove;
        EXPECT_NEAR(anchor().y, goal.y, 0.5);
        for (int i = 0; i < 20; ++i) tick(unit(id), 1.0 / 60);
    }
}

TEST_F(GrubBoss, DeadOrLeavingGrubLandsNoAttack) {
    for (bool dead : {true, false}) {
        SetUp();
        Unit& grub = spawn_grub();
        Unit& target = spawn_player(-200, 0);
        const double health = target.health;
        update_grub_attacks(grub, 1.0 / 60);  // a bite is under way
        ASSERT_EQ(grub.grub_attack, 0);
        // The flag is set after the bite has begun, so this covers stopping a running attack and
        // not just refusing a new one.
        if (dead) grub.alive = false;
        else grub.dying = true;
        for (int i = 0; i < 120; ++i) update_grub_attacks(grub, 1.0 / 60);
        EXPECT_EQ(target.health, health) << (dead ? "dead" : "leaving");
        EXPECT_TRUE(game_state.projectiles.empty()) << (dead ? "dead" : "leaving");
        TearDown();
    }
}

TEST_F(GrubBoss, TickWithoutTimeKeepsEverythingFinite) {
    Unit& grub = spawn_grub();
    spawn_player(-200, 100);
    b2Body_SetTransform(grub.body, {3, 1}, b2MakeRot(2.5f));
    // The normal step comes last so that a NaN or infinity left behind by the zero or negative one
    // would still show.
    for (double dt : {0.0, -0.1, 1.0 / 60}) {
        tick(unit(grub.id), dt);
        EXPECT_TRUE(finite(unit(grub.id))) << dt;
    }
}

}  // namespace
