// "log.txt" in the application-data folder: one time-stamped line per call.
// The first line of each run empties the file. Safe from any thread.
#pragma once
#include <string_view>

void log_line(std::string_view message);

// Tests only: forget the open file so the next line opens (and truncates) again.
void reset_log_for_tests();
