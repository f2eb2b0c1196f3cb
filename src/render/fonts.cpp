#include "render/fonts.h"

#include <algorithm>
#include <cstdlib>

#include "platform/asset_pak.h"
#include "platform/fatal_error.h"
#include "platform/strings.h"
#include "render/sprite_batch.h"

std::vector<FontFace> font_faces;
std::array<GlyphMap, font_slot_count> font_slots;
std::array<double, font_slot_count> font_default_advance = {0.25, 0.25, 0.25};
UvRect default_font_face_rect = {0, 0, 1, 1};

namespace {

// A number outside the named slots means the regular one.
size_t slot_index(FontSlot slot) { return size_t(slot >= 0 && slot < font_slot_count ? slot : font_slot_regular); }
const GlyphMap& slot_map(FontSlot slot) { return font_slots[slot_index(slot)]; }
double slot_default_advance(FontSlot slot) { return font_default_advance[slot_index(slot)]; }

// The next comma-separated field of a row, or false when the row has ended.
bool next_field(std::string_view row, size_t& pos, std::string& field) {
    if (pos > row.size()) return false;
    size_t comma = row.find(',', pos);
    if (comma == std::string_view::npos) comma = row.size();
    field.assign(row.substr(pos, comma - pos));
    pos = comma + 1;
    return true;
}

// One code point by the measuring rules (tab, line feed and carriage return
// read as a space): its glyph, null when the slot has none, and whether it
// keeps the pen still. Without a glyph the caller moves its pen by the
// default advance, unless the code point is zero-width.
struct GlyphStep {
    const Glyph* glyph;
    bool zero;
};

inline GlyphStep glyph_step(const GlyphMap& glyphs, uint32_t cp) {
    if (cp == 9 || cp == 10 || cp == 13) cp = 32;
    return {glyphs.lookup(int32_t(cp)), is_zero_width_code_point(cp)};
}

// Calls visit(step, carriage return) for every code point of `text`. ASCII,
// nearly all text, runs in an inner loop with no call in it, so the running
// sums of the caller stay in registers instead of going through memory on
// every glyph.
template <typename Visit>
inline void for_each_glyph(const GlyphMap& glyphs, std::string_view text, Visit&& visit) {
    const size_t n = text.size();
    size_t pos = 0;
    while (pos < n) {
        while (pos < n && static_cast<unsigned char>(text[pos]) < 0x80) {
            const uint32_t cp = static_cast<unsigned char>(text[pos++]);
            visit(glyph_step(glyphs, cp), cp == 13);
        }
        if (pos >= n) break;
        visit(glyph_step(glyphs, utf8_next_code_point(text, pos)), false);
    }
}

}  // namespace

