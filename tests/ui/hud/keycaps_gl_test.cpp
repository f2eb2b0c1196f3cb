// The key hints of the battle HUD read back from the real window at the
// default 854 x 480 size: the portal's and the vendors' keycaps (digits 1 to
// 7) and the Draw panel's (D), lit and unlit. Each label's ink is compared
// with its character of the vector font drawn alone at eight pixels a font
// unit and scaled down to the label's ink box, and with every other letter
// and digit scaled alike: the label must match its own character, and match
// it better than any other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/attributes.h"
#include "platform/settings.h"
#include "state/game_state.h"
#include "ui_driver.h"

// The font header defines its functions static, and not all are used here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_easy_font.h>
#pragma GCC diagnostic pop

namespace {

// Grey levels 0..1 in rows from the top.
struct Ink {
    int w = 0, h = 0;
    std::vector<float> v;
    float at(int x, int y) const { return v[size_t(y) * size_t(w) + size_t(x)]; }
};

// The character alone at `zoom` pixels a font unit, cropped to its ink.
Ink large_character(char c, int zoom = 8) {
    struct FontVertex {
        float x, y, z;
        unsigned char colour[4];
    };
    FontVertex quads[400];
    char text[2] = {c, 0};
    const int n = stb_easy_font_print(0, 0, text, nullptr, quads, sizeof quads);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = 0; i < n * 4; ++i) {
        x0 = std::min(x0, quads[i].x), x1 = std::max(x1, quads[i].x);
        y0 = std::min(y0, quads[i].y), y1 = std::max(y1, quads[i].y);
    }
    Ink ink;
    ink.w = int(x1 - x0) * zoom;
    ink.h = int(y1 - y0) * zoom;
    ink.v.assign(size_t(ink.w) * size_t(ink.h), 0);
    for (int q = 0; q < n; ++q) {
        const FontVertex& a = quads[q * 4];
        const FontVertex& b = quads[q * 4 + 2];
        for (int y = int(a.y - y0) * zoom; y < int(b.y - y0) * zoom; ++y)
            for (int x = int(a.x - x0) * zoom; x < int(b.x - x0) * zoom; ++x) ink.v[size_t(y) * size_t(ink.w) + size_t(x)] = 1;
    }
    return ink;
}

// Area-averaged down to w x h pixels.
Ink scaled_down(const Ink& big, int w, int h) {
    Ink out;
    out.w = w;
    out.h = h;
    out.v.assign(size_t(w) * size_t(h), 0);
    constexpr int samples = 8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int j = 0; j < samples; ++j)
                for (int i = 0; i < samples; ++i) {
                    const int bx = int((x + (i + 0.5f) / samples) * float(big.w) / float(w));
                    const int by = int((y + (j + 0.5f) / samples) * float(big.h) / float(h));
                    sum += big.at(std::min(bx, big.w - 1), std::min(by, big.h - 1));
                }
            out.v[size_t(y) * size_t(w) + size_t(x)] = sum / (samples * samples);
        }
    return out;
}

// Grey-level intersection over union, sum(min) / sum(max).
double overlap(const Ink& a, const Ink& b) {
    double low = 0, high = 0;
    for (size_t i = 0; i < a.v.size(); ++i) {
        low += std::min(a.v[i], b.v[i]);
        high += std::max(a.v[i], b.v[i]);
    }
    return high > 0 ? low / high : 0;
}

