// The three battlefield terrains: per terrain a Tiled tileset "maps/<key>.tsj"
// with its tile image "maps/<key>.png" (also handed to the atlas under the
// same name, since the game draws tiles from the atlas) and a Tiled map
// "maps/<key>.json". The map is a strip of 40 px tiles taller than the view
// at the largest zoom; the battlefield repeats its columns sideways, so the
// layout wraps without a seam. Ground with patches and ponds, two decoration layers that
// share no cell, obstacles with collision shapes, blocking borders with a few
// passable gates, and named landmark objects. Each terrain has its own palette
// and its own decorations. Deterministic: every choice comes from a hash of
// the terrain and the position.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "assetgen.h"

namespace {

constexpr int tile_px = 40;
constexpr int tileset_columns = 8, tileset_rows = 4;
constexpr int tile_count = tileset_columns * tileset_rows;
// Tiles sit one pixel in from the image edge and two apart; the gaps repeat
// the tiles' edge pixels so filtered sampling never picks up a neighbour.
constexpr int tile_margin = 1, tile_spacing = 2;
constexpr int image_width = 2 * tile_margin + tileset_columns * tile_px + (tileset_columns - 1) * tile_spacing;
constexpr int image_height = 2 * tile_margin + tileset_rows * tile_px + (tileset_rows - 1) * tile_spacing;
// Over six level fields before the strip repeats; 960 px high, more than the
// 864 px the view shows at the largest zoom.
constexpr int map_columns = 160, map_rows = 24;
constexpr int border_rows = 2;

// Local tile ids of the tileset (gid = id + 1).
enum TileId : int {
    tile_ground = 0,        // 0-3: ground variants
    tile_patch = 4,         // 4-7: the second ground (path, cracked earth, ice)
    tile_pebbles = 8,       // 8-11: small decorations: stones and tufts
    tile_tuft = 10,
    tile_feature = 12,      // 12-15: the terrain's own decorations
    tile_boulder = 16,      // obstacles with collision shapes
    tile_rock_left = 17,
    tile_rock_right = 18,
    tile_log = 19,
    tile_bush = 20,
    tile_shrub = 21,
    tile_pool = 22,         // 22-23: two frames of an animated pool
    tile_border_top = 24,   // 24-25: top border variants, 26-27: bottom
    tile_border_bottom = 26,
    tile_gate = 28,         // marks passable quarters on the hidden blocker layer
    tile_landmark = 29,
    tile_big_feature = 30,  // 30-31: larger decorations
};

struct Rgb {
    int r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) {
    return {int(std::lround(a.r + (b.r - a.r) * t)), int(std::lround(a.g + (b.g - a.g) * t)),
            int(std::lround(a.b + (b.b - a.b) * t))};
}
Rgb shade(Rgb c, float f) { return {int(c.r * f), int(c.g * f), int(c.b * f)}; }

enum class Feature { flowers, twigs, mound, crystal, bones, mushrooms, cracks };

struct TerrainStyle {
    const char* key;
    Rgb ground, ground_alt, patch, patch_alt;
    Rgb stone, plant, pool, pool_light, border, gate;
    Rgb feature_colours[4];
    Feature features[4];  // tiles 12-15
    Feature big_features[2];
    Rgb big_colours[2];
    bool grass;           // ground tiles are grass for the game
    float patch_level;    // noise level above which the second ground shows
    float pool_level;
    float small_density, feature_density, obstacle_density;
};

const TerrainStyle styles[] = {
    {"om-terrain-wastelands", {150, 118, 78}, {138, 104, 66}, {112, 84, 58}, {96, 70, 48},
     {122, 112, 100}, {116, 96, 54}, {40, 30, 34}, {92, 70, 80}, {92, 66, 44}, {255, 0, 255},
     {{226, 218, 196}, {120, 92, 54}, {72, 52, 36}, {196, 186, 160}},
     {Feature::bones, Feature::twigs, Feature::cracks, Feature::bones},
     {Feature::twigs, Feature::mound}, {{120, 92, 54}, {172, 138, 94}}, false, 0.74f, 0.84f, 0.10f, 0.05f, 0.025f},
    {"om-terrain-springlands", {86, 146, 62}, {74, 132, 54}, {146, 116, 76}, {132, 102, 66},
     {128, 128, 122}, {52, 110, 40}, {48, 96, 168}, {120, 176, 226}, {44, 92, 40}, {255, 0, 255},
     {{222, 64, 70}, {240, 210, 70}, {60, 124, 48}, {196, 120, 90}},
     {Feature::flowers, Feature::flowers, Feature::mound, Feature::mushrooms},
     {Feature::mound, Feature::flowers}, {{60, 124, 48}, {196, 96, 206}}, true, 0.76f, 0.80f, 0.12f, 0.09f, 0.03f},
    {"om-terrain-frostlands", {226, 234, 242}, {212, 222, 236}, {160, 196, 226}, {146, 184, 218},
     {104, 116, 136}, {70, 96, 90}, {120, 170, 212}, {210, 236, 250}, {176, 190, 210}, {255, 0, 255},
     {{170, 214, 246}, {246, 250, 255}, {250, 252, 255}, {96, 82, 72}},
     {Feature::crystal, Feature::mound, Feature::mound, Feature::twigs},
     {Feature::crystal, Feature::mound}, {{170, 214, 246}, {250, 252, 255}}, false, 0.72f, 0.86f, 0.09f, 0.06f, 0.02f},
};

uint32_t hash(uint32_t a, uint32_t b = 0, uint32_t c = 0) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    return h ^ (h >> 15);
}
float unit(uint32_t h) { return float(h >> 8) / float(1u << 24); }

