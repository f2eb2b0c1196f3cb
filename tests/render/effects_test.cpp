/*
 * Steps effect instances, emitters, curves and tweens through hand-picked time steps and compares
 * the results with values worked out by hand. Instances and emitters live in an EffectSystem:
 * adding an emitter or spawning an instance fills its lists, and update_effects then advances and
 * empties them. Whether spawning is allowed depends on global frame state, which the fixture
 * resets around its tests. Tweens stand apart from that system and read the global game_time, so
 * their test sets the clock before each update.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/app.h"
#include "platform/frame_driver.h"
#include "platform/random.h"
#include "render/effects.h"

namespace {

class EffectsTest : public ::testing::Test {
protected:
    // A fresh system for each test, since the framework builds a new fixture object every time;
    // only the globals below need resetting.
    EffectSystem sys;
    void SetUp() override {
        headless_mode = false;
        updates_per_frame = 0;
        last_update_of_frame = true;
    }
    void TearDown() override {
        headless_mode = false;
        updates_per_frame = 0;
        last_update_of_frame = true;
    }
    static EffectEmitter emitter(int32_t max_count, double interval, float delay = 0) {
        EffectEmitter e = init_effect_emitter();
        // Ten seconds outlasts every timing test here, so the instance count equals the number
        // spawned so far.
        e.instance.lifetime = 10;
        e.max_count = max_count;
        e.interval = interval;
        e.start_delay.base.value = delay;
        return e;
    }
};

}  // namespace

TEST_F(EffectsTest, LifetimeDefaultsToTheLoopLength) {
    EffectInstance inst = init_effect_instance();
    inst.animation.loop_length = 400;
    spawn_effect_instance(sys, inst);
    ASSERT_EQ(sys.instances.size(), 1u);
    // The loop length is in milliseconds and the lifetime in seconds: 400 becomes 0.4. The updates
    // below add up to 0.39 and then 0.41, either side of it.
    EXPECT_DOUBLE_EQ(sys.instances[0].lifetime, 0.4);
    update_effects(sys, 0.39);
    EXPECT_EQ(sys.instances.size(), 1u);
    update_effects(sys, 0.02);
    EXPECT_TRUE(sys.instances.empty());
}

TEST_F(EffectsTest, EmitterTiming) {
    // Three at 0.1 s intervals: the first once 0.1 s has accumulated.
    add_effect_emitter(sys, emitter(3, 0.1));
    std::vector<size_t> counts;
    for (int i = 0; i < 7; ++i) {
        update_effects(sys, 0.0625);
        counts.push_back(sys.instances.size());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{0, 1, 1, 2, 3, 3, 3}));  // clock 0.0625, 0.125, 0.0875, 0.15, 0.1125
    EXPECT_TRUE(sys.emitters.empty());

    // With a 0.5 s delay the first comes in the update in which the delay ends.
    clear_effects(sys);
    add_effect_emitter(sys, emitter(3, 0.1, 0.5));
    update_effects(sys, 0.4);
    EXPECT_EQ(sys.instances.size(), 0u);
    // The end of the delay releases the first instance by itself; the 0.1 s interval is not waited
    // out on top.
    update_effects(sys, 0.1);
    EXPECT_EQ(sys.instances.size(), 1u);

    // Five at once: immediately without a delay, together when it ends with one.
    clear_effects(sys);
    add_effect_emitter(sys, emitter(5, 0));
    EXPECT_EQ(sys.instances.size(), 5u);
    EXPECT_TRUE(sys.emitters.empty());
    clear_effects(sys);
    add_effect_emitter(sys, emitter(5, 0, 0.5));
    update_effects(sys, 0.3);
    EXPECT_EQ(sys.instances.size(), 0u);
    update_effects(sys, 0.3);
    EXPECT_EQ(sys.instances.size(), 5u);
    EXPECT_TRUE(sys.emitters.empty());

    // No count and no interval: nothing at all.
    clear_effects(sys);
    add_effect_emitter(sys, emitter(0, 0));
    update_effects(sys, 1);
    EXPECT_TRUE(sys.emitters.empty() && sys.instances.empty());
}

TEST_F(EffectsTest, CurvesAndRandomRanges) {
    ScalarCurve one;
    one.base.value = 2;
    one.keys.push_back({9});
    EXPECT_FLOAT_EQ(evaluate_curve(one, 0.5f, 1), 2);  // a single key is ignored
    ScalarCurve three;
    three.keys = {{0}, {10}, {30}};
    // Three keys make two equal segments, so 0.75 lies halfway through the second, between 10 and
    // 30. A time past the end holds the last key.
    EXPECT_FLOAT_EQ(evaluate_curve(three, 0.75f, 1), 20);
    EXPECT_FLOAT_EQ(evaluate_curve(three, 2.0f, 1), 30);
    three.easing = [](float t, float) { return t * t; };
    EXPECT_FLOAT_EQ(evaluate_curve(three, 0.5f, 1), 5);  // eased to 0.25

    effects_random_state = 999;
    EffectInstance inst = init_effect_instance();
    inst.lifetime = 1;
    // Spawning settles the random range into one fixed value between (2, 3) and (4, 5) and clears
    // the flag, so the instance does not roll again later.
    inst.scale_curve.base = {{1, 1}, true, {2, 3}, {4, 5}};
    spawn_effect_instance(sys, inst);
    const Vec2Key& k = sys.instances[0].scale_curve.base;
    EXPECT_FALSE(k.random);
    EXPECT_TRUE(k.value.x >= 2 && k.value.x <= 4 && k.value.y >= 3 && k.value.y <= 5);
    EXPECT_NE(effects_random_state, 999u);
}

TEST_F(EffectsTest, SeekingStopsOnTheTargetAndDisappears) {
    EffectInstance inst = init_effect_instance();
    inst.lifetime = 10;
    inst.seeking = true;
    inst.seek_target = {100, 0, 0};
    inst.seek_acceleration = 1000;
    spawn_effect_instance(sys, inst);
    // Speed is raised before the move: 1000 x 0.1 gives 100 units a second, and 100 x 0.1 gives 10
    // units.
    update_effects(sys, 0.1);  // moves 10 units
    ASSERT_EQ(sys.instances.size(), 1u);
    EXPECT_NEAR(sys.instances[0].position.x, 10, 1e-3);
    update_effects(sys, 1.0);  // would pass the target
    EXPECT_TRUE(sys.instances.empty());
}

TEST_F(EffectsTest, SpawningGate) {
    EffectInstance inst = init_effect_instance();
    inst.lifetime = 1;
    headless_mode = true;
    spawn_effect_instance(sys, inst);
    // With no interval this emitter would spawn at once, so both lists staying empty shows that
    // neither route gets through.
    add_effect_emitter(sys, emitter(2, 0));
    EXPECT_TRUE(sys.instances.empty() && sys.emitters.empty());
    headless_mode = false;
    updates_per_frame = 10;
    last_update_of_frame = false;
    spawn_effect_instance(sys, inst);
    EXPECT_TRUE(sys.instances.empty());
    last_update_of_frame = true;
    spawn_effect_instance(sys, inst);
    EXPECT_EQ(sys.instances.size(), 1u);
}

TEST(Tween, PositionAndAngleChannels) {
    game_time = 5;
    Tween tw;
    tw.from = {0, 0};
    tw.to = {10, 20};
    tw.duration = 1;
    tw.active = true;
    tw.channels[1] = {3.0f, -3.0f, 1.0, 0.0, nullptr, true};
    tw.channels[0] = {0.0f, 4.0f, 0.0, 0.0, nullptr, true};
    update_tween(tw);  // starts the clock only
    EXPECT_FLOAT_EQ(tw.position.x, 0);
    game_time = 5.5;
    update_tween(tw);
    EXPECT_FLOAT_EQ(tw.position.y, 10);
    EXPECT_FLOAT_EQ(tw.channel_values[0], 4);  // zero duration: at the end at once
    // From 3 to -3 the direct way is 6 radians, the way across pi only about 0.283; half of that
    // is added, giving about 3.142.
    EXPECT_NEAR(tw.channel_values[1] - 3.0f, (6.2831853f - 6.0f) / 2, 1e-4);  // the short way, upward
    game_time = 7;
    update_tween(tw);
    EXPECT_FALSE(tw.active);
    EXPECT_FLOAT_EQ(tw.position.x, 10);
    // The finished channel holds the exact target, not the equivalent angle a full turn higher.
    EXPECT_FLOAT_EQ(tw.channel_values[1], -3.0f);

    // The mirrored case: from -3 to 3 the short way runs downward, so the halfway value lies below
    // -3.
    TweenChannel down{-3.0f, 3.0f, 1.0, 0.0, nullptr, true};
    float out = 0;
    step_tween_channel(out, down, 0.5, true);
    EXPECT_NEAR(out + 3.0f, -(6.2831853f - 6.0f) / 2, 1e-4);
    game_time = 0;
}
