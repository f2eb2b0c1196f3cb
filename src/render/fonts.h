// Distance-field fonts and plain text. Every face is an atlas animation
// ("msdfatlas-regular", "-bold", "-italic", "-fallback") whose first frame is
// the face's rectangle; a glyph table per face gives each glyph's metrics in
// em and its rectangle inside the face. Three font slots, one per face of
// that name (FontSlot; any other number means the regular one), map code
// points to glyphs; the fallback face only fills gaps in all three. Plain
// text is one colour on one line: sizes are drawing units per em, y upward,
// the given y is the baseline.
// Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "render/draw_types.h"
#include "render/sprite_atlas.h"

// The font slots, each named for the face it draws with. The "italic" face is
// the sans-serif's oblique.
enum FontSlot : int32_t {
    font_slot_regular = 0,
    font_slot_bold = 1,
    font_slot_italic = 2,
};
inline constexpr int32_t font_slot_count = font_slot_italic + 1;

struct Glyph {
    int32_t font_index = 0;  // first column when the table has one; not used for drawing
    int32_t face_index = 0;  // position of its face in font_faces
    int32_t code_point = 0;
    float advance = 0;  // em
    float plane_left = 0, plane_bottom = 0, plane_right = 0, plane_top = 0;  // em, y upward
    float left_u = 0, top_v = 0, right_u = 0, bottom_v = 0;  // fractions of the face, v downward
};

struct FontFace {
    int32_t texture_id = -1;
    int32_t width = 0, height = 0;  // pixels
    UvRect uv;                      // of the face in its texture
};

// The glyphs of one font slot by code point. The map owns them; a flat table
// points at those below 256, nearly all interface text, so that measuring
// and drawing find a glyph without hashing. Nodes of an unordered_map never
// move, so the table stays valid as glyphs are added; nothing is erased
// except by clear().
class GlyphMap {
public:
    using Map = std::unordered_map<int32_t, Glyph>;
    static constexpr int32_t flat_size = 256;

    GlyphMap() = default;
    GlyphMap(const GlyphMap& other) : map_(other.map_) { index_all(); }
    GlyphMap(GlyphMap&& other) noexcept : map_(std::move(other.map_)), flat_(other.flat_) { other.clear(); }
    GlyphMap& operator=(const GlyphMap& other) {
        if (this != &other) {
            map_ = other.map_;
            index_all();
        }
        return *this;
    }
    GlyphMap& operator=(GlyphMap&& other) noexcept {
        if (this != &other) {
            map_ = std::move(other.map_);
            flat_ = other.flat_;
            other.clear();
        }
        return *this;
    }

    // The glyph of a code point, or null.
    const Glyph* lookup(int32_t cp) const {
        if (uint32_t(cp) < uint32_t(flat_size)) return flat_[size_t(cp)];
        auto it = map_.find(cp);
        return it == map_.end() ? nullptr : &it->second;
    }

    Glyph& operator[](int32_t cp) {
        auto [it, added] = map_.try_emplace(cp);
        if (added) index(*it);
        return it->second;
    }
    std::pair<Map::iterator, bool> emplace(int32_t cp, const Glyph& glyph) {
        auto result = map_.emplace(cp, glyph);
        if (result.second) index(*result.first);
        return result;
    }
    void clear() {
        map_.clear();
        flat_.fill(nullptr);
    }
    size_t count(int32_t cp) const { return map_.count(cp); }
    bool contains(int32_t cp) const { return map_.contains(cp); }
    size_t size() const { return map_.size(); }
    bool empty() const { return map_.empty(); }
    const Glyph& at(int32_t cp) const { return map_.at(cp); }
    Glyph& at(int32_t cp) { return map_.at(cp); }
    Map::const_iterator find(int32_t cp) const { return map_.find(cp); }
    Map::iterator find(int32_t cp) { return map_.find(cp); }
    Map::const_iterator begin() const { return map_.begin(); }
    Map::const_iterator end() const { return map_.end(); }
    Map::iterator begin() { return map_.begin(); }
    Map::iterator end() { return map_.end(); }

private:
    void index(Map::value_type& entry) {
        if (uint32_t(entry.first) < uint32_t(flat_size)) flat_[size_t(entry.first)] = &entry.second;
    }
    void index_all() {
        flat_.fill(nullptr);
        for (auto& entry : map_) index(entry);
    }