// Smooth value noise in [0, 1) over the map grid, `scale` cells per lattice
// step, repeating every map_columns cells sideways.
float value_noise(uint32_t seed, float x, float y, float scale) {
    const int period = std::max(1, int(map_columns / scale));
    x = x * float(period) / float(map_columns), y /= scale;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int i, int j) { return unit(hash(seed, uint32_t(((i % period) + period) % period), uint32_t(j))); };
    auto s = [](float t) { return t * t * (3 - 2 * t); };
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * s(fx);
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * s(fx);
    return top + (bottom - top) * s(fy);
}

// One 40 x 40 tile, RGBA8, rows top to bottom.
struct Tile {
    std::vector<uint8_t> px = std::vector<uint8_t>(size_t(tile_px) * tile_px * 4, 0);
    void set(int x, int y, Rgb c, int a = 255) {
        if (x < 0 || y < 0 || x >= tile_px || y >= tile_px) return;
        uint8_t* p = &px[(size_t(y) * tile_px + x) * 4];
        p[0] = uint8_t(std::clamp(c.r, 0, 255)), p[1] = uint8_t(std::clamp(c.g, 0, 255));
        p[2] = uint8_t(std::clamp(c.b, 0, 255)), p[3] = uint8_t(std::clamp(a, 0, 255));
    }
    bool covered(int x, int y) const {
        return x >= 0 && y >= 0 && x < tile_px && y < tile_px && px[(size_t(y) * tile_px + x) * 4 + 3] != 0;
    }
};

// Opaque ground: fine grain and a few specks, no large shapes, so that
// neighbouring variants meet without visible seams.
void paint_ground(Tile& t, Rgb base, Rgb alt, uint32_t seed) {
    for (int y = 0; y < tile_px; ++y)
        for (int x = 0; x < tile_px; ++x) {
            const uint32_t h = hash(seed, uint32_t(x), uint32_t(y));
            const float grain = 0.92f + 0.14f * unit(h);
            t.set(x, y, shade(mix(base, alt, unit(h >> 3) < 0.3f ? 0.6f : 0.0f), grain));
        }
    for (int k = 0; k < 14; ++k) {
        const uint32_t h = hash(seed, 1000u + uint32_t(k));
        const int x = int(h % tile_px), y = int((h >> 8) % tile_px);
        const Rgb c = (h >> 20) & 1 ? shade(alt, 0.8f) : shade(base, 1.12f);
        t.set(x, y, c);
        t.set(x + 1, y, c);
    }
}

