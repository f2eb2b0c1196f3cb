/*
 * Checks how collectors claim coins, fly to them, pick them up and otherwise hold a place in a
 * formation. The tests write the player attributes for count, reach and speed, put coins into
 * game_state, run update_collectors and then compare positions with home(), which works out a
 * slot's point from the current view. Since home() follows the view, it has to be read again after
 * anything that moves the view. One test calls steer_collector directly to check a single step of
 * movement and turning.
 */
#include "abilities/gold_collectors.h"

#include <gtest/gtest.h>

#include <cmath>

#include "abilities/coins.h"
#include "battle/presentation/battlefield_view.h"
#include "state/game_state.h"

namespace {

struct Collectors : testing::Test {
    void SetUp() override {
        init_game_state(game_state);
        set_attributes(1, 20, 100);
    }
    void TearDown() override { destroy_game_state(game_state); }

    static void set_attributes(double count, double reach, double speed) {
        AttributeTable& a = game_state.player_attributes;
        a[attribute_amount_of_demonic_exactors].value = count;
        a[attribute_demonic_exactor_pickup_range].value = reach;
        a[attribute_demonic_exactor_movement_speed].value = speed;
    }
    static Coin& put_coin(float x, float y) {
        Coin coin;
        coin.state = coin_resting;
        coin.position[0] = x;
        coin.position[1] = y;
        game_state.coin_lists[0].push_back(coin);
        return game_state.coin_lists[0].back();
    }
    // The home point of a slot in the current view.
    static Vec2 home(int32_t slot) {
        const Vec2 offset = collector_formation_slot(slot);
        return {float(battlefield_origin(false).x) + offset.x, float(terrain_centre_y()) + offset.y};
    }
    static float distance(const Collector& c, Vec2 p) { return std::hypot(c.position[0] - p.x, c.position[1] - p.y); }
};

TEST_F(Collectors, TheFirstTakesTheOnlyCoinAndTheSecondGoesHome) {
    set_attributes(2, 20, 100);
    const Vec2 h0 = home(0);
    put_coin(h0.x + 300, h0.y);
    update_collectors(0.1);
    ASSERT_EQ(game_state.collectors.size(), 2u);
    EXPECT_EQ(claimed_coins, (std::vector<CoinRef>{{0, 0}}));
    // Speed 100 for 0.1 s is a step of 10 px toward the coin, which lies 300 px to the right. The
    // second collector has nothing left to claim and stays on its own slot.
    EXPECT_FLOAT_EQ(game_state.collectors[0].position[0], h0.x + 10);
    EXPECT_EQ(distance(game_state.collectors[1], home(1)), 0);
}

TEST_F(Collectors, EveryCoinWithinReachIsMarkedNotOnlyTheChosenOne) {
    // At 1000 px a second one step covers 100 px, more than the 60 px to the chosen coin, so the
    // collector lands exactly on it. From there the second coin is about 15.6 px away, within the
    // reach of 20, and the third is 160 px away.
    set_attributes(1, 20, 1000);
    const Vec2 h = home(0);
    put_coin(h.x, h.y + 60);        // chosen: the nearest
    put_coin(h.x + 12, h.y + 70);   // beside it
    put_coin(h.x, h.y - 100);       // out of reach
    update_collectors(0.1);         // reached in one step
    const auto& coins = game_state.coin_lists[0];
    EXPECT_TRUE(coins[0].collected);
    EXPECT_TRUE(coins[1].collected);
    EXPECT_FALSE(coins[2].collected);
}

TEST_F(Collectors, SteeringStopsOnTheTargetAndTurnsTheShortWayAtEightRadiansASecond) {
    struct Case {
        Vec2 target;
        float heading;
        double speed, dt;
        Vec2 position;  // after the step
        float turned;   // heading after the step
    };
    // The turn limit is 8 x dt, so 0.08 rad for a dt of 0.01. In the fourth row the target angle
    // is about 1.71 rad away going up from 3.0 and 4.57 going down, hence 3.08. The positions show
    // that movement goes straight at the target whatever the heading is: the third row moves right
    // while still facing almost left.
    const Case cases[] = {
        {{5, 0}, 1.0f, 100, 0.1, {5, 0}, 1.0f},              // reached in one step: exactly on it
        {{0, 1.5f}, 1.0f, 1, 0.1, {0, 0.1f}, 1.0f},          // within 2 px: no turn
        {{500, 0}, 3.0f, 10, 0.01, {0.1f, 0}, 3.0f - 0.08f}, // a limited turn toward angle 0
        {{0, -500}, 3.0f, 10, 0.01, {0, -0.1f}, 3.08f},      // -pi/2 lies the short way up from 3.0
        {{500, 0}, 0.01f, 10, 0.01, {0.1f, 0}, 0.0f},        // a small turn is made in full
    };
    for (const Case& c : cases) {
        set_attributes(1, 20, c.speed);
        Collector collector;
        collector.heading = c.heading;
        steer_collector(c.dt, c.target, collector);
        EXPECT_FLOAT_EQ(collector.position[0], c.position.x) << c.target.x << " " << c.target.y;
        EXPECT_FLOAT_EQ(collector.position[1], c.position.y) << c.target.x << " " << c.target.y;
        EXPECT_NEAR(collector.heading, c.turned, 1e-6) << c.target.x << " " << c.target.y;
    }
}

TEST_F(Collectors, TheFormationFollowsTheWantedCount) {
    update_collectors(0.1);
    ASSERT_EQ(game_state.collectors.size(), 1u);
    const Vec2 slot0 = home(0);
    EXPECT_EQ(distance(game_state.collectors[0], slot0), 0);

    set_attributes(2, 20, 100);
    update_collectors(0.1);
    ASSERT_EQ(game_state.collectors.size(), 2u);
    EXPECT_EQ(game_state.collectors[0].slot, 0);
    EXPECT_EQ(game_state.collectors[1].slot, 1);
    EXPECT_EQ(distance(game_state.collectors[0], slot0), 0);  // slot 0 lies where it did
    EXPECT_FLOAT_EQ(home(1).y, float(terrain_centre_y() + 1.1 * battlefield_view_height() / 2));

    set_attributes(3, 20, 100);
    update_collectors(0.1);
    ASSERT_EQ(game_state.collectors.size(), 3u);
    // Measured before the count drops, so that the last check can compare against it: one step at
    // speed 100 for 0.1 s brings the third collector 10 px closer.
    const float third_was = distance(game_state.collectors[2], slot0);
    set_attributes(1, 20, 100);
    update_collectors(0.1);
    // The first two leave; the first, already at the single slot of the new
    // formation, vanishes at once.
    const auto& c = game_state.collectors;
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].slot, 1);
    EXPECT_TRUE(c[0].leaving);
    EXPECT_EQ(c[1].slot, 2);
    EXPECT_FALSE(c[1].leaving);
    // The third's slot 2 is that single slot now: it heads there.
    EXPECT_NEAR(distance(c[1], slot0), third_was - 10, 1e-3);
}

TEST_F(Collectors, ALevelChangeBringsNewCollectorsWhileTheOldFlyHomeAndVanish) {
    set_attributes(3, 20, 2000);
    update_collectors(0.1);
    ASSERT_EQ(game_state.collectors.size(), 3u);
    game_state.current_level = 2;
    update_collectors(0.1);
    // The three old collectors are still flying home and come first in the list, with the three
    // new ones behind them.
    ASSERT_EQ(game_state.collectors.size(), 6u);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(game_state.collectors[i].leaving) << i;
    // Each tick moves a collector up to 200 px. The limit of 20 ticks makes the test fail rather
    // than hang if the old ones never vanish.
    for (int tick = 0; tick < 20 && game_state.collectors.size() > 3; ++tick) update_collectors(0.1);
    ASSERT_EQ(game_state.collectors.size(), 3u);
    // With the old ones erased, the new ones have moved up to indices 0 to 2, in slot order.
    for (int32_t s = 0; s < 3; ++s) {
        EXPECT_EQ(game_state.collectors[size_t(s)].level, 2);
        EXPECT_FALSE(game_state.collectors[size_t(s)].leaving);
        EXPECT_EQ(distance(game_state.collectors[size_t(s)], home(s)), 0);
    }
}

}  // namespace
