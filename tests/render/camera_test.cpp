/*
 * Checks the camera matrices and the camera shake. The fixture has build_camera_matrices write
 * into a zeroed byte block and reads single matrices back by offset, while look_at_matrix,
 * orthographic_matrix and update_camera_shake are called directly. Matrices act on row vectors
 * with the translation in row 3, but the block stores them transposed, which moves the translation
 * to column 3.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "platform/app.h"
#include "render/camera.h"

namespace {

struct CameraTest : ::testing::Test {
    // Zero-filled so that stray writes show up. It is declared before fc, which is built from it
    // and writes into it.
    std::array<uint8_t, frame_constants_size> bytes{};
    FrameConstantBytes fc{bytes};

    void SetUp() override {
        virtual_half_width = 480;
        virtual_half_height = 270;
    }
    Mat4 matrix_at(size_t offset) { return read_frame_constant<Mat4>(fc, offset); }
    // Zoom scales only the scene extents; the visible extents are passed on unchanged. The target
    // shares the eye's x and y, so the view looks straight along z.
    void build(float visible_w, float visible_h, float zoom = 1.0f, Vec3 eye = {0, 0, -10}) {
        build_camera_matrices(fc, eye, {eye.x, eye.y, 100}, {0, 1, 0}, visible_w * zoom, visible_h * zoom, visible_w,
                              visible_h, 1.0f, 300.0f);
    }
};

// Row vector (x, y, z, 1) times m.
std::array<float, 4> apply(const Mat4& m, float x, float y, float z) {
    std::array<float, 4> r{};
    for (int j = 0; j < 4; ++j) r[size_t(j)] = x * m.m[0][j] + y * m.m[1][j] + z * m.m[2][j] + m.m[3][j];
    return r;
}

TEST_F(CameraTest, LookAlongZOnlyTranslatesByTheEye) {
    Mat4 v = look_at_matrix({100, 50, -10}, {100, 50, 100}, {0, 1, 0});
    // Looking along +z with y up needs no rotation, so the first three rows match the identity.
    // The last row holds the negated eye, which turns z -10 into +10.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(v.m[i][j], i == j ? 1.0f : 0.0f) << i << "," << j;
    EXPECT_EQ(v.m[3][0], -100);
    EXPECT_EQ(v.m[3][1], -50);
    EXPECT_EQ(v.m[3][2], 10);
    EXPECT_EQ(v.m[3][3], 1);

    // The stored view is its transpose; its inverse undoes it.
    build(960, 540, 1.0f, {100, 50, -10});
    EXPECT_EQ(matrix_at(frame_constant_offset::view).m[0][3], -100);
    Mat4 inv = matrix_at(frame_constant_offset::inverse_view);
    EXPECT_FLOAT_EQ(inv.m[0][3], 100);
    EXPECT_FLOAT_EQ(inv.m[1][3], 50);
    Mat4 ident = matrix_at(frame_constant_offset::identity);
    EXPECT_EQ(ident.m[2][2], 1);
    EXPECT_EQ(ident.m[2][3], 0);
}

TEST_F(CameraTest, ProjectionMapsFarPlaneToDepthZeroAndNearToOne) {
    // The far distance is passed ahead of the near one, which reverses depth: z = 300 lands on 0
    // and z = 1 on 1.
    Mat4 p = orthographic_matrix(-480, 480, -270, 270, 300, 1);
    auto far = apply(p, 480, 270, 300);
    auto near = apply(p, -480, -270, 1);
    EXPECT_FLOAT_EQ(far[0], 1);
    EXPECT_FLOAT_EQ(far[1], 1);
    // The expected value is zero, where EXPECT_FLOAT_EQ leaves almost no room for rounding, so a
    // fixed tolerance is used.
    EXPECT_NEAR(far[2], 0, 1e-6);
    EXPECT_FLOAT_EQ(near[0], -1);
    EXPECT_FLOAT_EQ(near[2], 1);
}

// The screen projection spans the whole unzoomed visible area whatever the
// window's shape; the scene projection follows the zoom.
TEST_F(CameraTest, ScreenProjectionSpansTheVisibleArea) {
    struct Case {
        float visible_w, visible_h, zoom, span_w, span_h;
    };
    const Case cases[] = {
        {960, 540, 1, 960, 540},
        {960, 720, 1, 960, 720},
        {1260, 540, 1, 1260, 540},
        {960, 540, 1.2f, 960, 540},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visible_w);
        build(c.visible_w, c.visible_h, c.zoom);
        Mat4 s = matrix_at(frame_constant_offset::screen_projection);
        // An orthographic x scale is 2 / width, so 2 / scale gives the width back. At zoom 1.2 the
        // screen stays at 960 while the scene spans 1152. Diagonal entries are the same in
        // transposed storage.
        EXPECT_NEAR(2 / s.m[0][0], c.span_w, 1e-2);
        EXPECT_NEAR(2 / s.m[1][1], c.span_h, 1e-2);
        Mat4 p = matrix_at(frame_constant_offset::projection);
        EXPECT_NEAR(2 / p.m[0][0], c.visible_w * c.zoom, 1e-2);
        EXPECT_NEAR(2 / p.m[1][1], c.visible_h * c.zoom, 1e-2);
    }
}

TEST_F(CameraTest, StoredMatricesAreConsistentProductsAndInverses) {
    // An eye off the axis and a zoom other than 1 give the products and inverses real translation
    // and scale to carry.
    build(960, 540, 1.2f, {30, -20, -10});
    Mat4 tv = matrix_at(frame_constant_offset::view), tp = matrix_at(frame_constant_offset::projection);
    Mat4 vp = matrix_at(frame_constant_offset::view_projection);
    Mat4 expected = mat4_multiply(tv, tp);
    Mat4 round_trip = mat4_multiply(vp, matrix_at(frame_constant_offset::inverse_view_projection));
    Mat4 projection_round_trip = mat4_multiply(tp, matrix_at(frame_constant_offset::inverse_projection));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_FLOAT_EQ(vp.m[i][j], expected.m[i][j]);
            EXPECT_NEAR(round_trip.m[i][j], i == j ? 1 : 0, 1e-5);
            EXPECT_NEAR(projection_round_trip.m[i][j], i == j ? 1 : 0, 1e-5);
        }
    // Nothing past the eight matrices is written.
    for (size_t i = 512; i < frame_constants_size; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST_F(CameraTest, ShakeFollowsItsEnvelopeAndSwitchesOff) {
    CameraShake s{true, 0, 0.4, 5, 3, 0.5, 1.25};
    // The update advances the shake it is given, so the full-length step runs on a copy and s
    // still starts from 0.
    CameraShake whole = s;
    Vec2 o = update_camera_shake(whole, 0.4);
    EXPECT_EQ(o.x, 0);
    EXPECT_EQ(o.y, 0);
    EXPECT_FALSE(whole.active);

    o = update_camera_shake(s, 0.2);  // envelope sin(pi / 2) = 1
    // Phase after 0.2 s at 3 cycles per second. Both axes use it with amplitude 5, x through a
    // sine offset by 0.5 and y through a cosine offset by 1.25.
    double w = 2 * M_PI * 3 * 0.2;
    EXPECT_FLOAT_EQ(o.x, float(std::sin(w + 0.5) * 5));
    EXPECT_FLOAT_EQ(o.y, float(std::cos(w + 1.25) * 5));
    EXPECT_TRUE(s.active);

    // A default shake is inactive: it gives no offset, and its clock does not advance.
    CameraShake idle;
    o = update_camera_shake(idle, 1.0);
    EXPECT_EQ(o.x, 0);
    EXPECT_EQ(idle.elapsed, 0);
}

}  // namespace
