// The skeleton king: when the implosion starts, the pull and the blast that
// follows it, and the blast band that grows with the visible area.
#include <cmath>

#include "battle/bosses/skeleton_king_boss.h"
#include "battle/combat/hits.h"
#include "battle/presentation/battle_effects.h"
#include "battle/units/targeting.h"
#include "boss_fixture.h"
#include "platform/app.h"
#include "platform/virtual_coords.h"

namespace {

class SkeletonKing : public BossTest {
protected:
    void SetUp() override {
        BossTest::SetUp();
        set_view(16.0f / 9, 1.0f);
    }
    // A 960 x 540 virtual area seen through a window of `aspect`.
    static void set_view(float aspect, float zoom) {
        virtual_half_width = 480;
        virtual_half_height = 270;
        window_aspect = aspect;
        game_state.zoom = zoom;
    }
    static float attack_scale(const Unit& king) {
        return king_screen_scale(sprite_animation_named(unit_definition(king).sprite_key + "-attack"));
    }
};

TEST_F(SkeletonKing, ImplosionOnlyForATargetLessThan500PxInFront) {
    struct Case {
        float target_x;
        bool starts;
    } cases[] = {{-499, true}, {-500, false}, {-10, true}, {30, false}, {800, false}};
    for (const Case& c : cases) {
        SetUp();
        Unit& king = spawn(unit_kind_skeleton_king, 0, 0);
        Unit& target = spawn_player(c.target_x, 40);
        for (int i = 0; i < 3; ++i) update_skeleton_king(king, 1.0 / 60);
        EXPECT_EQ(king.king_attacking, c.starts) << c.target_x;
        EXPECT_EQ(king.target_id, c.starts ? target.id : 0) << c.target_x;
        EXPECT_EQ(king.implosion_timer > 3.9f, c.starts) << c.target_x;
        TearDown();
    }
}

TEST_F(SkeletonKing, LeavingKingNeitherPullsNorBlasts) {
    Unit& king = spawn(unit_kind_skeleton_king, 0, 0);
    Unit& victim = spawn_player(-200, -40 * attack_scale(king));  // in the blast band
    update_skeleton_king(king, 1.0 / 60);
    ASSERT_GT(king.implosion_timer, 0);
    king.dying = true;
    update_skeleton_king(king, 1.0 / 60);
    EXPECT_EQ(king.implosion_timer, 0);  // the pull lets go at once
    const double health = victim.health = 1e9;
    for (int i = 0; i < 60 * 8; ++i) update_skeleton_king(king, 1.0 / 60);
    EXPECT_EQ(victim.health, health);
    EXPECT_LE(king.king_blast_timer, 0);
}

TEST_F(SkeletonKing, PullEndsAsTheBlastBeginsAndTheBlastHitsEveryTenthSecond) {
    Unit& king = spawn(unit_kind_skeleton_king, 0, 0);
    spawn_player(-300, 300);  // the one that sets it off, out of the band
    const float e = attack_scale(king);
    Unit& victim = spawn_player(20 * e - 400 * e, -40 * e);
    victim.health = 1e9;  // stands through every hit
    const double dt = 1.0 / 60;
    int tick = 0, blast_tick = -1, last_hit = -1, hits = 0, min_gap = 1000;
    double last_health = victim.health;
    bool pulled_until_blast = true;
    for (; tick < 60 * 7; ++tick) {
        const bool pulling = king.implosion_timer > 0;
        const uint32_t before = game_rng_state;
        const double knock_x = victim.knockback[0], knock_y = victim.knockback[1];
        update_skeleton_king(king, dt);
        if (blast_tick < 0 && king.king_blast_timer > 0) {
            blast_tick = tick;
            EXPECT_TRUE(pulling);
            EXPECT_EQ(king.implosion_timer, 0);
            EXPECT_NEAR(tick * dt, 3.9975, dt);
        }
        if (blast_tick < 0 && tick > 0) pulled_until_blast &= king.implosion_timer > 0;
        if (victim.health < last_health) {
            // The king's own roll: the two draws of its hit record, and its knock-back.
            EXPECT_GE(draws_between(before, game_rng_state), 2);
            uint32_t replay = before;
            std::swap(replay, game_rng_state);
            const HitRecord expected = make_hit_record(king);
            game_rng_state = replay;
            EXPECT_NEAR(victim.knockback[0] - knock_x, expected.knockback[0], 1e-3);
            EXPECT_NEAR(victim.knockback[1] - knock_y, expected.knockback[1], 1e-3);
            if (last_hit >= 0) min_gap = std::min(min_gap, tick - last_hit);
            last_hit = tick;
            ++hits;
            last_health = victim.health;
        }
        victim.knockback[0] = victim.knockback[1] = 0;
    }
    ASSERT_GE(blast_tick, 0);
    EXPECT_TRUE(pulled_until_blast);
    EXPECT_GE(min_gap, 6);  // 0.1 s at 60 ticks a second
    EXPECT_GE(hits, 17);  // 2 s of blast, a hit each 6 or 7 ticks
    EXPECT_LE(hits, 21);
    EXPECT_FALSE(king.king_attacking);  // resting after its 6.15 s
}

TEST_F(SkeletonKing, BlastBandAndImplosionPointFollowTheVisibleArea) {
    struct Case {
        float aspect, zoom;
    } cases[] = {{16.0f / 9, 1.0f}, {16.0f / 9, 1.6f}, {4.0f / 3, 1.0f}, {4.0f / 3, 1.6f}};
    for (const Case& c : cases) {
        SetUp();
        set_view(c.aspect, c.zoom);
        Unit& king = spawn(unit_kind_skeleton_king, 0, 0);
        const SpriteAnimation& attack = sprite_animation_named(unit_definition(king).sprite_key + "-attack");
        ASSERT_GT(attack.width, 0u);
        const float e = king_screen_scale(attack);
        const VirtualRect visible = visible_virtual_rect();
        // It covers the visible area plus 168 px of height, and fits one side exactly.
        EXPECT_GE(attack.width * e, c.zoom * visible.w - 0.01f);
        EXPECT_GE(attack.height * e, c.zoom * visible.h + 168 - 0.01f);
        EXPECT_TRUE(std::fabs(attack.width * e - c.zoom * visible.w) < 0.01f ||
                    std::fabs(attack.height * e - c.zoom * visible.h - 168) < 0.01f);

        spawn_player(-200, 300);
        // Just inside the far end of this view's band, and just beyond it.
        const float end = 20 * e - 800 * e;
        Unit& inside = spawn_player(end + 30, -40 * e);
        Unit& beyond = spawn_player(end - 20 * e - inside.radius * 20 - 10, -40 * e);
        inside.health = beyond.health = 1e9;
        update_skeleton_king(king, 1.0 / 60);
        EXPECT_FLOAT_EQ(king.implosion_point[0], -240);
        EXPECT_FLOAT_EQ(king.implosion_point[1], -40 * e);
        for (int i = 0; i < 60 * 4 + 10; ++i) update_skeleton_king(king, 1.0 / 60);
        EXPECT_LT(inside.health, 1e9) << c.aspect << " " << c.zoom;
        EXPECT_EQ(beyond.health, 1e9) << c.aspect << " " << c.zoom;
        TearDown();
    }
}

}  // namespace
