// "atlas-cache.png" and "atlas-cache.cmeta": packs with stb_rect_pack every
// picture other generators handed over (the font faces), "white", one
// animation per line of assets/sprites.txt and one per sprite name the content
// tables use. Units, bosses, effects, icons, totems, upgrades and cards are
// drawn by sprite_art.h from their names; panels, buttons and bars here get
// flat middles with framed borders so they stretch as nine-slices.
#include <stb_image_write.h>
#include <stb_rect_pack.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

#include "art_canvas.h"
#include "assetgen.h"
#include "battle/presentation/battle_sprites.h"
#include "content/game_content.h"
#include "platform/files/files.h"
#include "platform/strings.h"
#include "render/sprite_atlas.h"
#include "sprite_art.h"

namespace {

struct SpriteListEntry {
    std::string name, family;
    int frames = 1, width = 64, height = 64;
};

Rgb family_colour(const std::string& family, const std::string& name) {
    static const std::map<std::string, Rgb> colours = {
        {"panel", {96, 78, 60}}, {"button", {70, 120, 80}}, {"bar", {180, 50, 50}}, {"terrain", {80, 140, 60}},
    };
    auto it = colours.find(family);
    Rgb base = it != colours.end() ? it->second : Rgb{160, 160, 160};
    // Names of one family differ a little in hue so neighbours stay apart.
    uint32_t h = name_hash(name);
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

// The label centred, at the largest whole scale that fits.
void draw_label(ArtCanvas& cv, const std::string& text, Rgb colour) {
    int tw = text_width(text), th = 7;
    int scale = std::max(1, std::min((cv.w - 6) / std::max(tw, 1), (cv.h - 6) / (2 * th)));
    draw_text(cv, (cv.w - tw * scale) / 2, (cv.h - th * scale) / 2, text, colour, scale);
}

// One frame of a placeholder; `phase` in [0, 1) runs over the animation.
std::vector<uint8_t> paint_frame(const SpriteListEntry& s, int frame) {
    static const std::set<std::string> drawn_art = {"unit", "boss", "effect", "icon", "upgrade", "totem",
                                                    "trial", "card", "marker"};
    if (drawn_art.count(s.family)) return paint_sprite(SpriteRequest{s.name, s.family, s.frames, s.width, s.height}, frame);
    ArtCanvas cv(s.width, s.height);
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
                cv.over(x, y, col, 1);
            }
        outline(cv);
        return cv.rgba8();
    }
    if (s.family == "frame") {
        // A hollow square with a dark rim: the icon it is drawn over shows through.
        const int border = std::max(3, std::min(w, h) / 10);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int d = std::min({x, y, w - 1 - x, h - 1 - y});
                if (d < border) cv.over(x, y, d == 0 || d == border - 1 ? scaled(c, 0.5f) : scaled(c, 1.3f), 1);
            }
        return cv.rgba8();
    }
    if (s.family == "hpbar") {
        // A health bar: a dark trough, or a filled bar in the side's colour.
        const bool empty = s.name.ends_with("empty");
        const Rgb fill = s.name.find("enemy") != std::string::npos ? Rgb{214, 48, 40} : Rgb{72, 200, 64};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                Rgb col = empty ? Rgb{34, 28, 26} : (y < h / 2 ? scaled(fill, 1.2f) : fill);
                if (edge) col = {16, 12, 10};
                cv.over(x, y, col, 1);
            }
        return cv.rgba8();
    }
    if (s.family == "ring") {
        // A white ground ring seen at a slant: the drawing tints it.
        Place pl = canvas_place(cv);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float nx = (x + 0.5f - w / 2.0f) / (w / 2.0f), ny = (y + 0.5f - h / 2.0f) / (h / 2.0f);
                float d = std::sqrt(nx * nx + ny * ny);
                float a = std::clamp(1 - std::abs(d - 0.85f) / 0.13f, 0.0f, 1.0f);
                if (a > 0) cv.over(x, y, {255, 255, 255}, a);
            }
        (void)pl;
        return cv.rgba8();
    }
    if (s.family == "banner") {
        // A ribbon with the result in large letters that swings in: each frame
        // grows the ribbon and its letters a step.
        const bool won = s.name.find("victory") != std::string::npos;
        const Rgb cloth = won ? Rgb{196, 150, 40} : Rgb{120, 28, 30};
        const float grow = 0.7f + 0.3f * (s.frames > 1 ? float(frame) / float(s.frames - 1) : 1.0f);
        const int bw = int(float(w - 4) * grow), bh = int(float(h - 4) * grow);
        const int x0 = (w - bw) / 2, y0 = (h - bh) / 2;
        for (int y = y0; y < y0 + bh; ++y)
            for (int x = x0; x < x0 + bw; ++x) {
                int d = std::min({x - x0, y - y0, x0 + bw - 1 - x, y0 + bh - 1 - y});
                cv.over(x, y, d < 3 ? scaled(cloth, 0.55f) : d < 5 ? scaled(cloth, 1.35f) : cloth, 1);
            }
        const std::string text = won ? "VICTORY" : "DEFEAT";
        const int scale = std::max(1, std::min((bw - 10) / std::max(text_width(text), 1), (bh - 8) / 7));
        const int tx = (w - text_width(text) * scale) / 2, ty = (h - 7 * scale) / 2;
        draw_text(cv, tx + scale, ty + scale, text, {20, 10, 6}, scale);
        draw_text(cv, tx, ty, text, {255, 244, 220}, scale);
        return cv.rgba8();
    }
    if (s.family == "camp") {
        // The base camp's layers at a quarter of the camp's 960 x 540 pixels
        // (y up): the ground with the walkable field trodden lighter, cliffs
        // round the edges, and the ledge along the top with its shadow.
        static const std::vector<V2> field = {
            {353, 151}, {336, 247}, {331, 259}, {283, 316}, {285, 330}, {315, 318}, {326, 330}, {295, 368},
            {348, 520}, {492, 519}, {525, 495}, {540, 514}, {554, 505}, {724, 505}, {724, 135}, {554, 135},
            {545, 130}, {528, 130}, {513, 104}, {428, 108}, {484, 166}, {429, 208}};
        auto in_field = [](float x, float y) {
            bool inside = false;
            for (size_t i = 0, j = field.size() - 1; i < field.size(); j = i++)
                if ((field[i].y > y) != (field[j].y > y) &&
                    x < (field[j].x - field[i].x) * (y - field[i].y) / (field[j].y - field[i].y) + field[i].x)
                    inside = !inside;
            return inside;
        };
        const float sx = 960.0f / float(w), sy = 540.0f / float(h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float cx = (float(x) + 0.5f) * sx, cy = 540.0f - (float(y) + 0.5f) * sy;
                const uint32_t grain = name_hash(std::to_string(x * 977 + y * 131)) % 17;
                if (s.name == "base-bottom") {
                    const Rgb ground = in_field(cx, cy) ? Rgb{150, 124, 84} : Rgb{92, 110, 62};
                    cv.over(x, y, scaled(ground, 0.92f + 0.01f * float(grain)), 1);
                } else if (s.name == "base-background") {
                    if (cx > 744 || cy < 92) cv.over(x, y, scaled({104, 96, 90}, 0.85f + 0.015f * float(grain)), 1);
                } else if (s.name == "base-overhang") {
                    if (cy > 524) cv.over(x, y, scaled({120, 104, 88}, 0.9f + 0.01f * float(grain)), 1);
                } else if (cy > 500 && cy <= 524) {
                    cv.over(x, y, {0, 0, 0}, 0.35f * (cy - 500) / 24);
                }
            }
        return cv.rgba8();
    }
    if (s.family == "building" || s.family == "temple") {
        // A building seen from the front: walls, a roof and a door in the
        // middle of the wall; a training building lights its windows.
        const bool temple = s.family == "temple";
        const bool lit = s.name.ends_with("-active");
        const Rgb wall = temple ? Rgb{214, 206, 190} : scaled(family_colour("panel", s.name), 1.1f);
        const Rgb roof = temple ? Rgb{150, 60, 56} : scaled(family_colour("bar", s.name), 0.8f);
        auto box = [&](float x0, float y0, float x1, float y1, Rgb col) {
            // Rectangles given with y up from the sprite's lower edge.
            for (int y = std::max(0, int(float(h) - y1)); y < std::min(h, int(float(h) - y0)); ++y)
                for (int x = std::max(0, int(x0)); x < std::min(w, int(x1)); ++x) cv.over(x, y, col, 1);
        };
        const float W = float(w), H = float(h);
        box(0.15f * W, 0.1f * H, 0.85f * W, 0.62f * H, wall);
        if (temple) {
            box(0.05f * W, 0.02f * H, 0.95f * W, 0.12f * H, scaled(wall, 0.8f));
            for (float px : {0.22f, 0.42f, 0.58f, 0.78f}) box(px * W - 3, 0.12f * H, px * W + 3, 0.62f * H, scaled(wall, 0.75f));
        }
        Place pl{{0, 0}, 1, 0};
        fill_polygon(cv, pl, {{0.05f * W, 0.38f * H}, {0.95f * W, 0.38f * H}, {0.5f * W, 0.04f * H}}, roof);
        box(0.43f * W, 0.1f * H, 0.57f * W, 0.45f * H, {60, 40, 28});
        if (!temple)
            for (float px : {0.25f, 0.68f})
                box(px * W, 0.35f * H, px * W + 0.07f * W, 0.48f * H, lit ? Rgb{255, 214, 96} : Rgb{40, 34, 30});
        outline(cv);
        return cv.rgba8();
    }
    if (s.family == "rocks") {
        // A few grey stones, differing by the name's hash.
        Place pl = canvas_place(cv);
        uint32_t hash = name_hash(s.name);
        for (int i = 0; i < 3; ++i) {
            float cx = -0.6f + 0.6f * float(i) + float((hash >> (4 * i)) % 5) * 0.05f;
            float r = 0.25f + float((hash >> (8 + 3 * i)) % 4) * 0.06f;
            fill_ellipse(cv, pl, {cx, 0.1f}, r * 1.2f, r, 0, scaled({128, 124, 118}, 0.8f + 0.1f * float(i)));
        }
        outline(cv);
        return cv.rgba8();
    }
    if (s.family == "terrain") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) cv.over(x, y, ((x / 8 + y / 8) & 1) ? c : scaled(c, 0.85f), 1);
        return cv.rgba8();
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
                if (in) cv.over(x, y, metal, 1);
            }
        return cv.rgba8();
    }
    if (s.family == "orb") {
        // The mission's power orb: a dark glass sphere in a stone ring
        // ("-empty"), or the same sphere full of glowing blue power ("-full"),
        // drawn over the empty one and cut off at the power's level.
        const bool full = s.name.ends_with("-full");
        const Rgb ring = {92, 84, 78}, glass = {26, 30, 44};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float nx = (x + 0.5f - w / 2.0f) / (w / 2.0f), ny = (y + 0.5f - h / 2.0f) / (h / 2.0f);
                float d = std::sqrt(nx * nx + ny * ny);
                if (d > 1.0f) continue;
                if (d > 0.86f) {
                    cv.over(x, y, d > 0.97f ? Rgb{20, 16, 14} : scaled(ring, 1.2f - 0.4f * (d - 0.86f) / 0.11f), 1);
                    continue;
                }
                // Lit from the upper left; ny grows downward.
                float light = std::clamp(1.0f - 0.55f * std::sqrt((nx + 0.35f) * (nx + 0.35f) + (ny + 0.35f) * (ny + 0.35f)), 0.3f, 1.0f);
                Rgb col = full ? mixed({40, 90, 230}, {150, 220, 255}, light) : scaled(glass, 0.7f + 0.6f * light);
                if ((nx + 0.32f) * (nx + 0.32f) + (ny + 0.4f) * (ny + 0.4f) < 0.02f) col = {235, 240, 255};
                cv.over(x, y, col, 1);
            }
        return cv.rgba8();
    }
    // Any other family: a framed plate that bobs, with a label.
    int bob = int(std::lround(wave * std::max(1, h / 16)));
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x) {
            float nx = (x + 0.5f - w / 2.0f) / (w / 2.0f - 2), ny = (y - bob + 0.5f - h / 2.0f) / (h / 2.0f - 2);
            if (std::abs(nx) <= 0.9f && std::abs(ny) <= 0.95f) cv.over(x, y, scaled(c, 1.1f - 0.3f * (ny + 1) / 2), 1);
        }
    outline(cv);
    if (w >= 20 && h >= 16) draw_label(cv, short_label(s.name), {255, 250, 235});
    return cv.rgba8();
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

