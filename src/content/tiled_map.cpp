/*
 * Turns a Tiled JSON map into the layers, objects and collision grid the game works with.
 * load_map_tmj reads the sizes and tilesets first, because cells are matched against the tilesets
 * already in the map, then the layers, and then runs the passes. Rows are turned bottom-up while
 * reading, so the passes share one cell index, column + row * width. They hand data on through the
 * cells: the opacity pass zeroes the gid of hidden tiles, merging treats gid 0 as free room, and
 * the collision pass looks at tile data alone. remap_tiles_to_atlas is a separate, later step that
 * needs the sprite library.
 */
#include "content/tiled_map.h"

#include <rapidjson/document.h>
#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/asset_pak.h"
#include "platform/fatal_error.h"
#include "platform/json_parse.h"
#include "platform/log.h"

namespace {

// Rounds to the nearest integer and clamps to the int32 range, since converting an out-of-range
// double to an integer is undefined. 2.5 gives 3, -2.5 gives -3, and 1e12 gives INT32_MAX.
int32_t round_to_int32(double v) {
    double r = std::round(v);  // halves away from zero
    // The negated comparison is also true for NaN, which r != r then picks out and turns into 0.
    if (!(r >= -2147483648.0)) return r != r ? 0 : INT32_MIN;
    if (r > 2147483647.0) return INT32_MAX;
    return int32_t(r);
}

// Gives the key under which load_map_tmj looks a tileset up: the file name without folders and
// last extension. "../sets/grass.tsj" gives "grass", and a name without a dot is kept whole.
std::string tileset_stem(const std::string& source) {
    size_t slash = source.find_last_of("/\\");
    std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The range is inclusive at both ends: firstgid 5 with 4 tiles holds the ids 5 to 8. With a
// positive firstgid and no tiles the upper end falls below the lower one, so nothing matches.
bool tileset_holds(const TiledTileset& t, uint32_t gid) {
    return uint32_t(t.firstgid) <= gid && gid <= uint32_t(t.firstgid) + uint32_t(t.tilecount) - 1u;
}

// Splits a raw id from the file into flip bits and tile number, then fills the cell from the first
// tileset that holds the number. An id that no tileset holds keeps its gid but stays at
// tileset_index -1, which the later passes test for.
void build_cell(TiledMap& map, uint32_t raw, TiledCell& cell) {
    cell.flip_h = (raw >> 31) & 1;
    cell.flip_v = (raw >> 30) & 1;
    cell.flip_d = (raw >> 29) & 1;
    cell.quarter_turns = quarter_turns_of(raw);
    // The mask drops the three flip bits read above: 0x80000005 becomes tile 5 with flip_h set.
    cell.gid = raw & 0x1FFFFFFFu;
    if (cell.gid == 0) return;
    for (size_t k = 0; k < map.tilesets.size(); ++k) {
        TiledTileset& t = map.tilesets[k];
        if (!tileset_holds(t, cell.gid)) continue;
        cell.tileset_index = int64_t(k);
        const uint32_t local = cell.gid - uint32_t(t.firstgid);
        // The column count is written back to the map's own copy of the tileset, where
        // compute_tile_opacity reads it later.
        t.columns = derived_tileset_columns(t);
        cell.tileset_columns = t.columns;
        if (t.columns >= 1) {
            // Rounds up so that a partly filled last row counts. With 10 tiles in 4 columns there
            // are (10 + 3) / 4 = 3 rows, and local tile 6 lies in column 2, row 1.
            cell.tileset_rows = (int64_t(t.tilecount) + t.columns - 1) / t.columns;
            cell.tile_column = local % uint32_t(t.columns);
            cell.tile_row = local / uint32_t(t.columns);
        }
        // The image size is the divisor below, so without one the uv stays zero. For 16 pixel
        // tiles without margin or spacing on an image 64 wide, column 2 starts at u = 32 / 64 =
        // 0.5 and is du = 0.25 wide.
        if (t.imagewidth >= 1 && t.imageheight >= 1) {
            cell.uv[0] = float(double(t.margin) + double(cell.tile_column) * (double(t.tilewidth) + t.spacing)) /
                         float(t.imagewidth);
            cell.uv[1] = float(double(t.margin) + double(cell.tile_row) * (double(t.tileheight) + t.spacing)) /
                         float(t.imageheight);
            cell.uv[2] = float(t.tilewidth) / float(t.imagewidth);
            cell.uv[3] = float(t.tileheight) / float(t.imageheight);
        }
        if (auto it = t.tiles.find(int32_t(local)); it != t.tiles.end()) cell.tile = it->second;
        // The first list decides whether the tile has such values at all; another list that is too
        // short gives 0 for its field.
        if (t.per_tile[0].size() > local)
            for (int f = 0; f < 5; ++f) cell.per_tile[f] = t.per_tile[f].size() > local ? t.per_tile[f][local] : 0;
        return;
    }
}

// Collects the raw ids from base64, csv or a plain JSON array, whichever the layer names, and then
// builds the cells. The caller has already checked that the layer's size equals the map's and fits
// the cell limit, so count can be used for allocation here.
bool read_tile_data(TiledMap& map, const rapidjson::Value& json, TiledLayer& layer) {
    std::string encoding, compression;
    json_get_string_member(json, "encoding", encoding);
    json_get_string_member(json, "compression", compression);
    auto data = json.FindMember("data");
    bool has_data = data != json.MemberEnd();
    std::vector<uint32_t> ids;
    const char* name = layer.name.c_str();
    if (encoding == "base64") {
        if (!compression.empty()) {
            std::fprintf(stderr, "Layer '%s': base64 compression '%s' not supported.\n", name, compression.c_str());
            return false;
        }
        if (!has_data || !data->value.IsString()) {
            std::fprintf(stderr, "Layer '%s': base64 requires string 'data'.\n", name);
            return false;
        }
        if (!base64_to_gids({data->value.GetString(), data->value.GetStringLength()}, ids)) {
            std::fprintf(stderr, "Layer '%s': failed to parse base64 data.\n", name);
            return false;
        }
    } else if (encoding == "csv") {
        if (!has_data || !data->value.IsString()) {
            std::fprintf(stderr, "Layer '%s': csv requires string 'data'.\n", name);
            return false;
        }
        ids = csv_to_gids({data->value.GetString(), data->value.GetStringLength()});
    } else {
        if (!has_data || !data->value.IsArray()) {
            std::fprintf(stderr, "Invalid tile layer '%s': missing array 'data' or unsupported encoding.\n", name);
            return false;
        }
        const auto& array = data->value;
        // The array's length comes from the file and need not match the layer, so only the
        // reservation is capped; the loop still takes each entry.
        ids.reserve(std::min<size_t>(array.Size(), size_t(tiled_max_cells)));
        for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
            if (array[i].IsUint()) {
                ids.push_back(array[i].GetUint());
            } else {
                // A bad entry becomes an empty cell instead of being dropped, because dropping it
                // would shift the tiles after it by one place.
                ids.push_back(0);
                std::fprintf(stderr, "Non-uint in data array index %u.\n", unsigned(i));
            }
        }
    }
    const size_t count = size_t(layer.width) * size_t(layer.height);
    // A list that is too short is filled up with empty cells and one that is too long is cut, so
    // the loop below can index ids freely.
    ids.resize(count, 0);
    layer.cells.assign(count, TiledCell{});
    for (size_t i = 0; i < count; ++i) {
        // The file lists the top row first, the cells start with the bottom row. In a layer 3 wide
        // and 2 high, entry 1 goes to column 1, row 1, which is cell 4, and entry 4 goes to cell
        // 1. With width 0 the count is 0 and the division is never reached.
        size_t column = i % size_t(layer.width), row = size_t(layer.height) - 1 - i / size_t(layer.width);
        build_cell(map, ids[i], layer.cells[column + row * size_t(layer.width)]);
    }
    return true;
}

// Stores the layer's named objects in map.objects under layer name and object name, converted from
// the file's top-down pixels to bottom-up ones. Entries that are not JSON objects are skipped; a
// missing object list fails the whole map.
bool read_objects(TiledMap& map, const rapidjson::Value& json, const TiledLayer& layer) {
    auto objects = json.FindMember("objects");
    if (objects == json.MemberEnd() || !objects->value.IsArray()) {
        std::fprintf(stderr, "Invalid object layer '%s'.\n", layer.name.c_str());
        return false;
    }
    for (const rapidjson::Value& o : objects->value.GetArray()) {
        if (!o.IsObject()) continue;
        TiledObject object;
        double x = 0, y = 0, w = 0, h = 0;
        json_get_number_member(o, "x", x);
        json_get_number_member(o, "y", y);
        json_get_number_member(o, "width", w);
        json_get_number_member(o, "height", h);
        json_get_number_member(o, "rotation", object.rotation);
        if (auto p = o.FindMember("properties"); p != o.MemberEnd()) read_tiled_properties(p->value, object.properties);
        if (auto v = o.FindMember("visible"); v != o.MemberEnd() && v->value.IsBool()) object.visible = v->value.GetBool();
        json_get_int_member(o, "id", object.id);
        json_get_int_member(o, "gid", object.gid);
        // Widened to 64 bits so that the sums below cannot overflow; the results are clamped back
        // to 32 bits afterwards.
        const int64_t rw = round_to_int32(w), rh = round_to_int32(h), ry = round_to_int32(y);
        // A plain object's y marks its top edge, but a tile object's y marks its bottom edge, so
        // the height is added back for the latter. On a map 160 pixels high, y 32 and height 16
        // give 112 for a plain object and 128 for a tile object.
        int64_t bottom = int64_t(map.tileheight) * map.height - rh - ry + (object.gid != 0 ? rh : 0);
        object.x = round_to_int32(x);
        object.width = int32_t(rw);
        object.height = int32_t(rh);
        object.y = round_to_int32(double(bottom));
        // The half size is an integer division, so an object 15 wide has its centre 7 to the right
        // of x.
        object.center_x = round_to_int32(double(int64_t(object.x) + rw / 2));
        object.center_y = round_to_int32(double(int64_t(object.y) + rh / 2));
        object.layer_name = layer.name;
        json_get_string_member(o, "type", object.type);
        json_get_string_member(o, "name", object.name);
        // Objects without a name are dropped, as there is no key to find them by, and a later
        // object of the same name in the layer replaces the earlier one. std::move is only a cast
        // here, so both keys are still intact when they are read.
        if (!object.name.empty()) map.objects[object.layer_name][object.name] = std::move(object);
    }
    return true;
}

// Reads one layer; false ends the whole read. `cells` counts the cells of the
// tile layers read so far.
bool read_layer(TiledMap& map, const rapidjson::Value& json, int64_t& cells) {
    // The layer is built locally and reaches map.layers only at the end, so an ignored or refused
    // layer leaves no entry there.
    TiledLayer layer;
    json_get_string_member(json, "name", layer.name);
    // Splits the name at spaces and takes its settings from the flag words. "Sand !solid !z=150"
    // sets solid and z 150, while "Sand" matches nothing and is passed over. !ignore leaves at
    // once, before the layer's cells are counted or read.
    size_t start = 0;
    while (start <= layer.name.size()) {
        size_t end = layer.name.find(' ', start);
        if (end == std::string::npos) end = layer.name.size();
        std::string word = layer.name.substr(start, end - start);
        if (word == "!drop_shadow") layer.drop_shadow = true;
        else if (word == "!shadow") layer.shadow = true;
        else if (word == "!solid") layer.solid = true;
        else if (word == "!metadata") layer.metadata = true;
        else if (word == "!ignore") return true;
        else if (word.rfind("!z=", 0) == 0) layer.z = std::strtod(word.c_str() + 3, nullptr);
        else if (word.rfind("!x_offset=", 0) == 0) layer.x_offset = float(std::strtod(word.c_str() + 10, nullptr));
        // For the last word end is the name's length, so start moves past it and the loop ends.
        start = end + 1;
    }
    // A member that is missing or of the wrong type leaves the layer's default in place.
    json_get_string_member(json, "type", layer.type);
    json_get_int_member(json, "id", layer.id);
    json_get_int_member(json, "width", layer.width);
    json_get_int_member(json, "height", layer.height);
    double opacity;
    if (json_get_number_member(json, "opacity", opacity)) layer.opacity = float(opacity);
    if (auto v = json.FindMember("visible"); v != json.MemberEnd() && v->value.IsBool()) layer.visible = v->value.GetBool();
    if (layer.type == "tilelayer") {
        // Every tile layer covers the whole map: a layer of another size would
        // be read past its end by the passes, so it is refused.
        if (layer.width != map.width || layer.height != map.height) {
            std::fprintf(stderr, "Layer '%s': size %d x %d differs from the map's %d x %d.\n", layer.name.c_str(),
                         layer.width, layer.height, map.width, map.height);
            return false;
        }
        // Bounded before the layer's cells are made: a short file of many
        // layers would otherwise take gigabytes.
        cells += int64_t(layer.width) * layer.height;
        if (cells > tiled_max_cells) {
            std::fprintf(stderr, "Layer '%s': the map's tile layers would hold %lld cells together, more than the %lld "
                                 "a map may have.\n",
                         layer.name.c_str(), static_cast<long long>(cells), static_cast<long long>(tiled_max_cells));
            return false;
        }
        if (!read_tile_data(map, json, layer)) return false;
    } else if (layer.type == "objectgroup") {
        // An object layer ends here: its objects go to map.objects, and the layer itself is not
        // added to map.layers.
        return read_objects(map, json, layer);
    }
    if (auto p = json.FindMember("properties"); p != json.MemberEnd()) read_tiled_properties(p->value, layer.properties);
    map.layers.push_back(std::move(layer));
    return true;
}

// A layer's name as the merge report shows it: a merged layer's name joins
// all of its layers', so a long one is cut, and the report stays linear in
// the size of the map.
std::string logged_name(const std::string& name) {
    constexpr size_t shown = 200;
    if (name.size() <= shown) return name;
    // name[cut] is the first byte left out, and it exists because the name is longer than the
    // limit. If it is a UTF-8 continuation byte, the cut moves back to the start of that
    // character, so the text may come out a little under 200 bytes.
    size_t cut = shown;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    return name.substr(0, cut) + "...";
}

// The merge's account goes to the log: standard output is the command-line
// user's, and a normal start has nothing to tell them.
void log_layers(const char* title, const std::vector<TiledLayer>& layers) {
    log_line(std::string(title) + std::to_string(layers.size()) + " layers");
    for (size_t i = 0; i < layers.size(); ++i) log_line("  [" + std::to_string(i) + "] " + logged_name(layers[i].name));
}

}  // namespace

