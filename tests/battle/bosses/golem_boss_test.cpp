// The golem: which attack a target's place draws, sweeps that hit once each,
// the entrance, the pinned body and the turn back with nobody to fight.
#include <cmath>

#include "audio/sound_play.h"
#include "battle/bosses/boss_helpers.h"
#include "battle/bosses/golem_boss.h"
#include "boss_fixture.h"

namespace {

class GolemBoss : public BossTest {
protected:
    // A golem facing left whose entrance is over.
    Unit& spawn_awake_golem() {
        Unit& golem = spawn(unit_kind_golem, 0, 0);
        golem.golem_entrance_time = float(animation_seconds(boss_animation("boss-golem", "-entrance")));
        return golem;
    }
    // Ticks the attack machine until an attack starts (at most `seconds`).
    static void wait_for_attack(Unit& golem, double seconds) {
        for (int i = 0; i < seconds * 60 && golem.golem_attack == 3; ++i) update_golem_attacks(golem, 1.0 / 60);
    }
};

TEST_F(GolemBoss, TargetPlaceChoosesTheAttack) {
    struct Case {
        float x, y;
        bool hurt;
        int32_t attack;  // 3: none
        float reach;
    } cases[] = {
        {300, 0, false, 0, 340},     // straight behind
        {-200, 0, false, 0, 340},    // close ahead
        {-300, -40, false, 1, 0},    // ahead and below: the swing that starts below
        {-300, 40, false, 2, 0},     // ahead and above
        {-500, 0, false, 3, 0},      // out of reach and unhurt: waits
        {-500, 0, true, 0, 500},     // out of reach once hurt: exactly that far
    };
    for (const Case& c : cases) {
        SetUp();
        Unit& golem = spawn_awake_golem();
        spawn_player(c.x, c.y);
        if (c.hurt) golem.damage_taken_total = 12;
        wait_for_attack(golem, 1.0);
        EXPECT_EQ(golem.golem_attack, c.attack) << c.x << "," << c.y;
        EXPECT_NEAR(golem.golem_reach, c.reach, 1e-3) << c.x << "," << c.y;
        if (c.attack != 3) {
            EXPECT_GT(golem.attack_period, 0);
        }
        TearDown();
    }
}

TEST_F(GolemBoss, UnitInTheSweepsIsHitOncePerSweep) {
    Unit& golem = spawn_awake_golem();
    // 250 px ahead: inside the thrust's long sweep and the one at its tip (340 px).
    Unit& victim = spawn_player(-250, 0);
    victim.health = 1e9;
    wait_for_attack(golem, 1.0);
    ASSERT_EQ(golem.golem_attack, 0);
    size_t most_sweeps = 0;
    for (int i = 0; i < 180 && golem.golem_attack == 0; ++i) {
        update_golem_attacks(golem, 1.0 / 60);
        most_sweeps = std::max(most_sweeps, golem.golem_sweeps.size());
    }
    EXPECT_EQ(most_sweeps, 2u);
    EXPECT_LT(victim.health, 1e9);
    // Each sweep pushed once: the long one 1700 along the facing, the tip (0, 100).
    EXPECT_NEAR(victim.knockback[0], -1700, 0.5);
    EXPECT_NEAR(victim.knockback[1], 100, 0.5);
    EXPECT_TRUE(golem.golem_sweeps.empty() || golem.golem_attack == 3);
}

TEST_F(GolemBoss, EntranceNeitherTurnsNorAttacksAndAwakensOnce) {
    Unit& golem = spawn(unit_kind_golem, 0, 0);
    const int64_t id = golem.id;
    spawn_player(-200, 150);
    const double entrance = animation_seconds(boss_animation("boss-golem", "-entrance"));
    ASSERT_GT(entrance, 0.1);
    const double old_clock = audio_clock;
    int ticks = 0;
    for (; unit(id).golem_entrance_time < entrance && ticks < 600; ++ticks) {
        audio_clock = 100 + ticks;  // every tick far past any throttle
        tick(unit(id), 1.0 / 60);
        EXPECT_FLOAT_EQ(unit(id).angle, pi);
        EXPECT_EQ(unit(id).golem_attack, 3);
        EXPECT_TRUE(unit(id).golem_sweeps.empty());
    }
    EXPECT_NEAR(ticks / 60.0, entrance, 1.0 / 60 + 1e-6);
    // The awakening's key was stamped on the first tick only (no sound bank: id 0).
    EXPECT_EQ(throttle_stamps[900000], 100);
    audio_clock = old_clock;
    throttle_stamps.clear();
    for (int i = 0; i < 30; ++i) tick(unit(id), 1.0 / 60);
    EXPECT_NE(unit(id).angle, pi);  // now it turns toward the target above
}

TEST_F(GolemBoss, KnockBackNeverMovesIt) {
    Unit& golem = spawn_awake_golem();
    const int64_t id = golem.id;
    tick(unit(id), 1.0 / 60);
    const b2Vec2 home{unit(id).home_x, unit(id).home_y};
    for (b2Vec2 shove : {b2Vec2{40, 0}, b2Vec2{-30, 25}, b2Vec2{0, -60}}) {
        b2Body_SetLinearVelocity(unit(id).body, shove);  // m/s, one step's worth
        b2World_Step(game_state.battle_world, 1.0f / 60, 4);
        tick(unit(id), 1.0 / 60);
        const b2Vec2 p = b2Body_GetPosition(unit(id).body) * 20.0f;
        EXPECT_NEAR(p.x, home.x, 0.5);
        EXPECT_NEAR(p.y, home.y, 0.5);
    }
}

TEST_F(GolemBoss, WithNobodyToFightItWaitsAndTurnsBackToTheLeft) {
    Unit& golem = spawn_awake_golem();
    const int64_t id = golem.id;
    unit(id).angle = pi - 1.0f;
    float last = unit(id).angle;
    for (int i = 0; i < 45; ++i) {
        tick(unit(id), 1.0 / 60);
        EXPECT_FLOAT_EQ(unit(id).golem_cooldown, 0.3f);
        EXPECT_LE(unit(id).angle - last, 2.0f / 60 + 1e-5f);
        EXPECT_GE(unit(id).angle, last);
        last = unit(id).angle;
    }
    EXPECT_NEAR(unit(id).angle, pi, 1e-4);
    EXPECT_EQ(unit(id).golem_attack, 3);
}

TEST_F(GolemBoss, TickWithoutTimeKeepsEverythingFinite) {
    Unit& golem = spawn_awake_golem();
    spawn_player(-300, 40);
    b2Body_SetTransform(golem.body, {2, -1}, b2MakeRot(0.5f));
    for (double dt : {0.0, -0.05, 1.0 / 60}) {
        tick(unit(golem.id), dt);
        EXPECT_TRUE(finite(unit(golem.id))) << dt;
    }
}

}  // namespace