// A shaded ellipse with a dark rim: stones, mounds, bushes, pools.
void paint_blob(Tile& t, float cx, float cy, float rx, float ry, Rgb c, int alpha = 255, bool rim = true) {
    for (int y = 0; y < tile_px; ++y)
        for (int x = 0; x < tile_px; ++x) {
            const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            const float d = dx * dx + dy * dy;
            if (d > 1.0f) continue;
            const float light = 1.15f - 0.25f * (dx + dy + 1.0f) / 2.0f - 0.15f * d;
            t.set(x, y, rim && d > 0.78f ? shade(c, 0.55f) : shade(c, light), alpha);
        }
}

void paint_line(Tile& t, float x0, float y0, float x1, float y1, Rgb c, int width = 1) {
    const int steps = int(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) * 2 + 1;
    for (int i = 0; i <= steps; ++i) {
        const float f = float(i) / float(steps);
        const int x = int(x0 + (x1 - x0) * f), y = int(y0 + (y1 - y0) * f);
        for (int w = 0; w < width; ++w) t.set(x + w, y, c);
    }
}

void paint_tuft(Tile& t, int bx, int by, int height, Rgb c, uint32_t seed) {
    for (int k = 0; k < 5; ++k) {
        const float lean = (unit(hash(seed, uint32_t(k))) - 0.5f) * 8.0f;
        paint_line(t, float(bx + k - 2), float(by), bx + k - 2 + lean, float(by - height + (k % 2) * 3),
                   shade(c, 0.8f + 0.1f * float(k % 3)));
    }
}

void paint_feature(Tile& t, Feature f, Rgb c, uint32_t seed, bool big) {
    const float size = big ? 1.0f : 0.6f;
    switch (f) {
        case Feature::flowers:
            for (int k = 0; k < (big ? 9 : 5); ++k) {
                const uint32_t h = hash(seed, uint32_t(k));
                const int x = 6 + int(h % 28), y = 8 + int((h >> 8) % 26);
                paint_line(t, float(x), float(y), float(x), float(y + 5), {50, 110, 40});
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (dx * dx + dy * dy == 1) t.set(x + dx, y + dy, c);
                t.set(x, y, {250, 240, 170});
            }
            break;
        case Feature::twigs:
            for (int k = 0; k < (big ? 7 : 4); ++k) {
                const uint32_t h = hash(seed, uint32_t(k));
                const float x = 20 + (unit(h) - 0.5f) * 10, a = -1.57f + (unit(h >> 4) - 0.5f) * 2.2f;
                const float len = (10 + unit(h >> 9) * 10) * size;
                paint_line(t, x, 34, x + std::cos(a) * len, 34 + std::sin(a) * len, c, big ? 2 : 1);
            }
            break;
        case Feature::mound:
            paint_blob(t, 20, 26, 16 * size + 2, 8 * size + 2, c, 255, false);
            paint_blob(t, 16, 23, 8 * size, 4 * size, shade(c, 1.08f), 255, false);
            break;
        case Feature::crystal:
            for (int k = 0; k < (big ? 3 : 1); ++k) {
                const float cx = 20 + (k - (big ? 1 : 0)) * 9.0f, h = (big ? 16.0f : 10.0f) - 3.0f * float(k % 2);
                for (int y = 0; y < tile_px; ++y)
                    for (int x = 0; x < tile_px; ++x) {
                        const float dx = std::abs(x + 0.5f - cx) / 4.0f, dy = std::abs(y + 0.5f - (30 - h)) / h;
                        if (dx + dy <= 1.0f) t.set(x, y, x < cx ? shade(c, 1.1f) : shade(c, 0.82f));
                    }
            }
            break;
        case Feature::bones:
            paint_line(t, 10, 26, 28, 20, c, 2);
            paint_blob(t, 10, 27, 2.5f, 2.5f, c, 255, false);
            paint_blob(t, 28, 20, 2.5f, 2.5f, c, 255, false);
            if (big) paint_blob(t, 24, 30, 6, 5, c);
            break;
        case Feature::mushrooms:
            for (int k = 0; k < 3; ++k) {
                const float x = 12.0f + 8.0f * float(k), y = 28.0f - 3.0f * float(k % 2);
                paint_line(t, x, y, x, y + 5, {236, 226, 200}, 2);
                paint_blob(t, x + 1, y, 4, 3, c);
            }
            break;
        case Feature::cracks:
            for (int k = 0; k < 3; ++k) {
                float x = 4 + 12.0f * float(k), y = 6 + 10.0f * unit(hash(seed, uint32_t(k)));
                for (int s = 0; s < 6; ++s) {
                    const uint32_t h = hash(seed, uint32_t(k), uint32_t(s));
                    const float nx = x + (unit(h) - 0.3f) * 8, ny = y + 3 + unit(h >> 5) * 5;
                    paint_line(t, x, y, nx, ny, c);
                    x = nx, y = ny;
                }
            }
            break;
    }
}

