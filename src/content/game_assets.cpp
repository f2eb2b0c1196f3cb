#include "content/game_assets.h"

#include <map>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "content/tiled_map.h"
#include "content/tiled_tileset.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/fatal_error.h"
#include "render/fonts.h"
#include "render/sprite_batch.h"
#include "render/texture_store.h"

namespace {

// This loader's texture ids. The atlas is the only texture it makes, and the
// load runs once per process, so the atlas always gets id 0.
int32_t next_texture_id = 0;

const SpriteFrame* first_frame(const SpriteAnimationLibrary& animations, const char* name) {
    auto it = animations.find(name);
    return it == animations.end() || it->second.frames.empty() ? nullptr : &it->second.frames[0];
}

}  // namespace

void load_game_assets() {
    // Lives only while the maps are read; each map keeps copies of its tilesets.
    std::map<std::string, TiledTileset> tilesets;
    for (const char* key : terrain_keys) {
        const std::string path = std::string("maps/") + key + ".tsj";
        std::string text;
        if (!read_asset_text(text, path)) fatal_error(0, "Error 76804W00 Loading game assets.");
        if (!load_tileset_tsj(text, path, tilesets[key])) fatal_error(0, "Error 76804W01 Loading game assets.");
    }
    for (const char* key : terrain_keys) {
        std::string text;
        if (!read_asset_text(text, std::string("maps/") + key + ".json"))
            fatal_error(0, "Error 7680411G Loading game assets.");
        if (!load_map_tmj(text, tilesets, game_content.terrain_maps[key]))
            fatal_error(0, "Error 7680433H Loading game assets.");
    }

    SpriteAtlas& atlas = game_content.sprite_atlas;
    if (!load_atlas_cache("atlas", atlas, !headless_mode)) fatal_error(0, "32N4A");
    if (!atlas.pixels.empty()) {
        if (!headless_mode) {
            const int32_t id = next_texture_id++;
            if (atlas.width != 0 && atlas.height != 0) {
                create_texture(atlas.width, atlas.height, id);
                upload_texture(atlas.pixels.data(), atlas.width, atlas.height, id);
            }
            game_content.atlas_texture_id = id;
        }
        std::vector<uint8_t>().swap(atlas.pixels);  // the texture holds them now
    } else if (!headless_mode) {
        fatal_error(0, "98N23V233");
    }

    // A sprite missing from an atlas that did load leaves its value as it was
    // rather than reading an empty animation.
    if (const SpriteFrame* white = first_frame(atlas.sprite_animations, "white"))
        white_texel = UvRect{white->uv.u + 0.5f * white->uv.w, white->uv.v + 0.5f * white->uv.h, 0, 0};
    for (auto& [key, map] : game_content.terrain_maps) remap_tiles_to_atlas(map, atlas.sprite_animations);
    if (const SpriteFrame* regular = first_frame(atlas.sprite_animations, "msdfatlas-regular"))
        default_font_face_rect = regular->uv;
    if (!headless_mode) load_game_fonts(atlas.sprite_animations, game_content.atlas_texture_id);
}