bool is_zero_width_code_point(uint32_t cp) {
    if (cp < 0x300) return false;  // the common case first
    return (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
           cp == 0x200C || cp == 0x200D || (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           (cp >= 0xFE20 && cp <= 0xFE2F);
}

void clear_glyph_map(GlyphMap& slot) { slot.clear(); }

void parse_font_atlas_csv(GlyphMap& out, std::string_view text, int32_t face_width, int32_t face_height,
                          int32_t face_index) {
    if (text.empty()) fatal_error(0, "NM1J23H21");
    const double W = face_width == 0 ? 1.0 : double(face_width);
    const double H = face_height == 0 ? 1.0 : double(face_height);
    size_t pos = 0;
    bool header = true;
    bool has_font_index = false;
    std::string field;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view row = text.substr(pos, end - pos);
        pos = end + 1;
        if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
        if (header) {
            size_t commas = 0;
            for (char c : row) commas += c == ',';
            has_font_index = commas >= 10;
            header = false;
            continue;
        }
        if (row.empty()) continue;
        Glyph g;
        g.face_index = face_index;
        size_t at = 0;
        if (has_font_index) {
            if (!next_field(row, at, field)) fatal_error(0, "JNK816751");
            g.font_index = int32_t(std::strtol(field.c_str(), nullptr, 10));
        }
        if (!next_field(row, at, field)) fatal_error(0, "JNK816751");
        g.code_point = int32_t(std::strtol(field.c_str(), nullptr, 10));
        if (!next_field(row, at, field)) fatal_error(0, "JNK816752");
        g.advance = float(std::strtod(field.c_str(), nullptr));
        double v[8];
        for (int i = 0; i < 8; ++i) {
            if (!next_field(row, at, field)) fatal_error(0, i < 4 ? "JNK816753" : "JNK816754");
            v[i] = std::strtod(field.c_str(), nullptr);
        }
        g.plane_left = float(v[0]);
        g.plane_bottom = float(v[1]);
        g.plane_right = float(v[2]);
        g.plane_top = float(v[3]);
        g.left_u = float((v[4] + 2) / W);
        g.right_u = float((v[6] - 2) / W);
        g.top_v = float(1 - (v[7] - 2) / H);
        g.bottom_v = float(1 - (v[5] + 2) / H);
        out.emplace(g.code_point, g);  // the first row of a code point wins
    }
}

void set_font_default_advance(FontSlot slot) {
    const size_t index = slot_index(slot);
    auto it = font_slots[index].find('l');
    if (it != font_slots[index].end()) font_default_advance[index] = it->second.advance;
}

void load_font_atlas(FontSlot slot, int32_t texture_id, int32_t face_width, int32_t face_height, UvRect face_uv,
                     const char* csv_path, bool fallback) {
    std::string text;
    if (!read_asset_text(text, csv_path ? csv_path : "msdfatlas.csv")) {
        fatal_error(0, "Error 6354HH1 loading font data.");
    }
    font_faces.push_back(FontFace{texture_id, face_width, face_height, face_uv});
    GlyphMap glyphs;
    parse_font_atlas_csv(glyphs, text, face_width, face_height, int32_t(font_faces.size() - 1));
    if (glyphs.empty()) fatal_error(0, "Error 6354HH2 loading font data.");
    if (!fallback) {
        for (const auto& [cp, g] : glyphs) font_slots[slot_index(slot)][cp] = g;
        set_font_default_advance(slot);
        return;
    }
    for (int32_t s = 0; s < font_slot_count; ++s) {
        for (const auto& [cp, g] : glyphs) font_slots[size_t(s)].emplace(cp, g);  // never replaces
        set_font_default_advance(FontSlot(s));
    }
}

void load_game_fonts(const SpriteAnimationLibrary& atlas, int32_t texture_id) {
    font_faces.clear();
    for (size_t s = 0; s < font_slots.size(); ++s) {
        clear_glyph_map(font_slots[s]);
        font_default_advance[s] = 0.25;
    }
    struct FaceLoad {
        const char* face;
        FontSlot slot;  // not read for the fallback, which fills gaps in every slot
        bool fallback;
    };
    static const FaceLoad faces[] = {{"regular", font_slot_regular, false},
                                     {"bold", font_slot_bold, false},
                                     {"italic", font_slot_italic, false},
                                     {"fallback", font_slot_regular, true}};
    default_font_face_rect = UvRect{0, 0, 1, 1};
    for (const FaceLoad& face : faces) {
        std::string name = std::string("msdfatlas-") + face.face;
        auto it = atlas.find(name);
        UvRect uv{0, 0, 1, 1};
        int32_t w = 0, h = 0;
        if (it != atlas.end()) {
            if (!it->second.frames.empty()) uv = it->second.frames[0].uv;
            w = int32_t(it->second.width);
            h = int32_t(it->second.height);
        }
        if (&face == &faces[0]) default_font_face_rect = uv;
        std::string csv = name + ".csv";
        load_font_atlas(face.slot, texture_id, w, h, uv, csv.c_str(), face.fallback);
    }
}

TextExtent measure_plain_text(std::string_view text, float size, FontSlot slot) {
    const GlyphMap& glyphs = slot_map(slot);
    const float fallback_advance = float(double(size) * slot_default_advance(slot));
    float pen = 0;
    bool found = false;
    float left = 0, bottom = 0, right = 0, top = 0;
    for_each_glyph(glyphs, text, [&](GlyphStep step, bool) {
        if (!step.glyph) {
            if (!step.zero) pen += fallback_advance;
            return;
        }
        const Glyph& g = *step.glyph;
        float l = pen + g.plane_left * size, b = g.plane_bottom * size;
        float r = pen + g.plane_right * size, t = g.plane_top * size;
        if (!found) {
            left = l, bottom = b, right = r, top = t;
            found = true;
        } else {
            left = std::min(left, l);
            bottom = std::min(bottom, b);
            right = std::max(right, r);
            top = std::max(top, t);
        }
        if (!step.zero) pen += g.advance * size;
    });
    TextExtent e;
    e.advance_width = pen;
    if (found) {
        e.left = left, e.bottom = bottom, e.right = right, e.top = top;
        e.ink_width = right - left;
        e.ink_height = top - bottom;
    } else {
        e.top = size;
        e.ink_height = size;
    }
    return e;
}

namespace {

// Draws the glyphs of `text` with the pen starting at `pen` on `baseline`,
// under the text flags and each glyph's face texture, and returns the
// advance width measure_plain_text gives the text (carriage returns, skipped
// here, count as spaces there).
float draw_glyphs(float pen, float baseline, float z, double size, Colour colour, std::string_view text,
                  FontSlot slot) {
    const GlyphMap& glyphs = slot_map(slot);
    const float fsize = float(size);
    const float fallback_advance = float(size * slot_default_advance(slot));
    float advance = 0;  // the measuring pen, from 0

    save_draw_flags();
    draw_flags |= draw_flag_text;
    // Copied only when a glyph's face changes the bound ids: the usual face is
    // the atlas, already bound, and the copy would cost an allocation per word.
    std::vector<uint32_t> saved_textures;
    bool textures_saved = false;
    // The face of the last glyph and its texture rectangle: runs of glyphs
    // share a face, so it is looked up and bound once per run.
    int32_t face_index = -1;
    bool face_known = false;
    UvRect face_uv{};
    // Glyph quads are closed once per run of one face: under one draw state
    // that makes the commands a close after every glyph would.
    bool unclosed = false;
    // A plain loop rather than for_each_glyph: with the batch call in it the
    // pens live in memory anyway, and one call site keeps the body inline.
    size_t pos = 0;
    while (pos < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[pos]);
        uint32_t cp = lead;
        if (lead < 0x80)
            ++pos;
        else
            cp = utf8_next_code_point(text, pos);
        const GlyphStep step = glyph_step(glyphs, cp);
        // Drawing skips a carriage return; measuring reads it as a space.
        if (cp == 13) {
            advance += step.glyph ? step.glyph->advance * fsize : fallback_advance;
            continue;
        }
        if (!step.glyph) {
            if (!step.zero) {
                pen += fallback_advance;
                advance += fallback_advance;
            }
            continue;
        }
        const Glyph& g = *step.glyph;
        if (!face_known || g.face_index != face_index) {
            face_index = g.face_index;
            face_known = true;
            const bool known_face = g.face_index >= 0 && size_t(g.face_index) < font_faces.size();
            const FontFace face =
                known_face ? font_faces[size_t(g.face_index)] : FontFace{-1, 512, 512, default_font_face_rect};
            face_uv = face.uv;
            if (known_face && face.texture_id >= 0) {
                const uint32_t id = uint32_t(face.texture_id);
                const bool already = bound_textures.size() == 3 && bound_textures[0] == id &&
                                     bound_textures[1] == id && bound_textures[2] == id;
                if (!already) {
                    if (unclosed) close_draw_command();  // the glyphs so far keep their textures
                    unclosed = false;
                    if (!textures_saved) saved_textures = bound_textures;
                    textures_saved = true;
                    bound_textures.assign(3, id);
                }
            }
        }
        // The 2.0 shift lands on the same texel under the batch pipelines'
        // wrapping sampler.
        UvRect uv{face_uv.u + 2.0f + g.left_u * face_uv.w, face_uv.v + 2.0f + g.top_v * face_uv.h,
                  (g.right_u - g.left_u) * face_uv.w, (g.bottom_v - g.top_v) * face_uv.h};
        if (current_batch) {
            Vec2 half{(g.plane_right - g.plane_left) * fsize / 2, (g.plane_top - g.plane_bottom) * fsize / 2};
            Vec3 centre{pen + g.plane_left * fsize + half.x, baseline + g.plane_bottom * fsize + half.y, z};
            emit_quad_unclosed(centre, half, colour, uv);
            unclosed = true;
        }
        if (!step.zero) {
            pen += g.advance * fsize;
            advance += g.advance * fsize;
        }
    }
    if (unclosed) close_draw_command();
    if (textures_saved) bound_textures = std::move(saved_textures);
    restore_draw_flags();
    return advance;
}

}  // namespace

