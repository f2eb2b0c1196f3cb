/*
 * Brings the game from an open asset archive to a title screen with sound, with a shorter path for
 * headless runs that ends once the assets are loaded. The settings come first because the language
 * depends on them. The terrain whose ambient loop is playing is kept in a global, so that asking
 * for it again does not restart the loop.
 */
#include "game/start_up.h"

#include <SDL2/SDL.h>

#include "ui/menus/title_screen_units.h"
#include "audio/music_playlists.h"
#include "audio/sound_bank.h"
#include "audio/sound_lookup.h"
#include "audio/sound_play.h"
#include "content/game_assets.h"
#include "content/game_content.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/cursor_file.h"
#include "platform/fatal_error.h"
#include "platform/localisation.h"
#include "platform/settings.h"
#include "platform/store.h"
#include "platform/window.h"
#include "progression/save_slots.h"
#include "render/sprite_atlas.h"

void load_game_cursor() {
    std::string bytes;
    if (!read_asset_text(bytes, "cursor.cur")) fatal_error(0, "ASDN236A: Missing cursor file.");
    CursorImage image;
    if (!parse_cursor_file(bytes, image)) fatal_error(0, "ASDN236B: Error loading cursor file.");
    // The surface borrows the pixels of `image` instead of copying them, so `image` must outlive
    // it. A row takes four bytes per pixel, 128 for a width of 32.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.rgba.data(), image.width, image.height, 32,
                                                              image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) fatal_error(0, "ASDN236B: Error loading cursor file.");
    game_cursor = SDL_CreateColorCursor(surface, image.hotspot_x, image.hotspot_y);
    SDL_FreeSurface(surface);
    // A cursor that could not be created is not fatal: the one in use stays.
    if (game_cursor) SDL_SetCursor(game_cursor);
}

int32_t ambient_terrain = -1;

void play_terrain_ambient(Terrain terrain) {
    if (ambient_terrain == terrain) return;
    if (terrain == terrain_springlands)
        play_ambient_loop(sound_id_of("ambient_forest", 0), 0.24, 10.0);
    else
        play_ambient_loop(sound_id_of("ambient_winter", 0), 0.15, 10.0);
    ambient_terrain = terrain;
}

void start_early_asset_decoding() {
    start_atlas_image_decode("atlas");
    start_terrain_map_parse();
    start_sound_bank_probe();
}

void start_up_after_pak() {
    if (headless_mode) {
        settings_options.disable_tutorial = 1;
    } else {
        load_and_apply_settings();
        check_cloud_save_access();
    }
    // An empty setting falls back to the Steam locale, and an empty locale to en-US below.
    std::string language = settings_options.language.empty() ? steam_locale : settings_options.language;
    load_languages();
    if (language.empty()) language = "en-US";
    current_language_code = normalise_language_tag(language);
    set_language();
    if (!headless_mode) {
        load_game_cursor();
        // Before the content tables: unit definitions copy sound ids.
        load_sound_bank();
        build_music_playlists();
    }
    init_content_tables();
    apply_hidewip_blanking(command_line_args);
    load_game_assets();
    if (headless_mode) return;
    switch_music_playlist(music_list_title);
    play_terrain_ambient(terrain_wastelands);
    // The title screen is already busy on its first frame.
    warm_up_title_screen_units();
    // A request already under way or news already marked new makes another one needless; an app id
    // of 0 sends none.
    if (!news_request_pending && !news_is_new) {
        if (uint32_t app_id = news_app_id()) news_request_pending = request_steam_news(app_id);
    }
}
