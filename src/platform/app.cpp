/*
 * Defines the process-wide values with their starting settings, and searches the stored arguments
 * one by one, comparing whole strings, so "-x" is not found in "-x=1".
 */
#include "platform/app.h"

#include <cstring>

std::vector<std::string> command_line_args;
bool headless_mode = false;
uint32_t window_width = 854;
uint32_t window_height = 480;
float window_aspect = 854.0f / 480.0f;
double virtual_half_width = 1600.0;
double virtual_half_height = 900.0;
VirtualRect visible_virtual_area;
double game_time = 0.0;
bool last_update_of_frame = true;
uint64_t frame_counter = 1;
uint64_t start_time_ns = 0;
const char* const game_version = "v1.0.5";

bool has_command_line_option(const char* option) {
    for (const std::string& arg : command_line_args)
        if (arg == option) return true;
    return false;
}
