#include "game/game_window.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/audio_engine.h"
#include "audio/sound_play.h"
#include "game/game_scene.h"
#include "game/game_update.h"
#include "game/start_up.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/clock.h"
#include "platform/frame_driver.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "platform/window.h"
#include "platform/x_threads.h"
#include "render/batch_pipelines.h"
#include "render/renderer.h"
#include "render/sprite_atlas.h"
#include "ui/input/game_input.h"

namespace {

// The renderer reads nothing of the game: each frame it is handed the view
// record, and the scene draw once at start.
void render_game_frame() {
    frame_view = battle_frame_view();
    render_frame();
}

}  // namespace

int open_game_window(const GameWindowOptions& options) {
    open_asset_archive();
    // Before SDL's first X call, for the renderer's side context.
    enable_x_threads();
    // SDL's first subsystem connects to D-Bus, which may start a helper
    // process: no worker may run while it forks, as one holding an allocator
    // lock would leave the helper stuck. The atlas takes about as long to
    // decode as the window to open, so decoding starts right after that.
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        show_message_box("Error", std::string("The game window could not be created: ") + SDL_GetError());
        return 1;
    }
    start_early_asset_decoding();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        show_message_box("Error", std::string("The game window could not be created: ") + SDL_GetError());
        return 1;
    }
    const std::string unseen = unseen_window_message(SDL_GetCurrentVideoDriver(), std::getenv("SDL_VIDEODRIVER"),
                                                     std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    if (!unseen.empty()) {
        std::fprintf(stderr, "%s\n", unseen.c_str());
        return 1;
    }
    main_window = SDL_CreateWindow("Quillmarsh", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, options.width,
                                   options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!main_window) {
        show_message_box("Error", std::string("The game window could not be created: ") + SDL_GetError());
        return 1;
    }
    SDL_SetWindowMinimumSize(main_window, 100, 100);
    frame_callbacks.clock_ns = options.clock_ns;
    last_frame_ns = options.clock_ns ? options.clock_ns() : now_ns();
    window_width = uint32_t(options.width);
    window_height = uint32_t(options.height);
    window_aspect = float(options.width) / float(options.height);
    if (!init_graphics()) return 1;
    // First on the side context: the first frame waits for the atlas, not for
    // the shadow map that load_graphics_assets queues next.
    start_atlas_texture_upload();
    load_graphics_assets();
    create_batch_pipelines();
    // Without a device the engine still exists and the game runs silent.
    create_audio_engine(0.75f);
    std::atexit(shutdown_audio);
    settings_apply_steps.apply_audio_volumes = apply_audio_volume_settings;
    window_callbacks.get_master_volume = [] { return audio_engine_exists() ? audio_master_volume() : 0.0f; };
    window_callbacks.set_master_volume = [](float volume) { set_master_volume(volume); };

    frame_callbacks.update_game_frame = update_game_frame;
    frame_callbacks.render_frame = render_game_frame;
    scene_drawer = draw_game_scene;
    window_callbacks.resize_swap_chain = resize_swap_chain;
    window_callbacks.run_frame = run_frame;
    install_game_input();

    start_up_after_pak();

    if (window_mode == screen_exclusive) set_exclusive_fullscreen(true);
    else if (window_mode == screen_borderless) set_borderless_fullscreen(true);
    SDL_ShowWindow(main_window);
    if (options.maximise) SDL_MaximizeWindow(main_window);
    return 0;
}

bool game_loop_pass() {
    // Every pending event is handled before the next frame runs.
    SDL_Event event;
    bool frame = false;
    if (SDL_PollEvent(&event)) {
        handle_window_event(event);
    } else {
        run_frame();
        frame = true;
    }
    apply_pending_window_mode();
    return frame;
}

void close_game_window() {
    wait_for_gpu();
    if (exclusive_active) set_exclusive_fullscreen(false);
    shutdown_graphics();
}

int run_game_window(const volatile int& stop) {
    if (int code = open_game_window(GameWindowOptions{})) return code;
    while (!quit_requested && !stop) game_loop_pass();
    close_game_window();
    return 0;
}
