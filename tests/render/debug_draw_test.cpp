#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/virtual_coords.h"
#include "render/debug_draw.h"
#include "render_fixture.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_easy_font.h>
#pragma GCC diagnostic pop

namespace {

struct DebugDrawTest : DrawTest {
    void SetUp() override {
        DrawTest::SetUp();
        debug_shapes.clear();
    }
    void TearDown() override {
        debug_shapes.clear();
        DrawTest::TearDown();
    }

    struct Box {
        float min_x = 1e30f, max_x = -1e30f, min_y = 1e30f, max_y = -1e30f;
    };
    Box all_vertices() const {
        Box b;
        for (uint64_t i = 0; i < batch.vertex_count; ++i) {
            b.min_x = std::min(b.min_x, vertex(i).position[0]);
            b.max_x = std::max(b.max_x, vertex(i).position[0]);
            b.min_y = std::min(b.min_y, vertex(i).position[1]);
            b.max_y = std::max(b.max_y, vertex(i).position[1]);
        }
        return b;
    }
    // Runs one frame as the game does: age, then draw. True when anything drew.
    bool frame(double dt) {
        clear_sprite_batch(batch);
        update_debug_shapes(dt);
        draw_debug_shapes(0);
        return batch.vertex_count > 0;
    }
};

const Colour green{0, 1, 0, 1};

TEST_F(DebugDrawTest, ShapesLiveForTheirLifetimeOrOneFrame) {
    add_debug_shape({{0, 0}, {10, 0}, {10, 10}}, green, 0.5f);
    clear_sprite_batch(batch);
    draw_debug_shapes(0);
    int drawn = 1;
    while (frame(1.0 / 60)) ++drawn;
    EXPECT_NEAR(drawn, 30, 1);

    // Added after this frame's update: drawn exactly once.
    add_debug_shape({{0, 0}, {10, 0}}, green, -1);
    clear_sprite_batch(batch);
    draw_debug_shapes(0);
    EXPECT_EQ(batch.vertex_count, 12u);  // two points: there and back
    EXPECT_FALSE(frame(1.0 / 60));
    EXPECT_TRUE(debug_shapes.empty());
}

TEST_F(DebugDrawTest, ASinglePointAgesButDrawsNothing) {
    add_debug_shape({{5, 5}}, green, 1.0f);
    EXPECT_FALSE(frame(0.25));
    ASSERT_EQ(debug_shapes.size(), 1u);
    EXPECT_FLOAT_EQ(debug_shapes[0].lifetime, 0.75f);
    update_debug_shapes(0);  // no time: nothing ages
    update_debug_shapes(-1);
    EXPECT_FLOAT_EQ(debug_shapes[0].lifetime, 0.75f);
}

TEST_F(DebugDrawTest, CircleIsSixtyFourPointsOnItsRadius) {
    add_debug_circle({100, -50}, 20, green, 2);
    ASSERT_EQ(debug_shapes.size(), 1u);
    const auto& points = debug_shapes[0].points;
    ASSERT_EQ(points.size(), 64u);
    EXPECT_FLOAT_EQ(points[0].x, 120);
    EXPECT_FLOAT_EQ(points[0].y, -50);
    for (const Vec2& p : points) EXPECT_NEAR(std::hypot(p.x - 100, p.y + 50), 20, 1e-4);
    draw_debug_shapes(4);
    EXPECT_EQ(batch.vertex_count, 64u * 6);
    EXPECT_EQ(vertex(0).position[2], 4);
}

TEST_F(DebugDrawTest, FixedHeightTextScalesAndCentres) {
    // Size 14 in the fixed-height mode: two units per font pixel. "M" is
    // 7 font pixels tall and stands on the position.
    draw_debug_text("M", {100, 50, 2}, 14, green, {.mode = debug_text_fixed_height});
    ASSERT_GT(batch.vertex_count, 0u);
    Box plain = all_vertices();
    EXPECT_EQ(plain.min_y, 50);
    EXPECT_EQ(plain.max_y, 64);
    EXPECT_EQ(plain.min_x, 100);
    EXPECT_EQ(vertex(0).position[2], 2);
    EXPECT_EQ(vertex(0).uv[0], 0.5f);
    EXPECT_EQ(batch.commands.size(), 1u);

    // Centred both ways the whole text moves by dx = -(width + 7) and
    // dy = -(12 - 7 + 1) x 2 / 2 = -6.
    char m[] = "M";
    const float width = float(stb_easy_font_width(m));
    clear_sprite_batch(batch);
    draw_debug_text("M", {100, 50, 2}, 14, green,
                    {.centre_x = true, .centre_y = true, .mode = debug_text_fixed_height});
    Box centred = all_vertices();
    EXPECT_EQ(centred.min_y, 50 - 6);
    EXPECT_EQ(centred.min_x, 100 - (width + 7));
}

TEST_F(DebugDrawTest, MeasuredModeCentresOnTheInkBounds) {
    draw_debug_text("HI", {0, 0, 0}, 21, green, {.centre_x = true, .centre_y = true});
    Box b = all_vertices();
    EXPECT_NEAR(b.min_x + b.max_x, 0, 1e-4);
    EXPECT_NEAR(b.min_y + b.max_y, 0, 1e-4);
    EXPECT_NEAR(b.max_y - b.min_y, 21, 1e-4);  // the letter height fills the size
}

TEST_F(DebugDrawTest, BytesOutsideTheFontAreSkipped) {
    draw_debug_text("AB", {0, 0, 0}, 7, green, {.mode = debug_text_fixed_height});
    std::vector<SpriteVertex> clean(batch.vertices, batch.vertices + batch.vertex_count);
    clear_sprite_batch(batch);
    draw_debug_text(std::string("A\x01\x7f\xc3\xa9\tB\0", 9), {0, 0, 0}, 7, green, {.mode = debug_text_fixed_height});
    ASSERT_EQ(batch.vertex_count, clean.size());
    for (size_t i = 0; i < clean.size(); ++i) EXPECT_EQ(vertex(i).position[0], clean[i].position[0]) << i;

    // A line break starts a new line 12 font pixels lower.
    clear_sprite_batch(batch);
    draw_debug_text("A\nA", {0, 0, 0}, 7, green, {.mode = debug_text_fixed_height});
    EXPECT_EQ(all_vertices().min_y, -12);
}

TEST_F(DebugDrawTest, LongTextStopsAtTheBufferAndNoBatchDrawsNothing) {
    draw_debug_text(std::string(2000, 'W'), {0, 0, 0}, 7, green, {.mode = debug_text_fixed_height});
    EXPECT_EQ(batch.vertex_count, 1500u * 6);
    current_batch = nullptr;
    clear_sprite_batch(batch);
    draw_debug_text("W", {0, 0, 0}, 7, green, {.mode = debug_text_fixed_height});
    EXPECT_EQ(batch.vertex_count, 0u);
}

TEST_F(DebugDrawTest, PixelAlignedTextKeepsEveryStrokeOnWholePixels) {
    // A keycap's label at several windows: the asked size is 6 units (a font
    // unit of 6 / 7 drawing units), the room 11 units wide.
    struct Case {
        uint32_t w, h;
        const char* text;
        double size;
        int unit;  // expected pixels per font unit; 0: the asked size, for a label too wide at one
    };
    const Case cases[] = {
        {854, 480, "D", 6, 1},     {855, 481, "3", 6, 1},      {960, 540, "4", 6, 1},  {1280, 720, "6", 6, 1},
        {1920, 1080, "7", 6, 2},   {3840, 2160, "D", 6, 3},    {854, 480, "Space", 2.4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " " + c.text);
        set_window(c.w, c.h);
        visible_virtual_area = visible_virtual_rect();
        const VirtualRect area = visible_virtual_area;
        const double sx = c.w / double(area.w), sy = c.h / double(area.h);
        clear_sprite_batch(batch);
        const Vec2 centre{375.3f, -240.7f};
        draw_debug_text_on_pixels(c.text, {centre.x, centre.y, 3}, c.size, green, 11);
        ASSERT_GT(batch.vertex_count, 0u);
        ASSERT_EQ(batch.vertex_count % 6, 0u);
        for (uint64_t q = 0; q < batch.vertex_count; q += 6) {
            // Corners A and C of the quad in window pixels.
            const double x0 = (vertex(q).position[0] - area.x) * sx, x1 = (vertex(q + 2).position[0] - area.x) * sx;
            const double y0 = (vertex(q).position[1] - area.y) * sy, y1 = (vertex(q + 2).position[1] - area.y) * sy;
            for (double v : {x0, x1, y0, y1}) EXPECT_NEAR(v, std::round(v), 2e-3);
            EXPECT_GE(std::fabs(x1 - x0), 1 - 2e-3);
            EXPECT_GE(std::fabs(y1 - y0), 1 - 2e-3);
            EXPECT_EQ(vertex(q).position[2], 3);
        }
        const Box b = all_vertices();
        const double tall = (b.max_y - b.min_y) * sy, wide = (b.max_x - b.min_x) * sx;
        if (c.unit > 0) EXPECT_NEAR(tall, 7 * c.unit, 2e-3);  // the font's seven rows, none merged
        else EXPECT_LE(wide, 11 * sx + 1);
        // Centred on the asked point to the nearest pixel (strokes widened
        // below a pixel a unit may move the ink box by one more).
        const double slack = c.unit > 0 ? 0.5 : 1.0;
        EXPECT_NEAR((b.min_x + b.max_x) / 2, centre.x, slack / sx + 1e-3);
        EXPECT_NEAR((b.min_y + b.max_y) / 2, centre.y, slack / sy + 1e-3);
    }
    // A zero size draws nothing, as it would at the asked scale.
    clear_sprite_batch(batch);
    draw_debug_text_on_pixels("D", {0, 0, 0}, 0, green, 11);
    EXPECT_EQ(batch.vertex_count, 0u);
}

}  // namespace
