/*
 * Turns one printf-style message into wrapped, time-stamped lines in a global list, dropping the
 * oldest beyond 20.
 */
#include "platform/debug_log.h"

#include <cstdarg>
#include <cstdio>

#include "platform/app.h"
#include "platform/clock.h"
#include "platform/strings.h"

std::vector<DebugLogLine> debug_log_lines;

void log_debug_line(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Cuts a longer message to 1023 bytes plus the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    for (const std::string& line : wrap_text_lines(buffer)) {
        // Read per line, so one message's lines may differ slightly in time.
        double time = double(now_ns() - start_time_ns) / 1e9;
        debug_log_lines.push_back({time, "[" + std::to_string(frame_counter) + "] " + line});
        while (debug_log_lines.size() > 20) debug_log_lines.erase(debug_log_lines.begin());
    }
}
