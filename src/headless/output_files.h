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
    refused,     // the path names a folder or a socket, or is not UTF-8: a mistyped option
    unwritable,  // no file can be made there, or a FIFO has no reader
};
// The start-up check of an output path; `why` says what is wrong, with the
// system's reason. A file is checked by making (and removing) the temporary
// its writer makes, for the name + `temporary_suffix` when the writer adds
// one. A FIFO is opened without waiting: with no reader it is unwritable,
// else the open end is kept for publish_output, so the end of a run never
// waits for a reader that is not there.
OutputCheck check_output(const std::string& path, std::string& why, std::string_view temporary_suffix = "");

// Publishes `text` at `path`: a device or FIFO is written in place (a FIFO
// not opened by check_output waits for its reader), anything else replaced
// whole through a temporary, making missing folders. On failure `why` (when
// given) says what failed and the system's reason.
bool publish_output(const std::string& path, std::string_view text, std::string* why);
