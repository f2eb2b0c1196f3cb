/*
 * Draws the settings window with its general and controls tabs and carries out what the player
 * changes there. The title, the battle and the intro share it: the title keeps an open flag, the
 * other two an overlay stack, while the current tab and the key capture sit in title_state for all
 * three. Checkboxes and the frame rate limit save at once, some also updating a separate running
 * value. Screen mode and resolution wait for the apply button, and an unapplied screen mode is
 * dropped on closing. Key bindings are stored after each removal or reset.
 */
#include "ui/settings/settings_window.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/sound_play.h"
#include "platform/app.h"
#include "platform/frame_driver.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "platform/settings.h"
#include "platform/window.h"
#include "render/current_sprite.h"
#include "render/fonts.h"
#include "state/game_state.h"
#include "ui/onboarding/onboarding.h"
#include "ui/ui_root.h"
#include "ui/widgets/widgets.h"

namespace {

constexpr float window_z = 8;
constexpr Vec2 binding_cell_size{80, 20};
// An action's row shows its first and second binding, at these offsets.
constexpr float binding_cell_offsets[] = {100, 220};

// Null on the title screen and in any other mode without an overlay stack, so callers must test
// the result. The pointer is to the live stack, not a copy.
std::vector<OverlayId>* settings_stack() {
    if (game_mode == GameMode::battle) return &game_state.ui.overlay_stack;
    if (game_mode == GameMode::intro) return &intro_overlay_stack;
    return nullptr;
}

// The close button of a cell carries its action and slot in its user pointer.
void* cell_user(int32_t action, int32_t slot) { return reinterpret_cast<void*>(intptr_t(action * 2 + slot)); }

// Undoes the packing of cell_user: action 7, slot 1 travels as 15, and 15 / 2 = 7, 15 % 2 = 1.
// This holds for two slots only; a slot 2 of action 7 would be 16, the same as slot 0 of action 8.
void remove_binding_of_cell(void* user) {
    const intptr_t packed = reinterpret_cast<intptr_t>(user);
    remove_key_binding(int32_t(packed / 2), int32_t(packed % 2));
}

// A limit of 0 stands for no limit; 60 reads "60 FPS".
std::string frame_rate_label(int32_t limit) {
    return limit == 0 ? translate("unlimited") : std::to_string(limit) + " FPS";
}

}  // namespace

void open_settings() {
    // The resolution dropdown and its fallback choice read resolution_list, so it is built before
    // the window first draws.
    build_resolution_list();
    switch (game_mode) {
        case GameMode::title: title_state.settings_open = true; break;
        case GameMode::battle: game_state.ui.overlay_stack.push_back(OVERLAY_SETTINGS); break;
        case GameMode::intro: intro_overlay_stack.push_back(OVERLAY_SETTINGS); break;
        default: break;
    }
    // The tab is kept in title_state even when the window opens over the battle or the intro.
    title_state.settings_tab = SettingsTab::general;
}

void on_close_settings() {
    if (game_mode == GameMode::title) title_state.settings_open = false;
    // On the title the stack is null and the flag above does the closing. Elsewhere the top
    // overlay is popped unchecked, so the settings must be the top one when this runs.
    if (std::vector<OverlayId>* stack = settings_stack(); stack && !stack->empty()) stack->pop_back();
    title_state.settings_tab = SettingsTab::general;
    // Takes back a screen mode that was picked but not applied, so the stored option again matches
    // the running window.
    settings_options.screen_mode = window_mode;
    if (window_mode == screen_exclusive) {
        // In exclusive full screen the mode in use is what the player sees;
        // an unknown one keeps the stored choice rather than emptying it.
        std::string in_use = current_display_resolution();
        if (!in_use.empty()) settings_options.resolution = in_use;
    }
}

// The resolution counts only in exclusive full screen. Picking another mode is pending at once;
// with windowed both picked and running, a differing resolution is not. An empty resolution means
// nothing has been chosen, so there is nothing to apply.
bool display_changes_pending() {
    if (settings_options.screen_mode != window_mode) return true;
    if (settings_options.screen_mode != screen_exclusive || settings_options.resolution.empty()) return false;
    return settings_options.resolution != current_display_resolution();
}

