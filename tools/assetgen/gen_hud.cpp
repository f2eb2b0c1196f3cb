// The art of the battle HUD: the six vendors standing on the bar (each a
// figure of its own trade), their portraits for the frame in the lower-left
// corner (idle and a flair gesture, each vendor on its own colour), the
// portal, the frame itself, the game-menu button, the currency strip with its
// icons, and the level panel's plate and icons. The warpath's emblem is the
// upgrade icon of the same name. Drawn in pixel coordinates (y down) on the
// shared art canvas.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "art_canvas.h"
#include "assetgen.h"
#include "content/content_definition.h"  // VendorId

namespace {

constexpr float pi = 3.14159265f;
const Place pixels{{0, 0}, 1, 0};

AtlasPicture picture(const char* name, const std::vector<ArtCanvas>& frames, uint32_t frame_ms = 100) {
    AtlasPicture out;
    out.name = name;
    out.width = uint32_t(frames[0].w);
    out.height = uint32_t(frames[0].h);
    out.frame_ms = frame_ms;
    for (const ArtCanvas& cv : frames) out.frames.push_back(cv.rgba8());
    return out;
}

void fill_rect(ArtCanvas& cv, int x0, int y0, int x1, int y1, Rgb c, float a = 1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) cv.over(x, y, c, a);
}

// A plate: dark fill inside a rim of `rim` pixels, lighter on its top edge.
void plate(ArtCanvas& cv, int x0, int y0, int x1, int y1, Rgb rim, Rgb fill, float alpha = 1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const int d = std::min({x - x0, y - y0, x1 - 1 - x, y1 - 1 - y});
            if (d == 0 && (x == x0 || x == x1 - 1) && (y == y0 || y == y1 - 1)) continue;
            const Rgb c = d == 0 ? scaled(rim, 0.55f) : d == 1 ? rim : (y - y0 == 2 ? scaled(fill, 1.5f) : fill);
            cv.over(x, y, c, d <= 1 ? 1.0f : alpha);
        }
}

// --- Vendors --------------------------------------------------------------

struct VendorLook {
    const char* key;
    float height;  // feet to the top of the head, pixels
    float width;   // robe hem
    Rgb robe, trim, skin;
};

// Every vendor stands on the bar with its feet at the canvas bottom; the
// badge floats this high above, so the heights follow the badge offsets.
const VendorLook vendor_looks[6] = {
    {"high-shaman", 86, 28, {70, 92, 168}, {220, 200, 120}, {112, 150, 84}},
    {"alchemist", 72, 24, {48, 110, 70}, {190, 230, 150}, {228, 190, 150}},
    {"blacksmith", 80, 32, {96, 70, 52}, {60, 56, 56}, {210, 156, 120}},
    {"acolyte", 82, 22, {150, 40, 56}, {240, 200, 180}, {236, 200, 170}},
    {"hallowmancer", 90, 26, {190, 184, 120}, {250, 246, 200}, {200, 200, 210}},
    {"accursed-elf", 88, 22, {84, 40, 120}, {200, 140, 250}, {200, 210, 230}},
};

