/*
 * Builds the list of one vendor's enabled upgrades, draws it in pages of eighteen buttons and
 * handles the mouse on them. On each event draw_upgrade_list collects and sorts the rows, then
 * passes the event to draw_upgrade_button for each slot of the page and stops at the first button
 * that consumes it. A button takes its prices and permissions from button_state at that moment, so
 * a purchase or a mute shows on the next call. The icon, frame and price sweep go through the
 * shared current sprite, so the order of selecting, reading and drawing matters. Page, mute flags
 * and feature switches live in the game state.
 */
#include "ui/hud/upgrade_list.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "battle/battle_clock.h"
#include "content/attributes.h"
#include "content/game_content.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "platform/window.h"
#include "progression/prestige_tree.h"
#include "progression/save_slots.h"
#include "progression/upgrades.h"
#include "render/current_sprite.h"
#include "render/fonts.h"
#include "render/sprite_batch.h"
#include "state/game_state.h"
#include "ui/ui_root.h"
#include "ui/hud/upgrade_tooltip.h"
#include "ui/widgets/widgets.h"

namespace {

// Or-ed into draw_flags for the icon and the icon's share of the sweep, between a save and a
// restore so that the frame is drawn without it.
constexpr uint64_t draw_flag_unaffordable = 0x20000;
// Two lines of rows_per_line; the drawing loop in draw_upgrade_list runs over exactly two lines,
// so these values have to change together.
constexpr int32_t rows_per_page = 18;
constexpr int32_t rows_per_line = 9;

// What a button shows and allows, worked out afresh on every call.
struct ButtonState {
    bool maxed = false;
    bool available = false;
    bool affordable = false;
    bool muted = false;
    double gold_cost = 0, blight_cost = 0;
};

// A negative `node` means a vendor row, priced by its current level; otherwise `row` is seen
// through that prestige node, which has its own price, purchase record and mute flag.
ButtonState button_state(uint32_t row, int32_t node) {
    const GameState& g = game_state;
    const ContentDefinition& definition = game_content.upgrade_definitions[row];
    ButtonState s;
    const bool allowed = !(g.session_mode == SessionMode::trial && definition.excluded_in_trials);
    s.available = allowed && prerequisites_met(definition, g.upgrade_levels);
    const uint32_t level = row < g.upgrade_levels.size() ? g.upgrade_levels[row] : 0;
    if (node < 0) {
        // A max_level of 0 means no limit, so such a row is never maxed.
        s.maxed = definition.max_level != 0 && level >= uint32_t(definition.max_level);
        // The level is capped before the cast because a larger unsigned value would turn negative.
        upgrade_cost(int32_t(row), int32_t(std::min<uint32_t>(level, INT32_MAX)), s.gold_cost, s.blight_cost);
        s.muted = row < g.upgrade_flags.size() && g.upgrade_flags[row];
    } else {
        const size_t n = size_t(node);
        s.maxed = n < g.prestige_purchases.size() && g.prestige_purchases[n].bought > 0;
        // A node needs both the row's own prerequisites and a reachable place in the tree. Its
        // gold_cost stays 0, so only blight decides the price.
        s.available = s.available && prestige_node_reachable(uint32_t(node));
        if (n < game_content.prestige_tree_nodes.size()) s.blight_cost = prestige_node_cost(game_content.prestige_tree_nodes[n]);
        s.muted = n < g.prestige_purchases.size() && g.prestige_purchases[n].muted;
    }
    // Affordable implies available: a locked row counts as not affordable even with the full price
    // in hand.
    s.affordable = s.available && g.gold >= s.gold_cost && g.blight >= s.blight_cost;
    return s;
}

// The row's own icon, or "wip" for unfinished or missing art.
const SpriteAnimation& row_icon(const ContentDefinition& definition) {
    const bool own = !definition.work_in_progress && !definition.key.empty() &&
                     game_content.sprite_atlas.sprite_animations.count(definition.key);
    return ui_sprite(own ? definition.key.c_str() : "wip");
}

// Selects the first frame of `animation` centred at `centre`, scaled down to
// fit `fit` units when larger ("wip" is card-sized).
void select_centred(const SpriteAnimation& animation, Vec3 centre, float fit = 0) {
    reset_current_sprite();
    set_sprite_first_frame(animation);
    current_sprite.position = centre;
    const float longest = float(std::max(animation.width, animation.height));
    // With `fit` 40, an 80 unit sprite is halved and a 30 unit one keeps its size. The default of
    // 0 turns scaling off.
    if (fit > 0 && longest > fit) scale_sprite_about_centre(fit / longest, fit / longest);
}

void swap_frame(const char* name) {
    const SpriteAnimation& a = ui_sprite(name);
    // Only the texture coordinates change, so the new frame inherits the position, size and colour
    // already chosen. An animation without frames leaves the old picture.
    if (!a.frames.empty()) current_sprite.uv = a.frames[0].uv;
}

// The quad the current sprite would draw, for the sweep over it.
struct Quad {
    Vec3 centre;
    Vec2 half;
    UvRect uv;
};
Quad current_quad() {
    const CurrentSprite& s = current_sprite;
    // The trim offset is included so that the sweep covers the same place as the drawn sprite.
    return {{s.position.x + s.trim_offset.x, s.position.y + s.trim_offset.y, s.position.z}, s.size, s.uv};
}

// True once the player owns the feature; until then the row behaves like an ordinary upgrade.
bool feature_switch_row(uint32_t row) {
    const AttributeTable& a = game_state.player_attributes;
    return (row == upgrade_row_warpath && a[attribute_warpath].value > 0) ||
           (row == upgrade_row_oversurge && a[attribute_oversurge].value > 0);
}

// The centre of button `slot` of a page.
Vec3 upgrade_button_centre(int32_t slot) {
    const int32_t line = slot / rows_per_line, i = slot % rows_per_line;
    return {43.0f + 51.0f * float(i), -189.0f - 51.0f * float(line), 12};
}

}  // namespace

