#include "battle/units/path_movers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float pi = std::numbers::pi_v<float>;

}  // namespace

TEST(PathMovers, OnePointAndEmptyPathsFinishOnTheFirstUpdate) {
    for (bool smooth : {false, true}) {
        PathMoverSet set{{}, smooth};
        const uint64_t one = add_path_mover(set, {{7, 9}}, 50);
        const uint64_t none = add_path_mover(set, {}, 50);
        EXPECT_FLOAT_EQ(set.movers[one].x, 7);
        EXPECT_FLOAT_EQ(set.movers[one].y, 9);
        update_path_movers(set, 0.0);  // no time, nothing happens
        EXPECT_FALSE(set.movers[one].finished);
        update_path_movers(set, 1 / 60.0);
        for (uint64_t id : {one, none}) {
            EXPECT_TRUE(set.movers[id].finished) << smooth;
            EXPECT_EQ(set.movers[id].progress, 1.0f);
        }
        EXPECT_FLOAT_EQ(set.movers[one].x, 7);
        EXPECT_FLOAT_EQ(set.movers[none].x, 0);
        remove_path_mover(set, one);
        remove_path_mover(set, none);
    }
}

TEST(PathMovers, RawStepsReachSnapAndPassPoints) {
    struct Case {
        std::vector<Vec2> path;
        double first_dt, second_dt;
        Vec2 after_first, after_second;
        float heading_after_second;
    };
    const Case cases[] = {
        // 9.6 px of 10: within 0.5 px, so the point is reached and the whole
        // 1 s it takes is spent; the next 0.5 s starts from (10, 0).
        {{{0, 0}, {10, 0}, {20, 0}}, 0.96, 0.5, {10, 0}, {15, 0}, 0},
        // 9 px of 10 stops short.
        {{{0, 0}, {10, 0}, {20, 0}}, 0.9, 0.5, {9, 0}, {14, 0}, 0},
        // A long step passes two corners and ends on the third segment;
        // points within 0.5 px of the position are passed for free.
        {{{0, 0}, {10, 0}, {10.3f, 0}, {10, 10}, {20, 10}}, 2.5, 0.5, {15, 10}, {20, 10}, 0},
        // Straight down: the heading follows the travel at once.
        {{{0, 0}, {0, -30}}, 1.0, 0.5, {0, -10}, {0, -15}, -pi / 2},
    };
    for (const Case& c : cases) {
        PathMoverSet set;
        const uint64_t id = add_path_mover(set, c.path, 10);
        update_path_movers(set, c.first_dt);
        const PathMover& m = set.movers[id];
        EXPECT_NEAR(m.x, c.after_first.x, 0.01);
        EXPECT_NEAR(m.y, c.after_first.y, 0.01);
        update_path_movers(set, c.second_dt);
        EXPECT_NEAR(m.x, c.after_second.x, 0.01);
        EXPECT_NEAR(m.y, c.after_second.y, 0.01);
        EXPECT_NEAR(m.heading, c.heading_after_second, 1e-5);
        remove_path_mover(set, id);
    }
}

TEST(PathMovers, RawProgressIsTheShareOfLengthAndEndsFinished) {
    PathMoverSet set;
    const uint64_t id = add_path_mover(set, {{0, 0}, {30, 0}, {30, 10}}, 10);  // 40 px
    update_path_movers(set, 1.0);
    EXPECT_NEAR(set.movers[id].progress, 0.25f, 1e-5);
    update_path_movers(set, 2.5);
    EXPECT_NEAR(set.movers[id].progress, 35.0f / 40.0f, 1e-5);
    EXPECT_FALSE(set.movers[id].finished);
    update_path_movers(set, 10.0);
    EXPECT_TRUE(set.movers[id].finished);
    EXPECT_EQ(set.movers[id].progress, 1.0f);
    EXPECT_FLOAT_EQ(set.movers[id].y, 10);
    // A mover with speed 0 (a negative speed is stored as 0) stays put.
    const uint64_t still = add_path_mover(set, {{0, 0}, {30, 0}}, -5);
    update_path_movers(set, 1.0);
    EXPECT_EQ(set.movers[still].speed, 0.0f);
    EXPECT_EQ(set.movers[still].x, 0.0f);
    EXPECT_EQ(set.movers[still].progress, 0.0f);
    remove_path_mover(set, id);
    remove_path_mover(set, still);
}

