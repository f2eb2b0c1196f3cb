// "atlas-cache.png" and "atlas-cache.cmeta": packs with stb_rect_pack every
// picture other generators handed over (the font faces), "white", one
// placeholder animation per line of assets/sprites.txt and one per sprite name
// the content tables use. The placeholder art is a coloured shape per family
// with a dark outline and a short label; animated names move or pulse from
// frame to frame, and panels get flat middles with framed borders so they
// stretch as nine-slices.
#include <stb_easy_font.h>
#include <stb_image_write.h>
#include <stb_rect_pack.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "assetgen.h"
#include "content/game_content.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "render/sprite_atlas.h"

namespace {

struct SpriteListEntry {
    std::string name, family;
    int frames = 1, width = 64, height = 64;
};

struct Rgb {
    uint8_t r, g, b;
};

Rgb family_colour(const std::string& family, const std::string& name) {
    static const std::map<std::string, Rgb> colours = {
        {"unit", {70, 130, 200}},  {"effect", {250, 190, 60}}, {"icon", {230, 200, 80}},
        {"totem", {150, 90, 200}}, {"card", {200, 90, 70}},    {"panel", {96, 78, 60}},
        {"button", {70, 120, 80}}, {"bar", {180, 50, 50}},     {"marker", {90, 220, 200}},
        {"terrain", {80, 140, 60}}, {"upgrade", {220, 140, 60}}, {"trial", {120, 160, 220}},
    };
    auto it = colours.find(family);
    Rgb base = it != colours.end() ? it->second : Rgb{160, 160, 160};
    // Names of one family differ a little in hue so neighbours stay apart.
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ uint8_t(c)) * 16777619u;
    auto shift = [&](uint8_t v, int k) { return uint8_t(std::clamp(int(v) + int((h >> k) % 41) - 20, 0, 255)); };
    return {shift(base.r, 0), shift(base.g, 8), shift(base.b, 16)};
}

std::string short_label(const std::string& name) {
    std::string label;
    bool take = true;
    for (char c : name) {
        if (c == '-' || c == '_' || c == ' ') {
            take = true;
            continue;
        }
        if (take && label.size() < 4) label += char(std::toupper(uint8_t(c)));
        take = false;
    }
    return label.empty() ? "?" : label;
}

struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_ * 4, 0) {}
    void set(int x, int y, Rgb c, uint8_t a = 255) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t* p = &px[(size_t(y) * w + x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = a;
    }
    bool opaque(int x, int y) const {
        return x >= 0 && y >= 0 && x < w && y < h && px[(size_t(y) * w + x) * 4 + 3] != 0;
    }
};

Rgb scaled(Rgb c, float f) {
    auto s = [&](uint8_t v) { return uint8_t(std::clamp(int(float(v) * f), 0, 255)); };
    return {s(c.r), s(c.g), s(c.b)};
}

// Adds a dark ring around everything opaque.
void outline(Canvas& cv) {
    Canvas copy = cv;
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x)
            if (!copy.opaque(x, y) &&
                (copy.opaque(x - 1, y) || copy.opaque(x + 1, y) || copy.opaque(x, y - 1) || copy.opaque(x, y + 1)))
                cv.set(x, y, {24, 18, 14});
}

void draw_label(Canvas& cv, const std::string& text, Rgb colour) {
    static char buffer[20000];
    int quads = stb_easy_font_print(0, 0, const_cast<char*>(text.c_str()), nullptr, buffer, sizeof buffer);
    int tw = stb_easy_font_width(const_cast<char*>(text.c_str()));
    int th = 7;
    int scale = std::max(1, std::min((cv.w - 6) / std::max(tw, 1), (cv.h - 6) / (2 * th)));
    int ox = (cv.w - tw * scale) / 2, oy = (cv.h - th * scale) / 2;
    struct V {
        float x, y, z;
        unsigned char c[4];
    };
    const V* v = reinterpret_cast<const V*>(buffer);
    for (int q = 0; q < quads; ++q) {
        const V* k = v + q * 4;
        int x0 = int(k[0].x), y0 = int(k[0].y), x1 = int(k[2].x), y1 = int(k[2].y);
        for (int y = y0 * scale; y < y1 * scale; ++y)
            for (int x = x0 * scale; x < x1 * scale; ++x) cv.set(ox + x, oy + y, colour);
    }
}