// Changes no window itself: it copies the choices and raises window_mode_change_pending, so that
// whatever acts on the flag finds mode and resolution already set. From here on window_mode equals
// the stored option, which is what ends the pending state outside exclusive mode.
void apply_display_changes() {
    window_mode = settings_options.screen_mode;
    applied_resolution = settings_options.resolution;
    window_mode_change_pending = true;
    save_settings();
}

void select_settings_general_tab() { title_state.settings_tab = SettingsTab::general; }
void select_settings_controls_tab() { title_state.settings_tab = SettingsTab::controls; }

// background_mute_enabled is a separate copy of the option; without this line the checkbox would
// change the saved setting but not that copy.
void on_mute_in_background_changed() {
    background_mute_enabled = settings_options.mute_in_background != 0;
    save_settings();
}

void save_settings_on_change() { save_settings(); }

void on_disable_tutorial_changed() {
    save_settings();
    // Either way the queued tips go: switched off they must not show, and
    // switched on the tips queue afresh from their conditions.
    clear_onboarding_messages();
}

// As with the background mute, the separate vsync_enabled has to follow the option before it is
// saved.
void on_vsync_changed() {
    vsync_enabled = settings_options.vsync != 0;
    save_settings();
}

bool draw_settings_window(int32_t event) {
    draw_centred_panel(ui_sprite("ui-9slicer-window"), 0.05f, {0, 15, window_z}, {680, 430});
    const SettingsTab tab = title_state.settings_tab;
    if (draw_button(event, {-55, 193, window_z}, {100, 32}, translate("settings-tab"),
                    [](void*) { select_settings_general_tab(); }, nullptr,
                    {.highlighted = tab == SettingsTab::general}))
        return true;
    if (draw_button(event, {55, 193, window_z}, {100, 32}, translate("controls"),
                    [](void*) { select_settings_controls_tab(); }, nullptr,
                    {.highlighted = tab == SettingsTab::controls}))
        return true;
    // The general tab consumes every click anyway; in the controls tab a
    // press on "close" must not fall through to the rows.
    const bool closed = draw_button(event, {180, -145, window_z}, {100, 32}, translate("close"),
                                    [](void*) { on_close_settings(); }, nullptr);
    // By now on_close_settings has reset the tab and the screen mode, so drawing on would work
    // with state of a window that is already closed.
    if (closed && event == ui_left_up) return true;  // the window is gone: draw nothing more of it
    // The tab is called to the left of the ||, so it runs even when closed is true; swapped round,
    // a press on "close" would skip drawing it.
    if (tab == SettingsTab::general) return draw_general_settings(event) || closed;
    return draw_controls_tab(event) || closed;
}

