/*
 * Routes key and mouse button events to a binding capture, the interface and the game, once
 * install_game_input has hooked the handlers into the platform callbacks. A waiting capture gets a
 * press first and also takes its release. Keys then pass the fixed ones, such as Escape and Shift,
 * and the level number field before their bound action runs; the left, right and middle buttons
 * pass ui_root before theirs. handle_action applies the view rules and hands shots to
 * dispatch_shot_action. Held shots and modifiers live in shared state, cleared by their release or
 * by release_held_game_input when held input is lost.
 */
#include "ui/input/game_input.h"

#include <cstdlib>
#include <string_view>

#include "abilities/spells.h"
#include "battle/presentation/battlefield_view.h"
#include "content/attributes.h"
#include "platform/input.h"
#include "platform/keymap.h"
#include "platform/virtual_coords.h"
#include "platform/window.h"
#include "progression/card_draws.h"
#include "progression/mission_hands.h"
#include "progression/progression_services.h"
#include "progression/save_slots.h"
#include "progression/session_actions.h"
#include "progression/upgrades.h"
#include "state/game_state.h"
#include "ui/camp/camp_input.h"
#include "ui/hud/hud.h"
#include "ui/hud/level_panel.h"
#include "ui/settings/controls_window.h"
#include "ui/widgets/text_field.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"

// Follows key code 18 (Alt).
bool alt_key_held = false;

namespace {

float player_attribute(AttributeKind kind) { return float(game_state.player_attributes[kind].value); }

// An open overlay makes all three of these false, which keeps the actions they gate from reaching
// the game behind it.
bool in_battle_view() { return game_mode == GameMode::battle && game_state.ui.overlay_stack.empty(); }
bool in_cards_view() { return in_battle_view() && game_state.ui.hud_view == hud_view_cards; }
bool in_vendor_view() { return in_battle_view() && is_vendor_view(game_state.ui.hud_view); }

// The input a capture took on its press; its release belongs to the capture
// too and must not reach the game or the window.
struct SwallowedRelease {
    bool pending = false;
    // Both have to match, since a key and a mouse button can share a code number.
    int32_t kind = 0, code = 0;
};
SwallowedRelease swallowed_release;

// A press while the controls tab waits for one becomes that binding before
// anything else sees it (so Escape can be bound like any key).
bool binding_capture_applies(int32_t kind, int32_t code) {
    // The settings can be open in three game modes; in battle and in the intro they must be the
    // topmost overlay. The capture itself is kept in title_state in all three.
    bool settings_shown = (game_mode == GameMode::battle && !game_state.ui.overlay_stack.empty() &&
                           game_state.ui.overlay_stack.back() == OVERLAY_SETTINGS) ||
                          (game_mode == GameMode::intro && !intro_overlay_stack.empty() &&
                           intro_overlay_stack.back() == OVERLAY_SETTINGS) ||
                          (game_mode == GameMode::title && title_state.settings_open);
    if (!settings_shown || title_state.settings_tab != SettingsTab::controls || !title_state.binding_capture_active) return false;
    set_key_binding(title_state.binding_capture_action, title_state.binding_capture_slot, kind, code);
    store_key_bindings();
    // One press ends the capture, so the next one acts as usual.
    title_state.binding_capture_active = false;
    swallowed_release = {true, kind, code};
    return true;
}

// True for the release of the input a capture took.
bool release_swallowed(int32_t kind, int32_t code) {
    // Any other release passes through and leaves the awaited one pending.
    if (!swallowed_release.pending || swallowed_release.kind != kind || swallowed_release.code != code) return false;
    swallowed_release.pending = false;
    return true;
}

// The typed level number of the level panel; true when the event ends here.
bool level_entry_key(uint8_t code, bool pressed) {
    // Releases go on to handle_action even while a number is typed, so a shot held since before
    // the field opened can still end.
    if (!game_state.ui.level_entry_active || !pressed) return false;
    std::string& text = game_state.ui.level_entry_text;
    // Top-row digits are 48 to 57 and keypad digits 96 to 105: codes 53 and 101 both append '5'.
    // With an overlay open the digit is dropped but still consumed, so it does not run a binding.
    if ((code >= 48 && code <= 57) || (code >= 96 && code <= 105)) {
        if (in_battle_view()) text += char('0' + (code >= 96 ? code - 96 : code - 48));
        return true;
    }
    if (code == 8) {
        if (!text.empty()) text.pop_back();
        return true;
    }
    if (code == 13) {
        int32_t level = 0;
        // Text that does not parse leaves the field open and unchanged for further typing; Enter
        // is consumed either way.
        if (parse_level_number(text, level)) {
            session_actions.go_to_level(level);
            game_state.ui.level_entry_active = false;
            text.clear();
        }
        return true;
    }
    return false;
}

}  // namespace

