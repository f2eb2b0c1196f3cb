/*
 * Drives the window layer with hand-built SDL events and direct calls, without opening a window.
 * Key events are checked in stages: translation to a key code, the filter that decides what the
 * game gets, and the full handler that ends in the callbacks. Other tests cover the refusal to
 * start unseen, Alt+Enter, the resolution list and muting in the background. The callbacks, the
 * window pointer and the mode are process-wide, so a test that changes them has to put them back
 * before it ends.
 */
#include "platform/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "sdl_key_event.h"
#include "platform/input.h"
#include "platform/keymap.h"
#include "platform/settings.h"

// The keycode decides before the physical position does, so a layout that moves a letter moves its
// code too. Left and right Shift share one code, 16, and a key without a mapping gives 0.
TEST(Window, SdlKeysBecomeVirtualKeyCodes) {
    struct Case {
        SDL_Keycode key;
        SDL_Scancode scan;
        uint8_t vk;
    } cases[] = {
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},   {SDLK_q, SDL_SCANCODE_Q, 81},
        {SDLK_1, SDL_SCANCODE_1, 49},           {SDLK_KP_0, SDL_SCANCODE_KP_0, 96},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, 105},    {SDLK_F1, SDL_SCANCODE_F1, 112},
        {SDLK_F12, SDL_SCANCODE_F12, 123},      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16}, {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17},
        {SDLK_LALT, SDL_SCANCODE_LALT, 18},     {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 13}, {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},     {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
        {SDLK_a, SDL_SCANCODE_Q, 65},           // an AZERTY "A" on the Q key is still "A"
        {SDLK_UNKNOWN, SDL_SCANCODE_APPLICATION, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(virtual_key_from_sdl(c.key, c.scan), c.vk) << SDL_GetScancodeName(c.scan);
}

TEST(Window, KeyEventsThatReachTheGame) {
    struct Case {
        const char* what;
        SDL_Event event;
        // With Alt held, the press of a letter is dropped, but a release passes, so a key pressed
        // before Alt does not stay down for the game. Arrows pass under Alt, and Alt itself may
        // repeat. F10 is dropped both ways.
        uint8_t code;  // 0: no key event
    } cases[] = {
        {"space", sdl_key_event(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE), 32},
        {"auto-repeat", sdl_key_event(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE, 0, 1), 0},
        {"release under Alt", sdl_key_event(SDL_KEYUP, SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_LALT), 32},
        {"held Alt repeats", sdl_key_event(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, 1), 18},
        {"Alt+Q", sdl_key_event(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q, KMOD_LALT), 0},
        {"Alt+Left", sdl_key_event(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LALT), 37},
        {"F9", sdl_key_event(SDL_KEYDOWN, SDLK_F9, SDL_SCANCODE_F9), 120},
        {"F10 press", sdl_key_event(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10), 0},
        {"F10 release", sdl_key_event(SDL_KEYUP, SDLK_F10, SDL_SCANCODE_F10), 0},
        {"F11", sdl_key_event(SDL_KEYDOWN, SDLK_F11, SDL_SCANCODE_F11), 122},
    };
    for (const Case& c : cases) EXPECT_EQ(game_key_code(c.event.key), c.code) << c.what;
}

TEST(Window, AWindowNobodyCanSeeIsRefusedUnlessAskedFor) {
    struct Case {
        const char* driver;
        // A comma-separated list, compared by whole name and without regard to case: "x11,DUMMY"
        // permits the dummy driver, "dummyx" does not. A driver that shows nothing is accepted
        // only when it is named here.
        const char* requested;  // SDL_VIDEODRIVER
        // An empty string counts as not set, so it leads to the same message as null.
        const char* display;
        const char* wayland;
        const char* says;       // null: the start goes on
    } cases[] = {
        {"x11", nullptr, ":0", nullptr, nullptr},
        {"wayland", nullptr, nullptr, "wayland-0", nullptr},
        {"offscreen", nullptr, ":55", nullptr, "the display DISPLAY=:55 does not answer"},
        {"offscreen", nullptr, nullptr, "wayland-1", "the display WAYLAND_DISPLAY=wayland-1 does not answer"},
        {"dummy", nullptr, nullptr, nullptr, "no display is set (DISPLAY and WAYLAND_DISPLAY are empty)"},
        {"offscreen", nullptr, "", nullptr, "no display is set"},
        {"offscreen", "offscreen", nullptr, nullptr, nullptr},
        {"dummy", "x11,DUMMY", nullptr, nullptr, nullptr},
        {"dummy", "dummyx", nullptr, nullptr, "no display is set"},
    };
    for (const Case& c : cases) {
        std::string message = unseen_window_message(c.driver, c.requested, c.display, c.wayland);
        if (!c.says)
            EXPECT_EQ(message, "") << c.driver;
        else
            EXPECT_NE(message.find(c.says), std::string::npos) << c.driver << ": " << message;
    }
}

namespace {
// Kept at namespace scope so that the callback lambdas can reach them without captures.
int key_presses = 0;
std::string typed;
bool editing_text = false;
}  // namespace

TEST(Window, ArrowRepeatsPassOnlyWhileTextIsEditedAndTypedTextGoesToTheGame) {
    // Adding the bool counts presses only, as a release adds 0.
    input_callbacks.key_event = [](uint8_t, bool pressed, int32_t, int32_t) { key_presses += pressed; };
    window_callbacks.text_input_enabled = [] { return editing_text; };
    window_callbacks.typed_text = [](const char* text) { typed += text; };
    struct Case {
        SDL_Keycode key;
        SDL_Scancode scan;
        bool editing;
        int presses;  // of a press and two repeats
    } cases[] = {
        {SDLK_LEFT, SDL_SCANCODE_LEFT, false, 1},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, true, 3},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, true, 3},
        {SDLK_a, SDL_SCANCODE_A, true, 1},  // only the arrows repeat
    };
    for (const Case& c : cases) {
        key_presses = 0;
        editing_text = c.editing;
        // One real press, then two events flagged as repeats: a count of 3 means the repeats got
        // through, 1 that they were dropped.
        handle_window_event(sdl_key_event(SDL_KEYDOWN, c.key, c.scan));
        handle_window_event(sdl_key_event(SDL_KEYDOWN, c.key, c.scan, 0, 1));
        handle_window_event(sdl_key_event(SDL_KEYDOWN, c.key, c.scan, 0, 1));
        EXPECT_EQ(key_presses, c.presses) << SDL_GetKeyName(c.key) << (c.editing ? " while editing" : "");
    }
    // The last table row left editing_text on, so this text arrives while editing. SDL keeps it in
    // a fixed array inside the event, hence the bounded copy.
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "ab", sizeof text.text.text);
    handle_window_event(text);
    EXPECT_EQ(typed, "ab");
    // Without this reset the lambdas would stay installed for the tests that run later.
    input_callbacks = InputCallbacks{};
    window_callbacks = WindowCallbacks{};
}