// A turn by one or three quarters needs the diagonal bit together with one other flip: diagonal
// and vertical give 1, diagonal and horizontal give 3. Horizontal and vertical together give 2
// with or without the diagonal bit, and a single flip gives 0.
uint8_t quarter_turns_of(uint32_t raw) {
    bool h = (raw >> 31) & 1, v = (raw >> 30) & 1, d = (raw >> 29) & 1;
    if (d) {
        if (h && v) return 2;
        if (v) return 1;
        if (h) return 3;
        return 0;
    }
    return (h && v) ? 2 : 0;
}

bool load_map_tmj(std::string_view text, const std::map<std::string, TiledTileset>& tilesets, TiledMap& out) {
    // Starting from an empty map keeps results of an earlier load out of this one.
    out = TiledMap{};
    rapidjson::Document doc;
    if (const rapidjson::ParseResult parsed = parse_json(doc, text, json_stop_when_done); !parsed) {
        std::fprintf(stderr, "TMJ parse error: %s (offset %zu)\n", json_parse_error_text(parsed), parsed.Offset());
        return false;
    }
    if (!doc.IsObject()) return false;
    // Const iterators: comparing mutable ones is ambiguous under C++20 rules.
    const rapidjson::Value& root = doc;
    json_get_string_member(doc, "orientation", out.orientation);
    json_get_int_member(doc, "width", out.width);
    json_get_int_member(doc, "height", out.height);
    json_get_int_member(doc, "tilewidth", out.tilewidth);
    json_get_int_member(doc, "tileheight", out.tileheight);
    if (auto p = root.FindMember("properties"); p != root.MemberEnd()) read_tiled_properties(p->value, out.properties);
    // Bounded before anything is sized from it.
    if (out.width < 0 || out.height < 0 || int64_t(out.width) * out.height > tiled_max_cells) {
        std::fprintf(stderr, "Map size %d x %d is out of range.\n", out.width, out.height);
        return false;
    }
    // Tilesets are read before layers whatever their order in the file, because build_cell looks
    // each tile up in out.tilesets.
    if (auto list = root.FindMember("tilesets"); list != root.MemberEnd() && list->value.IsArray()) {
        for (const rapidjson::Value& entry : list->value.GetArray()) {
            std::string source;
            // An entry that names no source file is passed over without an error, unlike a named
            // tileset that is not in the given set.
            if (!json_get_string_member(entry, "source", source) || source.empty()) continue;
            std::string stem = tileset_stem(source);
            auto it = tilesets.find(stem);
            if (it == tilesets.end()) {
                std::fprintf(stderr, "Tileset '%s' missing!\n", stem.c_str());
                return false;
            }
            // Each map gets its own copy, because firstgid belongs to the map and the same tileset
            // may start at another id elsewhere.
            TiledTileset copy = it->second;
            json_get_int_member(entry, "firstgid", copy.firstgid);
            out.tilesets.push_back(std::move(copy));
        }
    }
    if (auto layers = root.FindMember("layers"); layers != root.MemberEnd() && layers->value.IsArray()) {
        if (layers->value.Size() > tiled_max_layers) {
            std::fprintf(stderr, "The map has %u layers, more than the %u a map may have.\n",
                         unsigned(layers->value.Size()), unsigned(tiled_max_layers));
            return false;
        }
        // One running count is shared by all layers, so the cell limit applies to their sum.
        int64_t cells = 0;
        for (const rapidjson::Value& layer : layers->value.GetArray())
            if (layer.IsObject() && !read_layer(out, layer, cells)) return false;
    }
    // The order matters: hidden tiles are removed first, which frees cells and lets more layers
    // merge, and the collision grid is then built from the merged layers.
    if (!compute_map_tile_opacity(out)) return false;
    merge_tile_layers(out);
    build_collision_grid(out);
    assign_object_types_from_tiles(out);
    return true;
}

