// The interface's widget sprites, drawn by hand rather than from the sprite
// list's families: each control comes in its states (normal, hovered,
// pressed; off and on; active and inactive), and the states must read apart
// at a glance. Frames meant to stretch as nine-slices keep their borders
// inside the part that does not stretch.
#include <algorithm>
#include <cmath>

#include "assetgen.h"

namespace {

struct Rgba {
    uint8_t r, g, b, a = 255;
};

struct Picture {
    int w, h;
    std::vector<uint8_t> px;
    Picture(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_) * 4, 0) {}
    void set(int x, int y, Rgba c) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
    void fill(int x0, int y0, int x1, int y1, Rgba c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) set(x, y, c);
    }
    // A framed box: `ring` pixels of `edge` around a `middle` fill, corners cut.
    void framed(int ring, Rgba edge, Rgba middle) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int d = std::min({x, y, w - 1 - x, h - 1 - y});
                const bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
                if (corner) continue;
                set(x, y, d < ring ? edge : middle);
            }
    }
    // Lighter top rows and darker bottom rows inside the ring: a raised or sunken face.
    void bevel(int ring, int depth, Rgba top, Rgba bottom) {
        fill(ring, ring, w - ring, ring + depth, top);
        fill(ring, h - ring - depth, w - ring, h - ring, bottom);
    }
};

Rgba mix(Rgba a, Rgba b, float t) {
    auto m = [&](uint8_t u, uint8_t v) { return uint8_t(std::lround(u + (v - u) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

AtlasPicture picture(const char* name, const Picture& p) {
    AtlasPicture out;
    out.name = name;
    out.width = uint32_t(p.w);
    out.height = uint32_t(p.h);
    out.frames.push_back(p.px);
    return out;
}

// The three looks of a clickable face: resting, lit under the mouse, pushed in.
enum class Look { normal, hover, active };

Picture button_face(int w, int h, int ring, Look look, Rgba base, Rgba edge) {
    Picture p(w, h);
    const Rgba light{255, 236, 170};
    switch (look) {
        case Look::normal:
            p.framed(ring, edge, base);
            p.bevel(ring, 2, mix(base, light, 0.25f), mix(base, {0, 0, 0}, 0.3f));
            break;
        case Look::hover:
            p.framed(ring, mix(edge, light, 0.7f), mix(base, light, 0.3f));
            p.bevel(ring, 2, mix(base, light, 0.55f), mix(base, {0, 0, 0}, 0.15f));
            break;
        case Look::active:
            p.framed(ring, mix(edge, {0, 0, 0}, 0.3f), mix(base, {0, 0, 0}, 0.4f));
            p.bevel(ring, 2, mix(base, {0, 0, 0}, 0.65f), mix(base, light, 0.15f));  // sunken: shade on top
            break;
    }
    return p;
}

// A filled triangle pointing right (or left), centred.
Picture arrow(int size, bool right) {
    Picture p(size, size);
    const float c = (size - 1) / 2.0f, half = size * 0.34f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = right ? x - (c - half * 0.8f) : (c + half * 0.8f) - x;  // 0 at the back edge
            float v = std::fabs(y - c);
            if (u >= 0 && u <= 1.6f * half && v <= half * (1 - u / (1.6f * half))) p.set(x, y, {206, 200, 186});
        }
    return p;
}

Picture cross(int size) {
    Picture p(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float a = std::fabs(float(x - y)), b = std::fabs(float(x + y - (size - 1)));
            const bool inside = x >= 2 && y >= 2 && x < size - 2 && y < size - 2;
            if (inside && (a <= 1.2f || b <= 1.2f)) p.set(x, y, {210, 196, 184});
        }
    return p;
}

Picture tick(int size) {
    Picture p(size, size);
    // Two strokes: down-right from the left, then up-right to the corner.
    auto stroke = [&](float x0, float y0, float x1, float y1) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const float dx = x1 - x0, dy = y1 - y0;
                float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
                const float ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
                if (ex * ex + ey * ey <= 2.2f) p.set(x, y, {100, 190, 90});
            }
    };
    stroke(size * 0.22f, size * 0.52f, size * 0.42f, size * 0.74f);
    stroke(size * 0.42f, size * 0.74f, size * 0.80f, size * 0.24f);
    return p;
}

// The dark rebirth's emblem: a violet flame in a ring.
Picture rebirth_emblem(int size) {
    Picture p(size, size);
    const float c = (size - 1) / 2.0f, outer = size * 0.48f, inner = size * 0.38f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x - c, dy = y - c, r = std::sqrt(dx * dx + dy * dy);
            if (r > outer) continue;
            if (r > inner) {
                p.set(x, y, {150, 90, 200});
                continue;
            }
            p.set(x, y, {36, 12, 48, 235});
            // A flame: wide at the bottom, a point at the top (rows grow downwards).
            const float t = (y - c * 0.35f) / (size * 0.6f);
            if (t >= 0 && t <= 1 && std::fabs(dx) <= size * 0.22f * std::sqrt(t) * (1.15f - t * 0.4f))
                p.set(x, y, mix({250, 200, 255}, {160, 60, 210}, t));
        }
    return p;
}