// One idle frame of vendor v: a breath (the body rises) and the held prop swings.
ArtCanvas vendor_frame(int v, int frame) {
    const VendorLook& look = vendor_looks[v];
    ArtCanvas cv(60, 100);
    // Every pair of frames differs: the body rises 0, 1, 2, 1 pixels and the
    // held prop swings out and back across the four.
    const float breathe = frame == 2 ? 2.0f : float(frame % 2);
    const float sway = frame == 1 ? 3.0f : frame == 3 ? -3.0f : 0.0f;
    const float feet = 98, top = feet - look.height - breathe;
    const float head_r = v == vendor_blacksmith ? 8.0f : 7.0f;
    const V2 head{30, top + head_r};
    const float shoulders = head.y + head_r + 2;
    const float half_top = v == vendor_blacksmith ? 12.0f : 8.0f, half_hem = look.width / 2;

    // Shadow on the bar.
    fill_ellipse(cv, pixels, {30, feet - 1}, half_hem + 4, 2.5f, 0, {0, 0, 0}, 0.45f);
    // Body: a robe (the blacksmith a short tunic over legs).
    if (v == vendor_blacksmith) {
        fill_capsule(cv, pixels, {25, feet - 18}, {25, feet - 2}, 3.5f, 3.5f, {60, 48, 40});
        fill_capsule(cv, pixels, {35, feet - 18}, {35, feet - 2}, 3.5f, 3.5f, {60, 48, 40});
        fill_polygon(cv, pixels, {{30 - half_top, shoulders}, {30 + half_top, shoulders}, {30 + 14, feet - 16},
                                  {30 - 14, feet - 16}},
                     look.robe);
        // Leather apron.
        fill_polygon(cv, pixels, {{24, shoulders + 8}, {36, shoulders + 8}, {38, feet - 12}, {22, feet - 12}},
                     look.trim);
    } else {
        fill_polygon(cv, pixels, {{30 - half_top, shoulders}, {30 + half_top, shoulders}, {30 + half_hem, feet},
                                  {30 - half_hem, feet}},
                     look.robe);
        fill_polygon(cv, pixels, {{28, shoulders}, {32, shoulders}, {33, feet}, {27, feet}}, look.trim, 0.8f);
        fill_rect(cv, int(30 - half_hem), int(feet) - 3, int(30 + half_hem), int(feet), scaled(look.robe, 0.6f));
    }
    // Head and face.
    fill_circle(cv, pixels, head, head_r, look.skin);
    fill_circle(cv, pixels, {head.x - 2.5f, head.y}, 1.1f, {20, 16, 16});
    fill_circle(cv, pixels, {head.x + 2.5f, head.y}, 1.1f, {20, 16, 16});

    const V2 left_hand{30 - half_top - 5, shoulders + 14}, right_hand{30 + half_top + 6, shoulders + 10 + sway};
    fill_capsule(cv, pixels, {30 - half_top + 1, shoulders + 2}, left_hand, 2.8f, 2.4f, look.robe);
    fill_capsule(cv, pixels, {30 + half_top - 1, shoulders + 2}, right_hand, 2.8f, 2.4f, look.robe);
    fill_circle(cv, pixels, left_hand, 2.4f, look.skin);
    fill_circle(cv, pixels, right_hand, 2.4f, look.skin);

    switch (v) {
        case vendor_high_shaman: {  // feathered headdress, tusks, a staff crowned with a skull
            for (int i = -2; i <= 2; ++i)
                fill_capsule(cv, pixels, {head.x + i * 3.0f, head.y - 5}, {head.x + i * 4.5f, head.y - 15 + std::abs(i) * 2.0f},
                             1.6f, 1.0f, i % 2 ? Rgb{230, 80, 60} : Rgb{240, 220, 140});
            fill_polygon(cv, pixels, {{head.x - 3, head.y + 4}, {head.x - 2, head.y + 8}, {head.x - 1, head.y + 4}},
                         {250, 250, 230});
            fill_polygon(cv, pixels, {{head.x + 1, head.y + 4}, {head.x + 2, head.y + 8}, {head.x + 3, head.y + 4}},
                         {250, 250, 230});
            fill_capsule(cv, pixels, {right_hand.x, right_hand.y - 26}, {right_hand.x, feet - 2}, 1.4f, 1.4f,
                         {120, 84, 48});
            fill_circle(cv, pixels, {right_hand.x, right_hand.y - 28}, 4.0f, {236, 230, 210});
            fill_circle(cv, pixels, {right_hand.x - 1.5f, right_hand.y - 28}, 1.0f, {30, 20, 20});
            fill_circle(cv, pixels, {right_hand.x + 1.5f, right_hand.y - 28}, 1.0f, {30, 20, 20});
            add_glow(cv, pixels, {right_hand.x, right_hand.y - 28}, 8, {120, 160, 255}, 0.6f);
            break;
        }
        case vendor_alchemist: {  // hood, goggles, a bubbling green flask held up
            fill_arc(cv, pixels, head, head_r + 1.5f, 3, pi, 2 * pi, look.robe);
            fill_rect(cv, int(head.x - 6), int(head.y - 2), int(head.x + 6), int(head.y), {60, 50, 40});
            fill_circle(cv, pixels, {head.x - 2.5f, head.y - 1}, 1.8f, {150, 220, 230});
            fill_circle(cv, pixels, {head.x + 2.5f, head.y - 1}, 1.8f, {150, 220, 230});
            const V2 flask{right_hand.x, right_hand.y - 6};
            fill_capsule(cv, pixels, {flask.x, flask.y - 7}, {flask.x, flask.y - 3}, 1.2f, 1.2f, {200, 220, 220});
            fill_circle(cv, pixels, flask, 4.5f, {80, 220, 90});
            fill_circle(cv, pixels, {flask.x - 1.5f, flask.y - 1.5f}, 1.2f, {220, 255, 220});
            add_glow(cv, pixels, flask, 9, {90, 255, 120}, 0.7f);
            fill_circle(cv, pixels, {flask.x + 1, flask.y - 10 - float(frame)}, 1.0f, {160, 255, 170}, 0.8f);
            break;
        }
        case vendor_blacksmith: {  // bald and bearded, a hammer raised, an anvil at his feet
            fill_polygon(cv, pixels, {{head.x - 6, head.y + 2}, {head.x + 6, head.y + 2}, {head.x, head.y + 12}},
                         {120, 60, 30});
            fill_capsule(cv, pixels, right_hand, {right_hand.x + 2, right_hand.y - 14 + sway}, 1.3f, 1.3f,
                         {120, 84, 48});
            fill_rect(cv, int(right_hand.x - 3), int(right_hand.y - 19 + sway), int(right_hand.x + 8),
                      int(right_hand.y - 13 + sway), {150, 156, 166});
            fill_polygon(cv, pixels, {{4, feet - 12}, {20, feet - 12}, {17, feet - 8}, {16, feet}, {8, feet},
                                      {7, feet - 8}},
                         {70, 72, 80});
            break;
        }
        case vendor_acolyte: {  // deep hood, a lit candle, a prayer book
            fill_arc(cv, pixels, head, head_r + 2, 3.5f, pi * 0.9f, pi * 2.1f, look.robe);
            fill_polygon(cv, pixels, {{head.x - 9, head.y + 2}, {head.x, head.y - 16}, {head.x + 9, head.y + 2}},
                         look.robe, 0.9f);
            fill_circle(cv, pixels, head, head_r - 1.5f, look.skin);
            fill_rect(cv, int(left_hand.x - 4), int(left_hand.y - 2), int(left_hand.x + 5), int(left_hand.y + 5),
                      {60, 30, 20});
            fill_rect(cv, int(right_hand.x - 1), int(right_hand.y - 10), int(right_hand.x + 2), int(right_hand.y - 1),
                      {240, 230, 200});
            fill_ellipse(cv, pixels, {right_hand.x + 0.5f, right_hand.y - 13 + sway * 0.3f}, 1.6f, 3, 0,
                         {255, 200, 80});
            add_glow(cv, pixels, {right_hand.x, right_hand.y - 13}, 9, {255, 180, 80}, 0.8f);
            break;
        }
        case vendor_hallowmancer: {  // pale robes, a halo, a lantern with a wisp
            fill_ring(cv, pixels, {head.x, head.y - 10}, 6, 1.5f, {255, 240, 150});
            add_glow(cv, pixels, {head.x, head.y - 10}, 9, {255, 240, 150}, 0.5f);
            fill_capsule(cv, pixels, right_hand, {right_hand.x, right_hand.y + 6}, 0.8f, 0.8f, {90, 80, 60});
            fill_rect(cv, int(right_hand.x - 3), int(right_hand.y + 6), int(right_hand.x + 4),
                      int(right_hand.y + 14), {110, 100, 70});
            fill_circle(cv, pixels, {right_hand.x + 0.5f, right_hand.y + 10}, 2.2f, {180, 255, 240});
            add_glow(cv, pixels, {right_hand.x, right_hand.y + 10}, 10, {160, 255, 230}, 0.8f);
            fill_circle(cv, pixels, {14 + sway, 28 - sway}, 3, {200, 255, 250}, 0.6f);
            break;
        }
        case vendor_accursed_elf: {  // long ears, white hair, red eyes, a cursed violet blade
            fill_polygon(cv, pixels, {{head.x - 6, head.y - 1}, {head.x - 14, head.y - 6}, {head.x - 6, head.y + 2}},
                         look.skin);
            fill_polygon(cv, pixels, {{head.x + 6, head.y - 1}, {head.x + 14, head.y - 6}, {head.x + 6, head.y + 2}},
                         look.skin);
            fill_arc(cv, pixels, head, head_r, 3, pi, 2 * pi, {236, 236, 246});
            fill_circle(cv, pixels, {head.x - 2.5f, head.y}, 1.2f, {255, 40, 40});
            fill_circle(cv, pixels, {head.x + 2.5f, head.y}, 1.2f, {255, 40, 40});
            fill_polygon(cv, pixels, {{right_hand.x - 1.5f, right_hand.y}, {right_hand.x + 1.5f, right_hand.y},
                                      {right_hand.x + 1, right_hand.y - 24}, {right_hand.x, right_hand.y - 28}},
                         {190, 140, 250});
            add_glow(cv, pixels, {right_hand.x, right_hand.y - 14}, 10, {170, 90, 250}, 0.7f);
            break;
        }
        default: break;
    }
    outline(cv);
    return cv;
}

