// The interface test driver: plays the real windowed game as a person would.
// It opens the game window in this process (one game per process: ctest runs
// every test case in its own), feeds input only through SDL_PushEvent, so
// each event takes the player's path (event loop, window layer, input
// handlers, ui_root), and steps the game's own message loop on a fixed clock
// of 1/60 s per frame with no limiter sleep. Positions are virtual units
// (origin at the centre of the 960 x 540 area, y up).
//
// Each test gets a fresh APPDATA folder under build/ui-appdata/, and
// screenshots go to build/ui-shots/<test>-<name>.png.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The game's and progression's headers stay in ui_driver.cpp: a drawing test
// of a lower layer that only writes its pictures here sees none of them.
struct MissionParameters;

struct UiDriverOptions {
    int width = 960, height = 540;  // window client pixels
    // APPDATA folder to use as it is, kept between runs (several processes
    // playing one save); empty: a fresh folder for this test. The initialiser
    // lets a test give only the size ({854, 480}) without a missing-field warning.
    std::string appdata = {};
};

// Starts the game (title screen, one frame run). Fails the test, and returns
// false, when the window cannot be had. The test's own APPDATA folder is
// wiped first; a folder named in the options is only created when missing.
bool start_ui_driver(const UiDriverOptions& options = {});

// start_ui_driver, then a new normal game on slot 0 in HUD view `view` with
// the tutorial's tips off and none queued, two frames run.
bool start_new_battle(int32_t view, const UiDriverOptions& options = {});

// Sessions on save slot `slot` (0..2), started by the game's own session flow
// as the screens start them: the battle, the physics worlds and the screens
// are reset, the level set up. No frame runs: the caller sets what it needs
// first.
// A new normal game, its seed the one the driver fixes (as the title's "Play",
// which gives none).
void start_new_game_on_slot(int32_t slot);
// The slot's save continued, as its entry on the save-slot screen does (a slot
// with no save starts a new game).
void continue_game_on_slot(int32_t slot);
// A new game of `mission` with the seed `seed`.
void start_mission_on_slot(int32_t slot, const MissionParameters& mission, uint32_t seed);

// Virtual units <-> window pixels of the driven window.
int virtual_to_window_x(float x);
int virtual_to_window_y(float y);

// Input. Each call pushes its events and runs the loop until they are
// handled and one frame has run after them.
void move_to(float x, float y);
void press(int button = SDL_BUTTON_LEFT);
void release(int button = SDL_BUTTON_LEFT);
void click(float x, float y, int button = SDL_BUTTON_LEFT);  // move, press, release
// Holds the button at `from`, moves to `to` in `steps` moves, releases there.
void drag(float from_x, float from_y, float to_x, float to_y, int steps = 4, int button = SDL_BUTTON_LEFT);
void wheel(int notches);  // positive: away from the user
void key_down(SDL_Keycode key, bool repeat = false);
void key_up(SDL_Keycode key);
void key(SDL_Keycode key);  // down and up
void type_text(const char* utf8);
void leave_window();
void enter_window();

void run_frames(int frames);
// Runs frames until `condition` holds (checked before each frame); returns
// the frames run, or -1 when it still fails after `max_frames`.
int run_until(const std::function<bool()>& condition, int max_frames);
// Frames run since the driver started.
int64_t frames_run();

// A read-back of the window: the frame as last presented (the current state
// drawn again, without running the game), written as a PNG.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom
    std::string path;
    // RGBA at a virtual point.
    std::vector<int> pixel(float x, float y) const;
    // Mean RGB (0..255) over a virtual rectangle given by its lower-left corner and size.
    std::vector<double> mean(float x, float y, float w, float h) const;
    // The same over window pixels [x0, x1) x [y0, y1), rows counted from the top.
    std::vector<double> mean_pixels(int x0, int y0, int x1, int y1) const;
};
Screenshot screenshot(const std::string& name);
// The same read-back without writing a file.
Screenshot capture_frame();
// Window pixels [x, x + w) x [y, y + h) of a screenshot, rows from the top.
std::vector<uint8_t> crop_pixels(const Screenshot& shot, int x, int y, int w, int h);
// Writes any RGBA picture as build/ui-shots/<test>-<name>.png; returns its path.
std::string write_ui_picture(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba);

// The name screenshots carry: "<Suite>.<Test>", with the value of the
// environment variable QM_UI_SHOT_TAG appended when set (two runs of one script).
std::string ui_test_name();
// This test program's fresh APPDATA folder of the running test.
std::string ui_appdata_dir();

// Runs one test of this program (`filter` for --gtest_filter) in a child
// process with QM_UI_SHOT_TAG = `tag`, and returns its exit code (-1 when it
// could not be started or did not end normally).
int run_test_in_child(const std::string& filter, const std::string& tag);
