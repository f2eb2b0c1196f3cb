// The interface state that platform code reads and writes, and the
// interface's entry points. Provisional: no screen is drawn yet, so ui_root
// consumes nothing and the flags keep their defaults until screens set them.
#pragma once
#include <cstdint>

struct UiState {
    bool settings_window_open = false;  // title screen
    int32_t settings_tab = 0;           // 1 = controls
    int32_t intro_slide = 0;
    double intro_slide_clock = 0;
    bool intro_finished = false;
    bool transition_running = false;
    bool delete_confirm_open = false;
    bool credits_open = false;
    bool save_slot_screen_open = false;
    int32_t dragged_slider = 0;         // 0 = none
};
extern UiState ui_state;

// Events: 0 paint, 1/2 left press/release, 3/4 right, 5/6 middle, 7 wheel.
// True when the interface consumed the event.
bool ui_root(int32_t event);
void finish_intro_slideshow();
void drag_active_slider();
