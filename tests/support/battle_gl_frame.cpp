/*
 * Draws game frames in a window and returns their pixels to tests. open_battle_view calls
 * open_window for a fresh game state and loaded assets, then sets the mode, terrain and camera for
 * a battle. draw_frame takes a scene function through to pixels and a PNG, while begin_frame_batch
 * and submit_frame_batch bracket sprites painted by hand. All of them work through shared globals,
 * so a window has to be opened first.
 */
#include "battle_gl_frame.h"

#include "graphics_window.h"

#include <unistd.h>

#include <cstdio>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "battle/presentation/battlefield_view.h"
#include "content/game_assets.h"
#include "content/game_content.h"
#include "content/unit_definitions.h"
#include "game/game_scene.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/frame_driver.h"
#include "platform/message_box.h"
#include "render/batch_pipelines.h"
#include "render/current_sprite.h"
#include "render/renderer.h"
#include "render/sprite_submit.h"
#include "state/game_state.h"
#include "ui/ui_root.h"

namespace battle_gl {

void open_window(const char* title, int window_w, int window_h) {
    game_state = GameState{};
    ASSERT_NO_FATAL_FAILURE(open_graphics_window(title, window_w, window_h, width, height));
    load_game_assets();
}

void open_battle_view(const char* title, Vec2& centre, int window_w, int window_h) {
    // A fatal failure only returns from the function it occurs in, so the wrapper is needed to
    // stop here as well.
    ASSERT_NO_FATAL_FAILURE(open_window(title, window_w, window_h));
    build_unit_definitions();
    updates_per_frame = 0;
    last_update_of_frame = true;
    visible_virtual_area = visible_virtual_rect();
    game_mode = GameMode::battle;
    GameState& g = game_state;
    g.ui.hud_view = hud_view_first_vendor;
    g.current_level = 1;
    g.terrain_key = "om-terrain-wastelands";
    ASSERT_FALSE(current_terrain_map().layers.empty());
    const BattlefieldOrigin origin = battlefield_origin(false);
    g.camera_position[0] = float(origin.x);
    g.camera_position[1] = float(origin.y);
    g.camera_depth = float(origin.depth);
    ui_test_screen = nullptr;
    centre = {float(origin.x), float(origin.y)};
}

void begin_frame_batch(SpriteBatch& batch) {
    clear_sprite_batch(batch);
    current_batch = &batch;
    bound_textures.assign(3, uint32_t(game_content.atlas_texture_id));
    draw_flags = draw_flag_no_depth;
    reset_current_sprite();
    fill_rect(background, 0);
}

void submit_frame_batch(SpriteBatch& batch) {
    SpriteBatch* batches[] = {&batch};
    submit_sprite_batch(batches);
    // The batch belongs to the caller, so the global pointer to it must not outlive the submit.
    current_batch = nullptr;
}

std::vector<uint8_t> draw_frame(void (*scene)(), const std::string& name) {
    scene_drawer = scene;
    frame_view = battle_frame_view();
    fill_frame_constants(FrameConstantBytes(frame_constant_images[frame_index], frame_constants_size));
    record_frame_commands();
    // Read before present_frame, since presenting may leave the back buffer's contents undefined.
    std::vector<uint8_t> frame = read_window_pixels();
    // The process id keeps test processes running side by side from overwriting each other's
    // images.
    const std::string path = std::string(QM_BUILD_DIR) + "/" + name + "_" + std::to_string(getpid()) + ".png";
    // The last argument is the bytes per row, four per pixel without padding: 800 pixels give
    // 3200.
    stbi_write_png(path.c_str(), int(window_width), int(window_height), 4, frame.data(), int(window_width) * 4);
    std::printf("%s frame: %s\n", name.c_str(), path.c_str());
    present_frame();
    return frame;
}

std::vector<uint8_t> draw_battle_frame(const std::string& name) { return draw_frame(draw_game_scene, name); }

}  // namespace battle_gl