// Marks the tiles whose pixels are all fully opaque. A tileset with unusable measures or an image
// that cannot be read gives false, which makes the whole map load fail.
bool compute_tile_opacity(const TiledTileset& t, TilesetOpacity& out) {
    out = TilesetOpacity{};
    // Tiles must lie apart on the image, so checking them reads each pixel at most once.
    if (t.tilecount <= 0 || t.columns <= 0 || t.tilewidth <= 0 || t.tileheight <= 0 || t.spacing < 0 ||
        t.margin < 0 || t.tilecount > tiled_max_cells)
        return false;
    std::vector<uint8_t> bytes;
    // The decoder takes the length as an int, hence the upper limit on the size.
    if (!read_asset("maps/" + t.image_stem + ".png", bytes) || bytes.empty() || bytes.size() > 0x7FFFFFFF) return false;
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for four channels whatever the file holds, so the alpha value is always at
    // offset 3 of a pixel.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) return false;
    out.opaque.assign(size_t(t.tilecount), 0);
    for (int32_t tile = 0; tile < t.tilecount; ++tile) {
        // With margin 1, spacing 2 and 16 pixel tiles in 4 columns, tile 5 sits in column 1, row 1
        // and starts at pixel 1 + 1 * 18 = 19 both ways.
        int64_t x0 = t.margin + int64_t(tile % t.columns) * (int64_t(t.tilewidth) + t.spacing);
        int64_t y0 = t.margin + int64_t(tile / t.columns) * (int64_t(t.tileheight) + t.spacing);
        // A tile that reaches past the decoded image stays marked as not opaque, and the loops
        // below never read outside the pixels.
        if (x0 + t.tilewidth > w || y0 + t.tileheight > h) continue;
        bool opaque = true;
        // The first pixel that is not fully opaque settles the tile, and both loops stop there.
        for (int64_t y = y0; y < y0 + t.tileheight && opaque; ++y)
            for (int64_t x = x0; x < x0 + t.tilewidth; ++x)
                if (pixels[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] != 255) {
                    opaque = false;
                    break;
                }
        out.opaque[size_t(tile)] = opaque;
    }
    // No path between the decoding and this line returns early, so the pixels are freed each time.
    stbi_image_free(pixels);
    out.loaded = true;
    return true;
}

