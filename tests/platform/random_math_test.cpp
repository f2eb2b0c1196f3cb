/*
 * Checks the seeded random draws and the geometry, curve and easing helpers, mostly with inputs
 * whose results can be worked out by hand. A seeded draw returns a number and moves the caller's
 * seed on by one rng_step, so equal seeds give equal sequences. The maths tests concentrate on
 * edges: singular matrices, zero-length segments, touching shapes, and distances beyond the ends
 * of a curve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/math.h"
#include "platform/random.h"

TEST(Random, LcgStep) {
    // From 0 the product vanishes and only the addend is left.
    EXPECT_EQ(rng_step(0), 1013904223u);
    // x such that x * 1664525 + 1013904223 == 2^32 - 1 (mod 2^32) maps to 0.
    uint32_t x = uint32_t((0xFFFFFFFFull - 1013904223ull) * 4276115653ull);  // 4276115653 = 1664525^-1 mod 2^32
    // Checks the inverse used above first, so that a slip in the constant isn't blamed on
    // rng_step.
    ASSERT_EQ(uint32_t(x * 1664525u + 1013904223u), 0xFFFFFFFFu);
    EXPECT_EQ(rng_step(x), 0u);
}

TEST(Random, SeededDrawsAdvanceTheSeedOnce) {
    uint32_t seed = 0;
    EXPECT_EQ(seeded_random_u32(seed), 3034567482u);
    EXPECT_EQ(seed, 1013904223u);
    uint32_t a = 77, b = 77;
    EXPECT_EQ(seeded_random_unit(a), seeded_random_unit(b));
    EXPECT_EQ(a, rng_step(77));
    uint32_t s = 0;
    // The divisor is 2^32 - 1, not 2^32, so the largest draw maps to exactly 1. Here the result is
    // about 0.7065.
    EXPECT_DOUBLE_EQ(seeded_random_unit(s), 3034567482.0 / 4294967295.0);
}

// The short way to a twister's first output gives the library's twister's
// output for every seed tried: the edges, both values of the top and low
// bits, and a spread of LCG states; asked again in reverse, so that recent
// outputs come back from the cache and older ones after their slots were
// taken by other seeds.
TEST(Random, SeededDrawsAreTheTwistersFirstOutput) {
    std::vector<uint32_t> seeds = {0u, 1u, 2u, 5489u, 0x7fffffffu, 0x80000000u, 0xfffffffeu, 0xffffffffu};
    for (uint32_t x = 12345, i = 0; i < 20000; ++i) seeds.push_back(x = rng_step(x));
    std::vector<uint32_t> asked = seeds;
    asked.insert(asked.end(), seeds.rbegin(), seeds.rend());
    for (uint32_t seed : asked) {
        std::mt19937 twister(seed);
        ASSERT_EQ(first_mt19937_output(seed), uint32_t(twister())) << seed;
    }
}

TEST(Math, MatrixInverseAndSingularMatrices) {
    Mat4 m = mat4_identity();
    m.m[0][0] = 2;
    m.m[1][1] = 4;
    m.m[0][3] = 5;
    Mat4 inv;
    float det = 0;
    ASSERT_TRUE(matrix_inverse(m, inv, &det));
    // The matrix is triangular, so the determinant is the product of the diagonal, 2 * 4 * 1 * 1 =
    // 8; the 5 in the last column doesn't count.
    EXPECT_FLOAT_EQ(det, 8);
    Mat4 p = mat4_multiply(m, inv);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(p.m[i][j], i == j ? 1.0f : 0.0f, 1e-6f);

    Mat4 singular = mat4_identity();
    singular.m[2][2] = 0;
    Mat4 untouched = mat4_identity();
    EXPECT_FALSE(matrix_inverse(singular, untouched, &det));
    // The determinant is written even when the inversion is refused: it held 8 before the call.
    EXPECT_EQ(det, 0.0f);
    EXPECT_EQ(untouched.m[2][2], 1.0f);  // no NaNs handed back
}

TEST(Math, ScalarSinCos) {
    // The third angle is negative and more than a full turn away: -3.5 pi + 4 pi = 0.5 pi, hence
    // sine 1 and cosine 0.
    struct Case {
        float angle, sine, cosine;
    } cases[] = {{0, 0, 1}, {3.14159265f, 0, -1}, {-7 * 3.14159265f / 2, 1, 0}, {1.0f, std::sin(1.0f), std::cos(1.0f)}};
    for (const Case& c : cases) {
        float s, co;
        scalar_sin_cos(c.angle, s, co);
        EXPECT_NEAR(s, c.sine, 1e-5f) << c.angle;
        EXPECT_NEAR(co, c.cosine, 1e-5f) << c.angle;
    }
}

TEST(Math, FrustumPlanesOfIdentity) {
    Plane planes[6];
    frustum_planes(mat4_identity(), planes);
    // Left plane of the unit cube: x + 1 >= 0.
    EXPECT_FLOAT_EQ(planes[0].a, 1);
    EXPECT_FLOAT_EQ(planes[0].d, 1);
    // The normals point into the volume, so the plane opposite the left one has a = -1.
    EXPECT_FLOAT_EQ(planes[1].a, -1);
    EXPECT_FLOAT_EQ(planes[5].c, -1);
}

TEST(Math, OverlapDistanceAndClipping) {
    EXPECT_TRUE(circle_rect_overlap(-1, 0.5f, 1, 0, 0, 1, 1));  // touching counts
    EXPECT_FALSE(circle_rect_overlap(-1.0001f, 0.5f, 1, 0, 0, 1, 1));
    // A segment of no length is treated as a point: the offset (3, 4) gives 5, with no division by
    // the zero length.
    EXPECT_FLOAT_EQ(point_segment_distance({1, 1}, {1, 1}, {4, 5}), 5);
    EXPECT_FLOAT_EQ(point_segment_distance({0, 0}, {10, 0}, {5, 3}), 3);
    // Past the end, the distance is to the end point, (3, 4) away and so 5, not the 4 to the
    // extended line.
    EXPECT_FLOAT_EQ(point_segment_distance({0, 0}, {10, 0}, {13, 4}), 5);

    Vec2 s{2, 2};
    // The first point is moved in place to where the segment enters the box. A start inside stays
    // put, a segment wholly to the left returns false, and the one from x = -5 is moved to x = 0.
    EXPECT_TRUE(clip_segment_to_box(s, {3, 3}, {0, 0, 10, 10}));
    EXPECT_FLOAT_EQ(s.x, 2);
    Vec2 left{-5, 1};
    EXPECT_FALSE(clip_segment_to_box(left, {-1, 2}, {0, 0, 10, 10}));
    Vec2 entering{-5, 5};
    EXPECT_TRUE(clip_segment_to_box(entering, {5, 5}, {0, 0, 10, 10}));
    EXPECT_FLOAT_EQ(entering.x, 0);
}

TEST(Math, QuadraticBezierWalks) {
    Vec2 p0{0, 0}, p1{32, 0}, p2{64, 0};
    EXPECT_NEAR(quad_bezier_length(p0, p1, p2), 64, 1e-3);
    // The last argument is a distance along the curve, not a parameter from 0 to 1. Distances
    // below 0 or beyond the length of 64 give the end points.
    Vec2 at10 = quad_bezier_point_at(p0, p1, p2, 10);
    EXPECT_NEAR(at10.x, 10, 1e-3);
    Vec2 beyond = quad_bezier_point_at(p0, p1, p2, 100);
    EXPECT_FLOAT_EQ(beyond.x, 64);
    Vec2 start = quad_bezier_point_at(p0, p1, p2, -1);
    EXPECT_FLOAT_EQ(start.x, 0);
    // The tangent is the curve's derivative and isn't normalised: at the start 2 * (p1 - p0) = (0,
    // 64), at the end 2 * (p2 - p1) = (128, -64).
    Vec2 t0 = quad_bezier_tangent_at(p0, {0, 32}, p2, 0);
    EXPECT_FLOAT_EQ(t0.x, 0);
    EXPECT_FLOAT_EQ(t0.y, 64);
    Vec2 t1 = quad_bezier_tangent_at(p0, {0, 32}, p2, 1e6f);
    EXPECT_FLOAT_EQ(t1.x, 128);
    EXPECT_FLOAT_EQ(t1.y, -64);
}

TEST(Math, Easing) {
    EXPECT_FLOAT_EQ(ease_out_cubic(1), 1);
    EXPECT_FLOAT_EQ(ease_out_expo(1), 1);
    EXPECT_NEAR(ease_out_expo(0.5f), 1 - std::pow(2.0f, -5.0f), 1e-6);
    EXPECT_FLOAT_EQ(ease_in_circ(2), 1);  // clamped under the root
    float lowest = 1, at = 0;
    float highest = 0, high_at = 0;
    for (int i = 0; i <= 1000; ++i) {
        float x = i / 1000.0f;
        if (ease_in_back(x) < lowest) lowest = ease_in_back(x), at = x;
        if (ease_out_back(x) > highest) highest = ease_out_back(x), high_at = x;
    }
    // The back curves leave the range 0 to 1 by about a tenth. The two mirror each other: the dip
    // to -0.1 at 0.42 answers the peak of 1.1 at 1 - 0.42 = 0.58.
    EXPECT_NEAR(lowest, -0.1f, 0.01f);
    EXPECT_NEAR(at, 0.42f, 0.01f);
    EXPECT_NEAR(highest, 1.1f, 0.01f);
    EXPECT_NEAR(high_at, 0.58f, 0.01f);
    EXPECT_NEAR(ease_in_back(1), 1, 1e-5);
}
