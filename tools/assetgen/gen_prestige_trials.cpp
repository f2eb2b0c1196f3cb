// The art of the prestige tree and the trial panel: the tree's backdrop, the
// connector strips between its nodes (a glowing, flowing one for links that
// can be bought into and a dull one for the rest) and the leave-trial icon.
#include <algorithm>
#include <cmath>

#include "assetgen.h"

namespace {

struct Rgb {
    float r, g, b;
};

struct Frame {
    int w, h;
    std::vector<uint8_t> px;
    Frame(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_) * 4, 0) {}
    void set(int x, int y, Rgb c, float a) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 255.0f))); };
        p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = byte(a * 255);
    }
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// A small deterministic hash of a pixel, 0..1.
float grain(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// The tree's backdrop: a deep violet dusk, lighter in a wide glow behind the
// tree's trunk, with faint motes of blight and dark edges, so the nodes and
// their strips stand out. Drawn at four times its pixel size.
AtlasPicture tree_backdrop() {
    constexpr int w = 480, h = 270;
    Frame f(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float nx = (x + 0.5f) / w - 0.5f, ny = (y + 0.5f) / h - 0.5f;
            const float glow = std::exp(-(nx * nx * 5.0f + (ny + 0.1f) * (ny + 0.1f) * 7.0f));
            const float edge = std::clamp(1.0f - (nx * nx + ny * ny) * 1.6f, 0.0f, 1.0f);
            Rgb c = mix({10, 6, 18}, {58, 30, 78}, glow);
            c = mix({4, 2, 8}, c, 0.45f + 0.55f * edge);
            // Soft diagonal mist bands.
            const float mist = 0.5f + 0.5f * std::sin(x * 0.045f + y * 0.08f) * std::sin(y * 0.031f - x * 0.012f);
            c = mix(c, {70, 44, 96}, 0.12f * mist * edge);
            f.set(x, y, c, 1);
            if (grain(x, y, 7) > 0.9965f) f.set(x, y, mix(c, {214, 170, 255}, 0.55f + 0.3f * grain(x, y, 11)), 1);
        }
    AtlasPicture out;
    out.name = "prestige-tree-bg";
    out.width = w, out.height = h;
    out.logical_scale = 4;
    out.frames.push_back(std::move(f.px));
    return out;
}

constexpr int strip_w = 400, strip_h = 12;

// A lit link: a white-gold core in an amber glow, with bright beads that
// travel along it from frame to frame.
AtlasPicture active_strip() {
    constexpr int frames = 6;
    AtlasPicture out;
    out.name = "prestige-connector-active-action";
    out.width = strip_w, out.height = strip_h;
    out.frame_ms = 90;
    for (int k = 0; k < frames; ++k) {
        Frame f(strip_w, strip_h);
        for (int y = 0; y < strip_h; ++y)
            for (int x = 0; x < strip_w; ++x) {
                const float d = std::fabs(y + 0.5f - strip_h / 2.0f) / (strip_h / 2.0f);  // 0 centre, 1 edge
                const float bead = std::pow(0.5f + 0.5f * std::cos((x - k * 8.0f) * 6.2831853f / 48.0f), 6.0f);
                const float core = std::clamp((0.55f - d) / 0.2f, 0.0f, 1.0f);
                const float halo = std::clamp(1.0f - d, 0.0f, 1.0f);
                Rgb c = mix({255, 150, 40}, {255, 238, 170}, core);
                c = mix(c, {255, 255, 245}, bead * core);
                const float a = std::max(core, halo * (0.55f + 0.45f * bead));
                if (a > 0.01f) f.set(x, y, c, a);
            }
        out.frames.push_back(std::move(f.px));
    }
    return out;
}

// A link out of reach: a thin, dull grey line (drawn faint on top of that).
AtlasPicture inactive_strip() {
    Frame f(strip_w, strip_h);
    for (int y = 0; y < strip_h; ++y)
        for (int x = 0; x < strip_w; ++x) {
            const float d = std::fabs(y + 0.5f - strip_h / 2.0f);
            if (d <= 1.5f) f.set(x, y, {128, 122, 140}, 1);
            else if (d <= 2.5f) f.set(x, y, {70, 66, 80}, 0.8f);
        }
    AtlasPicture out;
    out.name = "prestige-connector-inactive";
    out.width = strip_w, out.height = strip_h;
    out.frames.push_back(std::move(f.px));
    return out;
}

// Leaving: an open door with an arrow pointing out of it.
AtlasPicture quit_icon() {
    constexpr int s = 16;
    Frame f(s, s);
    const Rgb wood{150, 104, 60}, frame{220, 210, 190}, arrow{255, 214, 96};
    for (int y = 2; y < 14; ++y) {
        f.set(2, y, frame, 1), f.set(8, y, frame, 1);
        for (int x = 3; x < 8; ++x) f.set(x, y, wood, 1);
    }
    for (int x = 2; x <= 8; ++x) f.set(x, 2, frame, 1), f.set(x, 13, frame, 1);
    f.set(6, 8, {60, 40, 20}, 1);  // knob
    for (int x = 6; x < 13; ++x) f.set(x, 7, arrow, 1), f.set(x, 8, arrow, 1);
    for (int i = 0; i < 4; ++i) f.set(13 - i, 7 - i, arrow, 1), f.set(13 - i, 8 + i, arrow, 1),
                                f.set(12 - i, 7 - i, arrow, 1), f.set(12 - i, 8 + i, arrow, 1);
    AtlasPicture out;
    out.name = "icon-quit";
    out.width = out.height = s;
    out.frames.push_back(std::move(f.px));
    return out;
}

}  // namespace

bool gen_prestige_trial_art(AssetGenContext& ctx) {
    ctx.atlas_pictures.push_back(tree_backdrop());
    ctx.atlas_pictures.push_back(active_strip());
    ctx.atlas_pictures.push_back(inactive_strip());
    ctx.atlas_pictures.push_back(quit_icon());
    return true;
}