// Looks down through the layers at each cell and clears the tiles that lie under an opaque one.
// Later layers count as lying above earlier ones. The cells must already be matched to their
// tilesets, since the opacity lists are found through tileset_index.
bool compute_map_tile_opacity(TiledMap& map) {
    // Without layers or cells nothing can be hidden, so no image needs decoding.
    if (map.layers.empty() || map.width <= 0 || map.height <= 0) return true;
    std::vector<TilesetOpacity> opacity(map.tilesets.size());
    for (size_t k = 0; k < map.tilesets.size(); ++k)
        if (!compute_tile_opacity(map.tilesets[k], opacity[k])) return false;
    const size_t count = size_t(map.width) * size_t(map.height);
    // Only tile layers with cells take part; walking the others at every cell
    // would cost cells x layers, where the cells of these are bounded in all.
    std::vector<TiledLayer*> tile_layers;
    for (TiledLayer& layer : map.layers)
        if (layer.type == "tilelayer" && !layer.cells.empty()) tile_layers.push_back(&layer);
    for (size_t index = 0; index < count; ++index) {
        bool covered = false;
        // Runs from the last layer down to the first; the test before the decrement keeps the
        // unsigned index from going below zero.
        for (size_t l = tile_layers.size(); l-- > 0;) {
            TiledLayer& layer = *tile_layers[l];
            if (layer.cells.size() <= index || layer.cells[index].gid == 0) continue;
            // A layer that is hidden, translucent, metadata or shadow takes no part: its tiles
            // neither cover others nor get cleared.
            bool eligible = layer.visible && layer.opacity >= 0.999f && !layer.metadata && !layer.shadow;
            if (!eligible) continue;
            TiledCell& cell = layer.cells[index];
            // A fresh cell has gid 0 and tileset_index -1, so merging sees free room and the atlas
            // step skips it. The tile data is put back because build_collision_grid reads it
            // without looking at the gid.
            if (covered) {
                TiledTileInfo tile = cell.tile;  // the tile data stays
                int32_t unused[5] = {};
                cell = TiledCell{};
                cell.tile = tile;
                std::copy(unused, unused + 5, cell.per_tile);
                continue;
            }
            // A tile that belongs to no tileset has no opacity entry, so it covers nothing.
            if (cell.tileset_index < 0 || size_t(cell.tileset_index) >= map.tilesets.size()) continue;
            const TiledTileset& t = map.tilesets[size_t(cell.tileset_index)];
            const TilesetOpacity& o = opacity[size_t(cell.tileset_index)];
            // Flips and turns need no handling, because a tile that is opaque all over stays so in
            // any orientation.
            if (t.firstgid > 0 && t.tilecount > 0 && tileset_holds(t, cell.gid) && o.loaded &&
                o.opaque[cell.gid - uint32_t(t.firstgid)])
                covered = true;
        }
    }
    return true;
}

