#include "content/game_assets.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "content/game_content.h"
#include "content/tiled_map.h"
#include "content/tiled_tileset.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/fatal_error.h"
#include "platform/program_threads.h"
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

// The six terrain files as read, in loading order: the tilesets, then the maps.
struct TerrainFiles {
    std::array<std::string, 2 * terrain_keys.size()> text;
    std::array<bool, 2 * terrain_keys.size()> read{};
};

std::string terrain_file_path(size_t index) {
    const size_t n = terrain_keys.size();
    return std::string("maps/") + terrain_keys[index % n] + (index < n ? ".tsj" : ".json");
}

TerrainFiles read_terrain_files() {
    TerrainFiles files;
    for (size_t i = 0; i < files.text.size(); ++i) files.read[i] = read_asset_text(files.text[i], terrain_file_path(i));
    return files;
}

// Builds the maps step by step in loading order and returns the code of the
// first step that fails (nullptr when none does); `maps` then holds what was
// built up to there.
const char* parse_terrain_maps(const TerrainFiles& files, std::map<std::string, TiledMap>& maps) {
    // Lives only while the maps are read; each map keeps copies of its tilesets.
    std::map<std::string, TiledTileset> tilesets;
    const size_t n = terrain_keys.size();
    for (size_t i = 0; i < n; ++i) {
        if (!files.read[i]) return "Error 76804W00 Loading game assets.";
        if (!load_tileset_tsj(files.text[i], terrain_file_path(i), tilesets[terrain_keys[i]])) {
            // The reader's own lines say what is wrong; this one says where.
            std::fprintf(stderr, "The tileset %s cannot be used.\n", terrain_file_path(i).c_str());
            return "Error 76804W01 Loading game assets.";
        }
    }
    // The maps are independent (each decodes its own tile images), so each
    // builds on its own thread; failures are still reported in loading order.
    std::array<TiledMap*, terrain_keys.size()> built{};
    std::array<bool, terrain_keys.size()> ok{};
    for (size_t i = 0; i < n; ++i) built[i] = &maps[terrain_keys[i]];
    std::vector<std::thread> workers;
    for (size_t i = 0; i < n; ++i) {
        if (!files.read[n + i]) continue;
        auto build = [&, i] { ok[i] = load_map_tmj(files.text[n + i], tilesets, *built[i]); };
        if (i + 1 < n) workers.push_back(start_thread(build));
        else build();
    }
    for (std::thread& worker : workers) worker.join();
    for (size_t i = 0; i < n; ++i) {
        const char* failure = !files.read[n + i] ? "Error 7680411G Loading game assets."
                              : !ok[i]           ? "Error 7680433H Loading game assets."
                                                 : nullptr;
        if (!failure) continue;
        if (files.read[n + i]) std::fprintf(stderr, "The map %s cannot be used.\n", terrain_file_path(n + i).c_str());
        for (size_t j = i + 1; j < n; ++j) maps.erase(terrain_keys[j]);  // only what came before the failure
        return failure;
    }
    return nullptr;
}

// The maps built ahead on a worker, which writes nothing but this record (it
// reads the tile images from the archive). Joined by load_game_assets, or at
// exit when a failure came first.
struct EarlyTerrainParse {
    std::thread worker;
    std::map<std::string, TiledMap> maps;
    const char* failure = nullptr;
};
EarlyTerrainParse early_terrain;

void join_terrain_worker() {
    if (early_terrain.worker.joinable()) early_terrain.worker.join();
}

}  // namespace

void start_terrain_map_parse() {
    // Registered after the archive's records exist, so at exit it runs before
    // they are destroyed.
    static const bool joins_at_exit = std::atexit(join_terrain_worker) == 0;
    (void)joins_at_exit;
    join_terrain_worker();
    early_terrain.maps.clear();
    early_terrain.failure = nullptr;
    early_terrain.worker = start_thread([files = read_terrain_files()] {
        early_terrain.failure = parse_terrain_maps(files, early_terrain.maps);
    });
}

void load_game_assets() {
    std::map<std::string, TiledMap> maps;
    const char* failure = nullptr;
    if (early_terrain.worker.joinable()) {
        join_terrain_worker();
        maps = std::move(early_terrain.maps);
        failure = early_terrain.failure;
    } else {
        failure = parse_terrain_maps(read_terrain_files(), maps);
    }
    for (auto& [key, map] : maps) game_content.terrain_maps[key] = std::move(map);
    if (failure) fatal_error(0, failure);

    SpriteAtlas& atlas = game_content.sprite_atlas;
    if (!load_atlas_cache("atlas", atlas, !headless_mode)) fatal_error(0, "32N4A");
    if (atlas.texture) {
        // Uploaded on the side context while the start-up went on.
        game_content.atlas_texture_id = next_texture_id++;
        adopt_texture(game_content.atlas_texture_id, atlas.texture, atlas.width, atlas.height);
    } else if (!atlas.pixels.empty()) {
        if (!headless_mode) {
            const int32_t id = next_texture_id++;
            // Straight from the decoder's buffer into the texture: the atlas
            // is written once, so no staging copy.
            create_texture_with_pixels(atlas.width, atlas.height, id, atlas.pixels.data());
            game_content.atlas_texture_id = id;
        }
        atlas.pixels.clear();  // the texture holds them now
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
