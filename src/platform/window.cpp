/*
 * Turns SDL events into input, focus and display-mode changes, reaching other subsystems through
 * window_callbacks. A mode change takes two steps: alt_enter writes window_mode and raises
 * window_mode_change_pending, then apply_pending_window_mode compares window_mode with
 * borderless_active and exclusive_active and calls the set functions to close the gap. Focus
 * changes skip the pending flag: on_app_activated enters or leaves exclusive mode at once and
 * leaves window_mode alone, so the wanted mode survives the loss of focus.
 */
#include "platform/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/app.h"
#include "platform/input.h"
#include "platform/keymap.h"
#include "platform/settings.h"

SDL_Window* main_window = nullptr;
SDL_Cursor* game_cursor = nullptr;
bool window_mode_change_pending = false;
bool borderless_active = false;
bool exclusive_active = false;
// Read by alt_enter only while has_remembered_fullscreen_mode is true; entering either full-screen
// mode rewrites both.
int remembered_fullscreen_mode = screen_borderless;
bool has_remembered_fullscreen_mode = false;
bool window_has_focus = true;
// True from the mute until focus returns; while it is set, volume_before_mute holds the volume to
// restore.
bool muted_by_focus = false;
float volume_before_mute = 0.0f;
int32_t mouse_wheel_delta = 0;
std::vector<std::string> resolution_list;
bool quit_requested = false;
// constinit rules out initialisation at run time, so callbacks wired from another file's static
// initialiser could not be overwritten later.
constinit WindowCallbacks window_callbacks;

// Splits at the first 'x', or at the first 'X' when there is no 'x', and needs digits on both
// sides: "1920x1080" gives 1920 and 1080, while "1920x" and "1920x1080x60" fail. The outputs are
// written only on success.
static bool parse_resolution(const std::string& text, int& width, int& height) {
    size_t x = text.find('x');
    if (x == std::string::npos) x = text.find('X');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto digits = [](const std::string& s) {
        // Nine digits at most keep std::stoi from throwing: 999999999 still fits a 32-bit int.
        return !s.empty() && s.size() <= 9 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    std::string w = text.substr(0, x), h = text.substr(x + 1);
    if (!digits(w) || !digits(h)) return false;
    width = std::stoi(w);
    height = std::stoi(h);
    return true;
}

// Finds both candidates in one pass, so text that does not parse or matches no mode falls back to
// the largest. With 1920x1080 at indexes 0 and 1, "1920x1080" gives 1, but an unmatched text gives
// 0, because the strict comparisons keep the first of equal sizes.
int find_display_mode_for_resolution(const std::vector<DisplayMode>& modes, const std::string& applied) {
    int want_w = 0, want_h = 0;
    bool want = parse_resolution(applied, want_w, want_h);
    int largest = -1, match = -1;
    for (int i = 0; i < int(modes.size()); ++i) {
        const DisplayMode& m = modes[size_t(i)];
        if (largest < 0 || m.width > modes[size_t(largest)].width ||
            (m.width == modes[size_t(largest)].width && m.height > modes[size_t(largest)].height))
            largest = i;
        if (want && m.width == want_w && m.height == want_h) match = i;  // the last one wins
    }
    return match >= 0 ? match : largest;
}

std::vector<std::string> resolution_list_from_modes(const std::vector<DisplayMode>& modes) {
    std::vector<std::pair<int, int>> sizes;
    for (const DisplayMode& m : modes) sizes.emplace_back(m.width, m.height);
    // Sorted as numbers, since as text "1920x1080" would come before "800x600". Sorting also puts
    // equal sizes side by side, which std::unique needs to fold modes that differ only in refresh
    // rate.
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    std::vector<std::string> list;
    for (auto [w, h] : sizes) list.push_back(std::to_string(w) + "x" + std::to_string(h));
    return list;
}

static std::vector<DisplayMode> display_modes(int display) {
    std::vector<DisplayMode> modes;
    // A negative count reports an SDL error; the loop then never runs and the list stays empty.
    int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(display, i, &m) == 0) modes.push_back({m.w, m.h, m.refresh_rate});
    }
    return modes;
}

void build_resolution_list() { resolution_list = resolution_list_from_modes(display_modes(0)); }

std::string current_display_resolution() {
    int display = main_window ? SDL_GetWindowDisplayIndex(main_window) : 0;
    SDL_DisplayMode mode;
    // SDL_GetWindowDisplayIndex returns a negative value on failure; the primary display stands in
    // for it.
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return {};
    return std::to_string(mode.w) + "x" + std::to_string(mode.h);
}

