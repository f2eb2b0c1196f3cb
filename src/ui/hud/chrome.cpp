/*
 * Paints the HUD's corner frame and the menu button through the shared current_sprite: each step
 * resets it, picks a frame, sets a position and draws. The portrait goes first and the frame image
 * after it. The vendor portraits keep their animations between calls, while the menu button is the
 * part that answers events, by pushing onto the overlay stack.
 */
#include "ui/hud/chrome.h"

#include <array>
#include <string>

#include "battle/battle_clock.h"
#include "content/game_content.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "platform/mouse_state.h"
#include "platform/virtual_coords.h"
#include "render/current_sprite.h"
#include "render/rich_text.h"
#include "state/game_state.h"
#include "ui/hud/chieftain_screens.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"

namespace {

const Mat4 identity = mat4_identity();

// Replaces the texture area alone, so the position and size set from the normal frame stay. A
// sprite without frames leaves the normal picture in place.
void swap_frame(const char* name) {
    const SpriteAnimation& a = ui_sprite(name);
    if (!a.frames.empty()) current_sprite.uv = a.frames[0].uv;
}

}  // namespace

void draw_ui_chrome() {
    const GameState& g = game_state;
    const float vhw = float(virtual_half_width), vhh = float(virtual_half_height);
    reset_current_sprite();
    if (g.ui.hud_view == hud_view_cards) {
        draw_chieftain_face(uint32_t(g.chieftain.seed), {-74, -254, 12}, {.full = g.chieftain.present});
        if (mouse_in_client && g.ui.overlay_stack.empty()) {
            const double x = window_to_virtual_x(mouse_x), y = window_to_virtual_y(mouse_y);
            // The box is 80 by 80 units from the portrait's corner at -74, -254. The anchor is at
            // its middle, x -34, and 4 units above its top edge at -174.
            if (x >= -74 && x <= 6 && y >= -254 && y <= -174) show_chieftain_slot_tooltip({-34, -170, 11});
        }
    } else {
        draw_vendor_portrait(g.ui.hud_view - hud_view_first_vendor, {-74, -254, 12});
    }
    // draw_vendor_portrait leaves its own frame and position in current_sprite, so they are
    // cleared before the frame image is set.
    reset_current_sprite();
    set_sprite_frame(ui_sprite("ui-chrome"), 0, false);
    current_sprite.position = {-vhw, -vhh, 12};
    draw_sprite_top_left();
}

void draw_vendor_portrait(int32_t vendor, Vec3 corner) {
    if (vendor < 0 || vendor >= vendor_definition_count) return;
    // Idle three times out of four: the flair plays now and then, never on a beat.
    static std::array<std::array<SpriteAnimation, 4>, vendor_definition_count> lists;
    // A vendor counts as filled only when both animations have frames. The range check above must
    // come first, as the index goes straight into both arrays.
    static std::array<bool, vendor_definition_count> filled{};
    std::array<SpriteAnimation, 4>& list = lists[size_t(vendor)];
    if (!filled[size_t(vendor)]) {
        const std::string stem = "portrait-" + game_content.vendor_definitions[size_t(vendor)].key;
        const SpriteAnimation& idle = ui_sprite((stem + "-idle").c_str());
        const SpriteAnimation& flair = ui_sprite((stem + "-flair").c_str());
        if (idle.frames.empty() || flair.frames.empty()) return;  // asked again once the atlas has them
        list = {idle, idle, idle, flair};
        filled[size_t(vendor)] = true;
    }
    reset_current_sprite();
    animation_loop_period(list, battle_seconds);
    current_sprite.position = corner;
    draw_sprite_top_left();
}

bool draw_game_menu_button(int32_t event) {
    auto& stack = game_state.ui.overlay_stack;
    if (overlay_stack_contains(stack, OVERLAY_PAUSE_MENU)) return false;
    const float vhw = float(virtual_half_width), vhh = float(virtual_half_height);
    const SpriteAnimation& normal = ui_sprite("game-menu-button-normal");
    reset_current_sprite();
    set_sprite_frame(normal, 0, false);
    current_sprite.position = {9 - vhw, vhh - 9 - float(normal.height), 12};
    const bool hovered = stack.empty() && !normal.frames.empty() && mouse_over_sprite_area(-6, -6, identity);
    if (hovered) {
        // Press and release both return true before the button is drawn; the menu opens on the
        // release.
        if (event == ui_left_down) {
            play_click_sound();
            return true;
        }
        if (event == ui_left_up) {
            stack.push_back(OVERLAY_PAUSE_MENU);
            return true;
        }
        swap_frame(left_button_down ? "game-menu-button-active" : "game-menu-button-hover");
    }
    if (!normal.frames.empty()) draw_sprite_top_left();
    if (hovered) {
        RichTextBlock block;
        make_text_run(block, translate("game-menu"), 10);
        draw_tooltip_box(block, {9 - vhw, vhh - 29, 12}, tooltip_below, false);
    }
    return false;
}