std::vector<Tile> paint_tiles(const TerrainStyle& s, uint32_t seed) {
    std::vector<Tile> tiles(tile_count);
    for (int i = 0; i < 4; ++i) {
        paint_ground(tiles[size_t(tile_ground + i)], s.ground, s.ground_alt, hash(seed, 1, uint32_t(i)));
        paint_ground(tiles[size_t(tile_patch + i)], s.patch, s.patch_alt, hash(seed, 2, uint32_t(i)));
    }
    // Pebbles and tufts: small, transparent around them.
    paint_blob(tiles[tile_pebbles], 14, 24, 5, 4, s.stone);
    paint_blob(tiles[tile_pebbles], 26, 30, 3.5f, 3, shade(s.stone, 0.9f));
    for (int k = 0; k < 3; ++k)
        paint_blob(tiles[tile_pebbles + 1], 10.0f + 10 * k, 18.0f + 7 * (k % 2), 2.5f, 2, s.stone);
    paint_tuft(tiles[tile_tuft], 14, 30, 9, s.plant, hash(seed, 3));
    paint_tuft(tiles[tile_tuft + 1], 12, 28, 7, s.plant, hash(seed, 4));
    paint_tuft(tiles[tile_tuft + 1], 27, 33, 10, s.plant, hash(seed, 5));
    for (int i = 0; i < 4; ++i)
        paint_feature(tiles[size_t(tile_feature + i)], s.features[i], s.feature_colours[i], hash(seed, 6, uint32_t(i)),
                      false);
    for (int i = 0; i < 2; ++i)
        paint_feature(tiles[size_t(tile_big_feature + i)], s.big_features[i], s.big_colours[i],
                      hash(seed, 7, uint32_t(i)), true);
    // Obstacles: the drawn shape follows the collision shape of the tile.
    paint_blob(tiles[tile_boulder], 20, 21, 17, 15, s.stone);
    paint_blob(tiles[tile_rock_left], 11, 20, 10, 17, shade(s.stone, 0.95f));
    paint_blob(tiles[tile_rock_right], 29, 20, 10, 17, shade(s.stone, 1.05f));
    paint_blob(tiles[tile_log], 20, 31, 18, 6, s.features[1] == Feature::twigs ? s.feature_colours[1] : Rgb{110, 80, 50});
    paint_blob(tiles[tile_bush], 20, 22, 16, 13, s.plant);
    paint_blob(tiles[tile_bush], 14, 17, 7, 6, shade(s.plant, 1.2f), 255, false);
    paint_blob(tiles[tile_shrub], 20, 11, 17, 9, shade(s.plant, 0.9f));
    // Pool frames: opaque water with moving glints.
    for (int f = 0; f < 2; ++f) {
        Tile& t = tiles[size_t(tile_pool + f)];
        for (int y = 0; y < tile_px; ++y)
            for (int x = 0; x < tile_px; ++x) {
                const float wave = std::sin((x + y * 0.5f) * 0.45f + f * 2.4f) * std::sin(y * 0.6f - f * 1.3f);
                t.set(x, y, wave > 0.75f ? s.pool_light : shade(s.pool, 0.95f + 0.1f * wave));
            }
    }
    // Borders: a dense opaque band (cliffs, hedges, ice walls), the edge at the
    // side facing the field.
    for (int i = 0; i < 2; ++i)
        for (int y = 0; y < tile_px; ++y)
            for (int x = 0; x < tile_px; ++x) {
                const uint32_t h = hash(seed + 8u + uint32_t(i), uint32_t(x), uint32_t(y));
                const float band = 0.75f + 0.35f * std::abs(std::sin((x + 7 * i) * 0.31f + y * 0.05f));
                const Rgb c = shade(s.border, band * (0.94f + 0.1f * unit(h)));
                tiles[size_t(tile_border_top + i)].set(x, y, y > 34 ? shade(c, 0.6f) : c);
                tiles[size_t(tile_border_bottom + i)].set(x, y, y < 5 ? shade(c, 1.25f) : c);
            }
    // The gate marker is only on a hidden layer; it still gets a picture.
    for (int y = 0; y < tile_px; ++y)
        for (int x = 0; x < tile_px; ++x)
            if ((x + y) % 8 < 2) tiles[tile_gate].set(x, y, s.gate, 160);
    Tile& post = tiles[tile_landmark];
    paint_line(post, 19, 8, 19, 37, {92, 64, 40}, 3);
    for (int y = 9; y < 21; ++y)
        for (int x = 22; x < 34; ++x) post.set(x, y, x > 31 - (y - 9) / 3 ? shade(s.feature_colours[0], 0.8f) : s.feature_colours[0]);
    // A dark rim around everything transparent-edged reads better on any ground.
    for (int id : {8, 9, 10, 11, 12, 13, 14, 15, 30, 31}) {
        Tile& t = tiles[size_t(id)];
        Tile copy = t;
        for (int y = 0; y < tile_px; ++y)
            for (int x = 0; x < tile_px; ++x)
                if (!copy.covered(x, y) && (copy.covered(x - 1, y) || copy.covered(x + 1, y) || copy.covered(x, y + 1)))
                    t.set(x, y, {30, 24, 20}, 150);
    }
    return tiles;
}