void install_game_input() {
    input_callbacks.key_event = game_key_event;
    input_callbacks.mouse_button_event = game_mouse_button_event;
    input_callbacks.held_input_lost = release_held_game_input;
    window_callbacks.ui_wheel = [] { return ui_root(ui_wheel); };
    window_callbacks.drag_active_slider = drag_active_slider;
    window_callbacks.typed_text = [](const char* text) { type_into_focused_field(text); };
    // Reads the flag at each call; a copy taken at installation would go stale.
    window_callbacks.text_input_enabled = [] { return text_input_enabled; };
}

void release_held_game_input() {
    game_state.fire_pressed = 0;
    game_state.fire_held = 0;
    game_state.shift_held = false;
    alt_key_held = false;
    swallowed_release.pending = false;  // its release will not come
}

void escape_pressed() {
    if (game_mode == GameMode::battle) {
        auto& stack = game_state.ui.overlay_stack;
        if (stack.empty()) {
            stack.push_back(OVERLAY_PAUSE_MENU);
            return;
        }
        // Has to come before the pop below, after which back() would no longer be the trials
        // overlay.
        if (stack.back() == OVERLAY_TRIALS) game_state.ui.selected_building = SelectedBuilding::none;
        switch (stack.back()) {
            case OVERLAY_PAUSE_MENU:
            case OVERLAY_SETTINGS:
            case OVERLAY_QUIT_CONFIRM:
            case OVERLAY_LEAVE_TO_TITLE_CONFIRM:
            case OVERLAY_PRESTIGE_CONFIRM:
            case OVERLAY_TRIALS:
            case OVERLAY_TRIAL_IN_PROGRESS:
                stack.pop_back();
                break;
            default: {
                // Overlays not listed above stay open and get the pause menu on top. If one is
                // already anywhere in the stack, nothing changes.
                bool has_pause = false;
                for (OverlayId id : stack) has_pause |= id == OVERLAY_PAUSE_MENU;
                if (!has_pause) stack.push_back(OVERLAY_PAUSE_MENU);
                break;
            }
        }
    } else if (game_mode == GameMode::title) {
        if (title_state.transition_running) return;
        // One press closes one layer: with the delete confirmation open over the save slots, the
        // first press closes the confirmation and the second the slots.
        if (title_state.delete_confirm_open) title_state.delete_confirm_open = false;
        else if (title_state.credits_open) title_state.credits_open = false;
        else if (title_state.settings_open) title_state.settings_open = false;
        else if (title_state.save_slots_open) title_state.save_slots_open = false;
    } else if (game_mode == GameMode::intro) {
        advance_intro();
    }
}

// A shot press does one of three things, tried in this order: cast the pending spell, toggle the
// oversurge lock, or fire. Only the last sets the fire bits. In a mission none of them happens
// until the phase is hero_played.
void dispatch_shot_action(uint32_t bits) {
    if (game_state.session_mode == SessionMode::mission && game_state.mission_phase != MissionPhase::hero_played) return;
    if (game_state.pending_spell_slot != spell_slot_none) {
        cast_pending_spell(world_to_screen());
        return;
    }
    if (player_attribute(attribute_oversurge) > 0 && game_state.oversurge_enabled) {
        // Drops shots still held from earlier, so that none goes on beside the lock.
        game_state.fire_pressed = 0;
        game_state.fire_held = 0;
        if (game_state.oversurge_locked) {
            game_state.oversurge_locked = false;
        } else {
            game_state.oversurge_locked = true;
            // Kept as fractions of the visible area, so the point does not depend on its size: 120
            // units in a width of 480 are stored as 0.25.
            game_state.oversurge_point[0] = float(window_to_virtual_x(mouse_x) / visible_virtual_area.w);
            game_state.oversurge_point[1] = float(window_to_virtual_y(mouse_y) / visible_virtual_area.h);
        }
        save_current_game();
        return;
    }
    // The release clears only fire_held, so even a quick click leaves its bit in fire_pressed.
    game_state.fire_pressed |= bits;
    game_state.fire_held |= bits;
}