// The rebirth question's backdrop over the whole screen: a violet glow
// darkening to black at the edges, dark enough for white text on its right.
Picture rebirth_backdrop(int w, int h) {
    Picture p(w, h);
    const float cx = w * 0.3f, cy = h * 0.5f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = (x - cx) / w, dy = (y - cy) / h;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float glow = std::clamp(1.0f - r * 1.9f, 0.0f, 1.0f);
            const float ring = std::exp(-std::pow((r - 0.22f) * 40.0f, 2.0f));
            Rgba c = mix({8, 2, 12}, {96, 30, 120}, glow * glow);
            c = mix(c, {200, 140, 240}, ring * 0.6f);
            p.set(x, y, c);
        }
    return p;
}

// The onboarding parchment: warm paper, darker and blotched towards its edges.
Picture parchment(int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float edge = float(std::min({x, y, w - 1 - x, h - 1 - y}));
            const float shade = std::clamp(edge / 14.0f, 0.0f, 1.0f);
            const float grain = 0.04f * std::sin(x * 0.37f + y * 0.11f) + 0.03f * std::sin(y * 0.9f - x * 0.05f);
            Rgba c = mix({170, 130, 84}, {232, 212, 170}, shade * (0.92f + grain));
            p.set(x, y, c);
        }
    return p;
}

// A wooden roller at one side of the parchment; its grain turns frame by
// frame while the parchment unrolls.
AtlasPicture parchment_roller(const char* name, int frames) {
    AtlasPicture out;
    out.name = name;
    out.width = 20;
    out.height = 131;
    out.frame_ms = 80;
    for (int f = 0; f < frames; ++f) {
        Picture p(20, 131);
        for (int y = 0; y < 131; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool knob = y < 6 || y > 124;
                const float across = std::fabs(x - 9.5f) / 10.0f;  // 0 in the middle, 1 at the edge
                if (knob && across > 0.6f) continue;
                const float roundness = 1.0f - across * across;
                const bool stripe = ((y + f * 3) / 4) % 3 == 0;
                Rgba wood = knob ? Rgba{70, 44, 26} : (stripe ? Rgba{214, 168, 104} : Rgba{104, 66, 36});
                p.set(x, y, mix({40, 24, 14}, wood, 0.35f + 0.65f * roundness));
            }
        out.frames.push_back(p.px);
    }
    return out;
}