// Lays the tiles into the tileset image, repeating each tile's edge pixels
// into the margin and the gaps.
std::vector<uint8_t> tileset_image(const std::vector<Tile>& tiles) {
    std::vector<uint8_t> image(size_t(image_width) * image_height * 4, 0);
    auto place = [&](int id, int x0, int y0, int extrude) {
        for (int y = -extrude; y < tile_px + extrude; ++y)
            for (int x = -extrude; x < tile_px + extrude; ++x) {
                const int sx = std::clamp(x, 0, tile_px - 1), sy = std::clamp(y, 0, tile_px - 1);
                std::copy_n(&tiles[size_t(id)].px[(size_t(sy) * tile_px + sx) * 4], 4,
                            &image[(size_t(y0 + y) * image_width + x0 + x) * 4]);
            }
    };
    auto origin_x = [](int id) { return tile_margin + (id % tileset_columns) * (tile_px + tile_spacing); };
    auto origin_y = [](int id) { return tile_margin + (id / tileset_columns) * (tile_px + tile_spacing); };
    for (int id = 0; id < tile_count; ++id) place(id, origin_x(id), origin_y(id), 1);
    // An animated cell steps by whole tile widths, not by the grid with its
    // gaps, so the second pool frame also goes right after the first.
    place(tile_pool + 1, origin_x(tile_pool) + tile_px, origin_y(tile_pool), 0);
    return image;
}

std::string property(const char* name, const char* type, const std::string& value) {
    const bool quoted = std::string(type) == "string";
    return std::string("{\"name\":\"") + name + "\",\"type\":\"" + type + "\",\"value\":" + (quoted ? "\"" : "") +
           value + (quoted ? "\"" : "") + "}";
}