Rect upgrade_button_rect(int32_t slot) {
    const SpriteAnimation& frame = ui_sprite("upgrade-frame-normal");
    const Vec3 centre = upgrade_button_centre(slot);
    return rect_centred_at({centre.x, centre.y}, {float(frame.width), float(frame.height)});
}

void vendor_upgrade_rows(int32_t vendor, std::vector<uint32_t>& rows) {
    rows.clear();
    const auto& definitions = game_content.upgrade_definitions;
    for (uint32_t r = 0; r < definitions.size(); ++r)
        if (definitions[r].enabled && definitions[r].vendor == vendor) rows.push_back(r);
    // Rows were collected by index and the sort is stable, so rows equal in order and price stay
    // in index order.
    std::stable_sort(rows.begin(), rows.end(), upgrade_list_order);
}

bool upgrade_list_order(uint32_t a, uint32_t b) {
    const ContentDefinition &da = game_content.upgrade_definitions[a], &db = game_content.upgrade_definitions[b];
    if (da.display_order != db.display_order) return da.display_order < db.display_order;
    // By the price of the first level, not the current one: rows keep their places as they are bought.
    double gold_a, blight_a, gold_b, blight_b;
    upgrade_cost(int32_t(a), 0, gold_a, blight_a);
    upgrade_cost(int32_t(b), 0, gold_b, blight_b);
    if (gold_a != gold_b) return gold_a < gold_b;
    return blight_a < blight_b;
}

bool draw_upgrade_list(int32_t event) {
    GameState& g = game_state;
    const int32_t view = g.ui.hud_view;
    if (!is_vendor_view(view)) return false;
    const int32_t vendor = view - hud_view_first_vendor;

    static std::vector<uint32_t> rows;
    vendor_upgrade_rows(vendor, rows);

    const int32_t count = int32_t(rows.size());
    // 18 rows give last page 0 and 19 give 1; an empty list also gives 0, which keeps the clamp
    // below valid.
    const int32_t last_page = count > 0 ? (count - 1) / rows_per_page : 0;
    // A reference, so the clamp, the arrows and the wheel write straight into the page remembered
    // for this vendor.
    int32_t& page = g.upgrade_list_pages[size_t(vendor)];
    page = std::clamp(page, 0, last_page);  // the list may have shrunk since the page was chosen
    const VendorDefinition& seller = game_content.vendor_definitions[size_t(vendor)];
    const Colour tint{seller.colour[0], seller.colour[1], seller.colour[2], seller.colour[3]};
    static const Mat4 identity = mat4_identity();

    for (int32_t line = 0; line < 2; ++line) {
        for (int32_t i = 0; i < rows_per_line; ++i) {
            const int32_t entry = rows_per_page * page + rows_per_line * line + i;
            if (entry >= count) break;
            const uint32_t row = rows[size_t(entry)];
            const Vec3 at = upgrade_button_centre(rows_per_line * line + i);
            bool hovered = false;
            if (draw_upgrade_button(event, at, row, no_prestige_node, tint, identity, &hovered)) return true;
            // The tooltip only paints; its preview is worth running once a frame, not per mouse event.
            if (hovered && event == ui_paint) {
                const ButtonState s = button_state(row, no_prestige_node);
                build_upgrade_tooltip({at.x + 106, -145, 11}, row, no_prestige_node, g.upgrade_levels[row], s.maxed,
                                      s.muted);
            }
        }
    }

    // One page needs no controls. An open overlay disables the arrows and the wheel, as it does
    // hovering on the buttons.
    if (count > rows_per_page) {
        const bool no_overlay = g.ui.overlay_stack.empty();
        const float half_pi = std::numbers::pi_v<float> / 2;
        if (draw_arrow_button(event, {10, -205, 12}, -1, last_page, &page,
                              {.rotation = half_pi, .enabled = no_overlay}))
            return true;
        if (draw_arrow_button(event, {10, -225, 12}, 1, last_page, &page,
                              {.rotation = -half_pi, .enabled = no_overlay}))
            return true;
        const float vhh = float(virtual_half_height);
        if (scroll_with_wheel(event, {10, -vhh}, {465, 105}, no_overlay, last_page, &page)) return true;
    }
    return false;
}