// One frame of a placeholder; `phase` in [0, 1) runs over the animation.
std::vector<uint8_t> paint_frame(const SpriteListEntry& s, int frame) {
    Canvas cv(s.width, s.height);
    Rgb c = family_colour(s.family, s.name);
    const float phase = s.frames > 1 ? float(frame) / float(s.frames) : 0.0f;
    const float wave = std::sin(phase * 6.2831853f);
    const int w = s.width, h = s.height;
    if (s.family == "panel" || s.family == "button" || s.family == "bar") {
        // Flat middle, framed border: nine-slice friendly. A panel stretches
        // as a nine-slice whose border is 5% of its natural size, so its frame
        // (outline included) must lie inside that or the stretch smears it.
        int border = s.family == "panel" ? std::max(2, int(0.05f * float(std::min(w, h))) - 1)
                                         : std::max(2, std::min(w, h) / 10);
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                int d = std::min({x - 1, y - 1, w - 2 - x, h - 2 - y});
                Rgb col = d < border / 2 ? scaled(c, 1.45f) : d < border ? scaled(c, 0.7f) : c;
                cv.set(x, y, col);
            }
        outline(cv);
        return cv.px;
    }
    if (s.family == "effect") {
        // A burst that grows and fades over the frames.
        float cx = w / 2.0f, cy = h / 2.0f;
        float r = (0.35f + 0.6f * phase) * std::min(w, h) / 2.0f;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float dx = (x + 0.5f - cx) / r, dy = (y + 0.5f - cy) / r;
                float d = std::sqrt(dx * dx + dy * dy);
                if (d <= 1.0f) cv.set(x, y, scaled(c, 1.3f - 0.5f * d), uint8_t(255 * (1.0f - 0.6f * phase)));
            }
        return cv.px;
    }
    if (s.family == "terrain") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) cv.set(x, y, ((x / 8 + y / 8) & 1) ? c : scaled(c, 0.85f));
        return cv.px;
    }
    if (s.family == "arrow") {
        // The pieces of a drawn arrow, pointing up: a link bar, a ring, a head.
        const Rgb metal = {200, 205, 215};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float nx = (x + 0.5f - w / 2.0f) / (w / 2.0f), ny = (y + 0.5f - h / 2.0f) / (h / 2.0f);
                bool in = std::abs(nx) <= 0.5f;  // connector
                if (s.name.ends_with("chain")) in = nx * nx + ny * ny <= 1.0f && nx * nx + ny * ny >= 0.3f;
                if (s.name.ends_with("head")) in = std::abs(nx) <= (ny + 1.0f) / 2.0f;
                if (in) cv.set(x, y, metal);
            }
        return cv.px;
    }
    // Units, icons, totems and the rest: a shape per family that bobs, with a label.
    int bob = int(std::lround(wave * std::max(1, h / 16)));
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x) {
            float nx = (x + 0.5f - w / 2.0f) / (w / 2.0f - 2), ny = (y - bob + 0.5f - h / 2.0f) / (h / 2.0f - 2);
            bool in;
            if (s.family == "unit" || s.family == "marker")
                in = nx * nx + ny * ny <= 1.0f;
            else if (s.family == "icon" || s.family == "upgrade")
                in = std::abs(nx) + std::abs(ny) <= 1.0f;
            else if (s.family == "totem")
                in = std::abs(nx) <= 0.6f + 0.4f * ny && std::abs(ny) <= 1.0f;
            else
                in = std::abs(nx) <= 0.9f && std::abs(ny) <= 0.95f;
            if (in) cv.set(x, y, scaled(c, 1.1f - 0.3f * (ny + 1) / 2));
        }
    outline(cv);
    if (w >= 20 && h >= 16) draw_label(cv, short_label(s.name), {255, 250, 235});
    return cv.px;
}

bool read_sprite_list(const AssetGenContext& ctx, std::vector<SpriteListEntry>& out) {
    std::string text;
    std::string path = asset_input_path(ctx, "sprites.txt");
    if (!read_whole_file(path, text)) {
        std::fprintf(stderr, "assetgen: atlas: cannot read %s\n", path.c_str());
        return false;
    }
    int line_number = 0;
    for (const std::string& line : split_string(text, "\n")) {
        ++line_number;
        if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t\r") == std::string::npos) continue;
        char name[256], family[64];
        int frames = 1, w = 64, h = 64;
        int n = std::sscanf(line.c_str(), "%255s %63s %d %d %d", name, family, &frames, &w, &h);
        if (n < 2 || frames < 1 || frames > 64 || w < 1 || h < 1 || w > 512 || h > 512) {
            std::fprintf(stderr, "assetgen: atlas: %s line %d is not \"name family [frames] [w] [h]\"\n",
                         path.c_str(), line_number);
            return false;
        }
        out.push_back(SpriteListEntry{name, family, frames, w, h});
    }
    return true;
}

// Sprite names the content tables draw, with a family each.
void collect_content_sprites(std::vector<SpriteListEntry>& out) {
    init_content_tables();
    auto add = [&](const std::string& name, const char* family, int frames, int w, int h) {
        if (!name.empty()) out.push_back(SpriteListEntry{name, family, frames, w, h});
    };
    for (const UnitDefinition& u : game_content.unit_definitions) {
        if (u.kind == 0) continue;
        add(u.sprite_key, "unit", 4, 48, 48);
        for (int i = 0; i <= u.skin_count && u.skin_count > 0; ++i)
            add(u.sprite_key + std::to_string(i), "unit", 4, 48, 48);
        add(u.base_key, "card", 1, 64, 80);
        for (const std::string* e : {&u.death_effect, &u.projectile_effect, &u.impact_effect})
            add(*e, "effect", 5, 32, 32);
        add(u.beam_effect, "effect", 4, 64, 16);
        add(u.area_attack_effect, "effect", 6, 96, 48);
    }
    for (const ContentDefinition& d : game_content.totem_definitions) add(d.key, "totem", 1, 48, 48);
    for (const ContentDefinition& d : game_content.upgrade_definitions) add(d.key, "upgrade", 1, 40, 40);
    for (const TrialDefinition& t : game_content.trial_definitions) add(t.icon, "trial", 1, 40, 40);
    init_definition_tables();  // leave nothing behind for later generators
}

}  // namespace