// --- Portraits ------------------------------------------------------------

// The slot in the chrome's frame: the HUD draws the portrait or the
// chieftain's face with its lower-left corner at (-74, -254) at scale 1, and
// the slot's hover area is the 80 units above and right of that corner.
constexpr int portrait_size = 80;

// Head and shoulders of vendor v on its colour, filling the slot; the figure
// is laid out on a 72-pixel grid and scaled up. In the idle loop the vendor
// breathes, motes drift past and the eyes blink on the last frame; the flair
// sends a ring of light out from the chest in a flash.
ArtCanvas portrait_frame(int v, int frame, bool flair) {
    const VendorLook& look = vendor_looks[v];
    static const Rgb backdrop[6] = {{150, 173, 249}, {135, 224, 150}, {255, 157, 127},
                                    {255, 108, 123}, {237, 235, 136}, {181, 125, 240}};
    ArtCanvas cv(portrait_size, portrait_size);
    const float k = float(portrait_size) / 72.0f;
    const Place grid{{0, 0}, k, 0};
    const float flash = flair ? std::sin(float(frame + 1) / 7.0f * pi) : 0.0f;
    const float rise = flair ? 0.0f : (frame == 2 ? 2.0f : float(frame % 2));
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) {
            const float dx = (x / k - 36) / 36.0f, dy = (y / k - 30) / 36.0f;
            const float light = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) * 0.8f, 0.2f, 1.0f);
            cv.over(x, y, scaled(backdrop[v], 0.35f + 0.45f * light + 0.3f * flash), 1);
        }
    // Motes of light drifting up, in new places every frame.
    for (int i = 0; i < 8; ++i) {
        const float x = 6 + float((i * 23 + frame * 11 + v * 7) % 60);
        const float y = 6 + float((i * 37 + 60 - frame * 13) % 40);
        fill_circle(cv, grid, {x, y}, 2.6f, {255, 255, 255}, 0.95f);
    }
    const float blink = !flair && frame == 3 ? 0.2f : 1.0f;
    const V2 head{36, 30 - rise};
    // Shoulders.
    fill_ellipse(cv, grid, {36, 74}, 30, 22, 0, look.robe);
    fill_polygon(cv, grid, {{32, 52}, {40, 52}, {42, 72}, {30, 72}}, look.trim, 0.8f);
    // Ears first, then the face over them.
    if (v == vendor_accursed_elf) {
        fill_polygon(cv, grid, {{20, 28}, {2, 14}, {20, 36}}, look.skin);
        fill_polygon(cv, grid, {{52, 28}, {70, 14}, {52, 36}}, look.skin);
    }
    fill_ellipse(cv, grid, head, 16, 19, 0, look.skin);
    const Rgb eye = v == vendor_accursed_elf ? Rgb{255, 40, 40} : Rgb{24, 18, 18};
    fill_ellipse(cv, grid, {29, head.y}, 2.5f, 2.5f * blink, 0, eye);
    fill_ellipse(cv, grid, {43, head.y}, 2.5f, 2.5f * blink, 0, eye);
    fill_capsule(cv, grid, {31, head.y + 11 - flash * 2}, {41, head.y + 11 - flash * 2}, 1, 1,
                 scaled(look.skin, 0.6f));
    switch (v) {
        case vendor_high_shaman:
            for (int i = -3; i <= 3; ++i)
                fill_capsule(cv, grid, {36 + i * 4.0f, 14}, {36 + i * 6.0f, 2 + std::abs(i) * 1.5f}, 2.2f, 1.2f,
                             i % 2 ? Rgb{230, 80, 60} : Rgb{240, 220, 140});
            fill_polygon(cv, grid, {{29, 43}, {31, 50}, {33, 43}}, {250, 250, 230});
            fill_polygon(cv, grid, {{39, 43}, {41, 50}, {43, 43}}, {250, 250, 230});
            break;
        case vendor_alchemist:
            fill_arc(cv, grid, head, 19, 5, pi, 2 * pi, look.robe);
            fill_polygon(cv, grid, {{20, 26}, {52, 26}, {52, 29}, {20, 29}}, {60, 50, 40});
            fill_circle(cv, grid, {29, 28}, 4, {150, 220, 230});
            fill_circle(cv, grid, {43, 28}, 4, {150, 220, 230});
            break;
        case vendor_blacksmith:
            fill_polygon(cv, grid, {{22, 38}, {50, 38}, {36, 60}}, {120, 60, 30});
            break;
        case vendor_acolyte:
            fill_arc(cv, grid, head, 20, 6, pi * 0.85f, pi * 2.15f, look.robe);
            break;
        case vendor_hallowmancer:
            fill_ring(cv, grid, {36, 8}, 13, 2.5f, {255, 240, 150});
            break;
        case vendor_accursed_elf:
            fill_arc(cv, grid, head, 18, 5, pi, 2 * pi, {236, 236, 246});
            break;
        default: break;
    }
    if (flair) {
        add_glow(cv, grid, {36, 56}, 14 + 10 * flash, scaled(look.trim, 1.2f), 0.4f + flash);
        fill_ring(cv, grid, {36, 56}, 6 + 7 * float(frame), 3, {255, 250, 220}, 0.9f);
    }
    // A thin dark rim so the portrait sits in the frame's window.
    const int last = portrait_size - 1;
    for (int i = 0; i < portrait_size; ++i) {
        cv.over(i, 0, {20, 14, 10}, 1), cv.over(i, last, {20, 14, 10}, 1);
        cv.over(0, i, {20, 14, 10}, 1), cv.over(last, i, {20, 14, 10}, 1);
    }
    return cv;
}