// An arrow pointing down, its tip at the bottom.
Picture down_arrow(int w, int h) {
    Picture p(w, h);
    const float c = (w - 1) / 2.0f;
    const int head = h / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = std::fabs(x - c);
            const bool shaft = y < head && dx <= w * 0.17f;
            const bool tip = y >= head && dx <= (h - 1 - y) * (w / 2.0f) / float(h - head);
            if (!shaft && !tip) continue;
            const bool rim = (shaft && dx > w * 0.17f - 1.5f) || (tip && dx > (h - 1 - y) * (w / 2.0f) / float(h - head) - 1.5f);
            p.set(x, y, rim ? Rgba{90, 40, 10} : Rgba{255, 196, 60});
        }
    return p;
}

}  // namespace

bool gen_widgets(AssetGenContext& ctx) {
    const Rgba wood{92, 64, 44}, gold{214, 170, 88}, stone{88, 92, 104}, stone_edge{196, 200, 212};
    auto add = [&](const char* name, const Picture& p) { ctx.atlas_pictures.push_back(picture(name, p)); };

    // Menu buttons stretch with a border of a tenth of their size: 16 x 4 pixels here.
    add("game-menu-item-normal", button_face(160, 40, 3, Look::normal, wood, gold));
    add("game-menu-item-hover", button_face(160, 40, 3, Look::hover, wood, gold));
    add("game-menu-item-active", button_face(160, 40, 3, Look::active, wood, gold));
    add("button24-normal", button_face(24, 24, 2, Look::normal, stone, stone_edge));
    add("button24-hover", button_face(24, 24, 2, Look::hover, stone, stone_edge));
    add("button24-active", button_face(24, 24, 2, Look::active, stone, stone_edge));
    add("icon-close-large", cross(16));
    add("icon-previous", arrow(16, false));
    add("icon-next", arrow(16, true));

    // Tooltips stretch with a border of a twentieth: 3 pixels of 64.
    Picture tooltip(64, 64);
    // Opaque: a tooltip or a panel laid over a list must not let it show through.
    tooltip.framed(2, {170, 150, 110, 255}, {22, 20, 30, 255});
    add("ui-tooltip", tooltip);

    // The track and the field stretch from their middle column.
    // Sliders draw the track 1.3 times as long: 84 pixels keep the intro's
    // slider inside the view's right edge and the settings' sliders clear of
    // the window's second column.
    Picture track(84, 10);
    track.framed(1, {150, 140, 120}, {34, 30, 28});
    track.fill(2, 4, 82, 6, {70, 62, 54});
    add("settings-slider-background", track);
    Picture thumb(12, 20);
    thumb.framed(1, {70, 50, 20}, {184, 150, 84});
    thumb.fill(5, 4, 7, 16, {120, 90, 44});
    add("settings-slider-thumb", thumb);
    Picture field(100, 20);
    field.framed(1, {130, 120, 100}, {28, 26, 30});
    add("settings-dropdown-background", field);

    Picture box_off(18, 18);
    box_off.framed(2, {200, 190, 160}, {30, 28, 32});
    add("settings-checkbox-off", box_off);
    add("settings-checkbox-on", tick(18));

    // Keycaps: lit and raised when the key is active, dark and flat otherwise.
    Picture key_active(13, 16);
    key_active.framed(1, {90, 80, 60}, {236, 226, 200});
    key_active.fill(1, 13, 12, 15, {170, 160, 136});
    add("keycap-active", key_active);
    Picture key_inactive(13, 16);
    key_inactive.framed(1, {120, 116, 110}, {52, 50, 56});
    add("keycap-inactive", key_inactive);
    add("dark-rebirth", rebirth_emblem(40));
    add("rebirth", rebirth_backdrop(480, 270));
    add("parchment", parchment(256, 128));
    ctx.atlas_pictures.push_back(parchment_roller("parchment-side-action-left", 4));
    ctx.atlas_pictures.push_back(parchment_roller("parchment-side-action-right", 4));
    // Light enough that its grey tint reads as resting and its hover as white.
    add("parchment-button", button_face(64, 24, 2, Look::normal, {200, 170, 120}, {120, 84, 40}));
    add("onboarding-arrow", down_arrow(22, 30));
    return true;
}