bool draw_upgrade_button(int32_t event, Vec3 centre, uint32_t row, int32_t node, Colour tint, const Mat4& hit_transform,
                         bool* hovered_out) {
    // Cleared first, because the returns for a bad row or a consumed event leave before the real
    // value is stored.
    if (hovered_out) *hovered_out = false;
    if (row >= game_content.upgrade_definitions.size()) return false;
    GameState& g = game_state;
    const ContentDefinition& definition = game_content.upgrade_definitions[row];
    const ButtonState s = button_state(row, node);
    const bool no_overlay = g.ui.overlay_stack.empty();
    const bool switch_row = feature_switch_row(row);
    const bool node_locked = node >= 0 && !s.available;
    // Also true for a locked row whose price is in hand, so it gets the dim icon; the sweep
    // further down then finds p = 1 and draws no shade over it.
    const bool short_of_price = !s.maxed && !s.affordable;

    // Icon.
    select_centred(row_icon(definition), centre, 40);
    if (short_of_price) {
        current_sprite.colour = {182 / 255.0f, 162 / 255.0f, 145 / 255.0f, 1};
        // Stamped on every call while the row is available but too dear, so the time since the
        // stamp starts growing when the price is reached.
        if (s.available) g.upgrade_unaffordable_time[row] = battle_seconds;
    } else if (!s.maxed) {
        // A row that has just become affordable flashes bright and fades to white.
        const double t = battle_seconds - g.upgrade_unaffordable_time[row];
        if (t < 0.2) {
            // The brightness falls from 3 at t = 0 through 2 at 0.1 to 1 at 0.2, where it meets
            // the normal white without a jump.
            const float c = float(3 - 10 * t);
            current_sprite.colour = {c, c, c, 1};
        }
    }
    if (node_locked) current_sprite.colour.a = 0.35f;
    if (row == upgrade_row_warpath && g.player_attributes[attribute_warpath].value > 0 && !g.warpath_enabled)
        current_sprite.colour.a *= 0.5f;
    // Taken before the frame replaces the icon as current sprite; the sweep needs it later.
    const Quad icon = current_quad();
    save_draw_flags();
    if (short_of_price) draw_flags |= draw_flag_unaffordable;
    draw_sprite();
    restore_draw_flags();

    // Frame.
    const SpriteAnimation& normal = ui_sprite("upgrade-frame-normal");
    select_centred(normal, centre);
    // The order decides which look wins: maxed over muted, and muted over too dear.
    if (s.maxed) {
        current_sprite.colour = {1, 1, 1, 1};
        swap_frame("upgrade-frame-maxed");
    } else if (s.muted) {
        current_sprite.colour = {tint.r / 4, tint.g / 4, tint.b / 4, tint.a};
    } else if (!s.affordable) {
        current_sprite.colour = {102 / 255.0f, 102 / 255.0f, 102 / 255.0f, 1};
    } else {
        current_sprite.colour = tint;
    }

    // 8 units inside the frame on every side, so neighbours never share a point.
    const bool hovered = no_overlay && mouse_over_sprite(-8, -8, hit_transform);
    if (hovered) {
        // Tested before the mute below, so on a switch row the right button works the switch and
        // never mutes. The press only clicks and consumes the event; the release does the change.
        if (switch_row && (event == ui_right_down || event == ui_right_up)) {
            if (event == ui_right_down) {
                play_click_sound();
                return true;
            }
            if (row == upgrade_row_warpath) {
                g.warpath_enabled = !g.warpath_enabled;
            } else {
                // The lock and the held fire are cleared together with the switch, so neither
                // carries over into the other firing mode.
                g.oversurge_locked = false;
                g.oversurge_enabled = !g.oversurge_enabled;
                g.fire_held = 0;
            }
            save_current_game();
            return true;
        }
        if (!s.maxed && (event == ui_right_down || event == ui_right_up)) {
            if (event == ui_right_down) {
                play_click_sound();
                return true;
            }
            // Saved with the next save, not at once.
            if (node < 0) g.upgrade_flags[row] = !g.upgrade_flags[row];
            else if (size_t(node) < g.prestige_purchases.size())
                g.prestige_purchases[size_t(node)].muted = !g.prestige_purchases[size_t(node)].muted;
            return true;
        }
        if (s.affordable && !s.maxed) {
            if (event == ui_left_down) {
                play_click_sound();
                return true;
            }
            if (event == ui_left_up) {
                if (node < 0) buy_upgrade(row);
                else buy_prestige_node(uint32_t(node));
                return true;
            }
            // Reached only by events that are neither a left press nor a left release, since both
            // have returned above.
            swap_frame(left_button_down ? "upgrade-frame-active" : "upgrade-frame-hover");
        }
        // A maxed switch row can still be right-clicked, so it alone among maxed rows reacts to
        // hovering, and it follows the right button.
        if (s.maxed && switch_row) swap_frame(right_button_down ? "upgrade-frame-active" : "upgrade-frame-hover");
        // A hovered button that cannot be bought lets left clicks through.
    }
    if (node_locked) current_sprite.colour.a = 0.35f;
    // Read after the hover swap, so the sweep shades the frame picture actually shown.
    const Quad frame = current_quad();
    draw_sprite();

    // The feature switch's state under the icon.
    if (switch_row) {
        const char* key = row == upgrade_row_warpath ? (g.warpath_enabled ? "on" : "off")
                                                     : (g.oversurge_enabled ? "toggle-fire" : "hold-to-fire");
        const float alpha = row == upgrade_row_warpath && !g.warpath_enabled ? 0.6f : 1.0f;
        const float fw = float(normal.width), fh = float(normal.height);
        draw_plain_text_shadowed({centre.x + 16 - fw / 2, centre.y + fh / 2 - 23, centre.z}, 8, {1, 1, 1, alpha},
                                 translate(key), {.offset = {1, -1}, .colour = {16 / 255.0f, 0, 0, 0.85f * alpha}},
                                 {.slot = font_slot_bold});
    }

    // The price sweep: the clear part of the clock is the share of the price in hand.
    if (short_of_price) {
        // The shares multiply: half the gold and a quarter of the blight give p = 0.125. A price
        // of 0 is skipped, which also avoids dividing by it.
        float p = 1;
        if (s.gold_cost != 0) p = float(std::clamp(g.gold / s.gold_cost, 0.0, 1.0));
        if (s.blight_cost != 0) p = float(std::clamp(double(p) * g.blight / s.blight_cost, 0.0, 1.0));
        if (p < 1) {
            save_draw_flags();
            draw_flags |= draw_flag_unaffordable;
            emit_partial_quad(icon.centre, icon.half, {91 / 255.0f, 81 / 255.0f, 72 / 255.0f, 1}, icon.uv, p);
            restore_draw_flags();
            emit_partial_quad(frame.centre, frame.half, {0, 0, 0, 0.5f}, frame.uv, p);
        }
        if (p > 0) {
            const Colour shade{0, 0, 0, 0.5f};
            draw_line(centre, {centre.x, centre.y + 24, centre.z}, 1, shade);
            // The hand runs clockwise from the top: p = 0.25 gives a = pi, so dx = 1 and dy = 0,
            // pointing right.
            const float a = 2 * std::numbers::pi_v<float> * p + std::numbers::pi_v<float> / 2;
            const float dx = -std::cos(a), dy = std::sin(a);
            // Stretches the hand until its longer component is 24, so it ends on a square's edge,
            // not a circle. At p = 0.125 it reaches the corner (24, 24).
            const float length = 24 / std::max(std::fabs(dx), std::fabs(dy));
            draw_line(centre, {centre.x + dx * length, centre.y + dy * length, centre.z}, 1, shade);
        }
    }

    if (hovered_out) *hovered_out = hovered;

    // The lock and mute icons are for vendor rows only; a locked prestige node is shown by its
    // faded icon and frame instead.
    if (node < 0 && !s.maxed) {
        if (!s.available) {
            select_centred(ui_sprite("lock"), {centre.x - 11, centre.y - 8, centre.z});
            scale_sprite_about_centre(0.72f, 0.72f);
            current_sprite.colour = {1, 1, 1, 0.4f};
            draw_sprite();
        }
        if (s.muted) {
            select_centred(ui_sprite("icon-mute-notification"), {centre.x + 12, centre.y + 10, centre.z});
            scale_sprite_about_centre(0.86f, 0.86f);
            draw_sprite();
        }
    }
    return false;
}