// Compares the settings that one merged layer could hold only once. The z and x offset values must
// be exactly equal. Names and ids play no part, and whether the tiles collide is checked by the
// caller.
bool layers_can_merge(const TiledLayer& a, const TiledLayer& b) {
    const char* why = nullptr;
    if (a.type != b.type || a.width != b.width || a.height != b.height) why = "metrics";
    else if (a.drop_shadow != b.drop_shadow || a.z != b.z || a.metadata != b.metadata || a.solid != b.solid ||
             a.x_offset != b.x_offset)
        why = "metadata";
    else if (a.properties != b.properties) why = "custom properties";
    if (why) {
        log_line("* '" + logged_name(a.name) + "' cant be merged with '" + logged_name(b.name) + "' due to " + why);
        return false;
    }
    log_line("* '" + logged_name(a.name) + "' CAN be merged with '" + logged_name(b.name) + "'");
    return true;
}

// Joins runs of neighbouring layers into their first one, as long as the settings agree and no
// cell is used twice. A layer that does not fit ends the run, so layers never pass each other and
// the drawing order is kept. If B overlaps A, A stays alone and B becomes the base that C is tried
// against.
void merge_tile_layers(TiledMap& map) {
    if (map.layers.empty()) return;
    log_layers("Before: ", map.layers);
    const size_t count = size_t(std::max(map.width, 0)) * size_t(std::max(map.height, 0));
    std::vector<TiledLayer> merged;
    // A cell is occupied when it holds the number of the merged layer being
    // built: made once, it never needs clearing between merged layers.
    std::vector<uint32_t> occupied(count, 0);
    uint32_t group = 0;
    size_t i = 0;
    while (i < map.layers.size()) {
        TiledLayer base = std::move(map.layers[i]);
        // Counting starts at 1, because 0 in occupied stands for a cell no group has used.
        ++group;
        for (size_t c = 0; c < count && c < base.cells.size(); ++c)
            if (base.cells[c].gid != 0) occupied[c] = group;
        size_t j = i + 1;
        for (; j < map.layers.size(); ++j) {
            TiledLayer& layer = map.layers[j];
            if (!layers_can_merge(base, layer)) break;
            // The whole layer is checked before any cell is copied, so a layer is merged
            // completely or not at all.
            bool overlap = false;
            for (size_t c = 0; c < count && c < layer.cells.size() && !overlap; ++c)
                overlap = layer.cells[c].gid != 0 && occupied[c] == group;
            if (overlap) {
                log_line("Overlap found comparing '" + logged_name(base.name) + "' and '" + logged_name(layer.name) +
                         "'");
                break;
            }
            for (size_t c = 0; c < count && c < layer.cells.size(); ++c) {
                // Empty cells are not copied, since they would erase tiles the base already has.
                if (layer.cells[c].gid == 0 || c >= base.cells.size()) continue;
                base.cells[c] = layer.cells[c];
                occupied[c] = group;
            }
            // The flag words were read when the layer was loaded, so the joined name changes no
            // setting.
            base.name += "+" + layer.name;
        }
        merged.push_back(std::move(base));
        // j is at least i + 1, so the loop moves on each time, and the layer that ended the run
        // becomes the next base.
        i = j;
    }
    map.layers = std::move(merged);
    log_layers("After : ", map.layers);
}

