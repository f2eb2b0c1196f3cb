/*
 * Draws the vendor buttons and the portal along the bottom of the battle HUD and takes left clicks
 * on them in the same pass. The pass first gathers a bit mask of vendors with something to buy,
 * applying the rules of can_afford_purchase to prestige nodes and upgrade rows, and later turns
 * the bits into badges. Button art goes through the shared current_sprite, so a button must be
 * selected and placed before its hover test, and its hover look set before it is drawn. A press or
 * release that lands on an open button ends the pass at once, leaving the rest undrawn.
 */
#include "ui/hud/vendor_bar.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string>

#include "battle/battle_clock.h"
#include "content/attributes.h"
#include "content/game_content.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "progression/card_price.h"
#include "progression/feature_states.h"
#include "progression/prestige_tree.h"
#include "progression/upgrades.h"
#include "render/current_sprite.h"
#include "render/rich_text.h"
#include "state/game_state.h"
#include "ui/hud/hud.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"

namespace {

const Mat4 identity = mat4_identity();

// How high each vendor's badge floats over its button: the figures differ in height.
constexpr float badge_offset[6] = {100, 85, 105, 95, 105, 100};

// "vendor-<key>-idle" of each vendor, built once (the keys never change).
const char* vendor_sprite_name(int32_t vendor) {
    static std::array<std::string, vendor_definition_count> names;
    // The returned pointer stays valid because the string lives in the static array and is not
    // changed once filled. `vendor` indexes it directly, so it must lie in 0 to
    // vendor_definition_count - 1.
    std::string& name = names[size_t(vendor)];
    if (name.empty()) name = "vendor-" + game_content.vendor_definitions[size_t(vendor)].key + "-idle";
    return name.c_str();
}

// An animation without frames leaves the sprite reset but still moved to `corner`, so callers look
// at `frames` before a hover test or a draw.
void select_frame_at(const SpriteAnimation& animation, double t, Vec3 corner) {
    reset_current_sprite();
    if (!animation.frames.empty()) set_sprite_frame(animation, frame_index_at_time(animation, t, true), false);
    current_sprite.position = corner;
}

// A badge floats at `y` over its figure and bobs `bob` (0 to 5) higher, but
// never out of the 104-unit bottom bar: over the battlefield it would hide
// what the player aims at.
void draw_badge(float x, float y, float bob) {
    reset_current_sprite();
    const SpriteAnimation& badge = ui_sprite("icon-available");
    set_sprite_first_frame(badge);
    // The last 5 leaves room for the full bob, so at its peak the badge's top edge just meets 104
    // units. Vendor 2 asks for 2 + 105 = 107 above the lower edge, more than 99 less half the
    // badge's height, so its badge sits at the limit, hovered or not.
    const float highest = 104 - float(virtual_half_height) - float(badge.height) / 2 - 5;
    current_sprite.position = {x, std::min(y, highest) + bob, 12};
    draw_sprite();
}

void draw_one_line_tooltip(const std::string& text, float wrap, Vec3 anchor) {
    RichTextBlock block;
    make_text_run(block, text, 10);
    block.max_width = wrap;
    draw_tooltip_box(block, anchor, tooltip_above, false);
}

constexpr const char* portal_sprite_name = "vfx-portal-idle-idle";

}  // namespace

Rect portal_button_rect() {
    const SpriteAnimation& portal = ui_sprite(portal_sprite_name);
    return {-float(virtual_half_width), -float(virtual_half_height), float(portal.width), float(portal.height)};
}

