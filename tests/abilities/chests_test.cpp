/*
 * Drives falling chests and the birds that drop them with fixed time steps and checks the
 * resulting game state, with no window opened. Tests put a chest or bird into the global
 * game_state, call update_chests or update_birds with a chosen dt, then read the lists, coin_count
 * or the vertices drawn. A struck bird turns into chests inside update_birds, and a landed chest
 * turns into coins inside update_chests, so a test that follows gold the whole way must run both
 * in that order.
 */
#include "abilities/chests.h"

#include <gtest/gtest.h>

#include <cmath>

#include "abilities/coins.h"
#include "abilities/player_fireball.h"
#include "battle/presentation/battlefield_view.h"
#include "battle/units/unit_movement.h"
#include "platform/frame_driver.h"
#include "render/sprite_batch.h"
#include "state/game_state.h"

namespace {

// Gives each test a fresh global state with its own physics worlds. The 40 gold set here is what
// each chest of a killed bird is later expected to hold.
struct Chests : testing::Test {
    void SetUp() override {
        init_game_state(game_state);
        game_state.battle_world = create_physics_world();
        game_state.coin_world = create_physics_world();
        updates_per_frame = 0;
        game_state.wave_gold_value = 40;
    }
    void TearDown() override {
        // Birds own bodies in a physics world, so they are cleared while the worlds and the state
        // still stand.
        clear_birds();
        destroy_physics_worlds();
        destroy_game_state(game_state);
    }