std::string tileset_json(const TerrainStyle& s) {
    struct TileProps {
        int id;
        const char* type;
        std::vector<std::string> properties;
    };
    std::vector<TileProps> rows;
    if (s.grass)
        for (int i = 0; i < 4; ++i) rows.push_back({tile_ground + i, "", {property("ground", "string", "grass")}});
    rows.push_back({tile_boulder, "rock", {property("collision", "string", "full"), property("z", "int", "12")}});
    rows.push_back({tile_rock_left, "rock", {property("collision", "string", "left")}});
    rows.push_back({tile_rock_right, "rock", {property("collision", "string", "right")}});
    rows.push_back({tile_log, "log", {property("collision", "string", "bottom"), property("z_offset", "int", "-1")}});
    rows.push_back({tile_bush, "bush", {property("collision", "string", "pass"), property("stretchable", "int", "1")}});
    rows.push_back({tile_shrub, "bush", {property("collision", "string", "top")}});
    rows.push_back({tile_pool, "pool",
                    {property("collision", "string", "full"), property("animation_frame_count", "int", "2"),
                     property("animation_offset_x", "int", "1"), property("animation_ping_pong", "int", "1")}});
    for (int i = 0; i < 4; ++i)
        rows.push_back({tile_border_top + i, "border", {property("collision", "string", "full"), property("flags", "int", "1")}});
    rows.push_back({tile_gate, "", {property("collision", "string", "pass")}});
    rows.push_back({tile_landmark, "", {property("class", "string", "landmark"), property("z", "int", "20")}});
    std::string tiles;
    for (const TileProps& r : rows) {
        if (!tiles.empty()) tiles += ",\n    ";
        tiles += "{\"id\":" + std::to_string(r.id);
        if (*r.type) tiles += std::string(",\"type\":\"") + r.type + "\"";
        std::string props;
        for (const std::string& p : r.properties) props += (props.empty() ? "" : ",") + p;
        tiles += ",\"properties\":[" + props + "]}";
    }
    return std::string("{\"type\":\"tileset\",\"version\":\"1.10\",\"name\":\"") + s.key +
           "\",\n \"tilewidth\":" + std::to_string(tile_px) + ",\"tileheight\":" + std::to_string(tile_px) +
           ",\"tilecount\":" + std::to_string(tile_count) + ",\"columns\":" + std::to_string(tileset_columns) +
           ",\"spacing\":" + std::to_string(tile_spacing) + ",\"margin\":" + std::to_string(tile_margin) +
           ",\n \"image\":\"" + s.key + ".png\",\"imagewidth\":" + std::to_string(image_width) +
           ",\"imageheight\":" + std::to_string(image_height) + ",\n \"properties\":[" +
           property("terrain", "string", s.key) + "],\n \"tiles\":[\n    " + tiles + "]}\n";
}

// The map's tile layers as global ids in Tiled order (top row first).
struct MapLayers {
    std::vector<uint32_t> ground, patches, small, features, obstacles, border, blockers;
    MapLayers() {
        for (auto* l : {&ground, &patches, &small, &features, &obstacles, &border, &blockers})
            l->assign(size_t(map_columns) * map_rows, 0);
    }
};

constexpr uint32_t flip_h = 0x80000000u, flip_v = 0x40000000u, flip_d = 0x20000000u;
uint32_t gid(int id) { return uint32_t(id) + 1; }

