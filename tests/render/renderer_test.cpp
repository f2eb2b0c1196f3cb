// Renderer rules that need no GL context: draw set-up, pitch, frame constants
// and resizing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/app.h"
#include "platform/virtual_coords.h"
#include "render/batch_pipelines.h"
#include "render/frame_view.h"
#include "render/renderer.h"
#include "render/texture_store.h"

namespace {

// Checks the renderer's pure arithmetic and rules by calling its functions directly and comparing
// results. The draw and pitch tests pass everything as arguments. The frame-constant and resize
// tests instead work through global window and view state, so each sets the values it depends on
// before calling, and none puts them back afterwards.
TEST(BatchDraw, PipelineScissorAndSkipRules) {
    EXPECT_EQ(batch_pipeline_for_flags(0x4000), batch_pipeline_depth);
    EXPECT_EQ(batch_pipeline_for_flags(1ull << 32), batch_pipeline_no_depth_write);
    // With both bits set, bit 33 decides: depth is off altogether, not merely unwritten.
    EXPECT_EQ(batch_pipeline_for_flags((1ull << 32) | (1ull << 33)), batch_pipeline_no_depth);

    // An all-zero rectangle means no clipping, so the whole target comes back.
    EXPECT_EQ(batch_scissor({0, 0, 0, 0}, 1000, 800), (ScissorRect{0, 0, 1000, 800}));
    // Input is x, y, width, height as fractions; output is left, top, right, bottom in pixels.
    // Bottom is (0.25 + 0.5) x 800 = 600.
    EXPECT_EQ(batch_scissor({0.5f, 0.25f, 0.5f, 0.5f}, 1000, 800), (ScissorRect{500, 200, 1000, 600}));
    // Only the height is zero here, so the result is an empty rectangle and not the whole target.
    EXPECT_EQ(batch_scissor({0.3333f, 0, 0.1f, 0}, 100, 100), (ScissorRect{33, 0, 43, 0}));  // truncated

    // Room for 12 vertices of 52 bytes each.
    VertexBufferView view{1, 0, 52 * 12, 52};
    EXPECT_TRUE(batch_draw_is_usable(view, 3, 6, 6));   // ends exactly at the end
    EXPECT_FALSE(batch_draw_is_usable(view, 3, 7, 6));  // one vertex further
    EXPECT_FALSE(batch_draw_is_usable(view, 2, 0, 6));
    EXPECT_FALSE(batch_draw_is_usable(view, 3, 0, 0));
    EXPECT_FALSE(batch_draw_is_usable({1, 0, 0, 52}, 3, 0, 3));
    // A plain 64-bit sum of start and count would wrap to 5 and seem to fit within 12.
    EXPECT_FALSE(batch_draw_is_usable(view, 3, ~0ull, 6));  // no wrap-around
}

TEST(TextureStore, RowPitchRoundsUpTo256Bytes) {
    // Four bytes a texel: 1000 texels take 4000 bytes, rounded up to 4096, while 64 take exactly
    // 256 and stay there.
    EXPECT_EQ(texture_row_pitch(1000), 4096u);
    EXPECT_EQ(texture_row_pitch(64), 256u);
    EXPECT_EQ(texture_row_pitch(1), 256u);
    EXPECT_EQ(texture_row_pitch(65), 512u);
}

struct FrameConstantsTest : ::testing::Test {
    // The 0xAB filler makes bytes that the fill never writes recognisable.
    std::vector<uint8_t> image = std::vector<uint8_t>(frame_constants_size, 0xAB);
    FrameConstantBytes bytes() { return FrameConstantBytes(image.data(), frame_constants_size); }
    void SetUp() override {
        virtual_half_width = 480;
        virtual_half_height = 270;
        window_width = 1280;
        window_height = 720;
        window_aspect = 1280.0f / 720.0f;  // whatever window an earlier test had
        frame_view = FrameView{};
        frame_view.battle_time = 12.5f;
        frame_view.trial_flash = 0.75f;
    }
};

TEST_F(FrameConstantsTest, ValuesSitAtTheirOffsets) {
    namespace at = frame_constant_offset;
    frame_view.trial_effect = true;
    fill_frame_constants(bytes());
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(image[at::zeroed_block + i], 0);
    EXPECT_EQ(read_frame_constant<uint32_t>(bytes(), at::window_width), 1280u);
    EXPECT_EQ(read_frame_constant<uint32_t>(bytes(), at::window_height), 720u);
    EXPECT_EQ(read_frame_constant<int32_t>(bytes(), at::visible_width), 960);
    EXPECT_EQ(read_frame_constant<int32_t>(bytes(), at::visible_height), 540);
    EXPECT_EQ(read_frame_constant<uint32_t>(bytes(), at::trial_effect_flag), 1u);
    EXPECT_EQ(read_frame_constant<float>(bytes(), at::battle_time), 12.5f);
    EXPECT_EQ(read_frame_constant<float>(bytes(), at::trial_screen_effect), 0.75f);
    Mat4 identity = read_frame_constant<Mat4>(bytes(), at::identity);
    EXPECT_EQ(identity.m[3][3], 1.0f);
    EXPECT_EQ(image[at::zeroed_block + 16], 0xAB);  // untouched bytes keep their values

    // Outside that trial the flag is 0 and the two fields keep their last values.
    frame_view.trial_effect = false;
    // The image still holds the first fill, so reading 12.5 below proves that 99 was not copied.
    frame_view.battle_time = 99;
    fill_frame_constants(bytes());
    EXPECT_EQ(read_frame_constant<uint32_t>(bytes(), at::trial_effect_flag), 0u);
    EXPECT_EQ(read_frame_constant<float>(bytes(), at::battle_time), 12.5f);
}

TEST_F(FrameConstantsTest, TheSceneIsSeenFromTheViewsEyeAtItsZoom) {
    namespace at = frame_constant_offset;
    const float visible = visible_virtual_rect().w;
    for (float zoom : {1.0f, 1.2f}) {
        frame_view.zoom = zoom;
        fill_frame_constants(bytes());
        Mat4 p = read_frame_constant<Mat4>(bytes(), at::projection);
        // The projection's first element is 2 / visible width, so inverting it gives the width in
        // view: 960 at zoom 1, 1152 at 1.2. A larger zoom shows more.
        EXPECT_NEAR(2 / p.m[0][0], visible * zoom, 1e-2) << zoom;
    }
}

TEST(Resize, SameSizeAndMinimiseAreIgnoredAndZeroSidesBecomeOne) {
    window_width = 800;
    window_height = 600;
    window_aspect = 800.0f / 600.0f;
    // The last argument marks a minimised window, whose new size must not reach the globals.
    resize_swap_chain(1024, 768, true);
    EXPECT_EQ(window_width, 800u);
    resize_swap_chain(800, 600, false);
    EXPECT_EQ(window_aspect, 800.0f / 600.0f);
    // A zero height would make the aspect a division by zero; as 1 it gives 640 / 1.
    resize_swap_chain(640, 0, false);
    EXPECT_EQ(window_width, 640u);
    EXPECT_EQ(window_height, 1u);
    EXPECT_TRUE(std::isfinite(window_aspect));
    EXPECT_EQ(window_aspect, 640.0f);
}

}  // namespace