bool can_afford_purchase(uint32_t row, int32_t node, uint32_t level, double gold, double blight, double* gold_cost,
                         double* blight_cost) {
    const GameState& g = game_state;
    const auto& nodes = game_content.prestige_tree_nodes;
    if (node >= 0) {
        if (size_t(node) >= nodes.size()) return false;
        // The node's own row replaces the caller's, so rows and nodes share the definition checks
        // below.
        row = nodes[size_t(node)].upgrade_row;
    }
    if (row >= upgrade_definition_count) return false;
    const ContentDefinition& definition = game_content.upgrade_definitions[row];

    double gold_price = 0, blight_price = 0;
    if (node >= 0) {
        blight_price = prestige_node_cost(nodes[size_t(node)]);
    } else {
        // Levels above INT32_MAX are capped before the cast, which could otherwise turn them
        // negative.
        upgrade_cost(int32_t(row), int32_t(std::min<uint32_t>(level, INT32_MAX)), gold_price, blight_price);
    }
    // Written before the purchase rules run, so a refused purchase still reports its price. A node
    // or row out of range has already returned and leaves both targets untouched.
    if (gold_cost) *gold_cost = gold_price;
    if (blight_cost) *blight_cost = blight_price;

    if (!definition.enabled || !is_vendor_unlocked(definition.vendor)) return false;
    if (node >= 0) {
        // A prestige node is bought only once; one past the end of the purchase list counts as not
        // bought.
        if (size_t(node) < g.prestige_purchases.size() && g.prestige_purchases[size_t(node)].bought > 0)
            return false;
    } else {
        // The cap looks at the saved level, not at `level`, which only sets the price. A max_level
        // of 0 means no cap; with 5, the row is refused once 5 levels are bought.
        const uint32_t current = row < g.upgrade_levels.size() ? g.upgrade_levels[row] : 0;
        if (definition.max_level != 0 && int64_t(current) >= int64_t(definition.max_level)) return false;
    }
    if (g.session_mode == SessionMode::trial && definition.excluded_in_trials) return false;
    if (!prerequisites_met(definition, g.upgrade_levels)) return false;
    return gold >= gold_price && blight >= blight_price;
}

uint32_t compute_available_purchases() {
    const GameState& g = game_state;
    uint32_t available = 0;

    if (g.player_attributes[attribute_accursed_elf].value != 0) {
        const auto& nodes = game_content.prestige_tree_nodes;
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (i < g.prestige_purchases.size() && g.prestige_purchases[i].muted) continue;
            // The level passed is 0 because a node's price does not use it. One node that passes
            // settles the bit, so the search stops there.
            if (can_afford_purchase(nodes[i].upgrade_row, int32_t(i), 0, g.gold, g.blight) &&
                prestige_node_reachable(uint32_t(i))) {
                available |= 1u << vendor_accursed_elf;
                break;
            }
        }
    }

    for (uint32_t row = 0; row < upgrade_definition_count; ++row) {
        const int32_t vendor = game_content.upgrade_definitions[row].vendor;
        // The range test comes first so that the shift only sees valid vendor numbers. Rows of a
        // vendor already marked are skipped, as one purchase is enough for its bit.
        if (vendor < vendor_high_shaman || vendor > vendor_hallowmancer || (available & (1u << vendor))) continue;
        if (g.upgrade_flags[row]) continue;  // muted
        const uint32_t level = row < g.upgrade_levels.size() ? g.upgrade_levels[row] : 0;
        if (can_afford_purchase(row, no_prestige_node, level, g.gold, g.blight)) available |= 1u << vendor;
    }
    return available;
}

