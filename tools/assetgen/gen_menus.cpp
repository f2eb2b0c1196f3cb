// The art of the title and game menus and of the intro: the window frame,
// the game's logo, the menu icons and the intro's animated marsh at dusk in
// three layers (the scene, drifting mist, fireflies). Drawn in pixel
// coordinates (y down) on the shared art canvas.
#include <algorithm>
#include <cmath>

#include "art_canvas.h"
#include "assetgen.h"

namespace {

constexpr float pi = 3.14159265f;
const Place pixels{{0, 0}, 1, 0};  // local units are canvas pixels

AtlasPicture picture(const char* name, const std::vector<ArtCanvas>& frames, uint32_t frame_ms = 100) {
    AtlasPicture out;
    out.name = name;
    out.width = uint32_t(frames[0].w);
    out.height = uint32_t(frames[0].h);
    out.frame_ms = frame_ms;
    for (const ArtCanvas& cv : frames) out.frames.push_back(cv.rgba8());
    return out;
}

// Deterministic noise in [0, 1) for pixel art variety.
float noise(uint32_t a, uint32_t b, uint32_t c = 0) {
    uint32_t h = a * 374761393u + b * 668265263u + c * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFFu) / 65536.0f;
}

void fill_rect(ArtCanvas& cv, int x0, int y0, int x1, int y1, Rgb c, float a = 1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) cv.over(x, y, c, a);
}

// The window of the title's menus, credits and language list: dark leather in
// a gilded wooden frame. It stretches as a nine-slice with a border of a
// twentieth, so the frame keeps within the outer 6 pixels of 128.
ArtCanvas window_frame() {
    ArtCanvas cv(128, 128);
    const Rgb wood{86, 58, 38}, gilt{212, 168, 84}, leather{34, 28, 36};
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) {
            const int d = std::min({x, y, cv.w - 1 - x, cv.h - 1 - y});
            if (d == 0 && (x == 0 || x == cv.w - 1) && (y == 0 || y == cv.h - 1)) continue;
            Rgb c = d <= 1 ? scaled(wood, 0.6f) : d <= 3 ? wood : d == 4 ? gilt : scaled(leather, 1.0f + 0.08f * noise(x, y));
            cv.over(x, y, c, 1.0f);  // opaque: a window hides what lies behind it
        }
    for (V2 corner : {V2{3, 3}, V2{124, 3}, V2{3, 124}, V2{124, 124}}) fill_circle(cv, pixels, corner, 2.2f, gilt);
    return cv;
}

// A quill over the game's name in two lines of blocky letters.
ArtCanvas logo() {
    ArtCanvas cv(196, 96);
    const Rgb gold{240, 196, 92}, ink{36, 22, 18}, marsh{120, 196, 132};
    // The quill: a long vane from the lower left up to the top, with its nib.
    fill_polygon(cv, pixels, {{10, 88}, {30, 40}, {52, 8}, {44, 38}, {20, 86}}, {236, 230, 214});
    fill_capsule(cv, pixels, {12, 90}, {50, 10}, 1.2f, 0.8f, {150, 130, 110});
    for (int i = 0; i < 7; ++i) {
        const float t = 0.2f + 0.1f * float(i);
        const V2 p{12 + (50 - 12) * t, 90 + (10 - 90) * t};
        fill_capsule(cv, pixels, p, p + V2{7, -2}, 0.7f, 0.4f, {200, 190, 170});
    }
    fill_polygon(cv, pixels, {{9, 86}, {14, 88}, {8, 95}}, {60, 60, 70});
    auto word = [&](const char* text, int x, int y, Rgb face) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy) draw_text(cv, x + dx * 2, y + dy * 2, text, ink, 4);
        draw_text(cv, x, y, text, face, 4);
    };
    word("QUILL", 62, 6, gold);
    word("MARSH", 62, 50, marsh);
    return cv;
}

// Menu icons, 22 pixels square.
ArtCanvas icon_continue() {
    ArtCanvas cv(22, 22);
    fill_polygon(cv, pixels, {{6, 3}, {19, 11}, {6, 19}}, {120, 210, 110});
    outline(cv);
    return cv;
}

ArtCanvas icon_settings() {
    ArtCanvas cv(22, 22);
    const Rgb steel{190, 196, 206};
    const V2 c{11, 11};
    for (int i = 0; i < 8; ++i) {
        const float a = float(i) * pi / 4;
        fill_capsule(cv, pixels, c + V2{std::cos(a), std::sin(a)} * 6, c + V2{std::cos(a), std::sin(a)} * 9, 1.8f,
                     1.8f, steel);
    }
    fill_ring(cv, pixels, c, 5.5f, 4, steel);
    outline(cv);
    return cv;
}