// --- The rest of the HUD --------------------------------------------------

// A swirling gate of violet light on a stone arch, 64 x 92.
ArtCanvas portal_frame(int frame) {
    ArtCanvas cv(64, 92);
    const V2 c{32, 50};
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) {
            const float dx = (x - c.x) / 22.0f, dy = (y - c.y) / 34.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r > 1) continue;
            const float angle = std::atan2(dy, dx) + float(frame) * pi / 4 + r * 5;
            // Three crisp arms: each frame turns them far enough to read as motion.
            const float swirl = std::clamp(0.5f + 2.0f * std::sin(angle * 3), 0.0f, 1.0f);
            cv.over(x, y, mixed({40, 10, 70}, {210, 140, 255}, 0.15f + 0.85f * swirl * (1 - 0.4f * r)), 0.95f);
        }
    add_glow(cv, pixels, c, 7, {240, 210, 255}, 0.6f);
    // The arch.
    fill_arc(cv, pixels, {32, 50}, 27, 6, pi, 2 * pi, {110, 104, 112});
    fill_rect(cv, 2, 50, 8, 90, {110, 104, 112});
    fill_rect(cv, 56, 50, 62, 90, {110, 104, 112});
    fill_rect(cv, 0, 86, 64, 92, {80, 74, 82});
    fill_polygon(cv, pixels, {{28, 16}, {36, 16}, {34, 24}, {30, 24}}, {160, 150, 166});
    outline(cv);
    return cv;
}