bool draw_vendor_bar(int32_t event) {
    const GameState& g = game_state;
    const bool no_overlay = g.ui.overlay_stack.empty();
    const float vhw = float(virtual_half_width), vhh = float(virtual_half_height);
    const uint32_t available = compute_available_purchases();
    const double t = battle_seconds;
    // Swings between 0 and 5 about once every 2.1 seconds; all badges share it and move together.
    const float bob = 2.5f * std::sin(3 * float(t)) + 2.5f;
    bool vendor_hovered = false;

    for (int32_t v = 0; v < vendor_definition_count; ++v) {
        if (!is_vendor_unlocked(v)) continue;  // its slot stays empty
        const SpriteAnimation& animation = ui_sprite(vendor_sprite_name(v));
        // Slots are 47 units apart: vendor 0 starts 75 units from the left edge of the view,
        // vendor 5 at 310. The place comes from the vendor's number, so locked vendors do not
        // shift the others.
        const float x = 47.0f * float(v) - vhw + 75, y = 2 - vhh;
        const float w = float(animation.width), h = float(animation.height);
        const bool new_feature = v > vendor_high_shaman && g.ui.feature_states[feature_of_vendor(v)] == feature_state_new;
        // Pulses between 0 and 1 about once a second and brightens the button up to 1.5 times; 0
        // leaves its colour plain.
        const float p = new_feature ? 0.5f * std::sin(6 * float(t)) + 0.5f : 0.0f;

        // The hover test uses the unscaled sprite at a fixed place, before hovering moves and
        // enlarges it, so the larger picture does not change where the mouse counts as over it.
        select_frame_at(animation, t, {x, y - 5, 12});
        const bool hovered = no_overlay && !animation.frames.empty() && mouse_over_sprite_area(-18, -18, identity);
        if (hovered) {
            // The press is consumed with just a sound; the release does the switch.
            if (event == ui_left_down) {
                play_click_sound();
                return true;
            }
            if (event == ui_left_up) {
                switch_hud_view(hud_view_of_vendor(v));
                return true;
            }
            vendor_hovered = true;
            current_sprite.position = {x - 8, y - 4, 12};
            scale_sprite(1.2f, 1.2f);
        } else {
            current_sprite.position = {x, y, 12};
        }
        current_sprite.colour = {1 + p / 2, 1 + p / 2, 1 + p / 2, 1};
        if (!animation.frames.empty()) draw_sprite_top_left();
        if (hovered)
            draw_one_line_tooltip(translate(game_content.vendor_definitions[size_t(v)].key), 0,
                                  {x + w / 2, y + h, 12 - 0.01f});
        draw_key_hint(ACTION_VENDOR_1 + v, {x + 35, y, 12}, 1, g.ui.hud_view == hud_view_of_vendor(v));
        if (available & (1u << v)) draw_badge(x + w / 2, y + badge_offset[v] + (hovered ? 14.0f : 0.0f), bob);
    }

    const bool unlocked = g.player_attributes[attribute_portal].value != 0;
    const SpriteAnimation& portal = ui_sprite(portal_sprite_name);
    const Rect portal_rect = portal_button_rect();
    const float w = portal_rect.w, h = portal_rect.h;
    select_frame_at(portal, t, {portal_rect.x, portal_rect.y, 12});
    // A hovered vendor wins where its area overlaps the portal's, so the two do not light up
    // together.
    const bool hovered =
        !vendor_hovered && no_overlay && !portal.frames.empty() && mouse_over_sprite_area(0, 0, identity);
    // A locked portal takes no press or release and keeps its plain look, but still shows its own
    // tooltip below.
    if (hovered && unlocked) {
        if (event == ui_left_down) {
            play_click_sound();
            return true;
        }
        if (event == ui_left_up) {
            for (auto& [id, unit] : game_state.camp_units) unit.selected = false;
            toggle_cards_view();
            return true;
        }
        current_sprite.colour = {3, 3, 3, 1};
        current_sprite.position.x -= 11;
        current_sprite.position.y -= 6;
        scale_sprite_about_centre(1.5f, 1.5f);
    }
    if (!portal.frames.empty()) draw_sprite_top_left();
    if (hovered) {
        const Vec3 anchor{-vhw + w / 2, -vhh + h + 5, 12 - 0.01f};
        if (unlocked) draw_one_line_tooltip(translate("portal"), 0, anchor);
        else draw_one_line_tooltip(translate("portal-locked"), 100, anchor);
    }
    if (unlocked) {
        draw_key_hint(ACTION_PORTAL, {-vhw + 48, -vhh + 2, 12}, 1, g.ui.hud_view == hud_view_cards);
        // The price depends on the number of the draw, so the badge compares the gold with that of
        // the next one.
        if (g.gold >= card_draw_price(next_card_draw_number())) draw_badge(-vhw + w / 2, -vhh + 95, bob);
    }
    return false;
}
