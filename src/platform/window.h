// The game window on SDL2: event translation (keys as Windows virtual-key
// codes, mouse buttons, wheel), focus and background mute, and the three
// display modes (0 windowed, 1 borderless, 2 exclusive full screen).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mouse_state.h"  // mouse_x, mouse_y, mouse_in_client

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;
struct SDL_KeyboardEvent;

extern SDL_Window* main_window;   // null in headless runs
extern SDL_Cursor* game_cursor;   // null shows no cursor

extern bool window_mode_change_pending;
extern bool borderless_active;
extern bool exclusive_active;
extern int remembered_fullscreen_mode;
extern bool has_remembered_fullscreen_mode;
extern bool window_has_focus;
extern bool muted_by_focus;
extern float volume_before_mute;

extern int32_t mouse_wheel_delta; // 120 per notch
extern std::vector<std::string> resolution_list;

// Set by closing the window (or SIGINT/SIGTERM); ends the message loop.
extern bool quit_requested;

// What the window calls in other subsystems. The entry point wires them; a
// null entry is skipped.
struct WindowCallbacks {
    void (*resize_swap_chain)(uint32_t width, uint32_t height, bool minimized) = nullptr;
    void (*run_frame)() = nullptr;
    float (*get_master_volume)() = nullptr;  // no audio: 0
    void (*set_master_volume)(float volume) = nullptr;
    bool (*ui_wheel)() = nullptr;            // the interface's event 7
    void (*drag_active_slider)() = nullptr;  // every mouse move that changes the position
    void (*typed_text)(const char* text) = nullptr;  // UTF-8 text the keyboard typed
    // While it returns true, held arrow keys repeat (a text field is being edited).
    bool (*text_input_enabled)() = nullptr;
};
extern WindowCallbacks window_callbacks;

struct DisplayMode {
    int width = 0, height = 0, refresh_rate = 0;
};

// The mode for exclusive full screen: the last exact match of "WxH" in
// `applied_resolution`, else the largest mode (first of equal sizes). -1 when
// there are no modes.
int find_display_mode_for_resolution(const std::vector<DisplayMode>& modes, const std::string& applied_resolution);
// Distinct "WxH" texts sorted by width, then height.
std::vector<std::string> resolution_list_from_modes(const std::vector<DisplayMode>& modes);
// Rebuilds resolution_list from the primary display.
void build_resolution_list();
// "WxH" of the display mode in use on the window's display (the primary one
// without a window), or empty when SDL cannot tell.
std::string current_display_resolution();

// When no display answers, SDL falls back to a video driver that shows
// nothing ("offscreen", "dummy"). Unless the player asked for that driver
// through SDL_VIDEODRIVER (`requested_drivers`), the message that ends such a
// windowed start, naming the display tried; empty when the window can be seen.
std::string unseen_window_message(const char* driver, const char* requested_drivers, const char* display,
                                  const char* wayland_display);

// Alt+Enter: toggles between windowed and the remembered full-screen mode.
void alt_enter();
void set_borderless_fullscreen(bool enter);
void set_exclusive_fullscreen(bool enter);
// Brings the window to window_mode when a change is pending (message loop).
void apply_pending_window_mode();

// The virtual-key code one key press or release hands to handle_key_event, or
// 0 when it reaches the game as no key event (auto-repeats, system keys).
// Alt+Enter is the window's own and is decided before this.
uint8_t game_key_code(const SDL_KeyboardEvent& key);
// One SDL event -> the game (the window procedure).
void handle_window_event(const SDL_Event& event);
// Focus gained or lost: exclusive mode follows focus; background mute.
void on_app_activated(bool active);
