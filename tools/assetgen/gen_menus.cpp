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
    return true;
}