// The bottom bar, drawn with its lower-left corner at the view's: a full-width
// strip 104 high (the HUD takes every left click on it, so it must hide the
// battlefield there) and a 391 x 124 backdrop behind the vendors at its left
// end, with a carved shelf they stand on and a frame round the slot. The
// canvas is as wide as the virtual view (960) and as high as the backdrop.
ArtCanvas chrome() {
    constexpr int w = 960, h = 124, strip_top = h - 104, block_w = 391;
    ArtCanvas cv(w, h);
    const Rgb wood{78, 52, 34}, gilt{206, 162, 80}, dark{40, 26, 18}, board{58, 40, 28};
    auto inside = [&](int x, int y) { return y >= strip_top || x < block_w; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!inside(x, y)) continue;
            // A gilt edge where the bar meets the battlefield, a dark line under it.
            const bool top = !inside(x, y - 1), below_top = !inside(x, y - 2) || !inside(x, y - 3);
            const bool side = !inside(x + 1, y), beside = !inside(x + 2, y) || !inside(x + 3, y);
            Rgb c = (y / 26 + x / 97) % 2 ? board : scaled(board, 0.92f);
            if ((x * 3 + y * 7) % 37 == 0) c = scaled(c, 0.82f);  // grain
            if (y % 26 == 0) c = dark;                               // planks
            if (top || side) c = gilt;
            else if (below_top || beside) c = dark;
            cv.over(x, y, c, 1);
        }
    // The shelf the vendors stand on.
    for (int y = h - 12; y < h; ++y)
        for (int x = 0; x < 400; ++x) {
            const Rgb c = y == h - 12 ? gilt : y < h - 9 ? scaled(wood, 1.2f) : ((x / 23 + y) % 7 == 0 ? dark : wood);
            cv.over(x, y, c, 1);
        }
    // The slot's frame: the window x 406..486, rows h - 96..h - 16 (virtual
    // x -74..6, y -254..-174), framed 8 pixels wide.
    const int wx0 = 406, wx1 = wx0 + portrait_size, wy1 = h - 16, wy0 = wy1 - portrait_size;
    for (int y = wy0 - 8; y < wy1 + 8; ++y)
        for (int x = wx0 - 8; x < wx1 + 8; ++x) {
            // The frame overlaps the slot by one pixel, so no sliver of the
            // battlefield shows round a portrait placed between pixels.
            const bool window = x > wx0 && x < wx1 - 1 && y > wy0 && y < wy1 - 1;
            if (window) {
                // Cleared: the portrait drawn under the chrome shows through.
                std::fill_n(&cv.px[(size_t(y) * size_t(cv.w) + size_t(x)) * 4], 4, 0.0f);
                continue;
            }
            const int d = std::min({x - (wx0 - 8), y - (wy0 - 8), wx1 + 7 - x, wy1 + 7 - y});
            const int e = std::min({std::abs(x - (wx0 - 1)), std::abs(x - wx1), std::abs(y - (wy0 - 1)), std::abs(y - wy1)});
            Rgb c = d <= 1 ? dark : e <= 1 ? gilt : wood;
            if (d > 1 && e > 1 && ((x + y) % 9 == 0)) c = scaled(wood, 0.8f);
            cv.over(x, y, c, 1);
        }
    for (V2 corner : {V2{float(wx0 - 4), float(wy0 - 4)}, V2{float(wx1 + 3), float(wy0 - 4)},
                      V2{float(wx0 - 4), float(wy1 + 3)}, V2{float(wx1 + 3), float(wy1 + 3)}})
        fill_circle(cv, pixels, corner, 2.5f, gilt);
    return cv;
}