// True when `name` is one of the comma-separated driver names in `list`,
// compared as SDL compares them (ignoring case).
static bool driver_in_list(const char* name, const char* list) {
    if (!list) return false;
    std::string_view rest(list);
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        // The item is a slice with no terminator of its own, so the length is compared first; that
        // also keeps "off" from matching "offscreen".
        if (item.size() == std::strlen(name) && SDL_strncasecmp(item.data(), name, item.size()) == 0) return true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

// Works only from its arguments. Driver "offscreen" with DISPLAY=":0" and no request for that
// driver names ":0" as not answering; the same driver listed in requested_drivers gives an empty
// string, and so does a null driver.
std::string unseen_window_message(const char* driver, const char* requested_drivers, const char* display,
                                  const char* wayland_display) {
    if (!driver) return {};
    const bool unseen = SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0;
    if (!unseen || driver_in_list(driver, requested_drivers)) return {};
    std::string where;
    if (display && *display) where = std::string("the display DISPLAY=") + display + " does not answer";
    // With both variables set, the two displays are joined by " and ", as either could have been
    // meant.
    if (wayland_display && *wayland_display)
        where += (where.empty() ? "" : " and ") + std::string("the display WAYLAND_DISPLAY=") + wayland_display +
                 " does not answer";
    if (where.empty()) where = "no display is set (DISPLAY and WAYLAND_DISPLAY are empty)";
    return "The game window cannot be shown: " + where +
           ". Start the game on a desktop, or with --headless_sim to run without a window.";
}

// Only records the wish; the window itself changes in apply_pending_window_mode. From exclusive,
// the first press stores that mode and asks for windowed, and the second asks for exclusive again.
void alt_enter() {
    if (!main_window) return;
    if (window_mode == screen_borderless || window_mode == screen_exclusive) {
        remembered_fullscreen_mode = window_mode;
        has_remembered_fullscreen_mode = true;
        window_mode = screen_windowed;
    } else {
        int target = has_remembered_fullscreen_mode ? remembered_fullscreen_mode : screen_borderless;
        // Any remembered value other than exclusive ends up as borderless, so window_mode cannot
        // become windowed in this branch.
        window_mode = target == screen_exclusive ? screen_exclusive : screen_borderless;
    }
    window_mode_change_pending = true;
}

void set_borderless_fullscreen(bool enter) {
    if (!main_window) return;
    if (enter) {
        // This flag covers the desktop at its current resolution, so the monitor's mode is not
        // switched.
        SDL_SetWindowFullscreen(main_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        borderless_active = true;
        remembered_fullscreen_mode = screen_borderless;
        has_remembered_fullscreen_mode = true;
    } else {
        // SDL keeps the windowed size and position and restores them itself.
        SDL_SetWindowFullscreen(main_window, 0);
        borderless_active = false;
    }
}

void set_exclusive_fullscreen(bool enter) {
    if (!main_window) return;
    if (enter) {
        // Each gain of focus in exclusive mode calls this, so entering twice must do nothing. A
        // new resolution therefore takes effect only after leaving first.
        if (exclusive_active) return;
        int display = SDL_GetWindowDisplayIndex(main_window);
        std::vector<DisplayMode> modes = display_modes(display < 0 ? 0 : display);
        int index = find_display_mode_for_resolution(modes, applied_resolution);
        // The display mode is set before going full screen because SDL_WINDOW_FULLSCREEN uses the
        // mode stored on the window. With no modes the index is -1 and the stored mode stays as it
        // is.
        if (index >= 0) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(display < 0 ? 0 : display, index, &mode) == 0)
                SDL_SetWindowDisplayMode(main_window, &mode);
        }
        SDL_SetWindowFullscreen(main_window, SDL_WINDOW_FULLSCREEN);
        exclusive_active = true;
        remembered_fullscreen_mode = screen_exclusive;
        has_remembered_fullscreen_mode = true;
    } else {
        if (!exclusive_active) return;
        SDL_SetWindowFullscreen(main_window, 0);  // SDL gives the monitor its own mode back
        exclusive_active = false;
    }
}

// Leaves the active full-screen mode before entering the other, so borderless_active and
// exclusive_active are not both left set. Windowed and borderless do nothing when already in
// place.
void apply_pending_window_mode() {
    if (!window_mode_change_pending) return;
    if (main_window) {
        switch (window_mode) {
            case screen_windowed:
                if (exclusive_active) set_exclusive_fullscreen(false);
                if (borderless_active) set_borderless_fullscreen(false);
                break;
            case screen_borderless:
                if (exclusive_active) set_exclusive_fullscreen(false);
                if (!borderless_active) set_borderless_fullscreen(true);
                break;
            case screen_exclusive:
                if (borderless_active) set_borderless_fullscreen(false);
                // Without focus, exclusive mode is not entered here; window_mode keeps the wish,
                // and on_app_activated enters it when focus returns.
                if (window_has_focus) {
                    // Leave and enter again so a changed resolution takes effect.
                    if (exclusive_active) set_exclusive_fullscreen(false);
                    set_exclusive_fullscreen(true);
                } else if (exclusive_active) {
                    set_exclusive_fullscreen(false);
                }
                break;
            default:
                break;
        }
    }
    // Cleared without a window too, so a request made then is dropped, not kept for later.
    window_mode_change_pending = false;
}

