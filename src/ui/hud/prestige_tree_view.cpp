/*
 * Shows the prestige tree under a pan and zoom kept in game_state.ui, and handles dragging,
 * zooming and the close button. An event is offered to the nodes first, then to the close button,
 * a running drag, a new press and the wheel; whoever consumes it returns, so a press taken by a
 * node starts no drag. The nodes are already painted when the pan or zoom changes, so a change
 * shows at the next draw. Each pan or zoom change made here ends in clamp_prestige_view.
 */
#include "ui/hud/prestige_tree_view.h"

#include <algorithm>
#include <cmath>

#include "battle/battle_clock.h"
#include "content/game_content.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "platform/mouse_state.h"
#include "platform/strings.h"
#include "platform/virtual_coords.h"
#include "platform/window.h"
#include "progression/prestige_tree.h"
#include "render/current_sprite.h"
#include "render/rich_text.h"
#include "render/sprite_batch.h"
#include "state/game_state.h"
#include "ui/hud/upgrade_list.h"
#include "ui/ui_root.h"
#include "ui/hud/upgrade_tooltip.h"
#include "ui/widgets/widgets.h"

namespace {

constexpr float min_zoom = 0.25f, max_zoom = 4.0f;
// Tree units kept inside each edge of the view, and the margin a fitting tree needs.
constexpr float edge_keep = 180.0f;

Vec2 pointer_in_view() { return {float(window_to_virtual_x(mouse_x)), float(window_to_virtual_y(mouse_y))}; }

// The same mapping as prestige_tree_transform, done by hand for things drawn outside that
// transform. With pan 50 and zoom 2, a node at x = 100 shows at 250. The two must be changed
// together.
Vec2 node_on_screen(const PrestigeTreeNode& node) {
    const SessionUiState& ui = game_state.ui;
    return {ui.prestige_view_pan[0] + ui.prestige_view_zoom * node.x,
            ui.prestige_view_pan[1] + ui.prestige_view_zoom * node.y};
}

// The purchase table may be shorter than the node table; a node beyond its end counts as not
// bought.
bool node_bought(uint32_t node) {
    const auto& purchases = game_state.prestige_purchases;
    return node < purchases.size() && purchases[node].bought != 0;
}

bool node_muted(uint32_t node) {
    const auto& purchases = game_state.prestige_purchases;
    return node < purchases.size() && purchases[node].muted;
}

}  // namespace

// The scale sits on the diagonal and the translation in m[3]; z stays unscaled, so zooming doesn't
// disturb the depth order.
Mat4 prestige_tree_transform() {
    const SessionUiState& ui = game_state.ui;
    Mat4 m = mat4_identity();
    m.m[0][0] = ui.prestige_view_zoom;
    m.m[1][1] = ui.prestige_view_zoom;
    m.m[3][0] = ui.prestige_view_pan[0];
    m.m[3][1] = ui.prestige_view_pan[1];
    return m;
}

// With lo = -500, hi = 500 and half = 480, zoom 0.5 needs 500 + 360 = 860 of the 960 units, so the
// tree is centred at pan 0. Zoom 1 needs 1360, so the pan is held to -200..200; at 200 the low end
// shows at -300, 180 units inside the edge at -480. The margin isn't scaled by the zoom. Failing
// the first test also guarantees that the lower clamp bound isn't above the upper one, as
// std::clamp requires.
float clamp_tree_axis(float pan, float lo, float hi, float half, float zoom) {
    if (2 * half >= (hi - lo) * zoom + 2 * edge_keep) return -(lo + hi) * zoom / 2;
    return std::clamp(pan, half - hi * zoom - edge_keep, -half - lo * zoom + edge_keep);
}