ArtCanvas icon_credits() {
    ArtCanvas cv(22, 22);
    const Rgb parchment{232, 214, 170}, roll{196, 170, 120}, ink{90, 70, 50};
    fill_rect(cv, 5, 4, 17, 18, parchment);
    fill_capsule(cv, pixels, {4, 4}, {18, 4}, 2, 2, roll);
    fill_capsule(cv, pixels, {4, 18}, {18, 18}, 2, 2, roll);
    for (int y : {8, 11, 14}) fill_rect(cv, 7, y, y == 14 ? 12 : 15, y + 1, ink);
    outline(cv);
    return cv;
}

ArtCanvas icon_quit() {
    ArtCanvas cv(22, 22);
    fill_rect(cv, 3, 2, 12, 20, {120, 76, 44});  // the door
    fill_rect(cv, 4, 3, 11, 19, {150, 98, 58});
    fill_circle(cv, pixels, {9.5f, 11}, 1, {230, 200, 110});
    fill_capsule(cv, pixels, {10, 11}, {17, 11}, 1.4f, 1.4f, {230, 90, 70});  // the way out
    fill_polygon(cv, pixels, {{15, 6.5f}, {20.5f, 11}, {15, 15.5f}}, {230, 90, 70});
    outline(cv);
    return cv;
}

// The community chat: a speech bubble with a face in it.
ArtCanvas icon_community() {
    ArtCanvas cv(24, 24);
    const Rgb blue{120, 136, 236};
    fill_ellipse(cv, pixels, {12, 10}, 10, 7.5f, 0, blue);
    fill_polygon(cv, pixels, {{6, 14}, {11, 16}, {4, 22}}, blue);
    fill_circle(cv, pixels, {8.5f, 10}, 1.6f, {250, 250, 255});
    fill_circle(cv, pixels, {15.5f, 10}, 1.6f, {250, 250, 255});
    outline(cv);
    return cv;
}

// The language button's globe: sea, two meridians and two parallels.
ArtCanvas icon_language() {
    ArtCanvas cv(24, 24);
    const V2 c{12, 12};
    const Rgb sea{70, 130, 200}, line{220, 236, 250};
    fill_circle(cv, pixels, c, 10, sea);
    fill_ellipse(cv, pixels, {9, 9}, 3.5f, 2.5f, 0.4f, {110, 180, 100});
    fill_ellipse(cv, pixels, {15, 15}, 3, 2, -0.3f, {110, 180, 100});
    fill_ring(cv, pixels, c, 10, 1.2f, line);
    for (float rx : {4.5f, 0.6f}) {
        ArtCanvas ring(24, 24);
        fill_ellipse(ring, pixels, c, rx + 0.6f, 10, 0, line);
        fill_ellipse(ring, pixels, c, std::max(rx - 0.6f, 0.0f), 9.2f, 0, {0, 0, 0});
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const size_t i = (size_t(y) * 24 + size_t(x)) * 4;
                const float a = ring.px[i + 3];
                if (a > 0 && ring.px[i] > 0.5f) cv.over(x, y, line, a);
            }
    }
    for (int y : {7, 17}) fill_rect(cv, 4, y, 20, y + 1, line, 0.9f);
    outline(cv);
    return cv;
}

// The intro's marsh at dusk, 480 x 270 (drawn twice as large): the tyrant's
// castle against the setting sun, his army marching along the far shore, the
// warband's village with its torches on the near bank, reeds in front.
constexpr int intro_w = 480, intro_h = 270, horizon = 160;