std::string encode_png(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
    // One filter for every row instead of a per-row choice: the game decodes
    // the atlas at start-up, and "sub" rows decode about a fifth faster for a
    // few percent more bytes (and encode in half the time).
    stbi_write_force_png_filter = 1;
    std::string png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
        },
        &png, int(width), int(height), 4, rgba.data(), int(width * 4));
    return png;
}

bool gen_atlas(AssetGenContext& ctx) {
    std::vector<SpriteListEntry> entries;
    if (!read_sprite_list(ctx, entries)) return false;
    collect_content_sprites(entries);

    std::vector<AtlasPicture> pictures = std::move(ctx.atlas_pictures);
    ctx.atlas_pictures.clear();
    std::set<std::string> names;
    for (const AtlasPicture& p : pictures) names.insert(p.name);
    AtlasPicture white;
    white.name = "white";
    white.width = white.height = 4;
    white.frames.assign(1, std::vector<uint8_t>(4 * 4 * 4, 255));
    if (names.insert("white").second) pictures.push_back(std::move(white));
    // The sprite list comes first, so its line wins over a content name.
    for (const SpriteListEntry& s : entries) {
        if (!names.insert(s.name).second) continue;
        AtlasPicture p;
        p.name = s.name;
        p.width = uint32_t(s.width);
        p.height = uint32_t(s.height);
        p.frame_ms = s.family == "effect" ? 60 : 120;
        for (int f = 0; f < s.frames; ++f) p.frames.push_back(paint_frame(s, f));
        pictures.push_back(std::move(p));
    }

    // One rectangle per frame, two pixels of gutter against bleeding.
    std::vector<stbrp_rect> rects;
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t f = 0; f < pictures[i].frames.size(); ++f) {
            stbrp_rect r{};
            r.id = int(rects.size());
            r.w = stbrp_coord(pictures[i].width + 2);
            r.h = stbrp_coord(pictures[i].height + 2);
            rects.push_back(r);
        }
    int aw = 512, ah = 512;
    for (;;) {
        stbrp_context context;
        std::vector<stbrp_node> nodes(static_cast<size_t>(aw));
        stbrp_init_target(&context, aw, ah, nodes.data(), int(nodes.size()));
        if (stbrp_pack_rects(&context, rects.data(), int(rects.size()))) break;
        if (aw >= 8192 && ah >= 8192) {
            std::fprintf(stderr, "assetgen: atlas: the pictures do not fit 8192 x 8192\n");
            return false;
        }
        if (ah < aw) ah *= 2;
        else aw *= 2;
    }
    // The packer grows the atlas in powers of two; the empty rows below the
    // lowest picture would only cost the game's start-up time to decode,
    // clear and upload.
    int used_height = 1;
    for (const stbrp_rect& r : rects) used_height = std::max(used_height, int(r.y + r.h));
    ah = std::min(ah, used_height);

    std::vector<uint8_t> image(size_t(aw) * ah * 4, 0);
    SpriteAnimationLibrary library;
    size_t k = 0;
    for (const AtlasPicture& p : pictures) {
        SpriteAnimation anim;
        anim.width = p.width;
        anim.height = p.height;
        anim.loop_length = uint32_t(p.frames.size()) * p.frame_ms;
        for (const std::vector<uint8_t>& frame : p.frames) {
            const stbrp_rect& r = rects[k++];
            int x0 = r.x + 1, y0 = r.y + 1;
            for (uint32_t y = 0; y < p.height; ++y)
                std::copy_n(&frame[size_t(y) * p.width * 4], p.width * 4, &image[(size_t(y0 + y) * aw + x0) * 4]);
            SpriteFrame sf;
            sf.uv = UvRect{float(x0) / aw, float(y0) / ah, float(p.width) / aw, float(p.height) / ah};
            sf.duration = p.frame_ms;
            sf.width = p.width;
            sf.height = p.height;
            anim.frames.push_back(sf);
        }
        library[p.name] = std::move(anim);
    }

    std::string png = encode_png(uint32_t(aw), uint32_t(ah), image);
    if (png.empty()) {
        std::fprintf(stderr, "assetgen: atlas: PNG encoding failed\n");
        return false;
    }
    return add_file(ctx, "atlas-cache.png", std::move(png)) &&
           add_file(ctx, "atlas-cache.cmeta", format_atlas_cache_meta(uint32_t(aw), uint32_t(ah), library));
}