void handle_action(bool pressed, int32_t action, int32_t slot) {
    if (action < 0 || action >= ACTION_COUNT || slot < 0) return;
    // Each binding slot has its own bit: with slots 0 and 1 both held the mask is 3, and releasing
    // slot 0 leaves 2, so the shot stays held. Slots from 32 up get no bit, because so wide a
    // shift is undefined.
    const uint32_t bit = slot < 32 ? 1u << slot : 0u;
    switch (action) {
        case ACTION_SHOOT_FIREBALL:
            if (pressed) {
                if (in_vendor_view()) dispatch_shot_action(bit);
            } else {
                // Not tied to the view: it may have changed since the press, and the bit must be
                // cleared all the same.
                game_state.fire_held &= ~bit;
            }
            break;
        case ACTION_SECONDARY_SHOOT:
            if (pressed) {
                if (in_vendor_view()) game_state.secondary_shot_held |= bit;
            } else {
                game_state.secondary_shot_held &= ~bit;
            }
            break;
        case ACTION_PORTAL:
            if (pressed && in_battle_view()) toggle_cards_view();
            break;
        case ACTION_DRAW_CARD:
            if (pressed && in_cards_view()) draw_cards({});
            break;
        default:
            // "vendor_1" to "vendor_6": the vendor views 1-5 and the prestige view.
            if (action >= ACTION_VENDOR_1 && action <= ACTION_VENDOR_6) {
                // ACTION_VENDOR_1 gives vendor 0 and ACTION_VENDOR_6 vendor 5.
                if (pressed && in_battle_view()) switch_hud_view(hud_view_of_vendor(action - ACTION_VENDOR_1));
            } else if (action >= ACTION_SPELL_1 && action < ACTION_SPELL_1 + spell_slot_count) {
                if (pressed && in_vendor_view()) cast_spell_slot(action - ACTION_SPELL_1);
            }
            break;
    }
}

void game_key_event(uint8_t code, bool pressed, int32_t action, int32_t slot) {
    if (pressed ? binding_capture_applies(BINDING_KEY, code) : release_swallowed(BINDING_KEY, code)) return;
    // Escape and Space do not end the event: the level field and the action bound to the key still
    // get it below.
    if (pressed && code == 27) {
        escape_pressed();
    } else if (pressed && code == 32) {
        if (game_mode == GameMode::intro) advance_intro();
    } else {
        if (code == 16) game_state.shift_held = pressed;
        if (code == 18) alt_key_held = pressed;
        if (pressed && code == 13 && game_mode == GameMode::intro) advance_intro();
        // F1 is the help key unless the player has bound it to an action.
        if (pressed && code == VK_F1 && action < 0) toggle_controls_window();
    }
    // Comes after the Shift and Alt tracking, which so stays right during typing, and before the
    // actions, so that a typed digit does not also run what is bound to it.
    if (level_entry_key(code, pressed)) return;
    handle_action(pressed, action, slot);
}

void game_mouse_button_event(int32_t button, bool pressed, int32_t action, int32_t slot) {
    if (pressed ? binding_capture_applies(BINDING_MOUSE, button) : release_swallowed(BINDING_MOUSE, button)) return;
    switch (button) {
        case mouse_button_left:
            if (pressed) {
                // A press the interface takes goes no further, so clicking a button does not also
                // shoot or select a unit.
                if (ui_root(ui_left_down)) return;
                if (game_mode == GameMode::intro) advance_intro();
                if (is_battle_screen_active() && game_state.ui.hud_view == hud_view_cards) peek_select_unit();
                if (in_cards_view()) select_nearest_unit();
                handle_action(true, action, slot);
            } else {
                // A drag shorter than 0.1 seconds drops nothing. This has to run before
                // camp_drag_active is reset below.
                if (in_cards_view() && game_state.camp_drag_active && game_state.camp_drag_time >= 0.1f)
                    drop_dragged_camp_units();
                if (game_state.session_mode == SessionMode::mission && game_mode == GameMode::battle) play_hand_card();
                // The release of a dragged slider ends the drag and is not the interface's.
                bool slider_was_dragged = held_slider.id != slider_none;
                bool entry_was_active = game_state.ui.level_entry_active;
                held_slider = HeldSlider{};
                // Reset before ui_root runs, so that a level field or binding capture the
                // interface opens on this very release stays open.
                game_state.ui.level_entry_active = false;
                title_state.binding_capture_active = false;
                bool consumed = !slider_was_dragged && ui_root(ui_left_up);
                // The typed number is discarded unless the interface has opened the field again on
                // this release.
                if (entry_was_active && !game_state.ui.level_entry_active) game_state.ui.level_entry_text.clear();
                game_state.camp_drag_active = false;
                if (consumed) return;
                handle_action(false, action, slot);
            }
            break;
        case mouse_button_right:
            if (ui_root(pressed ? ui_right_down : ui_right_up)) return;
            // Only a release that the interface leaves alone cancels the pending spell; the press
            // does not.
            if (!pressed && in_battle_view()) game_state.pending_spell_slot = spell_slot_none;
            handle_action(pressed, action, slot);
            break;
        case mouse_button_middle:
            if (ui_root(pressed ? ui_middle_down : ui_middle_up)) return;
            handle_action(pressed, action, slot);
            break;
        default:
            // Further buttons go straight to their bound action without passing ui_root.
            handle_action(pressed, action, slot);
            break;
    }
}