// The widgets' results are ignored on purpose of the last line, which claims each left press and
// release whether or not a widget used it. Other events are reported as not consumed.
bool draw_general_settings(int32_t event) {
    // Static because the function starts afresh with each event while the dropdowns are handed the
    // addresses of these values; each dropdown has its own.
    static double screen_mode_changed = 0, resolution_changed = 0, frame_rate_changed = 0;
    SettingsOptions& o = settings_options;
    constexpr float z = window_z;

    draw_slider(event, {-300, 151, z}, translate("master-volume"), 180, &o.volume_master, slider_master_volume);
    draw_slider(event, {-300, 117, z}, translate("music-volume"), 180, &o.volume_music, slider_music_volume);
    draw_slider(event, {-300, 83, z}, translate("sfx-volume"), 180, &o.volume_sfx, slider_effects_volume);
    draw_slider(event, {-300, 49, z}, translate("ambient-volume"), 180, &o.volume_ambient, slider_ambient_volume);

    draw_checkbox(event, {-300, 15, z}, translate("mute-in-background"), &o.mute_in_background,
                  on_mute_in_background_changed, 180);
    draw_checkbox(event, {-300, -19, z}, translate("advanced-info-on-tooltips-always"),
                  &o.advanced_info_tooltips_always, save_settings_on_change, 180);
    draw_plain_text({-300, -37, z}, 9, {1, 1, 1, 0.62f}, translate("advanced-info-alt-tip"));
    draw_checkbox(event, {-300, -63, z}, translate("floating-unit-hover-tooltip"), &o.unit_hover_tooltip_floating,
                  save_settings_on_change, 180);
    draw_checkbox(event, {-300, -97, z}, translate("show-dps-meter"), &o.show_dps_meter, save_settings_on_change,
                  180);
    draw_checkbox(event, {-300, -131, z}, translate("go-back-one-level-when-losing-to-a-boss"),
                  &o.go_back_one_level_when_losing_to_a_boss, save_settings_on_change, 180);
    draw_checkbox(event, {-300, -165, z}, translate("disable-tutorial"), &o.disable_tutorial,
                  on_disable_tutorial_changed, 180);

    // The dropdown works with the index of the chosen label, so the order here must match the
    // values of the screen mode constants.
    const std::vector<std::string> modes = {translate("windowed"), translate("borderless-fullscreen"),
                                            translate("exclusive-fullscreen")};
    draw_dropdown(event, {0, 151, z}, translate("screen-mode"), modes, &o.screen_mode, nullptr, &screen_mode_changed);
    // Shown when windowed is both picked and running. It shares the height 117 with the resolution
    // dropdown below, which needs exclusive mode to be picked, so the two cannot meet.
    if (o.screen_mode == screen_windowed && window_mode == screen_windowed)
        draw_plain_text({50, 117, z}, 13, {240 / 255.0f, 215 / 255.0f, 103 / 255.0f, 1},
                        translate("resize-window-tip"));
    if (o.screen_mode == screen_exclusive) {
        // Without a stored resolution the last entry of the list is preselected. If the list is
        // empty too, the option stays empty and display_changes_pending does not count it.
        if (o.resolution.empty() && !resolution_list.empty()) o.resolution = resolution_list.back();
        // Here the choice is written as text: the index pointer is null and the string is given,
        // the reverse of the screen mode dropdown.
        draw_dropdown(event, {0, 117, z}, translate("resolution"), resolution_list, nullptr, &o.resolution,
                      &resolution_changed);
    }
    if (display_changes_pending())
        draw_button(event, {135, 87, z}, {190, 32}, translate("apply-display-changes"),
                    [](void*) { apply_display_changes(); }, nullptr);
    draw_checkbox(event, {0, 49, z}, translate("vsync"), &o.vsync, on_vsync_changed, 130);

    std::vector<std::string> rates;
    int32_t rate_index = 7;  // "unlimited" when the limit is none of the choices
    for (int32_t i = 0; i < 8; ++i) {
        rates.push_back(frame_rate_label(frame_rate_limit_choices[i]));
        if (frame_rate_limit_choices[i] == o.frame_rate_limit) rate_index = i;
    }
    draw_dropdown(event, {0, 15, z}, translate("frame-rate-limit"), rates, &rate_index, nullptr, &frame_rate_changed);
    // Compares the choice with the stored limit, so saving happens on a change and not on each
    // pass. A stored limit that is none of the choices selects index 7 above and is therefore
    // replaced by that choice on the first pass.
    if (frame_rate_limit_choices[rate_index] != o.frame_rate_limit) {
        o.frame_rate_limit = frame_rate_limit_choices[rate_index];
        frame_rate_cap = o.frame_rate_limit;
        save_settings();
    }
    // Clicks never reach what lies under the window.
    return event == ui_left_down || event == ui_left_up;
}

bool draw_controls_tab(int32_t event) {
    bool consumed = false;
    // Rows stand 20 apart from 120 downwards: action 3 is at 60, and an action 13 would be at
    // -140, close to the reset button at -145. The loop ends at the first row that consumes the
    // event.
    for (int32_t action = 0; action < ACTION_COUNT && !consumed; ++action)
        consumed = draw_binding_row(event, {-200, 120 - 20 * float(action), window_z}, action);
    if (consumed) return true;
    // The help window has a fixed key outside the bindings; this is where a
    // player looking for keys will find it.
    draw_plain_text({-320, -150, window_z}, 11, {1, 1, 1, 0.62f}, translate("help-window-key-hint"));
    return draw_button(event, {0, -145, window_z}, {100, 32}, translate("reset"), [](void*) { reset_key_bindings(); },
                       nullptr);
}

