/*
 * Reads a Tiled tileset from JSON and provides the JSON, property and tile id readers that the map
 * reader shares. The member readers change their output only on success, so callers set a default
 * first and may ignore the result. Custom properties are all turned into text, and
 * load_tileset_tsj reads numbers back out of that text for the fields it knows. Tile ids arrive as
 * base64 or comma-separated text and leave as raw 32-bit values with their flip bits intact.
 */
#include "content/tiled_tileset.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "platform/json_parse.h"

// Copies by length, so a zero character inside the string does not end it early.
bool json_get_string_member(const rapidjson::Value& object, const char* name, std::string& out) {
    if (!object.IsObject()) return false;
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString()) return false;
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

// Takes only whole numbers that fit a signed 32-bit integer: 3000000000 or 2.0 counts as absent
// and leaves out unchanged.
bool json_get_int_member(const rapidjson::Value& object, const char* name, int32_t& out) {
    if (!object.IsObject()) return false;
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsInt()) return false;
    out = it->value.GetInt();
    return true;
}

// Integers are accepted too and converted to double.
bool json_get_number_member(const rapidjson::Value& object, const char* name, double& out) {
    if (!object.IsObject()) return false;
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsNumber()) return false;
    out = it->value.GetDouble();
    return true;
}

// Adds to the map without clearing it, so a property replaces an entry of the same name that the
// caller put in before. A property whose value is missing or of an unhandled kind is stored as
// empty text, and one without a name is dropped.
void read_tiled_properties(const rapidjson::Value& value, TiledProperties& out) {
    if (!value.IsArray()) return;
    for (const rapidjson::Value& p : value.GetArray()) {
        if (!p.IsObject()) continue;
        std::string name, type, text;
        json_get_string_member(p, "name", name);
        json_get_string_member(p, "type", type);
        auto it = p.FindMember("value");
        if (it != p.MemberEnd()) {
            const rapidjson::Value& v = it->value;
            if (type == "bool" && v.IsBool()) {
                text = v.GetBool() ? "true" : "false";
            } else if (v.IsNumber()) {
                // "%f" writes a large double out in full: the largest takes 309 digits plus the
                // decimals, which still fits.
                char buffer[512];
                std::snprintf(buffer, sizeof buffer, "%f", v.GetDouble());
                text = buffer;
            } else if (v.IsString()) {
                text.assign(v.GetString(), v.GetStringLength());
            }
        }
        if (!name.empty()) out[name] = text;
    }
}

// Reading stops at the first character that is not part of a whole number, so the "12.750000"
// written for a numeric property gives 12. Text that does not begin with a number gives 0.
int64_t property_integer(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

// Padding gets a value of its own, 64, outside the 0 to 63 of real digits, so the decoder can
// count it; -1 marks characters to skip.
static int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '=') return 64;  // padding
    return -1;
}

// Gathers four characters into 24 bits and writes out up to three bytes. Characters outside the
// alphabet, such as line breaks, are skipped, and an incomplete last group is dropped.
void base64_decode(std::string_view text, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(text.size() * 3 / 4);
    uint32_t bits = 0;
    int count = 0, padding = 0;
    for (char c : text) {
        int v = base64_value(c);
        if (v < 0) continue;
        if (v == 64) {
            ++padding;
            v = 0;
        }
        bits = (bits << 6) | uint32_t(v);
        if (++count < 4) continue;
        // Each padding character takes one byte off the group. "AQ==" gathers the bits 0x010000
        // with a padding of 2, so only the top byte, 1, is written.
        int bytes = 3 - padding;
        for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(bits >> (16 - 8 * i)));
        bits = 0;
        count = padding = 0;
    }
}

// Joins each four bytes into one id, lowest byte first: 01 00 00 80 gives 0x80000001, which is
// tile 1 with the horizontal flip bit. Empty text succeeds with an empty list.
bool base64_to_gids(std::string_view text, std::vector<uint32_t>& out) {
    std::vector<uint8_t> bytes;
    base64_decode(text, bytes);
    // A remainder means the last id is incomplete, so the data is refused before out is touched.
    if (bytes.size() % 4 != 0) return false;
    out.clear();
    out.reserve(bytes.size() / 4);
    for (size_t i = 0; i < bytes.size(); i += 4)
        out.push_back(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                      uint32_t(bytes[i + 3]) << 24);
    return true;
}

// Blank pieces are skipped, not read as 0, so a trailing comma or line break adds no id, and
// "1,,3" gives two ids.
std::vector<uint32_t> csv_to_gids(std::string_view text) {
    std::vector<uint32_t> ids;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view piece = text.substr(start, end - start);
        while (!piece.empty() && std::strchr(" \t\n\r", piece.front())) piece.remove_prefix(1);
        while (!piece.empty() && std::strchr(" \t\n\r", piece.back())) piece.remove_suffix(1);
        // strtoul needs terminated text, which a string_view does not promise, hence the copy.
        // Unsigned reading keeps ids above 2147483647, where the horizontal flip bit is set.
        if (!piece.empty()) ids.push_back(uint32_t(std::strtoul(std::string(piece).c_str(), nullptr, 10)));
        start = end + 1;
    }
    return ids;
}

