// How the battle reads to a player, through the real draw pass and renderer
// on Mesa under Xvfb: the terrain fills the view in windows wider and
// narrower than 16:9 at the largest zoom, and an opened chest shows open. Each frame is written
// as a PNG under the build folder for a look by eye.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "abilities/chests.h"
#include "battle/battlefield_view.h"
#include "battle/game_scene.h"
#include "battle/game_state.h"
#include "content/game_assets.h"
#include "content/game_content.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/frame_driver.h"
#include "platform/message_box.h"
#include "platform/virtual_coords.h"
#include "platform/window.h"
#include "render/batch_pipelines.h"
#include "render/renderer.h"
#include "ui/ui_root.h"

namespace {

struct Rgb {
    int r, g, b;
};

// A hidden window of `width` x `height` in which the 960 x 540 area is fitted
// the way the game fits it, the archive's graphics, and the level-1 battle
// with the camera on its field. One window per process: every test case of
// this file runs in its own.
void open_battle(int width, int height) {
    set_message_sink([](const std::string&, const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    main_window = SDL_CreateWindow("battle looks test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(main_window, nullptr) << SDL_GetError();
    window_width = uint32_t(width);
    window_height = uint32_t(height);
    window_aspect = float(width) / float(height);
    virtual_half_width = 480;
    virtual_half_height = 270;
    game_state = GameState{};
    close_asset_paks();
    ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
    asset_source_mode = 0;
    ASSERT_TRUE(init_graphics());
    load_graphics_assets();
    create_batch_pipelines();
    headless_mode = false;
    load_game_assets();
    updates_per_frame = 0;
    last_update_of_frame = true;
    visible_virtual_area = visible_virtual_rect();
    game_mode = 1;
    GameState& g = game_state;
    g.ui.hud_view = 1;
    g.current_level = 1;
    g.terrain_key = "om-terrain-wastelands";
    ASSERT_FALSE(current_terrain_map().layers.empty());
    ui_test_screen = nullptr;
}

void aim_camera() {
    const BattlefieldOrigin origin = battlefield_origin(false);
    game_state.camera_position[0] = float(origin.x);
    game_state.camera_position[1] = float(origin.y);
    game_state.camera_depth = float(origin.depth);
}

// One frame of the scene, read back (RGBA, top row first) and written as
// build/<name>_<pid>.png.
std::vector<uint8_t> draw_frame(const std::string& name) {
    scene_drawer = draw_game_scene;
    frame_view = battle_frame_view();
    fill_frame_constants(FrameConstantBytes(frame_constant_images[frame_index], frame_constants_size));
    record_frame_commands();
    std::vector<uint8_t> frame = read_window_pixels();
    const std::string path = std::string(QM_BUILD_DIR) + "/" + name + "_" + std::to_string(getpid()) + ".png";
    stbi_write_png(path.c_str(), int(window_width), int(window_height), 4, frame.data(), int(window_width) * 4);
    std::printf("%s frame: %s\n", name.c_str(), path.c_str());
    present_frame();
    return frame;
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
