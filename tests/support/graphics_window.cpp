/*
 * Brings up SDL, a hidden OpenGL window, the archive and then the renderer, in an order where
 * later steps use what earlier ones set. A failed assertion returns at once and leaves the
 * remaining steps undone.
 */
#include "graphics_window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/message_box.h"
#include "platform/virtual_coords.h"
#include "platform/window.h"
#include "render/batch_pipelines.h"
#include "render/renderer.h"
#include "test_paths.h"

void open_graphics_window(const char* title, int window_w, int window_h, int area_w, int area_h) {
    set_message_sink([](const std::string&, const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    main_window = SDL_CreateWindow(title, 0, 0, window_w, window_h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(main_window, nullptr) << SDL_GetError();
    window_width = uint32_t(window_w);
    window_height = uint32_t(window_h);
    window_aspect = float(window_w) / float(window_h);
    // Half extents, measured from the centre: an area 960 wide gives 480.
    virtual_half_width = area_w / 2.0;
    virtual_half_height = area_h / 2.0;
    // Closes archives an earlier suite may have left open before the generated one is opened.
    close_asset_paks();
    ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
    asset_source_mode = asset_source_archive;
    ASSERT_TRUE(init_graphics());
    load_graphics_assets();
    create_batch_pipelines();
    headless_mode = false;
}