TEST(PathMovers, SmoothingDropsClosePointsAndCutsCorners) {
    // All points within 0.5 px of the first: {first, last}.
    const std::vector<Vec2> huddle{{1, 1}, {1.2f, 1.1f}, {1.3f, 0.9f}, {1.1f, 1.2f}};
    const std::vector<Vec2> kept = drop_close_points(huddle);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].x, 1.1f);
    const std::vector<Vec2> smoothed = smoothed_path_of(huddle);
    ASSERT_EQ(smoothed.size(), 2u);
    EXPECT_EQ(smoothed[0].x, 1.0f);
    EXPECT_EQ(smoothed[1].y, 1.2f);
    EXPECT_EQ(smoothed_path_of({}).size(), 2u);

    // One pass on a right angle: first, the quarter points of both segments, last.
    const std::vector<Vec2> cut = cut_path_corners({{0, 0}, {8, 0}, {8, 8}}, 0.25f);
    const std::vector<Vec2> expected{{0, 0}, {2, 0}, {6, 0}, {8, 2}, {8, 6}, {8, 8}};
    ASSERT_EQ(cut.size(), expected.size());
    for (size_t i = 0; i < cut.size(); ++i) {
        EXPECT_FLOAT_EQ(cut[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(cut[i].y, expected[i].y);
    }
    // The smoothed curve keeps its ends and never touches the corner.
    const std::vector<Vec2> curve = smoothed_path_of({{0, 0}, {8, 0}, {8, 8}});
    EXPECT_FLOAT_EQ(curve.front().x, 0);
    EXPECT_FLOAT_EQ(curve.back().y, 8);
    for (const Vec2& p : curve) EXPECT_FALSE(p.x == 8 && p.y == 0);
}

TEST(PathMovers, SmoothHeadingTurnsByAFractionOfTheDifference) {
    struct Case {
        float from, to, fraction, expected;
    };
    const Case cases[] = {
        {0, pi / 2, std::clamp(12.0f / 60.0f, 0.0f, 1.0f), 0.2f * pi / 2},
        {0, pi / 2, 1.0f, pi / 2},
        // The short way round through pi, wrapped back into -pi..pi.
        {3.0f, -3.0f, 0.5f, std::fmod(3.0f + (2 * pi - 6.0f) / 2 + pi, 2 * pi) - pi},
        {-3.0f, 3.0f, 1.0f, 3.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(blend_angle(c.from, c.to, c.fraction), c.expected, 1e-5) << c.from;

    // A smooth mover meeting a right turn lags behind it, then ends on the
    // last given point turned towards the last segment.
    PathMoverSet set{{}, true};
    const uint64_t id = add_path_mover(set, {{0, 0}, {100, 0}, {100, 100}}, 100);
    EXPECT_NEAR(set.movers[id].heading, 0, 1e-6);
    float previous_progress = 0;
    for (int i = 0; i < 240 && !set.movers[id].finished; ++i) {
        update_path_movers(set, 1 / 60.0);
        EXPECT_GE(set.movers[id].progress, previous_progress);
        previous_progress = set.movers[id].progress;
        EXPECT_GE(set.movers[id].heading, -1e-6);
        EXPECT_LE(set.movers[id].heading, pi / 2 + 1e-6);
    }
    const PathMover& m = set.movers[id];
    EXPECT_TRUE(m.finished);
    EXPECT_EQ(m.progress, 1.0f);
    EXPECT_EQ(m.next_point, 3u);
    EXPECT_FLOAT_EQ(m.x, 100);
    EXPECT_FLOAT_EQ(m.y, 100);
    EXPECT_GT(m.heading, 1.0f);
    remove_path_mover(set, id);
}

TEST(PathMovers, IdsKeepIncreasingAcrossSetsAndRemovals) {
    PathMoverSet raw, smooth{{}, true};
    uint64_t last = 0;
    for (int i = 0; i < 4; ++i) {
        const uint64_t a = add_path_mover(raw, {{0, 0}, {1, 1}}, 1);
        const uint64_t b = add_path_mover(smooth, {{0, 0}, {1, 1}}, 1);
        EXPECT_GT(a, last);
        EXPECT_GT(b, a);
        last = b;
        remove_path_mover(raw, a);
        remove_path_mover(smooth, b);
    }
    EXPECT_TRUE(raw.movers.empty() && smooth.movers.empty());
}
