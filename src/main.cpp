// The program's entry: reads the command line, picks the windowed game or a
// headless run, starts the shared services and hands over.
#include <SDL2/SDL.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>

#include "audio/audio_engine.h"
#include "audio/sound_play.h"
#include "battle/game_update.h"
#include "battle/start_up.h"
#include "headless/headless.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/clock.h"
#include "platform/crash_reporting.h"
#include "platform/frame_driver.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "platform/store.h"
#include "platform/virtual_coords.h"
#include "platform/window.h"
#include "render/batch_pipelines.h"
#include "render/renderer.h"

namespace {

// SIGINT and SIGTERM end the run the way closing the window does.
volatile std::sig_atomic_t stop_signal = 0;
void on_stop_signal(int) { stop_signal = 1; }

void install_stop_signals() {
    struct sigaction action = {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int run_game_window() {
    open_asset_archive();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        show_message_box("Error", std::string("The game window could not be created: ") + SDL_GetError());
        return 1;
    }
    // After SDL_Init, which may start a helper process: no worker runs while it forks.
    start_early_asset_decoding();
    main_window = SDL_CreateWindow("Quillmarsh", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 854, 480,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!main_window) {
        show_message_box("Error", std::string("The game window could not be created: ") + SDL_GetError());
        return 1;
    }
    SDL_SetWindowMinimumSize(main_window, 100, 100);
    last_frame_ns = now_ns();
    window_width = 854;
    window_height = 480;
    window_aspect = 854.0f / 480.0f;
    if (!init_graphics()) return 1;
    load_graphics_assets();
    create_batch_pipelines();
    // Without a device the engine still exists and the game runs silent.
    create_audio_engine(0.75f);
    std::atexit(shutdown_audio);
    settings_apply_steps.apply_audio_volumes = apply_audio_volume_settings;
    window_callbacks.get_master_volume = [] { return audio_engine_exists() ? audio_master_volume() : 0.0f; };
    window_callbacks.set_master_volume = [](float volume) { set_master_volume(volume); };

    frame_callbacks.update_game_frame = update_game_frame;
    frame_callbacks.render_frame = render_frame;
    window_callbacks.resize_swap_chain = resize_swap_chain;
    window_callbacks.run_frame = run_frame;

    start_up_after_pak();

    if (window_mode == 2) set_exclusive_fullscreen(true);
    else if (window_mode == 1) set_borderless_fullscreen(true);
    SDL_ShowWindow(main_window);
    SDL_MaximizeWindow(main_window);

    // Every pending event is handled before the next frame runs.
    while (!quit_requested && !stop_signal) {
        SDL_Event event;
        if (SDL_PollEvent(&event)) {
            handle_window_event(event);
        } else {
            run_frame();
        }
        apply_pending_window_mode();
    }
    wait_for_gpu();
    if (exclusive_active) set_exclusive_fullscreen(false);
    return 0;
}

int run_headless(bool report) {
    virtual_half_width = 480;
    virtual_half_height = 270;
    headless_mode = true;
    window_width = 854;
    window_height = 480;
    window_aspect = 854.0f / 480.0f;
    visible_virtual_area = visible_virtual_rect();
    open_asset_archive();
    start_up_after_pak();
    return report ? run_headless_report() : run_headless_simulation();
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) command_line_args.emplace_back(argv[i]);
    const bool report = has_command_line_option("--headless_report");
    const bool simulation = has_command_line_option("--headless_sim") || has_command_line_option("-headless_sim");
    const bool headless = report || simulation;
    if (!headless || has_command_line_option("-enable_logging")) init_crash_reporting();
    start_time_ns = now_ns();
    install_stop_signals();
    if (headless) return run_headless(report);
    init_steam();
    return run_game_window();
}