void clamp_prestige_view(float zoom) {
    const auto& nodes = game_content.prestige_tree_nodes;
    // The bounds below start from nodes[0], so an empty tree has to leave here, with its pan
    // untouched.
    if (nodes.empty()) return;
    float lo_x = nodes[0].x, hi_x = nodes[0].x, lo_y = nodes[0].y, hi_y = nodes[0].y;
    for (const PrestigeTreeNode& n : nodes) {
        lo_x = std::min(lo_x, n.x), hi_x = std::max(hi_x, n.x);
        lo_y = std::min(lo_y, n.y), hi_y = std::max(hi_y, n.y);
    }
    float* pan = game_state.ui.prestige_view_pan;
    pan[0] = clamp_tree_axis(pan[0], lo_x, hi_x, float(virtual_half_width), zoom);
    pan[1] = clamp_tree_axis(pan[1], lo_y, hi_y, float(virtual_half_height), zoom);
}

// Edges count as inside, and both rectangles end at y = 268. Only the press is tested against
// them; a drag that has begun may leave them.
bool prestige_drag_area_contains(Vec2 p) {
    auto inside = [&](float x, float y, float w, float h) { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; };
    const float vhw = float(virtual_half_width);
    return inside(-90, -162, 570, 430) || inside(-vhw, -140, 440, 408);
}

void return_to_previous_view(void*) { game_state.ui.hud_view = game_state.ui.previous_hud_view; }

void draw_prestige_connector(uint32_t a, uint32_t b) {
    const auto& nodes = game_content.prestige_tree_nodes;
    if (a >= nodes.size() || b >= nodes.size()) return;
    const bool active = prestige_node_reachable(a) && prestige_node_reachable(b);
    const SpriteAnimation& strip = ui_sprite(active ? "prestige-connector-active-action" : "prestige-connector-inactive");
    // The width is a divisor when the strip is stretched, so a zero width can't go on.
    if (strip.frames.empty() || strip.width == 0) return;
    reset_current_sprite();
    // An active strip takes its frame from the battle clock, looping, so strips of the same kind
    // stay in step.
    set_sprite_frame(strip, active ? frame_index_at_time(strip, battle_seconds, true) : 0, true);
    current_sprite.colour = {1, 1, 1, active ? 1.0f : 0.35f};
    const PrestigeTreeNode &P = nodes[a], &Q = nodes[b];
    const float d = std::hypot(P.x - Q.x, P.y - Q.y);
    // Depth 14 lies behind the nodes at 13, so a strip passes under the buttons although it is
    // drawn after them.
    current_sprite.position = {(P.x + Q.x) / 2, (P.y + Q.y) / 2, 14};
    current_sprite.rotation = std::atan2(P.y - Q.y, P.x - Q.x);
    const float w = float(strip.width);
    // For a strip 160 wide, nodes 100 apart cut 30 off each end, and nodes 200 apart stretch it by
    // 1.25.
    if (d <= w) {
        // The same length off both ends keeps the middle between the nodes.
        const float cut = (w - d) / 2;
        crop_sprite({cut, 0});
        crop_sprite({-cut, 0});
    } else {
        // A link longer than the strip stretches it: cropping by a negative
        // length would leave a gap at each end.
        scale_sprite_about_centre(d / w, 1);
    }
    draw_sprite();
}

