// The most recent diagnostic lines, kept in memory for inspection only.
#pragma once
#include <string>
#include <vector>

struct DebugLogLine {
    double time = 0;  // seconds since start
    std::string text; // "[frame] line"
};

extern std::vector<DebugLogLine> debug_log_lines;  // at most 20, oldest first

void log_debug_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
