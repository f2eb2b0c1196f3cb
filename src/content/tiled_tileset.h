// Reader for Tiled tileset files (".tsj") and the small readers the map
// reader shares: custom-property lists, base64 and CSV tile data, and typed
// member lookups. Only the subset of the format the game uses is read.
#pragma once
#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using TiledProperties = std::map<std::string, std::string>;

// A tile's collision shape as 2 x 2 quarters.
enum TileCollision : uint8_t {
    tile_collision_none = 0,
    tile_collision_full = 1,
    tile_collision_top_left = 2,
    tile_collision_top_right = 3,
    tile_collision_bottom_left = 4,
    tile_collision_bottom_right = 5,
    tile_collision_left = 6,
    tile_collision_right = 7,
    tile_collision_top = 8,
    tile_collision_bottom = 9,
    tile_collision_pass = 10,  // all four passable
};

struct TiledTileInfo {
    uint8_t stretchable = 0;
    uint8_t has_z = 0;
    float z = 0;
    int32_t z_offset = 0;
    uint8_t animation_frame_count = 1;
    uint8_t animation_offset_x = 0;
    uint8_t animation_offset_y = 0;
    uint8_t animation_ping_pong = 0;
    uint8_t is_grass = 0;
    uint8_t collision = tile_collision_none;
    char class_name[32] = {};
    int32_t flags = 0;
};

struct TiledTileset {
    std::string path;
    int32_t firstgid = 0;
    int32_t tilewidth = 0, tileheight = 0;
    int32_t tilecount = 0;
    int32_t columns = 0;
    int32_t spacing = 0, margin = 0;
    std::string image;
    std::string image_stem;  // names "maps/<stem>.png" and the atlas sprite
    int32_t imagewidth = 0, imageheight = 0;
    TiledProperties properties;
    std::map<int32_t, TiledTileInfo> tiles;  // by local tile id
    std::vector<int32_t> per_tile[5];        // never filled by the readers
};

// Parses the text; false on a syntax error (message on stderr) or a root that
// is not an object. The target is replaced only on success.
bool load_tileset_tsj(std::string_view text, const std::string& path, TiledTileset& out);
void read_tiled_properties(const rapidjson::Value& value, TiledProperties& out);
void base64_decode(std::string_view text, std::vector<uint8_t>& out);
bool base64_to_gids(std::string_view text, std::vector<uint32_t>& out);
std::vector<uint32_t> csv_to_gids(std::string_view text);
bool json_get_string_member(const rapidjson::Value& object, const char* name, std::string& out);
bool json_get_int_member(const rapidjson::Value& object, const char* name, int32_t& out);
bool json_get_number_member(const rapidjson::Value& object, const char* name, double& out);
// Columns derived from the image when the file gives none.
int32_t derived_tileset_columns(const TiledTileset& tileset);
// The leading base-10 integer of a property text ("3.000000" -> 3, "true" -> 0).
int64_t property_integer(const std::string& text);