// Works out the columns only when the file gives 0. The last tile has no spacing after it, so one
// spacing is added before dividing: an image 72 wide with margin 1, spacing 2 and 16 pixel tiles
// gives (2 + 72 - 2) / 18 = 4.
int32_t derived_tileset_columns(const TiledTileset& t) {
    if (t.columns != 0 || t.tilewidth <= 0) return t.columns;
    int64_t columns = (int64_t(t.spacing) + t.imagewidth - 2 * int64_t(t.margin)) / (int64_t(t.tilewidth) + t.spacing);
    return int32_t(columns);
}

static std::string image_stem_of(const std::string& image) {
    size_t slash = image.find_last_of("/\\");
    size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    std::string name = image.substr(name_start);
    // The dot is searched in the whole path but counts only inside the file name: "a.b/tiles"
    // gives "tiles". A name that starts with its only dot is kept whole.
    size_t dot = image.rfind('.');
    if (dot != std::string::npos && dot > name_start) return image.substr(name_start, dot - name_start);
    return name;
}

// The position in this list is the collision value that gets stored, so the order must match the
// tile_collision constants.
static const char* const collision_names[] = {"",        "full",         "top_left", "top_right", "bottom_left",
                                              "bottom_right", "left", "right", "top",       "bottom", "pass"};

// Everything is read into a local tileset and moved to out at the end, so a failed read leaves out
// as it was.
bool load_tileset_tsj(std::string_view text, const std::string& path, TiledTileset& out) {
    rapidjson::Document doc;
    if (const rapidjson::ParseResult parsed = parse_json(doc, text, json_stop_when_done); !parsed) {
        std::fprintf(stderr, "TSJ parse error: %s (offset %zu)\n", json_parse_error_text(parsed), parsed.Offset());
        return false;
    }
    if (!doc.IsObject()) return false;
    // Const iterators: comparing mutable ones is ambiguous under C++20 rules.
    const rapidjson::Value& root = doc;
    TiledTileset t;
    t.path = path;
    json_get_int_member(doc, "firstgid", t.firstgid);
    json_get_int_member(doc, "tilewidth", t.tilewidth);
    json_get_int_member(doc, "tileheight", t.tileheight);
    json_get_int_member(doc, "tilecount", t.tilecount);
    json_get_int_member(doc, "columns", t.columns);
    json_get_int_member(doc, "spacing", t.spacing);
    json_get_int_member(doc, "margin", t.margin);
    json_get_string_member(doc, "image", t.image);
    json_get_int_member(doc, "imagewidth", t.imagewidth);
    json_get_int_member(doc, "imageheight", t.imageheight);
    if (auto it = root.FindMember("properties"); it != root.MemberEnd()) read_tiled_properties(it->value, t.properties);
    t.image_stem = image_stem_of(t.image);
    // Has to come after the image width, tile width, spacing and margin are read, since the count
    // is derived from them.
    t.columns = derived_tileset_columns(t);

    auto tiles = root.FindMember("tiles");
    if (tiles != root.MemberEnd() && tiles->value.IsArray()) {
        for (const rapidjson::Value& tile : tiles->value.GetArray()) {
            int32_t id = -1;
            // Also turns away entries that are not JSON objects, which FindMember below could not
            // be called on.
            if (!json_get_int_member(tile, "id", id) || id < 0) continue;
            std::string type;
            json_get_string_member(tile, "type", type);
            auto props = tile.FindMember("properties");
            bool has_properties = props != tile.MemberEnd();
            // A tile with neither properties nor a type gets no entry, so a lookup in tiles finds
            // only tiles with something to say.
            if (!has_properties && type.empty()) continue;
            TiledTileInfo& info = t.tiles[id];
            TiledProperties p;
            // The type goes in first so that a custom property named "class" can replace it.
            p["class"] = type;
            if (has_properties) read_tiled_properties(props->value, p);
            // Runs apply only when the property exists; otherwise the field keeps the value it
            // had.
            auto number = [&](const char* key, auto apply) {
                if (auto it = p.find(key); it != p.end()) apply(property_integer(it->second));
            };
            number("stretchable", [&](int64_t v) { info.stretchable = v != 0; });
            // has_z records that the tile sets its own z, which tells a z of 0 apart from none
            // given.
            number("z", [&](int64_t v) { info.z = float(v), info.has_z = 1; });
            number("z_offset", [&](int64_t v) { info.z_offset = int32_t(v); });
            number("animation_frame_count", [&](int64_t v) { info.animation_frame_count = uint8_t(v); });
            number("animation_offset_x", [&](int64_t v) { info.animation_offset_x = uint8_t(v); });
            number("animation_offset_y", [&](int64_t v) { info.animation_offset_y = uint8_t(v); });
            number("animation_ping_pong", [&](int64_t v) { info.animation_ping_pong = v > 0; });
            number("flags", [&](int64_t v) { info.flags = int32_t(v); });
            if (auto it = p.find("ground"); it != p.end()) info.is_grass = it->second == "grass";
            if (auto it = p.find("collision"); it != p.end()) {
                // A name that is not in the list leaves the tile without collision.
                info.collision = tile_collision_none;
                for (uint8_t k = 1; k <= tile_collision_pass; ++k)
                    if (it->second == collision_names[k]) info.collision = k;
            }
            if (auto it = p.find("class"); it != p.end()) {
                // The array is cleared first and at most 31 bytes are copied, so a longer class
                // name is cut.
                std::memset(info.class_name, 0, sizeof info.class_name);
                std::memcpy(info.class_name, it->second.data(), std::min<size_t>(it->second.size(), 31));
            }
        }
    }
    out = std::move(t);
    return true;
}
