// The set-up the battlefield's GL tests share: a hidden 960 x 540 window in
// which one drawing unit is one pixel (the virtual area is the window, its
// centre the origin, y upward), the generated archive's graphics, and one
// frame drawn through the real sprite batch and renderer, read back and
// written as a PNG under the build folder for a look by eye.
#pragma once
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/presentation/battlefield_view.h"
#include "content/game_assets.h"
#include "content/game_content.h"
#include "game/game_scene.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/frame_driver.h"
#include "platform/message_box.h"
#include "platform/virtual_coords.h"
#include "platform/window.h"
#include "render/batch_pipelines.h"
#include "render/current_sprite.h"
#include "render/renderer.h"
#include "render/sprite_batch.h"
#include "render/sprite_submit.h"
#include "state/game_state.h"
#include "ui/ui_root.h"

namespace battle_gl {

constexpr int width = 960, height = 540;
constexpr Colour background{0.1f, 0.12f, 0.16f, 1};

struct Rgb {
    int r, g, b;
};

// The window, the archive's graphics and an empty game state. Call from
// SetUpTestSuite under ASSERT_NO_FATAL_FAILURE. A window of another size
// than 960 x 540 fits the 960 x 540 area the way the game does (the pixel
// helpers below then do not apply).
inline void open_window(const char* title, int window_w = width, int window_h = height) {
    set_message_sink([](const std::string&, const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    main_window = SDL_CreateWindow(title, 0, 0, window_w, window_h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(main_window, nullptr) << SDL_GetError();
    window_width = uint32_t(window_w);
    window_height = uint32_t(window_h);
    window_aspect = float(window_w) / float(window_h);
    virtual_half_width = width / 2.0;
    virtual_half_height = height / 2.0;
    game_state = GameState{};
    close_asset_paks();
    ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
    asset_source_mode = 0;
    ASSERT_TRUE(init_graphics());
    load_graphics_assets();
    create_batch_pipelines();
    headless_mode = false;
    load_game_assets();
}

// Starts a batch over the atlas with the background filled; the caller
// draws, then hands the batch to submit_frame_batch.
inline void begin_frame_batch(SpriteBatch& batch) {
    clear_sprite_batch(batch);
    current_batch = &batch;
    bound_textures.assign(3, uint32_t(game_content.atlas_texture_id));
    draw_flags = draw_flag_no_depth;
    reset_current_sprite();
    fill_rect(background, 0);
}

inline void submit_frame_batch(SpriteBatch& batch) {
    SpriteBatch* batches[] = {&batch};
    submit_sprite_batch(batches);
    current_batch = nullptr;
}

// Draws one frame with `scene` and returns its pixels (RGBA, top row first);
// the PNG is build/<name>_<pid>.png.
// A presented battle on level 1's wastelands, the camera on the
// battlefield's origin and no interface over it. Returns the origin, which
// the picture's centre shows. Call under ASSERT_NO_FATAL_FAILURE.
inline void open_battlefield(BattlefieldOrigin& origin) {
    updates_per_frame = 0;
    last_update_of_frame = true;
    visible_virtual_area = visible_virtual_rect();
    game_mode = 1;
    GameState& g = game_state;
    g.ui.hud_view = 1;
    g.current_level = 1;
    g.terrain_key = "om-terrain-wastelands";
    ASSERT_FALSE(current_terrain_map().layers.empty());
    origin = battlefield_origin(false);
    g.camera_position[0] = float(origin.x);
    g.camera_position[1] = float(origin.y);
    g.camera_depth = float(origin.depth);
    ui_test_screen = nullptr;
}

inline std::vector<uint8_t> draw_frame(void (*scene)(), const std::string& name) {
    scene_drawer = scene;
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

// The pixel at drawing point (x, y).
inline Rgb pixel(const std::vector<uint8_t>& frame, float x, float y) {
    const int column = int(std::floor(x + width / 2.0f)), row = int(std::floor(height / 2.0f - y));
    const uint8_t* q = &frame[(size_t(row) * width + size_t(column)) * 4];
    return {q[0], q[1], q[2]};
}

inline bool is_background(Rgb c) {
    return std::abs(c.r - 26) <= 3 && std::abs(c.g - 31) <= 3 && std::abs(c.b - 41) <= 3;
}

}  // namespace battle_gl