// Three stacked bars on a round stone button, 26 pixels square.
ArtCanvas menu_button(int look) {
    ArtCanvas cv(26, 26);
    const Rgb face = look == 0 ? Rgb{70, 64, 76} : look == 1 ? Rgb{108, 100, 118} : Rgb{44, 40, 50};
    const Rgb rim = look == 1 ? Rgb{240, 210, 140} : Rgb{190, 160, 100};
    fill_circle(cv, pixels, {13, 13}, 12.5f, rim);
    fill_circle(cv, pixels, {13, 13}, 10.5f, face);
    const float dy = look == 2 ? 1.0f : 0.0f;
    for (int i = -1; i <= 1; ++i)
        fill_capsule(cv, pixels, {8, 13 + i * 4.5f + dy}, {18, 13 + i * 4.5f + dy}, 1.3f, 1.3f, {236, 226, 206});
    return cv;
}

// An exclamation mark on a golden drop: something can be bought here.
ArtCanvas available_badge() {
    ArtCanvas cv(18, 22);
    fill_polygon(cv, pixels, {{9, 0}, {17, 10}, {9, 22}, {1, 10}}, {250, 200, 60});
    fill_circle(cv, pixels, {9, 11}, 6.5f, {250, 210, 70});
    fill_capsule(cv, pixels, {9, 5}, {9, 12}, 1.6f, 1.2f, {70, 30, 10});
    fill_circle(cv, pixels, {9, 16}, 1.5f, {70, 30, 10});
    outline(cv, {90, 50, 10});
    return cv;
}

