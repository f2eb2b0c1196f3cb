// Where the headless modes put what they write: the run report and progress
// file, the battle suite's results, the analysis page and data, the
// multi-run page. Every one goes through publish_output, so no mode ever
// replaces a device, FIFO or folder that happens to carry the output's name,
// and every one is checked at start, before anything is simulated.
#pragma once
#include <string>
#include <string_view>

enum class OutputCheck {
    ok,
    refused,     // the path names a folder or a socket: a mistyped option
    unwritable,  // no file can be made there (its folder is missing or read-only)
};
// The start-up check of an output path; `why` says what is wrong.
OutputCheck check_output(const std::string& path, std::string& why);

// Publishes `text` at `path`: a device or FIFO is written in place (a FIFO
// waits for its reader), anything else replaced whole through a temporary,
// making missing folders. On failure `why` (when given) says what failed
// and the system's reason.
bool publish_output(const std::string& path, std::string_view text, std::string* why);