// Gives each cell 2 x 2 quadrants, marked from the collision kind of its tile and turned with the
// tile. Layers add up: a quadrant is blocked if a layer blocks it, unless some layer makes it
// passable, in whichever order they come.
void build_collision_grid(TiledMap& map) {
    const size_t w = size_t(std::max(map.width, 0)), h = size_t(std::max(map.height, 0));
    map.collision_grid.assign(4 * w * h, 0);
    for (const TiledLayer& layer : map.layers) {
        // Skips layers without cells and guards the index i * w + j used below.
        if (layer.cells.size() != w * h) continue;
        for (size_t i = 0; i < h; ++i)
            for (size_t j = 0; j < w; ++j) {
                const TiledCell& cell = layer.cells[i * w + j];
                uint8_t kind = cell.tile.collision;
                if (kind == tile_collision_none || kind > tile_collision_pass) continue;
                uint8_t q[2][2] = {};
                switch (kind) {
                    case tile_collision_full: q[0][0] = q[0][1] = q[1][0] = q[1][1] = 1; break;
                    case tile_collision_top_left: q[0][0] = 1; break;
                    case tile_collision_top_right: q[0][1] = 1; break;
                    case tile_collision_bottom_left: q[1][0] = 1; break;
                    case tile_collision_bottom_right: q[1][1] = 1; break;
                    case tile_collision_left: q[0][0] = q[1][0] = 1; break;
                    case tile_collision_right: q[0][1] = q[1][1] = 1; break;
                    case tile_collision_top: q[0][0] = q[0][1] = 1; break;
                    case tile_collision_bottom: q[1][0] = q[1][1] = 1; break;
                    case tile_collision_pass: q[0][0] = q[0][1] = q[1][0] = q[1][1] = 2; break;
                    default: break;
                }
                for (int r = 0; r < 2; ++r)
                    for (int c = 0; c < 2; ++c) {
                        // An open quadrant writes nothing, so it cannot undo what another layer
                        // has set.
                        if (!q[r][c]) continue;
                        int R = r, C = c;
                        // Moves the quadrant with the tile's turn: quadrant [0][0] goes to [0][1]
                        // for code 1, to [1][1] for code 2 and to [1][0] for code 3.
                        switch (cell.quarter_turns & 3) {
                            case 1: R = c, C = 1 - r; break;
                            case 2: R = 1 - r, C = 1 - c; break;
                            case 3: R = 1 - c, C = r; break;
                            default: break;
                        }
                        // The grid is twice the map's width and height. On a map 3 wide, cell row
                        // 1, column 2 with R = 0 and C = 1 is entry 2 * 6 + 4 + 1 = 17.
                        uint8_t& g = map.collision_grid[(2 * i + size_t(R)) * (2 * w) + 2 * j + size_t(C)];
                        if (g != 2) g = q[r][c];  // passable stays passable
                    }
            }
    }
}

