// Process-wide values that many modules read: the run mode, the window size
// and the virtual drawing area. Set by the entry point and the frame driver.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct VirtualRect {
    float x = 0, y = 0, w = 0, h = 0;  // x, y is the lower-left corner
};

// The command line without the program name, in UTF-8.
extern std::vector<std::string> command_line_args;
// True in both headless runs: no window, sound, cursor, news, particles or limiter.
extern bool headless_mode;

extern uint32_t window_width;   // client pixels, 854 at start
extern uint32_t window_height;  // client pixels, 480 at start
extern float window_aspect;

// Half extents of the virtual drawing area: 1600 x 900 at load, 480 x 270 once
// the game updates (and in headless runs).
extern double virtual_half_width;
extern double virtual_half_height;
extern VirtualRect visible_virtual_area;

// Seconds of game time summed over all updates; true during the last update of
// a frame (and outside updates), so presentation work runs once per frame.
extern double game_time;
extern bool last_update_of_frame;

// Rendered frames: 1 at start, one more after every present.
extern uint64_t frame_counter;

// Monotonic time taken once at entry; the debug log stamps lines from it.
extern uint64_t start_time_ns;

extern const char* const game_version;

// True when an argument equals `option` exactly (whole-argument rule).
bool has_command_line_option(const char* option);