ArtCanvas intro_scene(int frame, int frames) {
    ArtCanvas cv(intro_w, intro_h);
    const float phase = float(frame) / float(frames);
    // Sky: night above, the glow of the sunset at the horizon.
    for (int y = 0; y < horizon; ++y) {
        const float t = float(y) / float(horizon);
        const Rgb sky = t < 0.55f ? mixed({34, 32, 74}, {122, 62, 98}, t / 0.55f)
                                  : mixed({122, 62, 98}, {240, 146, 86}, (t - 0.55f) / 0.45f);
        fill_rect(cv, 0, y, intro_w, y + 1, sky);
    }
    for (int i = 0; i < 70; ++i) {  // stars, twinkling, higher up only
        const int x = int(noise(i, 1) * intro_w), y = int(noise(i, 2) * 64);
        cv.over(x, y, {250, 246, 226}, 0.35f + 0.6f * noise(i, 3, uint32_t(frame)));
    }
    const V2 sun{262, 140};
    add_glow(cv, pixels, sun, 80, {255, 170, 90}, 0.45f);
    fill_circle(cv, pixels, sun, 24, {255, 196, 118});
    // Far hills, and the tyrant's castle on its crag to the right.
    fill_polygon(cv, pixels, {{0, 146}, {70, 132}, {150, 144}, {220, 134}, {300, 146}, {360, 118}, {450, 126}, {480, 122}, {480, 162}, {0, 162}},
                 {74, 40, 70});
    const Rgb stone{36, 22, 40}, lit{255, 214, 120};
    fill_polygon(cv, pixels, {{330, 150}, {352, 112}, {436, 108}, {460, 150}}, stone);  // the crag
    fill_rect(cv, 356, 86, 432, 112, stone);                                            // the curtain wall
    for (int m = 356; m < 432; m += 8) fill_rect(cv, m, 82, m + 4, 86, stone);
    struct Tower {
        int x, top, w;
    };
    for (const Tower& t : {Tower{350, 70, 14}, Tower{386, 44, 18}, Tower{426, 66, 14}}) {
        fill_rect(cv, t.x, t.top, t.x + t.w, 112, stone);
        fill_polygon(cv, pixels, {{float(t.x - 2), float(t.top)}, {t.x + t.w / 2.0f, float(t.top - 14)}, {float(t.x + t.w + 2), float(t.top)}},
                     {70, 26, 40});  // a pointed roof
        fill_rect(cv, t.x + t.w / 2 - 1, t.top + 8, t.x + t.w / 2 + 2, t.top + 13, lit);  // a lit window
    }
    for (int x = 364; x < 430; x += 14) fill_rect(cv, x, 96, x + 2, 100, lit);
    // The tyrant's banner over the keep, flapping.
    fill_rect(cv, 394, 12, 395, 32, {20, 14, 20});
    const float flap = std::sin(phase * 2 * pi) * 2;
    fill_polygon(cv, pixels, {{395, 13}, {412, 15 + flap}, {407, 20 + flap * 0.5f}, {412, 25 + flap}, {395, 23}}, {200, 36, 36});
    // The army: spearmen with red shields marching left along the far shore.
    for (int i = 0; i < 26; ++i) {
        const float x = 326 - float(i) * 11 - phase * 11;
        const int bob = (i + frame) % 2;
        const int top = 146 + bob;
        fill_rect(cv, int(x), top + 3, int(x) + 4, top + 12, {8, 4, 10});             // body, a silhouette
        fill_circle(cv, pixels, {x + 2, float(top + 2)}, 2, {150, 140, 150});         // helmet
        fill_rect(cv, int(x) - 1, top + 5, int(x) + 2, top + 10, {170, 40, 40});      // shield
        fill_rect(cv, int(x) + 4, top - 5, int(x) + 5, top + 12, {90, 80, 80});       // spear
        cv.over(int(x) + 4, top - 6, {240, 226, 190}, 1);                             // its tip in the light
    }
    // The marsh water, with the sun's broken reflection shimmering.
    for (int y = horizon; y < intro_h; ++y) {
        const float t = float(y - horizon) / float(intro_h - horizon);
        fill_rect(cv, 0, y, intro_w, y + 1, mixed({150, 90, 100}, {26, 38, 52}, std::min(1.0f, t * 1.5f)));
    }
    // Alternate rows catch the light in alternate frames, so the water ripples.
    for (int row = 0; row < 48; ++row) {
        if ((row + frame) % 2) continue;
        const int y = horizon + 2 + row * 2;
        const float width = 40 - row * 0.6f + 8 * noise(row, uint32_t(frame), 7);
        const float x = sun.x - width / 2 + 6 * (noise(row, uint32_t(frame), 9) - 0.5f);
        fill_rect(cv, int(x), y, int(x + width), y + 1, {255, 196, 118}, 0.8f - row * 0.012f);
    }
    // The near bank with the warband's village: huts with thatched roofs, torches between them.
    fill_polygon(cv, pixels, {{0, 186}, {90, 180}, {200, 190}, {240, 212}, {250, 270}, {0, 270}}, {52, 62, 36});
    for (int hut = 0; hut < 4; ++hut) {
        const float x = 16 + hut * 52, base = 200 + (hut % 2) * 8;
        fill_rect(cv, int(x), int(base - 18), int(x + 32), int(base), {120, 84, 54});
        fill_polygon(cv, pixels, {{x - 7, base - 16}, {x + 16, base - 38}, {x + 39, base - 16}}, {176, 140, 70});
        for (int k = 0; k < 3; ++k)  // straw lines on the roof
            fill_capsule(cv, pixels, {x + 16, base - 36}, {x + 2 + k * 14.0f, base - 17}, 0.5f, 0.5f, {130, 100, 50});
        fill_rect(cv, int(x + 12), int(base - 11), int(x + 20), int(base), {30, 18, 12});  // the doorway
        // The torch beside the hut: its flame and light flicker from frame to frame.
        const V2 flame{x + 43, base - 24};
        fill_rect(cv, int(flame.x), int(flame.y + 2), int(flame.x + 2), int(base), {70, 46, 26});
        const float f = 0.75f + 0.5f * noise(hut, uint32_t(frame), 11);
        add_glow(cv, pixels, flame, 22 * f, {255, 160, 60}, 0.6f);
        fill_ellipse(cv, pixels, flame + V2{1, -2}, 2.4f * f, 4.5f * f, 0, {255, 200, 90});
        fill_ellipse(cv, pixels, flame + V2{1, -1}, 1.2f, 2.2f * f, 0, {255, 246, 200});
    }
    // Reeds along the bottom, swaying a little.
    for (int i = 0; i < 90; ++i) {
        const float x = noise(i, 21) * intro_w, h = 18 + noise(i, 22) * 34;
        const float sway = std::sin(phase * 2 * pi + float(i)) * 2;
        const Rgb reed = mixed({20, 30, 18}, {60, 78, 38}, noise(i, 23));
        fill_capsule(cv, pixels, {x, float(intro_h) + 2}, {x + sway + (noise(i, 24) - 0.5f) * 8, intro_h - h}, 1.4f, 0.5f, reed);
        if (noise(i, 25) < 0.3f) fill_ellipse(cv, pixels, {x + sway * 0.8f, intro_h - h + 8}, 1.6f, 4, 0, {96, 62, 36});
    }
    return cv;
}