MapLayers lay_out_map(const TerrainStyle& s, uint32_t seed) {
    MapLayers m;
    static const uint32_t turns[] = {0, flip_h | flip_d, flip_h | flip_v, flip_v | flip_d};
    for (int row = 0; row < map_rows; ++row)
        for (int col = 0; col < map_columns; ++col) {
            const size_t i = size_t(row) * map_columns + col;
            const uint32_t h = hash(seed, uint32_t(col), uint32_t(row));
            m.ground[i] = gid(tile_ground + int(h % 4)) | ((h >> 4) & 1 ? flip_h : 0);
            if (row < border_rows || row >= map_rows - border_rows) {
                const bool top = row < border_rows;
                m.border[i] = gid((top ? tile_border_top : tile_border_bottom) + int((h >> 6) % 2));
                // Every 80 columns a gate: passable quarters override the blocked border.
                if (col % 80 == 40 || col % 80 == 41) m.blockers[i] = gid(tile_gate);
                continue;
            }
            // A meandering band of the second ground plus noise patches, and
            // pools where the noise peaks away from the middle of the field.
            const float centre =
                map_rows * 0.5f + 4.0f * std::sin(float(col) * 12.566371f / map_columns + unit(seed) * 6.0f);
            const float band = 1.0f - std::min(1.0f, std::abs(row + 0.5f - centre) / 1.6f);
            const float n = value_noise(seed, float(col), float(row), 5.0f);
            const float p = std::max(n, band * 0.85f + 0.15f * n);
            const bool edge_zone = row < border_rows + 4 || row >= map_rows - border_rows - 4;
            if (edge_zone && n > s.pool_level) {
                m.patches[i] = gid(tile_pool);
                continue;
            }
            if (p > s.patch_level) m.patches[i] = gid(tile_patch + int((h >> 8) % 4)) | turns[(h >> 12) % 4];
            const float r = unit(hash(seed ^ 0x51ED27u, uint32_t(col), uint32_t(row)));
            const float density_boost = edge_zone ? 1.6f : 0.8f;
            if (r < s.obstacle_density * (edge_zone ? 2.5f : 0.3f)) {
                static const int obstacles[] = {tile_boulder, tile_rock_left, tile_rock_right, tile_log, tile_bush, tile_shrub};
                m.obstacles[i] = gid(obstacles[(h >> 16) % 6]);
            } else if (r < s.obstacle_density + s.small_density * density_boost) {
                m.small[i] = gid(tile_pebbles + int((h >> 16) % 4)) | ((h >> 20) & 1 ? flip_h : 0);
            } else if (r < s.obstacle_density + (s.small_density + s.feature_density) * density_boost) {
                const int pick = int((h >> 16) % 6);
                m.features[i] = gid(pick < 4 ? tile_feature + pick : tile_big_feature + pick - 4) | ((h >> 20) & 1 ? flip_h : 0);
            }
        }
    return m;
}

// Comma-separated ids, one map row per line; `line_end` is the line end as
// written in the file (escaped inside a JSON string).
std::string ids_list(const std::vector<uint32_t>& ids, const char* line_end) {
    std::string out;
    out.reserve(ids.size() * 4);
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) (out += ",") += (i % map_columns) ? "" : line_end;
        out += std::to_string(ids[i]);
    }
    return out;
}

std::string ids_base64(const std::vector<uint32_t>& ids) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> bytes;
    bytes.reserve(ids.size() * 4);
    for (uint32_t id : ids)
        for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(id >> (8 * k)));  // least significant first
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(i + 1 < bytes.size() ? bytes[i + 1] : 0) << 8 |
                           uint32_t(i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[v & 63] : '=';
    }
    return out;
}

// A tile layer in one of Tiled's three data forms: "" (JSON array), "csv", "base64".
std::string tile_layer(int id, const std::string& name, const std::vector<uint32_t>& ids, const char* encoding,
                       bool visible = true) {
    std::string head = "  {\"id\":" + std::to_string(id) + ",\"name\":\"" + name +
                       "\",\"type\":\"tilelayer\",\"x\":0,\"y\":0,\"width\":" + std::to_string(map_columns) +
                       ",\"height\":" + std::to_string(map_rows) + ",\"opacity\":1,\"visible\":" +
                       (visible ? "true" : "false");
    const std::string e = encoding;
    if (e.empty()) return head + ",\"data\":[\n" + ids_list(ids, "\n") + "]}";
    const std::string data = e == "csv" ? ids_list(ids, "\\n") : ids_base64(ids);
    return head + ",\"encoding\":\"" + e + "\",\"data\":\"" + data + "\"}";
}