bool draw_prestige_tree(int32_t event) {
    SessionUiState& ui = game_state.ui;
    const auto& nodes = game_content.prestige_tree_nodes;
    const bool no_overlay = ui.overlay_stack.empty();

    const SpriteAnimation& background = ui_sprite("prestige-tree-bg");
    if (!background.frames.empty()) {
        reset_current_sprite();
        set_sprite_first_frame(background);
        scale_sprite(0.5f, 0.5f);
        current_sprite.position = {0, 0, 200};
        draw_sprite();
    }

    // A left drag that ends over a node must not buy it: the nodes see that
    // release as a plain paint.
    const int32_t node_event = ui.prestige_drag_button == PrestigeDrag::left && event == ui_left_up ? int32_t(ui_paint) : event;
    // Taken once for the whole call: the same matrix is pushed for drawing and handed to each
    // button, so picture and hit test agree.
    const Mat4 tree = prestige_tree_transform();
    const Colour tint{game_content.vendor_definitions[vendor_accursed_elf].colour[0],
                      game_content.vendor_definitions[vendor_accursed_elf].colour[1],
                      game_content.vendor_definitions[vendor_accursed_elf].colour[2],
                      game_content.vendor_definitions[vendor_accursed_elf].colour[3]};
    push_transform(tree);
    for (uint32_t i = 0; i < nodes.size(); ++i) {
        const PrestigeTreeNode& node = nodes[i];
        bool hovered = false;
        if (draw_upgrade_button(node_event, {node.x, node.y, 13}, node.upgrade_row, int32_t(i), tint, tree, &hovered)) {
            // Each way out of the loop must undo the push, or whatever is drawn next would be
            // panned and zoomed too.
            pop_transform();
            return true;
        }
        if (hovered) {
            // The tooltip is drawn outside the tree's transform, so it keeps its size at any zoom;
            // the transform is pushed again for the remaining nodes.
            pop_transform();
            const Vec2 at = node_on_screen(node);
            const uint32_t bought = i < game_state.prestige_purchases.size() ? game_state.prestige_purchases[i].bought : 0;
            build_upgrade_tooltip({at.x + 170, at.y + 38, 11}, node.upgrade_row, int32_t(i), uint32_t(node.variant) + bought,
                              node_bought(i), node_muted(i));
            push_transform(tree);
        }
    }
    for (const PrestigeLinkPair& link : game_content.prestige_tree_links) draw_prestige_connector(link.a, link.b);
    pop_transform();

    const Vec3 close{float(virtual_half_width) - 33, float(virtual_half_height) - 33, 12};
    if (draw_close_button(event, close, 1, no_overlay, return_to_previous_view, nullptr)) return true;

    const Vec2 m = pointer_in_view();
    if (ui.prestige_drag_button != PrestigeDrag::none) {
        const bool left = ui.prestige_drag_button == PrestigeDrag::left;
        const bool held = left ? left_button_down : middle_button_down;
        if (held) {
            // Measured from where the drag began instead of added up per event: start pan 20 and a
            // pointer moved from 100 to 130 give 50. After the clamp has held the tree back, it
            // moves again once the pointer returns into range.
            ui.prestige_view_pan[0] = ui.prestige_drag_start_pan[0] + (m.x - ui.prestige_drag_start_mouse[0]);
            ui.prestige_view_pan[1] = ui.prestige_drag_start_pan[1] + (m.y - ui.prestige_drag_start_mouse[1]);
            clamp_prestige_view(ui.prestige_view_zoom);
        }
        // A button found up without its release event ends the drag as well, so the tree can't
        // stay stuck to the pointer.
        if (event == (left ? ui_left_up : ui_middle_up) || !held) {
            ui.prestige_drag_button = PrestigeDrag::none;
            return true;
        }
    }

    if (event == ui_left_down || event == ui_middle_down) {
        if (!no_overlay || !prestige_drag_area_contains(m)) return false;
        ui.prestige_drag_button = event == ui_left_down ? PrestigeDrag::left : PrestigeDrag::middle;
        ui.prestige_drag_start_mouse[0] = m.x;
        ui.prestige_drag_start_mouse[1] = m.y;
        ui.prestige_drag_start_pan[0] = ui.prestige_view_pan[0];
        ui.prestige_drag_start_pan[1] = ui.prestige_view_pan[1];
        return true;
    }
    if (event == ui_wheel && no_overlay) {
        const float z = ui.prestige_view_zoom;
        // A wheel notch of 120 multiplies the zoom by 1.1, and -120 divides it by 1.1. With the
        // pointer at 100, pan 20 and zoom 1, the tree point 80 lies under the pointer; at zoom 1.1
        // the pan becomes 100 - 80 * 1.1 = 12, which shows that point at 100 again.
        const float zoom = std::clamp(z * std::pow(1.1f, float(mouse_wheel_delta) / 120.0f), min_zoom, max_zoom);
        // The tree point under the pointer stays under it.
        ui.prestige_view_pan[0] = m.x - (m.x - ui.prestige_view_pan[0]) / z * zoom;
        ui.prestige_view_pan[1] = m.y - (m.y - ui.prestige_view_pan[1]) / z * zoom;
        ui.prestige_view_zoom = zoom;
        // Runs last, so near the tree's border the limits win over keeping the point under the
        // pointer.
        clamp_prestige_view(zoom);
        return true;
    }
    return false;
}