// The overlays cover only the band where they show, centred like the scene
// (every layer is drawn centred on the same point), so they stay small in the
// atlas; `top` is the band's first row in scene pixels.
constexpr int mist_h = 120, fireflies_h = 130;

// Mist drifting over the water along the horizon: soft, wide, partly transparent.
ArtCanvas intro_mist(int frame, int frames) {
    ArtCanvas cv(intro_w, mist_h);
    const float top = (intro_h - mist_h) / 2.0f;
    const float phase = float(frame) / float(frames) * 2 * pi;
    for (int i = 0; i < 16; ++i) {
        // Each bank sways on its own circle, so the last frame runs into the first.
        const float x = noise(i, 31) * (intro_w + 80) - 40 + std::sin(phase + float(i)) * (8 + 10 * noise(i, 32));
        const float y = horizon - 6 + noise(i, 33) * 36 - top;
        fill_ellipse(cv, pixels, {x, y}, 50 + noise(i, 34) * 40, 5 + noise(i, 35) * 5, 0, {210, 196, 220}, 0.16f);
    }
    return cv;
}

// Fireflies over the marsh and the village, each blinking on its own beat.
ArtCanvas intro_fireflies(int frame, int frames) {
    ArtCanvas cv(intro_w, fireflies_h);
    const float top = (intro_h - fireflies_h) / 2.0f;
    for (int i = 0; i < 36; ++i) {
        const float beat = std::fmod(noise(i, 41) + float(frame) / float(frames), 1.0f);
        const float light = beat < 0.5f ? beat * 2 : 2 - beat * 2;
        const V2 p{noise(i, 42) * intro_w + std::sin(float(frame) / float(frames) * 2 * pi + float(i)) * 2,
                   horizon + 6 + noise(i, 43) * 26 - top};
        add_glow(cv, pixels, p, 4, {200, 255, 120}, 0.6f * light);
        cv.over(int(p.x), int(p.y), {240, 255, 190}, light);
    }
    return cv;
}

// The pictures of the three captioned slides, each telling its line: the
// marsh at peace ("has always been ours"), the tyrant's army marching on a
// burning village, and the warband's shield wall holding the near bank.