// Gives tile objects that have no type of their own the class name of their tile. For gid 7 in a
// tileset starting at 5, the class comes from local tile 2.
void assign_object_types_from_tiles(TiledMap& map) {
    for (auto& [layer, objects] : map.objects)
        for (auto& [name, object] : objects) {
            if (object.gid == 0 || !object.type.empty()) continue;
            for (const TiledTileset& t : map.tilesets) {
                if (!tileset_holds(t, uint32_t(object.gid))) continue;
                auto it = t.tiles.find(int32_t(uint32_t(object.gid) - uint32_t(t.firstgid)));
                if (it != t.tiles.end() && it->second.class_name[0]) object.type = it->second.class_name;
                // Only the first tileset holding the id is asked, even if its tile has no class.
                break;
            }
        }
}

// Must run once per map: the coordinates are changed in place, and a second run would scale them
// again. It also needs the uv that build_cell worked out relative to the tileset's own image.
void remap_tiles_to_atlas(TiledMap& map, const SpriteAnimationLibrary& sprite_animations) {
    // These pointers lead into the sprite library, which this function does not change, so they
    // stay valid for the loops below.
    std::vector<const SpriteFrame*> frames(map.tilesets.size(), nullptr);
    for (size_t k = 0; k < map.tilesets.size(); ++k) {
        auto it = sprite_animations.find(map.tilesets[k].image_stem);
        if (it == sprite_animations.end() || it->second.frames.empty()) fatal_error(0, "554JIJK");
        frames[k] = &it->second.frames[0];
    }
    for (TiledLayer& layer : map.layers)
        for (TiledCell& cell : layer.cells) {
            // Empty and cleared cells have index -1 and no frame.
            if (cell.tileset_index < 0 || size_t(cell.tileset_index) >= frames.size()) continue;
            const UvRect& r = frames[size_t(cell.tileset_index)]->uv;
            // Positions are scaled and shifted, sizes only scaled. With an atlas rectangle at u
            // 0.5 and 0.25 wide, a cell u of 0.5 becomes 0.25 * 0.5 + 0.5 = 0.625, and a du of
            // 0.25 becomes 0.0625.
            cell.uv[0] = r.w * cell.uv[0] + r.u;
            cell.uv[1] = r.h * cell.uv[1] + r.v;
            cell.uv[2] = r.w * cell.uv[2];
            cell.uv[3] = r.h * cell.uv[3];
        }
}
