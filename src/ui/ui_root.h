// The root of the interface: one function, ui_root, paints every screen once
// per frame and offers each mouse event to them. From the game mode, the
// title flags and the overlay stacks it picks the screens of this frame and
// calls them in a fixed order; each screen draws and hit-tests in that same
// call. Also the flow between title, save slots, intro and battle, and the
// black fades between them. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "state/game_state.h"  // OverlayId, game_mode, game_state.ui.overlay_stack

// Every screen and widget takes one of these and returns true when it consumed it.
enum UiEvent : int32_t {
    ui_paint = 0,
    ui_left_down = 1,
    ui_left_up = 2,  // not sent while a slider is held
    ui_right_down = 3,
    ui_right_up = 4,
    ui_middle_down = 5,
    ui_middle_up = 6,
    ui_wheel = 7,  // delta in mouse_wheel_delta
};

// The settings window's tabs.
enum class SettingsTab : uint8_t { general = 0, controls = 1 };

// Which title sub-screen replaces the title menu on the title screen.
struct TitleState {
    bool delete_confirm_open = false;
    bool save_slots_open = false;
    bool language_list_open = false;
    bool credits_open = false;
    bool settings_open = false;
    SettingsTab settings_tab = SettingsTab::general;  // the settings window uses it in every mode
    // Key-binding capture of the controls tab: the next key or button press
    // becomes binding `binding_capture_slot` of `binding_capture_action`.
    bool binding_capture_active = false;
    int32_t binding_capture_action = -1;
    int32_t binding_capture_slot = -1;
    bool transition_running = false;  // set by the save-slot screen until the title is entered again
    uint64_t selected_slot = 0;
    uint64_t slot_to_delete = 0;
};
extern TitleState title_state;

struct IntroState {
    int32_t new_game_slot = 0;
    int32_t slide_index = 0;
    double slide_timer = 0;  // seconds left on the slide
    float intro_volume = 1.0f;
    uint32_t intro_sound = 0;  // sound-instance handle, 0 none
    bool finish_queued = false;
};
extern IntroState intro_state;

// A fade to black and back: t runs from 1 down to -1 at `rate` per second;
// the callback runs once, at full black (t crossing 0).
struct ScreenTransition {
    float rate = 1.0f;
    float t = 1.0f;
    void (*callback)() = nullptr;
};
extern std::vector<ScreenTransition> screen_transitions;

// The overlays of game mode 2 (the battle's are game_state.ui.overlay_stack).
extern std::vector<OverlayId> intro_overlay_stack;

// Tests only: a screen that ui_root calls after the mode's screens; null in the game.
extern bool (*ui_test_screen)(int32_t event);

bool ui_root(int32_t event);
// Dims what lies behind the overlays of `stack` (draws only).
void draw_overlay_backdrop(const std::vector<OverlayId>& stack);
// Button callback: no building selected and the top overlay closed.
void pop_overlay(void* user);
bool overlay_stack_contains(const std::vector<OverlayId>& stack, OverlayId id);

void queue_screen_transition(float rate, void (*callback)());
// Once per frame with the frame's whole elapsed time.
void update_screen_transitions(double dt);

// Every update of game mode 2: counts the slide down, moves to the next slide
// and queues the end of the intro in time for its last second.
void update_intro_timer(double dt);
// A skip (unconsumed click, Escape, Space, Enter): the next slide, or the end.
void advance_intro();
// Queues the fade that ends the intro, once per intro.
void finish_intro_slideshow();
// Transition callbacks, run at full black.
void begin_new_save();
void start_slot_session();
void start_new_game_after_intro();