// Rows y0 to y1 shaded from `top` to `bottom`.
void vertical_gradient(ArtCanvas& cv, int y0, int y1, Rgb top, Rgb bottom) {
    for (int y = y0; y < y1; ++y) fill_rect(cv, 0, y, cv.w, y + 1, mixed(top, bottom, float(y - y0) / float(y1 - y0)));
}

// A hut of the marsh folk, w wide, standing on (x, base): thatch, door, a
// little light in the doorway when `lit`.
void marsh_hut(ArtCanvas& cv, float x, float base, float w, Rgb thatch, bool lit) {
    fill_rect(cv, int(x), int(base - w * 0.55f), int(x + w), int(base), {120, 84, 54});
    fill_polygon(cv, pixels, {{x - w * 0.22f, base - w * 0.5f}, {x + w / 2, base - w * 1.2f}, {x + w * 1.22f, base - w * 0.5f}},
                 thatch);
    for (int k = 0; k < 3; ++k)
        fill_capsule(cv, pixels, {x + w / 2, base - w * 1.12f}, {x + w * (0.06f + 0.44f * float(k)), base - w * 0.53f}, 0.5f,
                     0.5f, scaled(thatch, 0.72f));
    fill_rect(cv, int(x + w * 0.38f), int(base - w * 0.34f), int(x + w * 0.62f), int(base), lit ? Rgb{240, 170, 80} : Rgb{30, 18, 12});
}

// Reeds rising from the bottom edge, `count` of them between x0 and x1.
void reed_bed(ArtCanvas& cv, int count, uint32_t seed, float x0, float x1, float tallest, Rgb dark, Rgb light) {
    for (int i = 0; i < count; ++i) {
        const float x = x0 + noise(i, seed) * (x1 - x0), h = tallest * (0.35f + 0.65f * noise(i, seed + 1));
        const Rgb reed = mixed(dark, light, noise(i, seed + 2));
        fill_capsule(cv, pixels, {x, float(cv.h) + 2}, {x + (noise(i, seed + 3) - 0.5f) * 10, cv.h - h}, 1.5f, 0.5f, reed);
        if (noise(i, seed + 4) < 0.3f) fill_ellipse(cv, pixels, {x, cv.h - h + 8}, 1.7f, 4.5f, 0, {96, 62, 36});
    }
}

struct Fighter {
    Rgb skin, tunic, shield, rim;
    bool helmet;
    int facing;  // 1 right, -1 left
    bool armed = true;  // a shield and a spear
};

// A fighter h pixels tall with its feet at `feet`: legs, tunic, head (or
// helmet), a round shield held forward and a spear raised behind it.
void fighter(ArtCanvas& cv, V2 feet, float h, const Fighter& f, float stride) {
    const float d = float(f.facing);
    const V2 hip = feet + V2{0, -0.42f * h};
    fill_capsule(cv, pixels, hip, feet + V2{-0.1f * h * stride, 0}, 0.05f * h, 0.045f * h, {44, 32, 26});
    fill_capsule(cv, pixels, hip, feet + V2{0.1f * h * stride, 0}, 0.05f * h, 0.045f * h, {52, 38, 30});
    fill_ellipse(cv, pixels, feet + V2{0, -0.6f * h}, 0.15f * h, 0.21f * h, 0, f.tunic);
    const V2 head = feet + V2{0.03f * h * d, -0.87f * h};
    fill_circle(cv, pixels, head, 0.11f * h, f.skin);
    if (f.helmet) {
        fill_arc(cv, pixels, head, 0.09f * h, 0.06f * h, pi, 2 * pi, {150, 146, 156});
        fill_rect(cv, int(head.x - 0.12f * h), int(head.y - 0.01f * h), int(head.x + 0.12f * h + 1), int(head.y + 0.02f * h + 1),
                  {110, 106, 118});
    } else {  // the marsh folk's tusks and eyes
        fill_circle(cv, pixels, head + V2{0.05f * h * d, -0.02f * h}, std::max(0.7f, 0.018f * h), {20, 16, 12});
        fill_circle(cv, pixels, head + V2{0.06f * h * d, 0.06f * h}, std::max(0.6f, 0.014f * h), {245, 240, 220});
    }
    if (!f.armed) return;
    const V2 spear_foot = feet + V2{-0.12f * h * d, -0.05f * h}, spear_tip = feet + V2{-0.02f * h * d, -1.32f * h};
    fill_capsule(cv, pixels, spear_foot, spear_tip, std::max(0.6f, 0.018f * h), std::max(0.5f, 0.014f * h), {110, 80, 50});
    fill_polygon(cv, pixels, {spear_tip + V2{-0.035f * h, 0.04f * h}, spear_tip + V2{0, -0.1f * h}, spear_tip + V2{0.035f * h, 0.04f * h}},
                 {220, 216, 206});
    const V2 shield = feet + V2{0.13f * h * d, -0.58f * h};
    fill_circle(cv, pixels, shield, 0.18f * h, f.rim);
    fill_circle(cv, pixels, shield, 0.15f * h, f.shield);
    fill_circle(cv, pixels, shield, 0.04f * h, f.rim);
}

