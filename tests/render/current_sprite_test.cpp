/*
 * Checks the one global current sprite: choosing an animation frame, changing the selection,
 * drawing it and testing the mouse against it. A selection call fills current_sprite, the test
 * then sets position, rotation or size, and the draw call appends six vertices per quad to the
 * batch, which the tests read back as bounding boxes. Centred selections hold half extents and
 * corner selections full sizes, so each draw or hit test has to follow the matching kind of
 * selection. Virtual y points up, while trims and texture v count down from the top.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/mouse_state.h"
#include "render/current_sprite.h"
#include "render_fixture.h"

namespace {

// The selection, window size and mouse flag outlive a test, so each test starts from a reset
// sprite, a 960 x 540 window and a mouse inside it.
struct CurrentSpriteTest : DrawTest {
    void SetUp() override {
        DrawTest::SetUp();
        reset_current_sprite();
        set_window(960, 540);
        mouse_in_client = true;
    }
    void TearDown() override {
        mouse_in_client = false;
        DrawTest::TearDown();
    }

    struct Box {
        float min_x, max_x, min_y, max_y;
    };
    // Bounds of a run of batch vertices; the default of 6 is one quad. The limits start inverted
    // so that the first vertex replaces them all.
    Box box(uint64_t first, uint64_t count = 6) const {
        Box b{1e30f, -1e30f, 1e30f, -1e30f};
        for (uint64_t i = first; i < first + count; ++i) {
            b.min_x = std::min(b.min_x, vertex(i).position[0]);
            b.max_x = std::max(b.max_x, vertex(i).position[0]);
            b.min_y = std::min(b.min_y, vertex(i).position[1]);
            b.max_y = std::max(b.max_y, vertex(i).position[1]);
        }
        return b;
    }
};

// A 64 x 64 animation whose frame is a 30 x 40 image trimmed at (10, 20).
SpriteAnimation trimmed_animation() {
    SpriteAnimation a;
    a.width = 64;
    a.height = 64;
    a.loop_length = 100;
    a.frames.push_back({{0.1f, 0.2f, 0.3f, 0.4f}, 100, 10, 20, 30, 40});
    return a;
}

// Frames told apart by their u coordinate.
SpriteAnimation timed_animation(std::vector<uint32_t> durations, uint32_t loop_length, float tag = 0) {
    SpriteAnimation a;
    a.width = a.height = 8;
    a.loop_length = loop_length;
    // Fields left out keep their defaults, so these frames have no size of their own and take the
    // animation's 8 x 8.
    for (size_t i = 0; i < durations.size(); ++i) a.frames.push_back({{tag + float(i), 0, 1, 1}, durations[i]});
    return a;
}

TEST_F(CurrentSpriteTest, CentredSelectionWithTrimRotatesAboutTheLogicalCentre) {
    set_sprite_frame(trimmed_animation(), 0, true);
    const CurrentSprite& s = current_sprite;
    EXPECT_EQ(s.size.x, 15);
    EXPECT_EQ(s.size.y, 20);
    // The image centre relative to the logical centre: 10 + 15 - 32 = -7 across and, with y up, 32
    // - (20 + 20) = -8. The pivot is the opposite vector and leads back to the logical centre.
    EXPECT_EQ(s.trim_offset.x, -7);
    EXPECT_EQ(s.trim_offset.y, -8);
    EXPECT_EQ(s.pivot.x, 7);
    EXPECT_EQ(s.pivot.y, 8);
    EXPECT_EQ(s.logical_size.x, 32);
    EXPECT_EQ(s.uv.w, 0.3f);

    current_sprite.position = {100, 50, 2};
    draw_sprite();
    Box unrotated = box(0);
    // The quad centre is position plus trim offset, and size is half the image, so the left edge
    // is 100 - 7 - 15 = 78.
    EXPECT_EQ(unrotated.min_x, 100 - 7 - 15);
    EXPECT_EQ(unrotated.max_y, 50 - 8 + 20);

    // Half a turn about the logical centre (100, 50) mirrors the quad centre
    // (93, 42) to (107, 58).
    current_sprite.rotation = 3.1415927f;
    draw_sprite();
    // The second draw appends to the same batch, so its quad starts at vertex 6.
    Box turned = box(6);
    EXPECT_NEAR(turned.min_x, 107 - 15, 1e-4);
    EXPECT_NEAR(turned.max_x, 107 + 15, 1e-4);
    EXPECT_NEAR(turned.min_y, 58 - 20, 1e-4);
    EXPECT_NEAR(turned.max_y, 58 + 20, 1e-4);
    EXPECT_EQ(vertex(6).position[2], 2);
}

TEST_F(CurrentSpriteTest, CornerSelectionPlacesTheTrimmedImageInTheLogicalBox) {
    set_sprite_frame(trimmed_animation(), 0, false);
    EXPECT_EQ(current_sprite.trim_offset.x, 10);
    // The trim counts from the top but the box is anchored at the bottom, so the gap below the
    // image is 64 - 20 - 40 = 4.
    EXPECT_EQ(current_sprite.trim_offset.y, 4);
    EXPECT_EQ(current_sprite.size.x, 30);
    EXPECT_EQ(current_sprite.logical_size.y, 64);
    current_sprite.position = {0, 0, 0};
    current_sprite.rotation = 1.0f;  // never used from the corner
    draw_sprite_top_left();
    Box b = box(0);
    EXPECT_EQ(b.min_x, 10);
    EXPECT_EQ(b.max_x, 40);
    EXPECT_EQ(b.min_y, 4);
    EXPECT_EQ(b.max_y, 44);

    // A frame without its own size takes the animation's.
    SpriteAnimation untrimmed = trimmed_animation();
    // A zero height alone marks the frame as having no size of its own; the width of 30 is then
    // ignored too.
    untrimmed.frames[0].height = 0;
    set_sprite_frame(untrimmed, 0, false);
    EXPECT_EQ(current_sprite.size.x, 64);
    EXPECT_EQ(current_sprite.size.y, 64);
    // An empty animation or a missing frame keeps the selection.
    set_sprite_frame(untrimmed, 5, true);
    set_sprite_first_frame(SpriteAnimation{});
    // Had the rejected centred selection gone through, this would be the half size 32.
    EXPECT_EQ(current_sprite.size.x, 64);
}

TEST_F(CurrentSpriteTest, FrameIndexFollowsDurationsAndSkipsZeroLengthFrames) {
    SpriteAnimation a = timed_animation({100, 0, 100}, 200);
    struct Case {
        double t;
        bool loop;
        size_t frame;
    };
    // Times are in seconds and durations in milliseconds. Frame 0 covers 0 to 100 and frame 2
    // covers 100 to 200, so exactly 0.1 already shows frame 2 and the zero-length frame 1 never
    // appears. At 0.25 a looping animation is back at 50 ms, frame 0, while a non-looping one
    // holds frame 2.
    const Case cases[] = {{0.15, true, 2}, {0.25, true, 0}, {0.25, false, 2}, {0.05, true, 0},
                          {-3.0, true, 0}, {0.1, true, 2},  {99.0, false, 2}};
    for (const Case& c : cases) EXPECT_EQ(frame_index_at_time(a, c.t, c.loop), c.frame) << c.t << " " << c.loop;
    // Durations that fall short of the loop length hold the last timed frame.
    EXPECT_EQ(frame_index_at_time(timed_animation({50, 50, 0}, 400), 0.3, true), 1u);
    // A zero loop length must not break the wrap; the result is frame 0.
    EXPECT_EQ(frame_index_at_time(timed_animation({100}, 0), 0.5, true), 0u);
}

TEST_F(CurrentSpriteTest, EvenlySpacedFramesWrapNegativeTimes) {
    // With no durations the loop is shared evenly, 250 ms a frame. A time of -0.1 s wraps to 900
    // ms, which is frame 3.
    SpriteAnimation a = timed_animation({0, 0, 0, 0}, 1000);
    set_sprite_frame_at_time(a, -0.1);
    EXPECT_EQ(current_sprite.uv.u, 3);
    set_sprite_frame_at_time(a, 0.5);
    EXPECT_EQ(current_sprite.uv.u, 2);
    current_sprite.nine_slice = true;
    set_sprite_frame_at_time_nine_slice(a, 0.99);
    EXPECT_EQ(current_sprite.uv.u, 3);
    EXPECT_EQ(current_sprite.size.x, 4);  // centred: half extents
    // In spite of its name, this call selects a plain centred sprite and clears a nine-slice flag
    // left from before.
    EXPECT_FALSE(current_sprite.nine_slice);

    SpriteAnimation still = timed_animation({0, 0, 0}, 0);
    // Without durations or a loop length there is nothing to step through, so any time shows frame
    // 0.
    set_sprite_frame_at_time(still, 12.3);
    EXPECT_EQ(current_sprite.uv.u, 0);
    EXPECT_EQ(current_sprite.size.x, 8);  // corner: full size
}

TEST_F(CurrentSpriteTest, LoopPeriodShowsOneVariantPerCommonCycle) {
    // Three idle copies of 1200 ms and a flair of 800 ms share a 2400 ms
    // cycle. The hash of cycles 0, 1, 4 picks variants 2, 3 and 0.
    std::vector<SpriteAnimation> variants = {timed_animation({600, 600}, 1200, 0), timed_animation({600, 600}, 1200, 10),
                                             timed_animation({600, 600}, 1200, 20), timed_animation({800}, 800, 30)};
    struct Case {
        double t;
        float u;
    };
    // In u the tens give the variant and the units its frame. At 1.3 s variant 2 is 100 ms into
    // its second pass, frame 0, so 20. At 4.7 s cycle 1 is still running, so 30. At 10.3 s cycle 4
    // is 700 ms in, which is frame 1 of variant 0.
    const Case cases[] = {{0.0, 20}, {0.7, 21}, {1.3, 20}, {2.399, 21}, {2.41, 30}, {4.7, 30}, {9.61, 0}, {10.3, 1}};
    for (const Case& c : cases) {
        current_sprite.nine_slice = true;
        animation_loop_period(variants, c.t);
        EXPECT_EQ(current_sprite.uv.u, c.u) << c.t;
        EXPECT_FALSE(current_sprite.nine_slice);
    }
}

TEST_F(CurrentSpriteTest, PrefixLookupTakesTheNameRangeInOrder) {
    SpriteAnimationLibrary library;
    for (const char* name : {"b", "ab\xff", "abc", "a", "ab", "ac", "ab-2"}) {
        // The lookup returns animations without their names, so width carries the name's length
        // and second_word its last byte, to tell them apart.
        library[name].width = uint32_t(std::string(name).size());
        // The mask keeps a byte such as 0xff from being sign-extended where char is signed.
        library[name].second_word = uint32_t(name[std::string(name).size() - 1] & 0xff);
    }
    std::vector<SpriteAnimation> found = sprites_with_prefix(library, "ab");
    ASSERT_EQ(found.size(), 3u);  // "ab", "ab-2", "abc"; not "ab\xff"
    // Results come in byte order of the names, and '-' sorts before 'c'.
    EXPECT_EQ(found[0].width, 2u);
    EXPECT_EQ(found[1].second_word, uint32_t('2'));
    EXPECT_EQ(found[2].second_word, uint32_t('c'));
    EXPECT_EQ(sprites_with_prefix(library, "").size(), library.size() - 0);
    EXPECT_TRUE(sprites_with_prefix(library, "z").empty());
}

TEST_F(CurrentSpriteTest, NineSlicePanelSpansItsBoxWithBordersFromTheAnimationSize) {
    SpriteAnimation panel;
    panel.width = 100;
    panel.height = 200;
    panel.frames.push_back({{0, 0, 1, 1}});
    set_sprite_nine_slice(panel, {10, 20, 3}, {300, 400});
    // Nine cells of six vertices each.
    ASSERT_EQ(batch.vertex_count, 54u);
    Box whole = box(0, 54);
    // The position is the panel's bottom-left corner and the size its full extent, so x runs from
    // 10 to 10 + 300.
    EXPECT_FLOAT_EQ(whole.min_x, 10);
    EXPECT_FLOAT_EQ(whole.max_x, 310);
    EXPECT_FLOAT_EQ(whole.min_y, 20);
    EXPECT_FLOAT_EQ(whole.max_y, 420);
    // The first cell is the bottom-left corner: 5 x 10 units, with the
    // bottom-left of the texture (v near 1).
    Box corner = box(0);
    EXPECT_FLOAT_EQ(corner.max_x - corner.min_x, 5);
    EXPECT_FLOAT_EQ(corner.max_y - corner.min_y, 10);
    EXPECT_NEAR(vertex(1).uv[0], 0, 1e-6);
    EXPECT_NEAR(vertex(1).uv[1], 1, 1e-6);
    // The border takes the same twentieth of the texture as of the animation size: v goes from 1
    // to 0.95 as 10 units are 0.05 of 200.
    EXPECT_NEAR(vertex(2).uv[1], 0.95, 1e-6);
    EXPECT_FALSE(current_sprite.nine_slice);
    EXPECT_EQ(current_sprite.border_fraction, 0.5f);

    // Narrower than two borders: only the side columns remain.
    clear_sprite_batch(batch);
    // Two borders of 5 need 10 units and the panel has 8, so the middle column is dropped: 2
    // columns * 3 rows * 6 vertices = 36. The batch is cleared first so the count covers this
    // panel alone.
    set_sprite_nine_slice(panel, {0, 0, 0}, {8, 400});
    EXPECT_EQ(batch.vertex_count, 36u);
}

TEST_F(CurrentSpriteTest, ScaledNineSliceFromTheCentreHasBordersFromTheHalfSize) {
    SpriteAnimation panel;
    panel.width = panel.height = 40;
    panel.frames.push_back({{0, 0, 1, 1}});
    set_sprite_frame_scaled(panel, 0.25f);
    EXPECT_TRUE(current_sprite.nine_slice);
    EXPECT_EQ(current_sprite.size.x, 40);
    // The base is fixed when the frame is selected, so resizing the sprite afterwards stretches
    // the middle but not the borders.
    EXPECT_EQ(current_sprite.nine_slice_base.x, 20);
    current_sprite.size = {100, 60};
    current_sprite.position = {0, 0, 0};
    draw_sprite();
    ASSERT_EQ(batch.vertex_count, 54u);
    Box corner = box(0);
    EXPECT_FLOAT_EQ(corner.min_x, -50);
    EXPECT_FLOAT_EQ(corner.max_x, -40);  // 2 x 20 x 0.25
}

TEST_F(CurrentSpriteTest, FillRectCoversTheVirtualArea) {
    fill_rect({0.2f, 0.3f, 0.4f, 0.5f}, 7);
    ASSERT_EQ(batch.vertex_count, 6u);
    Box b = box(0);
    EXPECT_EQ(b.min_x, -480);
    EXPECT_EQ(b.max_x, 480);
    EXPECT_EQ(b.min_y, -270);
    EXPECT_EQ(b.max_y, 270);
    EXPECT_EQ(vertex(0).colour[3], 0.5f);
    EXPECT_EQ(vertex(0).position[2], 7);
    // fill_rect goes through the current sprite and overwrites it, so a selection made earlier has
    // to be made again after it.
    EXPECT_EQ(current_sprite.size.x, 960);
}

TEST_F(CurrentSpriteTest, ScalingAboutTheCentreKeepsTheRotationCentre) {
    set_sprite_frame(trimmed_animation(), 0, true);
    current_sprite.position = {100, 50, 0};
    scale_sprite_about_centre(2, 3);
    const CurrentSprite& s = current_sprite;
    // Position plus trim offset plus pivot is the point the sprite turns about, and it must
    // survive uneven scaling; only the extents grow, 15 * 2 and 20 * 3.
    EXPECT_EQ(s.position.x + s.trim_offset.x + s.pivot.x, 100);
    EXPECT_EQ(s.position.y + s.trim_offset.y + s.pivot.y, 50);
    EXPECT_EQ(s.size.x, 30);
    EXPECT_EQ(s.size.y, 60);

    CurrentSprite before = current_sprite;
    scale_sprite(1, 1);
    EXPECT_EQ(current_sprite.size.x, before.size.x);
    scale_sprite(0.5f, 2);
    EXPECT_EQ(current_sprite.size.x, 15);
    // scale_sprite scales the size and trim offset but leaves the position where it was.
    EXPECT_EQ(current_sprite.trim_offset.y, before.trim_offset.y * 2);
    EXPECT_EQ(current_sprite.position.x, before.position.x);
}

TEST_F(CurrentSpriteTest, CropCutsTheNamedEdgeAndItsTexture) {
    current_sprite.size = {10, 20};
    current_sprite.uv = {0, 0, 1, 1};
    current_sprite.position = {0, 0, 0};
    CurrentSprite before = current_sprite;
    // A zero crop must leave the whole selection untouched, so every byte is compared.
    crop_sprite({0, 0});
    EXPECT_EQ(std::memcmp(&before, &current_sprite, sizeof before), 0);

    // The sign picks the edge. The full width is 20, so cutting 4 leaves a half width of 8, moves
    // the centre by 2 to keep the right edge at 10, and takes 4 / 20 = 0.2 off the texture.
    // Vertically, 8 of 40 goes the same way.
    crop_sprite({4, -8});  // 4 off the left, 8 off the top
    EXPECT_EQ(current_sprite.size.x, 8);
    EXPECT_EQ(current_sprite.size.y, 16);
    EXPECT_EQ(current_sprite.position.x, 2);
    EXPECT_EQ(current_sprite.position.y, -4);
    EXPECT_FLOAT_EQ(current_sprite.uv.u, 0.2f);
    EXPECT_FLOAT_EQ(current_sprite.uv.w, 0.8f);
    EXPECT_FLOAT_EQ(current_sprite.uv.v, 0.2f);
    EXPECT_FLOAT_EQ(current_sprite.uv.h, 0.8f);
    draw_sprite();
    Box b = box(0);
    EXPECT_EQ(b.min_x, -6);  // the left edge moved from -10 by 4
    EXPECT_EQ(b.max_x, 10);
    EXPECT_EQ(b.min_y, -20);
    EXPECT_EQ(b.max_y, 12);  // the top edge moved from 20 by 8
}

// On a square window over a square virtual area a window pixel x is virtual
// x - 480 and a window row y is virtual 480 - y, both exactly.
TEST_F(CurrentSpriteTest, HitTestsIncludeTheirBoundsAndRespectTheMatrix) {
    virtual_half_height = 480;
    set_window(960, 960);
    set_sprite_frame(trimmed_animation(), 0, true);  // logical half size 32
    current_sprite.position = {100, 0, 0};
    const Mat4 identity = mat4_identity();
    struct Case {
        int x, y;
        float margin;
        const Mat4* m;
        bool over;
    };
    const Mat4 shifted = translation(50, 0);
    // Scaling x by 0 has no inverse, so the mouse cannot be mapped back into sprite space. The hit
    // test must answer false even with the mouse at the sprite's centre.
    const Mat4 flat = scaling(0, 1);
    const Case cases[] = {
        {612, 480, 0, &identity, true},   // x = 132: on the right edge
        {613, 480, 0, &identity, false},
        {613, 480, 1, &identity, true},   // the margin widens the box
        {548, 480, 0, &identity, true},   // x = 68: on the left edge
        {580, 512, 0, &identity, true},   // y = -32: on the bottom edge
        {662, 480, 0, &shifted, true},    // drawn 50 further right
        {580, 480, 0, &flat, false},      // singular matrix
    };
    for (const Case& c : cases) {
        mouse_x = c.x;
        mouse_y = c.y;
        EXPECT_EQ(mouse_over_sprite(c.margin, c.margin, *c.m), c.over) << c.x << "," << c.y;
    }
    mouse_x = 580;
    mouse_y = 480;
    EXPECT_TRUE(mouse_over_sprite(0, 0, identity));
    // With the mouse outside the window nothing is hit, not even a rectangle that contains its
    // last position.
    mouse_in_client = false;
    EXPECT_FALSE(mouse_over_sprite(0, 0, identity));
    EXPECT_FALSE(mouse_in_rect({-1000, -1000}, {2000, 2000}));
    mouse_in_client = true;

    // The corner-anchored box runs from the position over the full logical size.
    set_sprite_frame(trimmed_animation(), 0, false);
    current_sprite.position = {0, 0, 0};
    mouse_x = 544;  // x = 64
    mouse_y = 416;  // y = 64
    EXPECT_TRUE(mouse_over_sprite_area(0, 0, identity));
    // x = 65, one unit past the 64-unit logical box, although the trimmed image itself ends at 40.
    mouse_x = 545;
    EXPECT_FALSE(mouse_over_sprite_area(0, 0, identity));
    // The rectangle is a minimum corner and a size, so this one spans x 64.75 to 65.25 around the
    // mouse at 65. The next one starts just right of it.
    EXPECT_TRUE(mouse_in_rect({64.75f, 0}, {0.5f, 64}));  // y = 64 on the top bound
    EXPECT_FALSE(mouse_in_rect({65.25f, 0}, {1, 64}));

    // While nine-slice is on the box is the full size, centred.
    current_sprite.nine_slice = true;
    mouse_y = 480;
    // Half of 130 is 65, exactly the mouse's x, and the bound counts as inside. Half of 128 is 64
    // and misses.
    current_sprite.size = {130, 10};
    EXPECT_TRUE(mouse_over_sprite(0, 0, identity));
    current_sprite.size = {128, 10};
    EXPECT_FALSE(mouse_over_sprite(0, 0, identity));
}

}  // namespace