// The label's ink inside a keycap whose lower-left corner is `corner`: the
// cap's face, inside its frame, is the commonest green level there; ink is
// how far a pixel goes from it towards the label's colour (white at 0.8 on
// an unlit cap, black on a lit one). Cropped to the pixels at least half inked.
Ink label_ink(const Screenshot& shot, Vec2 corner, bool lit) {
    const int x0 = virtual_to_window_x(corner.x + 1.5f), x1 = virtual_to_window_x(corner.x + 11.5f);
    const int y0 = virtual_to_window_y(corner.y + 14.5f), y1 = virtual_to_window_y(corner.y + 1.5f);
    std::vector<int> counts(256, 0);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) ++counts[shot.rgba[(size_t(y) * size_t(shot.width) + size_t(x)) * 4 + 1]];
    const float face = float(std::max_element(counts.begin(), counts.end()) - counts.begin());
    const float label = lit ? 0.0f : face + 0.8f * (255 - face);
    Ink all;
    all.w = x1 - x0 + 1;
    all.h = y1 - y0 + 1;
    int bx0 = all.w, by0 = all.h, bx1 = -1, by1 = -1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float g = shot.rgba[(size_t(y) * size_t(shot.width) + size_t(x)) * 4 + 1];
            const float v = std::clamp((g - face) / (label - face), 0.0f, 1.0f);
            all.v.push_back(v);
            if (v >= 0.5f)
                bx0 = std::min(bx0, x - x0), bx1 = std::max(bx1, x - x0), by0 = std::min(by0, y - y0),
                by1 = std::max(by1, y - y0);
        }
    Ink ink;
    if (bx1 < 0) return ink;
    ink.w = bx1 - bx0 + 1;
    ink.h = by1 - by0 + 1;
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x) ink.v.push_back(all.at(x, y));
    return ink;
}

struct Keycap {
    char key;
    Vec2 hint;  // the key hint's position
    int32_t lit_in_view;
};

// The portal's hint and the six vendors', as the vendor bar places them over
// the 960 x 540 area, and the Draw panel's in the cards view.
std::vector<Keycap> battle_keycaps() {
    std::vector<Keycap> caps = {{'1', {-480 + 48, -270 + 2}, hud_view_cards}};
    for (int v = 0; v < 6; ++v)
        caps.push_back({char('2' + v), {47.0f * float(v) - 480 + 75 + 35, 2 - 270}, hud_view_of_vendor(v)});
    caps.push_back({'D', {415 - 40, -220 - 26}, -1});
    return caps;
}

}  // namespace

TEST(Keycaps, AtTheDefaultWindowEachKeyHintShowsItsOwnCharacter) {
    UiDriverOptions options;
    options.width = 854;
    options.height = 480;
    ASSERT_TRUE(start_ui_driver(options));
    start_new_game_on_slot(0);
    settings_options.disable_tutorial = 1;
    for (auto& queue : game_state.ui.onboarding_queues) queue.clear();
    auto& a = game_state.player_attributes;
    for (AttributeKind k : {attribute_portal, attribute_alchemist, attribute_blacksmith, attribute_acolyte,
                            attribute_hallowmancer, attribute_accursed_elf})
        a[k].value = 1;
    game_state.gold = 1e12;  // the Draw panel at full strength

    const std::string candidates = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<Ink> large;
    for (char c : candidates) large.push_back(large_character(c));
    // The cards view (the portal's key lit, the Draw panel shown) and the
    // first vendor's view (its key lit).
    for (int32_t view : {hud_view_cards, hud_view_first_vendor}) {
        game_state.ui.hud_view = view;
        run_frames(2);
        const Screenshot shot = screenshot("view-" + std::to_string(view));
        for (const Keycap& cap : battle_keycaps()) {
            if (cap.key == 'D' && view != hud_view_cards) continue;
            const bool lit = cap.lit_in_view == view;
            SCOPED_TRACE(std::string("key ") + cap.key + (lit ? " lit" : " unlit") + " in view " + std::to_string(view));
            const Ink ink = label_ink(shot, {cap.hint.x - 2, lit ? cap.hint.y : cap.hint.y - 2}, lit);
            ASSERT_GE(ink.h, 5) << "no label";
            double own = 0, best_other = 0;
            char best_other_char = '?';
            for (size_t i = 0; i < candidates.size(); ++i) {
                const double score = overlap(ink, scaled_down(large[i], ink.w, ink.h));
                if (candidates[i] == cap.key) own = score;
                else if (score > best_other) best_other = score, best_other_char = candidates[i];
            }
            std::printf("key %c %s: %d x %d px, own %.3f, best other %c %.3f\n", cap.key, lit ? "lit" : "unlit", ink.w,
                        ink.h, own, best_other_char, best_other);
            EXPECT_GE(own, 0.8);
            EXPECT_GT(own, best_other + 0.1) << "reads more like " << best_other_char;
        }
    }
}