// A banner on its pole: the pole's foot, its height, the cloth's colour and
// its sign; the cloth flies towards `facing`.
void banner(ArtCanvas& cv, V2 foot, float height, Rgb cloth, Rgb sign, int facing) {
    const float d = float(facing);
    const V2 top = foot + V2{0, -height};
    fill_capsule(cv, pixels, foot, top, 1.3f, 1.0f, {70, 50, 32});
    const float w = height * 0.36f, h = height * 0.3f;
    fill_polygon(cv, pixels, {top + V2{0, 2}, top + V2{w * d, 4}, top + V2{w * 0.8f * d, h * 0.55f}, top + V2{w * d, h}, top + V2{0, h}},
                 cloth);
    fill_circle(cv, pixels, top + V2{w * 0.42f * d, h * 0.5f}, h * 0.2f, sign);
}

// "The marsh has always been ours": a clear morning, the village at peace,
// smoke from its roofs, a fisher in his boat on still water.
ArtCanvas intro_marsh() {
    ArtCanvas cv(intro_w, intro_h);
    constexpr int shore = 150;
    vertical_gradient(cv, 0, shore, {92, 148, 214}, {206, 228, 236});
    add_glow(cv, pixels, {390, 46}, 60, {255, 240, 190}, 0.5f);
    fill_circle(cv, pixels, {390, 46}, 17, {255, 246, 206});
    for (int i = 0; i < 5; ++i) {  // fair-weather clouds
        const V2 c{30 + 95 * float(i) + 20 * noise(i, 51), 30 + 30 * noise(i, 52)};
        for (int k = 0; k < 4; ++k)
            fill_ellipse(cv, pixels, c + V2{float(k) * 12 - 18, (k % 2) * -5.0f}, 16, 8, 0, {250, 252, 255}, 0.8f);
    }
    for (int i = 0; i < 4; ++i) {  // birds
        const V2 b{200 + 22 * float(i), 40 + 9 * float(i % 2)};
        fill_capsule(cv, pixels, b, b + V2{-5, -3}, 0.7f, 0.5f, {50, 50, 60});
        fill_capsule(cv, pixels, b, b + V2{5, -3}, 0.7f, 0.5f, {50, 50, 60});
    }
    fill_polygon(cv, pixels, {{0, 138}, {90, 122}, {200, 136}, {300, 118}, {400, 132}, {480, 120}, {480, 152}, {0, 152}}, {104, 150, 112});
    vertical_gradient(cv, shore, intro_h, {160, 204, 214}, {64, 116, 120});
    for (int row = 0; row < 40; ++row) {  // the sun's glitter on the water
        const float x = 390 + (noise(row, 53) - 0.5f) * 40, y = shore + 3 + float(row) * 2.5f;
        fill_rect(cv, int(x), int(y), int(x + 6 + 8 * noise(row, 54)), int(y + 1), {255, 250, 220}, 0.7f);
    }
    for (int i = 0; i < 14; ++i) {  // lily pads, some in flower
        const V2 c{200 + noise(i, 55) * 270, 178 + noise(i, 56) * 70};
        fill_ellipse(cv, pixels, c, 7, 2.6f, 0, {62, 132, 64});
        if (noise(i, 57) < 0.4f) fill_circle(cv, pixels, c + V2{1, -2}, 2, {246, 170, 200});
    }
    // The fisher's boat, his line in the water.
    fill_polygon(cv, pixels, {{286, 200}, {346, 200}, {338, 210}, {294, 210}}, {118, 82, 48});
    fighter(cv, {318, 202}, 26, {{96, 156, 72}, {150, 110, 60}, {0, 0, 0}, {0, 0, 0}, false, 1, false}, 0);
    fill_capsule(cv, pixels, {322, 186}, {372, 160}, 0.7f, 0.5f, {90, 64, 40});
    fill_capsule(cv, pixels, {372, 160}, {380, 206}, 0.3f, 0.3f, {230, 230, 230});
    // The near bank and the village, smoke rising straight from its roofs.
    fill_polygon(cv, pixels, {{0, 176}, {100, 168}, {210, 180}, {250, 206}, {260, 270}, {0, 270}}, {82, 120, 52});
    for (int hut = 0; hut < 4; ++hut) {
        const float x = 14 + float(hut) * 54, base = 198 + float(hut % 2) * 8;
        marsh_hut(cv, x, base, 32, {196, 160, 84}, false);
        for (int k = 0; k < 6; ++k)
            fill_circle(cv, pixels, {x + 16 + std::sin(float(k + hut)) * 2, base - 40 - 9 * float(k)}, 3 + float(k), {230, 230, 226},
                        0.35f - 0.05f * float(k));
    }
    fighter(cv, {232, 226}, 34, {{96, 156, 72}, {170, 120, 60}, {150, 104, 56}, {96, 64, 36}, false, -1}, 0.3f);
    reed_bed(cv, 80, 61, 0, intro_w, 50, {44, 96, 40}, {120, 170, 70});
    return cv;
}