TEST(Window, AltEnterCyclesModes) {
    SDL_Window* saved = main_window;
    main_window = reinterpret_cast<SDL_Window*>(1);  // alt_enter only needs a window to exist
    // With nothing remembered, the first switch out of windowed mode goes to borderless.
    has_remembered_fullscreen_mode = false;
    remembered_fullscreen_mode = screen_borderless;
    struct Step {
        int from, to;
    } steps[] = {{screen_windowed, screen_borderless},
                 {screen_borderless, screen_windowed},
                 {screen_windowed, screen_borderless}};
    window_mode = screen_windowed;
    for (const Step& s : steps) {
        ASSERT_EQ(window_mode, s.from);
        // Cleared before each press, so the check below proves that this press raised it.
        window_mode_change_pending = false;
        alt_enter();
        EXPECT_EQ(window_mode, s.to);
        EXPECT_TRUE(window_mode_change_pending);
    }
    // Leaving exclusive mode remembers it, so the next press returns there and not to borderless.
    window_mode = screen_exclusive;
    alt_enter();
    EXPECT_EQ(window_mode, screen_windowed);
    alt_enter();
    EXPECT_EQ(window_mode, screen_exclusive);  // back to exclusive
    main_window = saved;
    window_mode = screen_windowed;
    window_mode_change_pending = false;
    has_remembered_fullscreen_mode = false;
}

TEST(Window, DisplayModeLookupAndResolutionList) {
    // Indexes 1 and 3 are both 1280x720, and the later one wins. Text that matches no entry falls
    // back to index 4, the 2560x1440 entry with 60, not the one with 30 after it.
    const std::vector<DisplayMode> modes = {
        {1920, 1080, 60}, {1280, 720, 60}, {1280, 1024, 60}, {1280, 720, 144}, {2560, 1440, 60}, {2560, 1440, 30},
    };
    struct Case {
        const char* text;
        int index;
    } cases[] = {
        {"1280x720", 3},  // the last exact match
        {"1280X720", 3},  {"1280x", 4},   {"x720", 4},  {"1280 x 720", 4},
        {"", 4},          {"800x600", 4}, {"12a0x720", 4},
    };
    for (const Case& c : cases) EXPECT_EQ(find_display_mode_for_resolution(modes, c.text), c.index) << c.text;
    // With no modes there is nothing to fall back on, so a caller has to check for -1 before
    // indexing.
    EXPECT_EQ(find_display_mode_for_resolution({}, "1280x720"), -1);
    // Sorted by number, not as text, which would put 1280x1024 before 1280x720. Sizes that differ
    // only in rate appear once, so six modes give four entries.
    EXPECT_EQ(resolution_list_from_modes(modes),
              (std::vector<std::string>{"1280x720", "1280x1024", "1920x1080", "2560x1440"}));
}

TEST(Window, BackgroundMuteRestoresTheVolume) {
    // Static, so the lambdas can use it without captures.
    static float volume = 0.6f;
    window_callbacks.get_master_volume = [] { return volume; };
    window_callbacks.set_master_volume = [](float v) { volume = v; };
    background_mute_enabled = true;
    on_app_activated(false);
    EXPECT_FALSE(window_has_focus);
    EXPECT_EQ(volume, 0.0f);
    on_app_activated(true);
    // Compared exactly: the volume read when the focus was lost has to come back unchanged.
    EXPECT_EQ(volume, 0.6f);
    background_mute_enabled = false;
    on_app_activated(false);
    EXPECT_EQ(volume, 0.6f);
    on_app_activated(true);
    window_callbacks = {};
}