// The art, size and frames of a name the battle looks up, chosen by its prefix.
SpriteRequest battle_sprite_request(const std::string& name) {
    auto starts = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    if (starts("unit-circle")) return {name, "ring", 1, 80, 40};
    if (starts("unit-") || starts("boss-")) {
        SpriteRequest r = unit_sprite_request(name);
        std::string pose;
        strip_pose(name, &pose);
        // A hit is a short flinch and an idle sway has three steps (a fourth
        // would repeat the first); the other poses move through four frames.
        r.frames = pose == "hit" ? 2 : pose == "idle" ? 3 : 4;
        return r;
    }
    if (starts("vfx-")) {
        SpriteRequest r = effect_sprite_request(name);
        // A streak is one stroke that its effect stretches and turns.
        if (name.find("streak") != std::string::npos) r.frames = 1;
        return r;
    }
    if (starts("hp-bar-")) return {name, "hpbar", 1, 40, 6};
    if (starts("banner-")) return {name, "banner", 6, 192, 64};
    if (starts("rocks")) return {name, "rocks", 1, 32, 20};
    if (starts("base-")) return {name, "camp", 1, 240, 135};
    if (starts("spell-frame-")) return {name, "frame", 1, 48, 48};
    if (starts("building-")) return {name, "building", 1, 160, 150};
    if (starts("temple-")) return {name, "temple", 1, 96, 96};
    if (name == "chest-open") return {name, "icon", 4, 40, 32};  // the lid swings up over four frames
    if (starts("chest-")) return {name, "icon", 1, 40, 32};
    if (starts("drop-")) return {name, "icon", 1, 20, 20};
    if (name == "wip") return {name, "card", 1, 64, 80};
    if (name.ends_with("-avatar")) return {name, "totem", 1, 48, 48};
    return {name, "icon", 1, 32, 32};
}