// "Now the tyrant's armies march on our villages": a sky red with smoke, a
// burning village on the left and the army's ranks marching on it.
ArtCanvas intro_march() {
    ArtCanvas cv(intro_w, intro_h);
    constexpr int ground = 140;
    vertical_gradient(cv, 0, 80, {34, 14, 22}, {130, 40, 34});
    vertical_gradient(cv, 80, ground, {130, 40, 34}, {232, 112, 52});
    // The tyrant's castle on the skyline, far right.
    const Rgb stone{30, 16, 26};
    fill_polygon(cv, pixels, {{360, 142}, {380, 100}, {470, 96}, {480, 142}}, stone);
    for (const V2 t : {V2{384, 58}, V2{418, 36}, V2{452, 62}}) {
        fill_rect(cv, int(t.x), int(t.y), int(t.x + 14), 104, stone);
        fill_polygon(cv, pixels, {t + V2{-2, 0}, t + V2{7, -12}, t + V2{16, 0}}, {70, 20, 30});
        fill_rect(cv, int(t.x + 6), int(t.y + 8), int(t.x + 9), int(t.y + 12), {255, 200, 110});
    }
    vertical_gradient(cv, ground, intro_h, {96, 54, 40}, {34, 22, 22});
    // The village burns: huts, flames and a column of smoke over them.
    for (int hut = 0; hut < 3; ++hut) {
        const float x = 8 + float(hut) * 46, base = 176 + float(hut % 2) * 6;
        marsh_hut(cv, x, base, 30, {150, 110, 60}, true);
        if (hut == 2) continue;
        const V2 fire{x + 15, base - 34};
        add_glow(cv, pixels, fire, 30, {255, 140, 40}, 0.8f);
        for (int k = 0; k < 5; ++k)
            fill_ellipse(cv, pixels, fire + V2{(float(k) - 2) * 4, -3.0f * float(k % 3)}, 3.5f, 8 + 2 * float(k % 2), 0,
                         k % 2 ? Rgb{255, 200, 80} : Rgb{250, 110, 30});
        for (int k = 0; k < 8; ++k)
            fill_circle(cv, pixels, fire + V2{6 * float(k) + 4 * std::sin(float(k)), -16 - 12 * float(k)}, 6 + 2 * float(k), {44, 32, 36},
                        0.55f - 0.05f * float(k));
    }
    // The army in three ranks, the nearest largest, marching left on the village.
    const Fighter soldier{{170, 150, 140}, {60, 24, 30}, {176, 36, 36}, {90, 84, 92}, true, -1};
    struct Rank {
        float base, height, gap;
        int count;
    };
    for (const Rank r : {Rank{160, 22, 17, 14}, Rank{190, 32, 24, 10}, Rank{232, 48, 34, 7}})
        for (int i = 0; i < r.count; ++i)
            fighter(cv, {200 + float(i) * r.gap + (r.height > 40 ? 20.0f : 0.0f), r.base}, r.height, soldier, (i % 2) ? 0.6f : -0.6f);
    banner(cv, {300, 190}, 70, {180, 30, 34}, {20, 12, 16}, -1);
    banner(cv, {420, 160}, 50, {180, 30, 34}, {20, 12, 16}, -1);
    reed_bed(cv, 40, 71, 0, 170, 40, {26, 20, 18}, {70, 50, 34});
    return cv;
}

