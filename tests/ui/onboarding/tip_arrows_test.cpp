// Where every tip's arrows stand, read from the real tip table over the
// generated art: each arrow, over the whole of its bob, stays clear of its
// parchment (which is drawn over it) and inside the view, at every window
// size; and at rest its point lies on what the tip's text names, as the
// interface lays that out. An arrow at a number stops at the number's rim
// instead: over the whole bob it covers none of the digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/content_definition.h"
#include "content/game_content.h"
#include "content/upgrade_definitions.h"
#include "platform/app.h"
#include "platform/asset_pak.h"
#include "platform/frame_driver.h"
#include "platform/virtual_coords.h"
#include "render/fonts.h"
#include "render/sprite_atlas.h"
#include "state/game_state.h"
#include "ui/cards/card_face.h"
#include "ui/cards/card_view_panels.h"
#include "ui/hud/level_panel.h"
#include "ui/hud/upgrade_list.h"
#include "ui/hud/vendor_bar.h"
#include "ui/onboarding/onboarding.h"
#include "ui/onboarding/tips.h"
#include "ui/widgets/widgets.h"

namespace {

// The real tip table and the atlas and fonts the game draws with, in the
// game's 960 x 540 virtual area.
struct TipArrows : testing::Test {
    void SetUp() override {
        init_content_tables();
        init_game_state(game_state);
        updates_per_frame = 0;
        close_asset_paks();
        ASSERT_TRUE(open_asset_pak(std::string(QM_BUILD_DIR) + "/gamedata.pak"));
        ASSERT_TRUE(load_atlas_cache("atlas", game_content.sprite_atlas, false));
        load_game_fonts(game_content.sprite_atlas.sprite_animations, 1);
        close_asset_paks();
        ASSERT_TRUE(font_slots[font_slot_bold].count('0'));  // numbers measured as drawn
        virtual_half_width = 480;
        virtual_half_height = 270;
    }
    void TearDown() override {
        virtual_half_width = saved_half_width;
        virtual_half_height = saved_half_height;
        window_width = saved_width;
        window_height = saved_height;
        window_aspect = saved_aspect;
        visible_virtual_area = visible_virtual_rect();
        font_faces.clear();
        for (GlyphMap& slot : font_slots) slot.clear();
        font_default_advance.fill(0.25);
        destroy_game_state(game_state);
        init_definition_tables();
    }
    double saved_half_width = virtual_half_width, saved_half_height = virtual_half_height;
    uint32_t saved_width = window_width, saved_height = window_height;
    float saved_aspect = window_aspect;
};

// The message the game queues for tip `row`.
OnboardingMessage tip_message(int32_t row) {
    std::vector<OnboardingMessage>& queue = game_state.ui.onboarding_queues[current_onboarding_context()];
    queue.clear();
    show_tip(row);
    return queue.at(0);
}

// A rectangle turned by `angle` about its centre, by its four corners.
struct TurnedBox {
    Vec2 corners[4];
};

// An arrow's art as drawn (centred on its point of rest, turned by its
// angle), stretched along the way it points by the bob each way: every
// place it takes while it bobs.
TurnedBox arrow_sweep(const OnboardingArrow& a, Vec2 art) {
    const float hw = art.x / 2, hh = art.y / 2 + float(onboarding_arrow_bob);
    const float c = std::cos(a.angle), s = std::sin(a.angle);
    TurnedBox box;
    const Vec2 local[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    for (int i = 0; i < 4; ++i)
        box.corners[i] = {a.x + local[i].x * c - local[i].y * s, a.y + local[i].x * s + local[i].y * c};
    return box;
}

// The point of an arrow moved `bob` the way it points (down at angle 0):
// half its art's length from its centre, and the bob on.
Vec2 arrow_point(const OnboardingArrow& a, Vec2 art, float bob = 0) {
    const float reach = art.y / 2 + bob;
    return {a.x + reach * std::sin(a.angle), a.y - reach * std::cos(a.angle)};
}

bool contains(const Rect& r, Vec2 p) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }

Rect grown(const Rect& r, float by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

// Whether the turned box and the rectangle share any area: apart only when
// one of the four edge directions separates them.
bool overlaps(const TurnedBox& box, const Rect& r) {
    const Vec2 edge_a{box.corners[1].x - box.corners[0].x, box.corners[1].y - box.corners[0].y};
    const Vec2 edge_b{box.corners[3].x - box.corners[0].x, box.corners[3].y - box.corners[0].y};
    const Vec2 rect_corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    for (Vec2 axis : {Vec2{1, 0}, Vec2{0, 1}, edge_a, edge_b}) {
        float box_low = 1e30f, box_high = -1e30f, rect_low = 1e30f, rect_high = -1e30f;
        for (int i = 0; i < 4; ++i) {
            const float b = box.corners[i].x * axis.x + box.corners[i].y * axis.y;
            const float q = rect_corners[i].x * axis.x + rect_corners[i].y * axis.y;
            box_low = std::min(box_low, b);
            box_high = std::max(box_high, b);
            rect_low = std::min(rect_low, q);
            rect_high = std::max(rect_high, q);
        }
        if (box_high <= rect_low || rect_high <= box_low) return false;
    }
    return true;
}

// What each arrow of a tip points at, in the order of its arrows, as the
// interface lays it out.
std::vector<Rect> arrow_targets(const std::string& key) {
    const float vhw = float(virtual_half_width), vhh = float(virtual_half_height);
    if (key == "fireball") {
        // The battlefield: the view above the bottom bar, whose left part
        // (the vendors and the chieftain's portrait) stands 124 high.
        const Rect field{-vhw, -vhh + 124, 2 * vhw, 2 * vhh - 124};
        return {field, field, field};
    }
    if (key == "upgrades") {
        std::vector<Rect> buttons;
        for (int32_t slot : {0, 2, 4, 6, 8}) buttons.push_back(upgrade_button_rect(slot));
        return buttons;
    }
    if (key == "drawing") {
        const Vec3 centre = cards_view_draw_panel_centre;
        return {rect_centred_at({centre.x, centre.y}, card_draw_panel_size)};
    }
    // The trials are played from a hut in the camp, which the portal opens.
    if (key == "portal" || key == "trials") return {portal_button_rect()};
    if (key == "farming") return {previous_level_button_rect()};
    if (key == "buy-portal") {
        std::vector<uint32_t> rows;
        vendor_upgrade_rows(vendor_high_shaman, rows);
        const auto at = std::find(rows.begin(), rows.end(), uint32_t(upgrade_row_portal_plateau));
        if (at == rows.end()) return {};
        return {upgrade_button_rect(int32_t(at - rows.begin()))};
    }
    if (key == "card-power-cost") {
        // The medallions of the first two cards of the first offer, three
        // cards at the offer's scale of 1.8, where they rest.
        std::vector<Rect> medallions;
        for (int32_t i : {0, 1}) {
            const Vec3 card = offer_card_position(i, 3, 0, 0, nullptr);
            medallions.push_back(card_power_cost_area({card.x, card.y}, 1.8f));
        }
        return medallions;
    }
    return {};
}

// The number each arrow of a tip points at, in the order of its arrows, as
// the rectangles it may be drawn in, indexed by its value; none for a tip
// whose arrows point at no number. The costs dealt vary, so a cost may be
// any number of one or two digits.
std::vector<std::vector<Rect>> pointed_numbers(const std::string& key) {
    if (key != "card-power-cost") return {};
    std::vector<std::vector<Rect>> numbers;
    for (int32_t i : {0, 1}) {
        const Vec3 card = offer_card_position(i, 3, 0, 0, nullptr);
        std::vector<Rect> costs;
        for (int cost = 0; cost < 100; ++cost)
            costs.push_back(card_power_cost_number({card.x, card.y}, 1.8f, std::to_string(cost)).drawn);
        numbers.push_back(costs);
    }
    return numbers;
}

// How far outside what it points at an arrow at a number may stop: a rim
// touched, not a gap seen.
constexpr float rim_gap = 2;

// The smallest window the game lets a player make, the default one, shapes
// far wider and taller than the view, and the common display modes the
// settings offer for full screen. The view stays the whole 960 x 540 area in
// every one (a window of another shape adds black margins) and the parchment
// is kept inside it; each size is gone through as the game computes it, so
// that a change there shows.
struct WindowSize {
    uint32_t width, height;
};
constexpr WindowSize window_sizes[] = {{100, 100},   {854, 480},   {100, 1000},  {1000, 100},
                                       {800, 600},   {1024, 768},  {1280, 720},  {1366, 768},
                                       {1280, 1024}, {1920, 1080}, {2560, 1080}, {3840, 2160}};

TEST_F(TipArrows, EachArrowBobsClearOfItsParchmentInsideTheViewAndPointsAtWhatItsTextNames) {
    const SpriteAnimation& arrow_art = ui_sprite("onboarding-arrow");
    ASSERT_FALSE(arrow_art.frames.empty());
    const Vec2 art{float(arrow_art.width), float(arrow_art.height)};
    int rows_with_arrows = 0;
    for (int32_t row = 0; row < tip_definition_count; ++row) {
        const TipDefinition& tip = game_content.tip_definitions[size_t(row)];
        if (tip.pointers.empty()) continue;
        ++rows_with_arrows;
        const OnboardingMessage message = tip_message(row);
        ASSERT_EQ(message.arrows.size(), tip.pointers.size()) << tip.key;
        for (size_t i = 0; i < message.arrows.size(); ++i) {
            const TurnedBox sweep = arrow_sweep(message.arrows[i], art);
            std::string buried, outside;  // the window sizes where it is
            for (const WindowSize size : window_sizes) {
                window_width = size.width;
                window_height = size.height;
                window_aspect = float(size.width) / float(size.height);
                visible_virtual_area = visible_virtual_rect();
                // What is seen of the view: beyond it the margins are black.
                const VirtualRect& v = visible_virtual_area;
                const float left = std::max(v.x, -float(virtual_half_width));
                const float bottom = std::max(v.y, -float(virtual_half_height));
                const Rect seen{left, bottom, std::min(v.x + v.w, float(virtual_half_width)) - left,
                                std::min(v.y + v.h, float(virtual_half_height)) - bottom};
                const std::string name = " " + std::to_string(size.width) + "x" + std::to_string(size.height);
                if (overlaps(sweep, onboarding_parchment_bounds(message))) buried += name;
                if (!std::all_of(std::begin(sweep.corners), std::end(sweep.corners),
                                 [&](Vec2 corner) { return contains(seen, corner); }))
                    outside += name;
            }
            EXPECT_EQ(buried, "") << tip.key << " arrow " << i << " goes under its parchment";
            EXPECT_EQ(outside, "") << tip.key << " arrow " << i << " leaves the view";
        }
        const std::vector<Rect> targets = arrow_targets(tip.key);
        EXPECT_EQ(targets.size(), message.arrows.size()) << tip.key << ": each arrow points at one thing";
        const std::vector<std::vector<Rect>> numbers = pointed_numbers(tip.key);
        for (size_t i = 0; i < std::min(targets.size(), message.arrows.size()); ++i) {
            const Rect& t = targets[i];
            if (i < numbers.size()) {
                // At a number: its point, at the deepest of the bob, ends on
                // the rim of what holds the number, and no place of the
                // arrow over the bob covers the digits.
                const Vec2 point = arrow_point(message.arrows[i], art, float(onboarding_arrow_bob));
                EXPECT_TRUE(contains(grown(t, rim_gap), point))
                    << tip.key << " arrow " << i << " stops at " << point.x << ", " << point.y << ", off "
                    << t.x << ", " << t.y << " + " << t.w << " x " << t.h;
                const TurnedBox sweep = arrow_sweep(message.arrows[i], art);
                const auto covered = std::find_if(numbers[i].begin(), numbers[i].end(),
                                                  [&](const Rect& number) { return overlaps(sweep, number); });
                EXPECT_TRUE(covered == numbers[i].end())
                    << tip.key << " arrow " << i << " covers the number it points at, when it is "
                    << covered - numbers[i].begin();
                continue;
            }
            const Vec2 point = arrow_point(message.arrows[i], art);
            EXPECT_TRUE(contains(t, point)) << tip.key << " arrow " << i << " points at " << point.x << ", " << point.y
                                            << ", not into " << t.x << ", " << t.y << " + " << t.w << " x " << t.h;
        }
    }
    EXPECT_GT(rows_with_arrows, 0);
}

}  // namespace
