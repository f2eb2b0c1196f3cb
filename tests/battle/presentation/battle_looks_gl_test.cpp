// How the battle reads to a player, through the real draw pass and renderer
// on Mesa under Xvfb: the terrain fills the view in windows wider and
// narrower than 16:9 at the largest zoom, and an opened chest shows open. Each frame is written
// as a PNG under the build folder for a look by eye.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "abilities/chests.h"
#include "battle_gl_frame.h"

namespace {

using battle_gl::Rgb;

// The level-1 battle in a hidden window of `width` x `height`, the camera on
// its field. One window per process: every test case here runs in its own.
void open_battle(int width, int height) {
    ASSERT_NO_FATAL_FAILURE(battle_gl::open_window("battle looks test", width, height));
    BattlefieldOrigin origin;
    ASSERT_NO_FATAL_FAILURE(battle_gl::open_battlefield(origin));
}

void aim_camera() {
    const BattlefieldOrigin origin = battlefield_origin(false);
    game_state.camera_position[0] = float(origin.x);
    game_state.camera_position[1] = float(origin.y);
    game_state.camera_depth = float(origin.depth);
}

std::vector<uint8_t> draw_frame(const std::string& name) { return battle_gl::draw_frame(draw_game_scene, name); }

Rgb pixel_at(const std::vector<uint8_t>& frame, int column, int row) {
    const uint8_t* q = &frame[(size_t(row) * window_width + size_t(column)) * 4];
    return {q[0], q[1], q[2]};
}

// Black bands inside the 960 x 540 area, which every window shows whole
// (outside it the interface paints black bars on purpose): the sampled
// columns and rows of the area that are black from end to end.
int black_lines_in_area(const std::vector<uint8_t>& frame) {
    const double scale = std::min(window_width / 960.0, window_height / 540.0);
    const int x0 = int(std::ceil(window_width / 2.0 - 480 * scale)), x1 = int(window_width / 2.0 + 480 * scale);
    const int y0 = int(std::ceil(window_height / 2.0 - 270 * scale)), y1 = int(window_height / 2.0 + 270 * scale);
    auto black = [&](int column, int row) {
        const Rgb c = pixel_at(frame, column, row);
        return c.r + c.g + c.b < 12;
    };
    int lines = 0;
    for (int column = x0; column < x1; column += 4) {
        bool all = true;
        for (int row = y0; row < y1 && all; row += 4) all = black(column, row);
        lines += all;
    }
    for (int row = y0; row < y1; row += 4) {
        bool all = true;
        for (int column = x0; column < x1 && all; column += 4) all = black(column, row);
        lines += all;
    }
    return lines;
}

// The terrain fills the whole 960 x 540 area in windows wider and narrower
// than 16:9, at the largest zoom the battle takes (which shows the most).
struct Aspect {
    const char* name;
    int width, height;
};
class TerrainFillsTheView : public ::testing::TestWithParam<Aspect> {};

TEST_P(TerrainFillsTheView, AtTheLargestZoom) {
    const Aspect a = GetParam();
    ASSERT_NO_FATAL_FAILURE(open_battle(a.width, a.height));
    game_state.zoom = game_state.smoothed_zoom = 1.6f;
    aim_camera();
    const std::vector<uint8_t> frame = draw_frame(std::string("battle_terrain_") + a.name);
    EXPECT_EQ(black_lines_in_area(frame), 0) << a.name;
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, TerrainFillsTheView,
                         ::testing::Values(Aspect{"wide_21x9", 1260, 540}, Aspect{"narrow_4x3", 720, 540},
                                           Aspect{"normal_16x9", 960, 540}),
                         [](const auto& info) { return std::string(info.param.name); });

// A chest on the ground after it has opened looks open: the lid up and gold
// inside, unlike the closed chest falling beside it.
TEST(ChestLooks, AnOpenedChestShowsOpen) {
    ASSERT_NO_FATAL_FAILURE(open_battle(960, 540));
    aim_camera();
    const float cx = game_state.camera_position[0], cy = game_state.camera_position[1];
    Chest closed;
    closed.position[0] = cx - 100;
    closed.position[1] = cy;
    closed.scale = 3;
    Chest opened = closed;
    opened.position[0] = cx + 100;
    opened.landed = opened.opened = true;
    opened.time_landed = 1.0f;
    game_state.chests = {closed, opened};
    const std::vector<uint8_t> frame = draw_frame("battle_chests");
    // Compare the two chests pixel by pixel over their boxes (40 x 32 at
    // three times their size, centred on their places).
    int differing = 0, gold_above_rim_open = 0, gold_above_rim_closed = 0;
    for (int dy = -48; dy < 48; ++dy)
        for (int dx = -60; dx < 60; ++dx) {
            const int row = int(window_height) / 2 - dy;
            const Rgb a = pixel_at(frame, int(window_width) / 2 - 100 + dx, row);
            const Rgb b = pixel_at(frame, int(window_width) / 2 + 100 + dx, row);
            differing += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
            // Bright yellow in the top part of the box: coins in the open chest.
            if (dy > 0) {
                gold_above_rim_closed += a.r > 200 && a.g > 160 && a.b < 120;
                gold_above_rim_open += b.r > 200 && b.g > 160 && b.b < 120;
            }
        }
    EXPECT_GT(differing, 1000);
    EXPECT_GT(gold_above_rim_open, gold_above_rim_closed + 200);
}

}  // namespace
