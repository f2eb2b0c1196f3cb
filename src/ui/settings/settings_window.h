// The settings window: one framed window with a general tab (volumes,
// switches, display mode, resolution, vsync, frame-rate limit) and a controls
// tab (two binding cells per input action). Every control edits its option and
// saves Settings.txt at once; only the display mode and resolution wait for
// "apply-display-changes", because switching them rebuilds the window.
// Immediate-mode: drawn and asked for every UI event while it is open.
#pragma once
#include <cstdint>

#include "render/draw_types.h"

// Opens the settings on the general tab: in the title as its sub-screen, in
// the battle and the intro as overlay 1 on that mode's stack.
void open_settings();
// Closes the window, dropping display choices that were not applied.
void on_close_settings();

// The whole window; ui_root calls it while it is open.
bool draw_settings_window(int32_t event);
// Consumes every left press and release, wherever it lands.
bool draw_general_settings(int32_t event);
// Consumes only what its rows and the reset button were hit by.
bool draw_controls_tab(int32_t event);
bool draw_binding_row(int32_t event, Vec3 position, int32_t action);
bool draw_binding_cell(int32_t event, Vec3 position, int32_t action, int32_t slot);

// A display mode or resolution differs from the one in use.
bool display_changes_pending();
// Makes the chosen mode and resolution the applied ones; the window loop
// switches after the current pass.
void apply_display_changes();

void select_settings_general_tab();
void select_settings_controls_tab();

// Checkbox callbacks.
void on_mute_in_background_changed();
void save_settings_on_change();
void on_disable_tutorial_changed();
void on_vsync_changed();

// Removes binding `slot` (0-based, in list order) of `action` and saves the
// bindings; a binding that does not exist changes nothing.
void remove_key_binding(int32_t action, int32_t slot);
// The default bindings, saved once.
void reset_key_bindings();