std::string map_json(const TerrainStyle& s, const MapLayers& m, uint32_t seed) {
    // Landmarks stand in the upper band, about one per level field at zoom 1;
    // tile objects take their type from their tile's class when they have none.
    std::string objects;
    const int landmarks = map_columns * tile_px / 1000;
    for (int k = 0; k < landmarks; ++k) {
        const int x = k * 1000 + 200 + int(hash(seed, 9, uint32_t(k)) % 400);
        const int y = (border_rows + 2) * tile_px + int(hash(seed, 10, uint32_t(k)) % 60);
        objects += std::string(k ? ",\n" : "\n") + "   {\"id\":" + std::to_string(k + 1) + ",\"name\":\"landmark-" +
                   std::to_string(k) + "\",\"gid\":" + std::to_string(gid(tile_landmark)) + ",\"x\":" + std::to_string(x) +
                   ",\"y\":" + std::to_string(y) + ",\"width\":40,\"height\":40,\"rotation\":0,\"visible\":true}";
    }
    objects += ",\n   {\"id\":" + std::to_string(landmarks + 1) + ",\"name\":\"battle-band\",\"type\":\"area\",\"x\":0,\"y\":" +
               std::to_string(border_rows * tile_px) + ",\"width\":" + std::to_string(map_columns * tile_px) +
               ",\"height\":" + std::to_string((map_rows - 2 * border_rows) * tile_px) + ",\"rotation\":0,\"visible\":true}";
    return std::string("{\"type\":\"map\",\"version\":\"1.10\",\"orientation\":\"orthogonal\",\"renderorder\":\"right-down\",") +
           "\"infinite\":false,\n \"width\":" + std::to_string(map_columns) + ",\"height\":" + std::to_string(map_rows) +
           ",\"tilewidth\":" + std::to_string(tile_px) + ",\"tileheight\":" + std::to_string(tile_px) +
           ",\n \"properties\":[" + property("terrain", "string", s.key) + "],\n \"tilesets\":[{\"firstgid\":1,\"source\":\"" +
           s.key + ".tsj\"}],\n \"layers\":[\n" + tile_layer(1, "ground", m.ground, "") + ",\n" +
           tile_layer(2, "ground-patches", m.patches, "csv") + ",\n" + tile_layer(3, "decor-small", m.small, "base64") +
           ",\n" + tile_layer(4, "decor-features", m.features, "base64") + ",\n" +
           tile_layer(5, "obstacles !drop_shadow !z=150", m.obstacles, "base64") + ",\n" +
           tile_layer(6, "border !solid !z=220", m.border, "csv") + ",\n" +
           tile_layer(7, "gates !metadata", m.blockers, "csv", false) + ",\n" +
           "  {\"id\":8,\"name\":\"landmarks\",\"type\":\"objectgroup\",\"opacity\":1,\"visible\":true,\"objects\":[" +
           objects + "]}\n ]}\n";
}

}  // namespace

bool gen_terrain(AssetGenContext& ctx) {
    for (size_t k = 0; k < std::size(styles); ++k) {
        const TerrainStyle& s = styles[k];
        const uint32_t seed = hash(0x7E44A1u, uint32_t(k));
        const std::vector<uint8_t> image = tileset_image(paint_tiles(s, seed));
        std::string png = encode_png(image_width, image_height, image);
        if (png.empty()) {
            std::fprintf(stderr, "assetgen: terrain: PNG encoding failed\n");
            return false;
        }
        AtlasPicture picture;
        picture.name = s.key;  // the tileset image's stem names its atlas sprite
        picture.width = image_width;
        picture.height = image_height;
        picture.frames.push_back(image);
        ctx.atlas_pictures.push_back(std::move(picture));
        const std::string base = std::string("maps/") + s.key;
        if (!add_file(ctx, base + ".png", std::move(png)) || !add_file(ctx, base + ".tsj", tileset_json(s)) ||
            !add_file(ctx, base + ".json", map_json(s, lay_out_map(s, seed), seed)))
            return false;
    }
    return true;
}