float plain_text_advance(std::string_view text, float size, FontSlot slot) {
    const GlyphMap& glyphs = slot_map(slot);
    const float fallback_advance = float(double(size) * slot_default_advance(slot));
    float pen = 0;
    for_each_glyph(glyphs, text, [&](GlyphStep step, bool) {
        if (!step.zero) pen += step.glyph ? step.glyph->advance * size : fallback_advance;
    });
    return pen;
}

float plain_text_advance(std::string_view text, float size, FontSlot slot, float& pen) {
    const GlyphMap& glyphs = slot_map(slot);
    const float fallback_advance = float(double(size) * slot_default_advance(slot));
    float own = 0, continued = pen;
    for_each_glyph(glyphs, text, [&](GlyphStep step, bool) {
        if (step.zero) return;
        const float step_advance = step.glyph ? step.glyph->advance * size : fallback_advance;
        own += step_advance;
        continued += step_advance;
    });
    pen = continued;
    return own;
}

void (*drawn_text_observer)(std::string_view text) = nullptr;

void draw_plain_text(Vec3 position, double size, Colour colour, std::string_view text, PlainTextOptions options) {
    const FontSlot slot = options.slot;
    if (options.max_chars > 0) {
        size_t n = utf8_length(text);
        if (n > options.max_chars) size = size * double(options.max_chars) / double(n);
    }
    if (options.measure) {
        TextExtent e = measure_plain_text(text, float(size), slot);
        *options.measure = Vec2{e.advance_width, e.ink_height};
        return;
    }
    if (drawn_text_observer) drawn_text_observer(text);
    float pen = position.x;
    if (options.centred && !text.empty()) pen -= plain_text_advance(text, float(size), slot) / 2;
    const float baseline = options.lowered ? float(double(position.y) - 0.35 * size) : position.y;
    draw_glyphs(pen, baseline, position.z, size, colour, text, slot);
}

float draw_text_run(Vec3 position, float size, Colour colour, std::string_view text, FontSlot slot) {
    return draw_glyphs(position.x, position.y, position.z, size, colour, text, slot);
}

void draw_plain_text_shadowed(Vec3 position, double size, Colour colour, std::string_view text, TextShadow shadow,
                              PlainTextOptions options) {
    draw_plain_text(Vec3{position.x + shadow.offset.x, position.y + shadow.offset.y, position.z}, size, shadow.colour,
                    text, options);
    draw_plain_text(position, size, colour, text, options);
}