bool draw_binding_row(int32_t event, Vec3 position, int32_t action) {
    draw_plain_text(position, 13, {1, 1, 1, 0.9f}, action_label_key(action_setting_name(action)));
    for (int32_t slot = 0; slot < int32_t(std::size(binding_cell_offsets)); ++slot)
        if (draw_binding_cell(event, {position.x + binding_cell_offsets[slot], position.y, position.z}, action, slot))
            return true;
    return false;
}

// Draws one binding field with its label and remove button. The field's press and release are both
// consumed, but capture begins on the release. There is one set of capture fields, so clicking a
// second cell moves the capture there.
bool draw_binding_cell(int32_t event, Vec3 position, int32_t action, int32_t slot) {
    const SpriteAnimation& field = ui_sprite("settings-dropdown-background");
    // current_sprite is shared by all drawing, so it is cleared first. Size and position must then
    // be set before the mouse test, which measures the current sprite, and the hover colour before
    // the draw call.
    reset_current_sprite();
    set_sprite_frame(field, 0, false);
    current_sprite.nine_slice = true;
    current_sprite.border_fraction = 0.5f;
    current_sprite.nine_slice_base = {float(field.width), float(field.height)};
    current_sprite.size = binding_cell_size;
    current_sprite.position = {position.x, position.y - 6, position.z};
    if (mouse_over_sprite_area(0, 0, mat4_identity())) {
        if (event == ui_left_down) {
            play_click_sound();
            return true;
        }
        if (event == ui_left_up) {
            title_state.binding_capture_active = true;
            title_state.binding_capture_action = action;
            title_state.binding_capture_slot = slot;
            return true;
        }
        current_sprite.colour = {1.8f, 1.8f, 1.8f, 1};
    }
    draw_sprite_top_left();

    std::string label;
    const bool capturing = title_state.binding_capture_active && title_state.binding_capture_action == action &&
                           title_state.binding_capture_slot == slot;
    if (capturing) {
        // A blinking cursor while waiting for a key: the sine is negative for half of each period
        // of 2π / 5, about 1.26 in units of game_time.
        if (std::sin(5 * game_time) < 0) label = "|";
    } else {
        // The slot is the binding's rank among those of this action, in list order. If the
        // action's bindings are entries 2 and 9 of key_bindings, slot 0 shows entry 2 and slot 1
        // entry 9; a third would have no cell. With too few bindings the label stays empty.
        int32_t seen = 0;
        for (const KeyBinding& binding : key_bindings) {
            if (binding.action != action) continue;
            if (seen++ == slot) {
                label = key_display_label(key_binding_to_name(binding));
                break;
            }
        }
    }
    if (!label.empty())
        draw_plain_text({position.x + 40, position.y, position.z}, 13, {1, 1, 1, 0.9f}, label,
                        {.centred = true, .max_chars = 12});
    // Placed at 90, past the field's width of 80, because a click on the field returns before this
    // line. It also comes after the loop over key_bindings, so a removal cannot erase an entry
    // under that loop's iterator.
    draw_close_button(event, {position.x + 90, position.y + 3, position.z}, 0.5f, true, remove_binding_of_cell,
                      cell_user(action, slot));
    return false;
}

// Counts in the same way as draw_binding_cell, and must keep doing so, or the button would remove
// another binding than the one shown. Removing slot 0 moves the action's second binding up into
// slot 0. An empty slot matches nothing, and then nothing is erased or stored.
void remove_key_binding(int32_t action, int32_t slot) {
    int32_t seen = 0;
    for (auto it = key_bindings.begin(); it != key_bindings.end(); ++it) {
        // The order of the two tests matters: seen goes up only for bindings of this action, as
        // the || skips the second test for others.
        if (it->action != action || seen++ != slot) continue;
        key_bindings.erase(it);
        // Saved at once like every other binding change, so a crash before
        // the next save cannot bring the binding back.
        store_key_bindings();
        return;
    }
}

// Replaces the bindings of all actions, not just one row, and stores them at once.
void reset_key_bindings() {
    set_default_key_bindings();
    store_key_bindings();
}