void on_app_activated(bool active) {
    if (active) {
        window_has_focus = true;
        if (window_mode == screen_exclusive) set_exclusive_fullscreen(true);
        // Tests muted_by_focus and not background_mute_enabled, so the volume comes back even if
        // the setting was turned off meanwhile.
        if (muted_by_focus) {
            if (window_callbacks.set_master_volume) window_callbacks.set_master_volume(volume_before_mute);
            muted_by_focus = false;
        }
    } else {
        window_has_focus = false;
        if (window_mode == screen_exclusive) set_exclusive_fullscreen(false);
        // A second loss of focus in a row must not get in here: it would read the muted volume 0
        // and save it as the one to restore.
        if (background_mute_enabled && !muted_by_focus) {
            volume_before_mute = window_callbacks.get_master_volume ? window_callbacks.get_master_volume() : 0.0f;
            muted_by_focus = true;
            if (window_callbacks.set_master_volume) window_callbacks.set_master_volume(0.0f);
        }
    }
}

static int mouse_button_index(uint8_t sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT: return mouse_button_left;
        case SDL_BUTTON_RIGHT: return mouse_button_right;
        case SDL_BUTTON_MIDDLE: return mouse_button_middle;
        case SDL_BUTTON_X1: return mouse_button_x1;
        case SDL_BUTTON_X2: return mouse_button_x2;
        default: return -1;
    }
}

// The order of the tests matters. Releases pass before the Alt and repeat filters, and the Alt key
// itself passes before the test for a held Alt, which its own press can satisfy.
uint8_t game_key_code(const SDL_KeyboardEvent& key) {
    const uint8_t code = virtual_key_from_sdl(key.keysym.sym, key.keysym.scancode);
    // F10 is a system key: neither its press nor its release reaches the game.
    if (code == VK_F10) return 0;
    // Releases arrive whatever modifier is held, so no key stays stuck down.
    if (key.type == SDL_KEYUP) return code;
    if (code == VK_MENU) return code;  // held Alt repeats, as the system sends it
    // Other keys with Alt held are system keys that reach no binding, the
    // arrows excepted.
    const bool arrow = code >= VK_LEFT && code <= VK_DOWN;
    if ((key.keysym.mod & KMOD_ALT) && !arrow) return 0;
    // Held keys repeat only for the arrows, and only while text is edited.
    const bool repeat_passes = arrow && window_callbacks.text_input_enabled && window_callbacks.text_input_enabled();
    // A held Left arrow gives its code again while text is edited and 0 otherwise; a held letter
    // gives 0 either way, since typed text comes separately as SDL_TEXTINPUT.
    return key.repeat && !repeat_passes ? 0 : code;
}

void handle_window_event(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_requested = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_RESTORED: {
                    int w = 0, h = 0;
                    bool minimized = main_window && (SDL_GetWindowFlags(main_window) & SDL_WINDOW_MINIMIZED);
                    // Asks for the drawable size in pixels, which on high-density displays can
                    // exceed the window size. Without a window, the callback gets 0 by 0.
                    if (main_window) SDL_GL_GetDrawableSize(main_window, &w, &h);
                    if (window_callbacks.resize_swap_chain)
                        window_callbacks.resize_swap_chain(uint32_t(w), uint32_t(h), minimized);
                    // The picture follows the window while it is being resized.
                    if (window_callbacks.run_frame) window_callbacks.run_frame();
                    break;
                }
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // A key released while another window has the focus sends no release here, so
                    // input still held is cleared now.
                    clear_held_input();
                    on_app_activated(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    on_app_activated(true);
                    break;
                case SDL_WINDOWEVENT_ENTER:
                    mouse_in_client = true;
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    mouse_in_client = false;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    quit_requested = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            // Takes the Enter press away from the game. Repeats are swallowed as well, so holding
            // the keys toggles the mode once and not many times.
            if (e.type == SDL_KEYDOWN && alt &&
                virtual_key_from_sdl(e.key.keysym.sym, e.key.keysym.scancode) == VK_RETURN) {
                if (!e.key.repeat) alt_enter();
                break;
            }
            if (uint8_t code = game_key_code(e.key)) handle_key_event(code, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_TEXTINPUT:
            if (window_callbacks.typed_text) window_callbacks.typed_text(e.text.text);
            break;
        case SDL_MOUSEMOTION:
            mouse_in_client = true;
            // Events that repeat the last position are skipped, so the slider callback runs only
            // on real movement.
            if (e.motion.x != mouse_x || e.motion.y != mouse_y) {
                mouse_x = e.motion.x;
                mouse_y = e.motion.y;
                if (window_callbacks.drag_active_slider) window_callbacks.drag_active_slider();
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = mouse_button_index(e.button.button);
            if (button < 0) break;
            bool pressed = e.type == SDL_MOUSEBUTTONDOWN;
            // Left and middle drags keep reporting outside the window.
            if (button == mouse_button_left || button == mouse_button_middle) SDL_CaptureMouse(pressed ? SDL_TRUE : SDL_FALSE);
            handle_mouse_button_event(button, pressed);
            break;
        }
        case SDL_MOUSEWHEEL:
            // SDL counts whole notches, so 2 notches give 240. The value replaces the previous one
            // and is set before ui_wheel runs, so the callback can read it.
            mouse_wheel_delta = e.wheel.y * 120;
            if (window_callbacks.ui_wheel) window_callbacks.ui_wheel();
            break;
        default:
            break;
    }
}