// The strip behind the currencies, 280 x 22: dark leather with a gilded lower rim.
ArtCanvas currency_bar() {
    ArtCanvas cv(280, 22);
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 280; ++x) {
            const float inset = float(std::max(0, y - 12)) * 1.2f;  // corners cut towards the bottom
            if (x < inset || x > 279 - inset) continue;
            const Rgb c = y >= 20 ? Rgb{206, 162, 80} : y == 19 ? Rgb{90, 60, 30} : Rgb{30, 24, 30};
            cv.over(x, y, c, y >= 19 ? 1.0f : 0.88f);
        }
    // Dividers between gold, blight and power.
    for (int x : {67, 168}) fill_rect(cv, x, 3, x + 1, 17, {120, 96, 60});
    return cv;
}

// Blight: a violet drop with a skull's eyes, 18 pixels square.
ArtCanvas blight_icon() {
    ArtCanvas cv(18, 18);
    fill_polygon(cv, pixels, {{9, 0}, {15, 9}, {3, 9}}, {170, 90, 200});
    fill_circle(cv, pixels, {9, 11}, 6.2f, {170, 90, 200});
    fill_circle(cv, pixels, {7, 11}, 1.4f, {30, 10, 40});
    fill_circle(cv, pixels, {11, 11}, 1.4f, {30, 10, 40});
    fill_circle(cv, pixels, {7, 7}, 1.3f, {240, 200, 250}, 0.8f);
    outline(cv);
    return cv;
}

