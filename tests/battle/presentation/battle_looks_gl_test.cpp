// How the battle reads to a player, through the game's draw pass and
// renderer on Mesa under Xvfb: the terrain fills the view in windows wider
// and narrower than 16:9 at the largest zoom. Each frame is written as a PNG
// under the build folder for a look by eye.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "battle/presentation/battlefield_view.h"
#include "state/game_state.h"
#include "battle_gl_frame.h"

namespace {

using battle_gl::Rgb;

// The level-1 battle in a hidden window of `width` x `height`, the camera on
// its field. One window per process: every test case here runs in its own.
void open_battle(int width, int height) {
    Vec2 centre;
    ASSERT_NO_FATAL_FAILURE(battle_gl::open_battle_view("battle looks test", centre, width, height));
}

void aim_camera() {
    const BattlefieldOrigin origin = battlefield_origin(false);
    game_state.camera_position[0] = float(origin.x);
    game_state.camera_position[1] = float(origin.y);
    game_state.camera_depth = float(origin.depth);
}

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
    const std::vector<uint8_t> frame = battle_gl::draw_battle_frame(std::string("battle_terrain_") + a.name);
    EXPECT_EQ(black_lines_in_area(frame), 0) << a.name;
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, TerrainFillsTheView,
                         ::testing::Values(Aspect{"wide_21x9", 1260, 540}, Aspect{"narrow_4x3", 720, 540},
                                           Aspect{"normal_16x9", 960, 540}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
