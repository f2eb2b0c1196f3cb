// A terrain map read from a Tiled map file (".json") against the terrain
// tilesets, and the passes that prepare it once at start-up: hidden tiles
// removed, compatible layers merged, the collision grid built, tile objects
// typed, and texture coordinates moved into the sprite atlas.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "content/tiled_tileset.h"
#include "render/sprite_atlas.h"

// Cells are bounded so a hostile file cannot make the reader allocate more
// than a real terrain could ever need: the bound holds for a map's size and
// for the cells of all its tile layers together (each layer covers the whole
// map, and a cell takes some 150 bytes: at most about 40 MB a map). The
// game's own maps have 7 tile layers of 160 x 24 cells, 26,880 in all, so
// the bound leaves them ten times the room.
inline constexpr int64_t tiled_max_cells = 1 << 18;
// Layers of every kind are bounded too: a layer without cells (an empty
// object, a layer of a map 0 cells wide) costs the passes and the merge
// report a few lines each, and a short file holds tens of thousands of them.
// The game's maps have 7 layers; the bound leaves them 36 times the room and
// keeps the merge report of the largest map allowed under a megabyte.
inline constexpr uint32_t tiled_max_layers = 256;

struct TiledCell {
    uint32_t gid = 0;  // without the flip bits; 0 = empty
    uint8_t flip_h = 0, flip_v = 0, flip_d = 0;
    uint8_t quarter_turns = 0;
    int64_t tileset_index = -1;
    uint64_t tile_column = 0, tile_row = 0;
    int64_t tileset_columns = 0, tileset_rows = 0;
    float uv[4] = {};  // u, v, du, dv
    TiledTileInfo tile;
    int32_t per_tile[5] = {};
};

struct TiledLayer {
    std::string name;  // as in the file, flag words included
    std::string type;
    int32_t id = 0;
    int32_t width = 0, height = 0;
    float opacity = 1.0f;
    bool visible = true;
    std::vector<TiledCell> cells;  // bottom row first
    TiledProperties properties;
    bool drop_shadow = false, shadow = false, metadata = false, solid = false;
    double z = 200.0;
    float x_offset = 0;
};

struct TiledObject {
    int32_t x = 0, y = 0, width = 0, height = 0;  // lower left corner, bottom-up pixels
    int32_t center_x = 0, center_y = 0;
    bool visible = true;
    std::string type;
    std::string name;
    int32_t gid = 0;
    int32_t id = 0;
    double rotation = 0;
    std::string layer_name;
    TiledProperties properties;
};

struct TilesetOpacity {
    bool loaded = false;
    std::vector<uint8_t> opaque;  // per tile
};

struct TiledMap {
    std::string orientation;
    int32_t width = 0, height = 0;
    int32_t tilewidth = 0, tileheight = 0;
    std::vector<TiledTileset> tilesets;
    std::vector<TiledLayer> layers;
    std::map<std::string, std::map<std::string, TiledObject>> objects;
    std::vector<uint8_t> collision_grid;  // (2 width) x (2 height): 0 open, 1 blocked, 2 passable
    TiledProperties properties;
};

// Reads the map and runs the passes. Read errors go to the standard error,
// the merge report to the log (log_line). False leaves what was read up to
// the failure.
bool load_map_tmj(std::string_view text, const std::map<std::string, TiledTileset>& tilesets, TiledMap& out);
bool compute_map_tile_opacity(TiledMap& map);
// One tileset: decodes "maps/<stem>.png" through the asset sources.
bool compute_tile_opacity(const TiledTileset& tileset, TilesetOpacity& out);
void merge_tile_layers(TiledMap& map);
bool layers_can_merge(const TiledLayer& a, const TiledLayer& b);
void build_collision_grid(TiledMap& map);
void assign_object_types_from_tiles(TiledMap& map);
// Moves every cell's uv into the atlas rectangle of its tileset's sprite;
// fatal "554JIJK" when a tileset has no sprite.
void remap_tiles_to_atlas(TiledMap& map, const SpriteAnimationLibrary& sprite_animations);
// Quarter-turn code of a raw tile id's flip bits.
uint8_t quarter_turns_of(uint32_t raw_gid);