// Sprite names the content tables draw, with a family each and the size and
// frames their art wants. The content tables must be built.
void collect_content_sprites(std::vector<SpriteListEntry>& out) {
    auto add = [&](const SpriteRequest& r) {
        if (!r.name.empty()) out.push_back(SpriteListEntry{r.name, r.family, r.frames, r.width, r.height});
    };
    auto add_effect = [&](const std::string& name) {
        if (!name.empty()) add(effect_sprite_request(name));
    };
    for (const UnitDefinition& u : game_content.unit_definitions) {
        if (u.kind == unit_kind_none) continue;
        if (!u.sprite_key.empty()) add(unit_sprite_request(u.sprite_key));
        // The draw appends a skin number 0 .. skin count - 1 to these keys.
        for (int i = 0; i < u.skin_count; ++i) add(unit_sprite_request(u.sprite_key + std::to_string(i)));
        add(SpriteRequest{u.base_key, "card", 1, 64, 80});
        for (const std::string* e : {&u.death_effect, &u.projectile_effect, &u.impact_effect, &u.beam_effect})
            add_effect(*e);
        if (!u.area_attack_effect.empty()) {
            // Drawn scaled by area size / this native size, so it is made at that size.
            SpriteRequest r = effect_sprite_request(u.area_attack_effect);
            if (u.area_effect_size[0] > 0 && u.area_effect_size[1] > 0)
                r.width = int(u.area_effect_size[0]), r.height = int(u.area_effect_size[1]);
            add(r);
        }
    }
    for (const SpellDefinition& spell : game_content.spell_definitions) add_effect(spell.placement_effect);
    for (const ContentDefinition& d : game_content.totem_definitions) add(SpriteRequest{d.key, "totem", 1, 48, 48});
    for (const ContentDefinition& d : game_content.upgrade_definitions) add(SpriteRequest{d.key, "upgrade", 1, 40, 40});
    for (const TrialDefinition& t : game_content.trial_definitions) add(SpriteRequest{t.icon, "trial", 1, 40, 40});
    for (const std::string& name : battle_sprite_names()) add(battle_sprite_request(name));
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
    // The art reads the unit, upgrade and totem tables while it paints; they
    // are reset on every way out, leaving nothing behind for later generators.
    init_content_tables();
    struct ResetTables {
        ~ResetTables() { init_definition_tables(); }
    } reset_tables;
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
    std::map<std::string, std::string> family_of;
    std::vector<const SpriteListEntry*> to_paint;
    for (const SpriteListEntry& s : entries)
        if (names.insert(s.name).second) {
            family_of[s.name] = s.family;
            to_paint.push_back(&s);
        }
    // Painting is most of the generator's time; each picture depends only on
    // its own entry, so a few threads paint them into their fixed places and
    // the result is the same as in one.
    std::vector<AtlasPicture> painted(to_paint.size());
    std::atomic<size_t> next{0};
    auto paint_some = [&] {
        for (size_t i; (i = next++) < to_paint.size();) {
            const SpriteListEntry& s = *to_paint[i];
            AtlasPicture& p = painted[i];
            p.name = s.name;
            p.width = uint32_t(s.width);
            p.height = uint32_t(s.height);
            p.frame_ms = s.family == "effect" ? 80 : s.family == "unit" || s.family == "boss" ? 150 : 120;
            for (int f = 0; f < s.frames; ++f) p.frames.push_back(paint_frame(s, f));
        }
    };
    std::vector<std::thread> painters;
    for (unsigned t = 1; t < std::clamp(std::thread::hardware_concurrency(), 1u, 4u); ++t) painters.emplace_back(paint_some);
    paint_some();
    for (std::thread& t : painters) t.join();
    for (AtlasPicture& p : painted) pictures.push_back(std::move(p));
    if (!write_contact_sheets(ctx.contact_sheet_dir, pictures, family_of)) return false;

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
        anim.width = p.width * p.logical_scale;
        anim.height = p.height * p.logical_scale;
        anim.loop_length = uint32_t(p.frames.size()) * p.frame_ms;
        for (const std::vector<uint8_t>& frame : p.frames) {
            const stbrp_rect& r = rects[k++];
            int x0 = r.x + 1, y0 = r.y + 1;
            for (uint32_t y = 0; y < p.height; ++y)
                std::copy_n(&frame[size_t(y) * p.width * 4], p.width * 4, &image[(size_t(y0 + y) * aw + x0) * 4]);
            SpriteFrame sf;
            sf.uv = UvRect{float(x0) / aw, float(y0) / ah, float(p.width) / aw, float(p.height) / ah};
            sf.duration = p.frame_ms;
            sf.width = p.width * p.logical_scale;
            sf.height = p.height * p.logical_scale;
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