    // Sets position and base_x but not the physics body, which a test must move itself if
    // something has to collide with the bird. The reference points into game_state.birds and dies
    // with the bird's entry.
    static Bird& bird_at(float x, float y) {
        spawn_bird();
        Bird& bird = game_state.birds.back();
        bird.position[0] = bird.base_x = x;
        bird.position[1] = y;
        return bird;
    }
    // Raises the flag on the body's user data, which the next update_birds reads; nothing drops
    // until then.
    static void strike(const Bird& bird) {
        static_cast<UnitBodyUserData*>(b2Body_GetUserData(bird.body))->struck = 1;
    }
};

TEST_F(Chests, AChestLandsOnAGroundAboveItAtOnceOpensAfterwardsAndGoes) {
    register_chest(5, 100, 0, 10);
    // Eighths of a second add up exactly in binary, so the check at 3.5 s (28 updates) sits right
    // on the limit and the 29th update, at 3.625 s, removes the chest.
    const double dt = 0.125;
    update_chests(dt);
    const Chest& chest = game_state.chests[0];
    EXPECT_TRUE(chest.landed);
    EXPECT_EQ(chest.bounces, 1u);
    update_chests(dt);
    EXPECT_FALSE(game_state.chests[0].opened);
    EXPECT_EQ(coin_count(), 0u);
    update_chests(dt);  // 0.375 s after landing
    EXPECT_TRUE(game_state.chests[0].opened);
    EXPECT_EQ(coin_count(), 5u);  // 5 gold: five coins of 1
    for (int tick = 3; tick < 28; ++tick) update_chests(dt);
    ASSERT_EQ(game_state.chests.size(), 1u);  // 3.5 s after landing
    EXPECT_EQ(coin_count(), 5u);              // it opened once
    update_chests(dt);
    EXPECT_TRUE(game_state.chests.empty());
}

TEST_F(Chests, EachBounceReturnsThreeTenthsOfTheSpeedAndTheThirdIsTheLast) {
    const double dt = 0.01;
    register_chest(0, 0, 0, 0);
    // One step of gravity takes off 10, so -290 becomes -300 at the touch and the first rebound is
    // 0.3 * 300 = 90; the next two are roughly 27 and 8.
    game_state.chests[0].fall_speed = float(-300 + 1000 * dt);  // 300 px/s down at the touch
    std::vector<float> rebounds;
    // Three seconds in all, short of the 3.5 s after landing when the chest would go and chests[0]
    // with it.
    for (int tick = 0; tick < 300; ++tick) {
        const Chest before = game_state.chests[0];
        update_chests(dt);
        const Chest& after = game_state.chests[0];
        if (after.bounces != before.bounces) {
            EXPECT_NEAR(after.fall_speed, -0.3f * (before.fall_speed - 1000 * float(dt)), 1e-3);
            rebounds.push_back(after.fall_speed);
        }
    }
    ASSERT_EQ(rebounds.size(), 3u);
    EXPECT_NEAR(rebounds[0], 90, 1e-3);
    const Chest resting = game_state.chests[0];
    update_chests(dt);
    EXPECT_EQ(game_state.chests[0].position[1], resting.position[1]);
    EXPECT_GE(resting.position[1], resting.ground);
}

TEST_F(Chests, AChestFadesInItsLastSecond) {
    struct Case {
        float time_landed, alpha;
    };
    // Alpha is the time left until 3.5 s, capped at 1: 1.5 s left gives 1, 0.5 s gives 0.5, none
    // gives 0. Even then the sprite's two triangles are still emitted.
    for (const Case& c : {Case{2.0f, 1}, Case{3.0f, 0.5f}, Case{3.5f, 0}}) {
        game_state.chests.clear();
        register_chest(0, 0, 0, 0);
        game_state.chests[0].landed = true;
        game_state.chests[0].time_landed = c.time_landed;
        SpriteBatch batch;
        current_batch = &batch;
        draw_chests();
        // The batch is local to this pass of the loop, so the global pointer must not outlive it.
        current_batch = nullptr;
        ASSERT_EQ(batch.vertex_count, 6u);
        EXPECT_FLOAT_EQ(batch.vertices[0].colour[3], c.alpha) << c.time_landed;
        EXPECT_FLOAT_EQ(batch.vertices[0].position[2], 166) << c.time_landed;
    }
}

TEST_F(Chests, AStruckBirdDropsOneOrTwoChestsBelowIt) {
    struct Case {
        double double_chance;
        std::vector<float> xs;
    };
    // Chances of 1 and 0 make the roll certain. A pair lands 20 to either side of the bird, the
    // right one first.
    for (const Case& c : {Case{1, {520, 480}}, Case{0, {500}}}) {
        game_state.chests.clear();
        game_state.battle_effects = EffectSystem{};
        game_state.player_attributes[attribute_double_chest_chance].value = c.double_chance;
        Bird bird;
        bird.position[0] = 500;
        bird.position[1] = 300;
        kill_bird(bird);
        ASSERT_EQ(game_state.chests.size(), c.xs.size()) << c.double_chance;
        for (size_t i = 0; i < c.xs.size(); ++i) {
            const Chest& chest = game_state.chests[i];
            EXPECT_EQ(chest.position[0], c.xs[i]);
            EXPECT_EQ(chest.position[1], 300);
            EXPECT_EQ(chest.gold, 40);
            EXPECT_GE(chest.ground, 200);
            EXPECT_LE(chest.ground, 250);
        }
    }
}

TEST_F(Chests, ABirdRisesTurnsTwiceAndLeavesAfterAboutElevenSeconds) {
    game_state.bird_spawn_timer = 0.02f;
    // The timer of 0.02 s outlasts one step of about 0.0167 s and runs out in the second.
    const double dt = 1.0 / 60;
    update_birds(dt);
    EXPECT_TRUE(game_state.birds.empty());
    update_birds(dt);
    ASSERT_EQ(game_state.birds.size(), 1u);
    EXPECT_TRUE(std::isinf(game_state.bird_spawn_timer));
    const Bird& bird = game_state.birds[0];
    // The id is copied because the bird's entry is gone by the time the body is checked.
    const b2BodyId body = bird.body;
    ASSERT_TRUE(b2Body_IsValid(body));
    const float left = level_slot_x(1), w = float(battlefield_view_width());
    EXPECT_GE(bird.base_x, left + 0.4f * w);
    EXPECT_LE(bird.base_x, left + 0.6f * w);
    double flown = 0;
    while (!game_state.birds.empty() && flown < 20) {
        update_birds(dt);
        flown += dt;
    }
    // Three passes at 160 px/s: 640 px takes 4 s, then two of 586 px take about 3.66 s each, 11.3
    // s in all.
    EXPECT_NEAR(flown, (540 + 100) / 160.0 + 2 * (0.9 * 540 + 100) / 160, 0.1);
    EXPECT_FALSE(b2Body_IsValid(body));
    EXPECT_TRUE(game_state.chests.empty());
}

TEST_F(Chests, ABirdStruckAsItMakesItsThirdTurnDropsItsChestsOnce) {
    game_state.player_attributes[attribute_double_chest_chance].value = 1;
    const float low = float(terrain_centre_y() - 0.4 * battlefield_view_height());
    // One pixel above the turning height and heading down, the bird crosses it in this 0.1 s step,
    // so the strike and the last turn fall in the same update.
    Bird& bird = bird_at(500, low + 1);
    bird.going_up = false;
    bird.passes = 2;
    const b2BodyId body = bird.body;
    strike(bird);
    update_birds(0.1);
    EXPECT_TRUE(game_state.birds.empty());
    EXPECT_FALSE(b2Body_IsValid(body));
    EXPECT_EQ(game_state.chests.size(), 2u);
    update_birds(0.1);
    EXPECT_EQ(game_state.chests.size(), 2u);
}

TEST_F(Chests, AFireballThroughABirdDropsChestsThatOpenIntoCoins) {
    game_state.player_attributes[attribute_double_chest_chance].value = 0;
    game_state.player_attributes[attribute_gold_gain].value = 1;
    const float x = 500, y = float(terrain_centre_y());
    Bird& bird = bird_at(x, y);
    // The body is placed in metres, at the bird's pixel position, for the fireball to meet.
    b2Body_SetTransform(bird.body, {x / pixels_per_metre, y / pixels_per_metre}, b2MakeRot(0));
    PlayerFireball fireball;
    fireball.position[0] = x - 100;
    fireball.position[1] = y;
    fireball.level = game_state.current_level;
    fireball.last_origin_x = float(battlefield_origin(false).x);
    game_state.player_fireballs.push_back(fireball);
    update_player_fireball(0.5);  // 300 px, through the bird
    update_birds(1.0 / 60);
    EXPECT_TRUE(game_state.birds.empty());
    ASSERT_EQ(game_state.chests.size(), 1u);
    // One second leaves time to fall and open, yet ends before the chest would vanish.
    for (int tick = 0; tick < 60; ++tick) update_chests(1.0 / 60);
    EXPECT_TRUE(game_state.chests[0].opened);
    EXPECT_GT(coin_count(), 0u);
}

TEST_F(Chests, DuringTheWarpathBirdsHangStillAndNoneComes) {
    Bird& bird = bird_at(500, 100);
    const Bird before = bird;
    game_state.bird_spawn_timer = -1;
    game_state.warpath_active = true;
    update_birds(0.5);
    ASSERT_EQ(game_state.birds.size(), 1u);
    EXPECT_EQ(game_state.birds[0].position[1], before.position[1]);
    EXPECT_EQ(game_state.birds[0].clock, before.clock);
    game_state.warpath_active = false;
    update_birds(0.5);
    EXPECT_EQ(game_state.birds.size(), 2u);  // the overdue one comes once the warpath ends
}

TEST_F(Chests, ABirdOutlivingItsWorldLeavesNothingBehind) {
    bird_at(500, 100);
    // Reverses the usual teardown order; TearDown then repeats both calls on what is already
    // empty.
    destroy_physics_worlds();
    clear_birds();  // the record is freed without the world (the leak checker watches)
    EXPECT_TRUE(game_state.birds.empty());
}

}  // namespace