// Power is food for the warband: a roasted drumstick, 18 pixels square.
ArtCanvas food_icon() {
    ArtCanvas cv(18, 18);
    fill_capsule(cv, pixels, {4, 14}, {9, 9}, 1.3f, 1.3f, {240, 234, 220});
    fill_circle(cv, pixels, {3, 15}, 1.8f, {240, 234, 220});
    fill_ellipse(cv, pixels, {11.5f, 6.5f}, 5.5f, 4.2f, -pi / 4, {180, 96, 44});
    fill_ellipse(cv, pixels, {10.5f, 5.5f}, 2.2f, 1.4f, -pi / 4, {230, 150, 90});
    outline(cv);
    return cv;
}

// The level panel's plate, 180 x 34.
ArtCanvas level_plate() {
    ArtCanvas cv(180, 34);
    plate(cv, 0, 0, 180, 34, {170, 150, 110}, {26, 22, 30}, 0.9f);
    return cv;
}

// Two chevrons: go on to the next level after a victory.
ArtCanvas auto_next_icon() {
    ArtCanvas cv(16, 16);
    for (float x0 : {2.0f, 8.0f}) fill_polygon(cv, pixels, {{x0, 3}, {x0 + 6, 8}, {x0, 13}}, {150, 230, 130});
    return cv;
}

// A circling arrow: fight the same level again.
ArtCanvas loop_icon() {
    ArtCanvas cv(16, 16);
    fill_arc(cv, pixels, {8, 8}, 5.5f, 2, pi * 0.3f, pi * 1.9f, {230, 200, 120});
    fill_polygon(cv, pixels, {{11, 1}, {15, 5}, {10, 7}}, {230, 200, 120});
    return cv;
}

}  // namespace

bool gen_hud(AssetGenContext& ctx) {
    auto& out = ctx.atlas_pictures;
    for (int v = 0; v < 6; ++v) {
        const std::string key = vendor_looks[v].key;
        std::vector<ArtCanvas> idle, portrait_idle, flair;
        for (int f = 0; f < 4; ++f) idle.push_back(vendor_frame(v, f));
        for (int f = 0; f < 4; ++f) portrait_idle.push_back(portrait_frame(v, f, false));
        for (int f = 0; f < 6; ++f) flair.push_back(portrait_frame(v, f, true));
        out.push_back(picture(("vendor-" + key + "-idle").c_str(), idle, 250));
        out.push_back(picture(("portrait-" + key + "-idle").c_str(), portrait_idle, 400));
        out.push_back(picture(("portrait-" + key + "-flair").c_str(), flair, 120));
    }
    std::vector<ArtCanvas> portal;
    for (int f = 0; f < 8; ++f) portal.push_back(portal_frame(f));
    out.push_back(picture("vfx-portal-idle-idle", portal, 90));
    out.push_back(picture("ui-chrome", {chrome()}));
    out.push_back(picture("icon-available", {available_badge()}));
    out.push_back(picture("game-menu-button-normal", {menu_button(0)}));
    out.push_back(picture("game-menu-button-hover", {menu_button(1)}));
    out.push_back(picture("game-menu-button-active", {menu_button(2)}));
    out.push_back(picture("currency-bar", {currency_bar()}));
    out.push_back(picture("icon-blight", {blight_icon()}));
    out.push_back(picture("icon-food", {food_icon()}));
    out.push_back(picture("level-background", {level_plate()}));
    out.push_back(picture("icon-auto-next", {auto_next_icon()}));
    out.push_back(picture("icon-loop", {loop_icon()}));
    return true;
}