    Map map_;
    std::array<Glyph*, flat_size> flat_{};
};

extern std::vector<FontFace> font_faces;
extern std::array<GlyphMap, font_slot_count> font_slots;
extern std::array<double, font_slot_count> font_default_advance;  // em; 0.25 until an "l" glyph is loaded
// The rectangle of the face drawn for glyphs whose face index is unknown
// (texture -1, 512 x 512 pixels).
extern UvRect default_font_face_rect;

struct TextExtent {
    float advance_width = 0;
    float left = 0, bottom = 0, right = 0, top = 0;
    float ink_width = 0, ink_height = 0;
};

// Reads a glyph table through the asset sources and merges it into a slot
// (later files replace earlier glyphs) or, in fallback mode, into every slot
// where a code point is missing. Loading faults are fatal errors.
void load_font_atlas(FontSlot slot, int32_t texture_id, int32_t face_width, int32_t face_height, UvRect face_uv,
                     const char* csv_path = nullptr, bool fallback = false);
// Parses one glyph table into `out`; within one table the first row of a code
// point wins. An empty table and a row cut short are fatal errors.
void parse_font_atlas_csv(GlyphMap& out, std::string_view text, int32_t face_width, int32_t face_height,
                          int32_t face_index);
void set_font_default_advance(FontSlot slot);
void clear_glyph_map(GlyphMap& slot);
// Empties the faces and slots and loads the four faces from the atlas's
// "msdfatlas-*" animations and their tables, as start-up does.
void load_game_fonts(const SpriteAnimationLibrary& atlas, int32_t texture_id);

// True for combining marks and joiners, which draw but never advance.
bool is_zero_width_code_point(uint32_t cp);

TextExtent measure_plain_text(std::string_view text, float size, FontSlot slot);
// The advance width alone of measure_plain_text, without the glyph box.
float plain_text_advance(std::string_view text, float size, FontSlot slot);
// The same, while also moving `pen` on by the same glyph steps, as measuring
// a longer text that this one continues would.
float plain_text_advance(std::string_view text, float size, FontSlot slot, float& pen);
// How draw_plain_text places, sizes and measures its text; the defaults draw
// it at full size from the pen position on the baseline.
struct PlainTextOptions {
    bool centred = false;     // x is the middle of the advance
    bool lowered = false;     // the baseline moves down by 0.35 x size
    Vec2* measure = nullptr;  // set: receives (advance width, ink height) and nothing is drawn
    uint32_t max_chars = 0;   // a text of more code points shrinks to fit that count's size; 0: no limit
    FontSlot slot = font_slot_regular;
};
void draw_plain_text(Vec3 position, double size, Colour colour, std::string_view text, PlainTextOptions options = {});
// Tests only: when set, it sees every text draw_plain_text draws and every
// paragraph draw_rich_text draws (markup included), so a test can tell what a
// screen showed. Null in the game.
extern void (*drawn_text_observer)(std::string_view text);
// draw_plain_text at the pen position and baseline, without centring,
// lowering, measuring or a character limit; returns the advance width
// measure_plain_text gives the text, so a layout can place word after word
// from one pass over the glyphs.
float draw_text_run(Vec3 position, float size, Colour colour, std::string_view text, FontSlot slot);
// A copy of a text drawn behind it, moved by `offset`.
struct TextShadow {
    Vec2 offset;
    Colour colour;
};
// The shadow first, then the text, both with the same options.
void draw_plain_text_shadowed(Vec3 position, double size, Colour colour, std::string_view text, TextShadow shadow,
                              PlainTextOptions options = {});