// "Gather the warband. Hold the line. Take it all back": at dawn the
// warband's shield wall stands on the near bank under its green banner,
// facing the tyrant's red banners across the water.
ArtCanvas intro_warband() {
    ArtCanvas cv(intro_w, intro_h);
    constexpr int horizon_row = 132, bank = 176;
    vertical_gradient(cv, 0, horizon_row, {54, 62, 116}, {250, 186, 118});
    add_glow(cv, pixels, {240, float(horizon_row)}, 90, {255, 200, 120}, 0.5f);
    fill_circle(cv, pixels, {240, float(horizon_row)}, 22, {255, 220, 150});
    vertical_gradient(cv, horizon_row, bank, {200, 140, 110}, {70, 80, 96});
    // The enemy far off: a thin line of red banners and spears on the far shore.
    fill_rect(cv, 0, horizon_row - 2, intro_w, horizon_row + 2, {60, 40, 54});
    for (int i = 0; i < 22; ++i) {
        const float x = 250 + float(i) * 10;
        fill_rect(cv, int(x), horizon_row - 9, int(x + 1), horizon_row, {40, 24, 30});
        if (i % 5 == 0) fill_rect(cv, int(x + 1), horizon_row - 9, int(x + 6), horizon_row - 5, {200, 40, 40});
    }
    // The near bank, and the line: fighters shield to shield, the
    // chieftain in the middle under the banner, a shaman with a glowing staff.
    vertical_gradient(cv, bank, intro_h, {92, 110, 56}, {44, 56, 30});
    banner(cv, {214, 232}, 150, {60, 150, 70}, {240, 230, 200}, 1);
    const Fighter warrior{{92, 152, 70}, {120, 86, 52}, {150, 104, 56}, {86, 60, 36}, false, 1};
    for (int i = 0; i < 10; ++i) {
        const float x = 30 + 46 * float(i), h = i == 4 ? 96.0f : 84.0f;
        if (i == 7) {  // the shaman: robe, staff and its light
            fill_polygon(cv, pixels, {{x - 14, 252}, {x + 14, 252}, {x + 8, 196}, {x - 8, 196}}, {70, 70, 150});
            fill_circle(cv, pixels, {x + 2, 184}, 10, {92, 152, 70});
            fill_capsule(cv, pixels, {x + 18, 252}, {x + 18, 150}, 1.6f, 1.4f, {110, 80, 50});
            add_glow(cv, pixels, {x + 18, 146}, 18, {140, 220, 255}, 0.9f);
            fill_circle(cv, pixels, {x + 18, 146}, 4, {220, 250, 255});
            continue;
        }
        fighter(cv, {x, 252}, h, warrior, 0.5f);
    }
    reed_bed(cv, 50, 81, 0, intro_w, 26, {40, 60, 30}, {110, 140, 60});
    return cv;
}

template <class F>
std::vector<ArtCanvas> frames_of(int count, F paint) {
    std::vector<ArtCanvas> out;
    for (int f = 0; f < count; ++f) out.push_back(paint(f, count));
    return out;
}

}  // namespace

bool gen_menus(AssetGenContext& ctx) {
    auto& out = ctx.atlas_pictures;
    out.push_back(picture("ui-9slicer-window", {window_frame()}));
    out.push_back(picture("pixelated-logo", {logo()}));
    out.push_back(picture("icon-continue", {icon_continue()}));
    out.push_back(picture("icon-settings", {icon_settings()}));
    out.push_back(picture("icon-credits", {icon_credits()}));
    out.push_back(picture("icon-quit", {icon_quit()}));
    out.push_back(picture("icon-discord", {icon_community()}));
    out.push_back(picture("language", {icon_language()}));
    out.push_back(picture("intro-action", frames_of(2, intro_scene), 350));
    out.push_back(picture("intro-overlay-1-action", frames_of(4, intro_mist), 400));
    out.push_back(picture("intro-overlay-2-action", frames_of(4, intro_fireflies), 200));
    out.push_back(picture("intro-marsh-action", {intro_marsh()}));
    out.push_back(picture("intro-march-action", {intro_march()}));
    out.push_back(picture("intro-warband-action", {intro_warband()}));
    return true;
}
