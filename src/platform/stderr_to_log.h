// What libraries print on the standard error while the game calls them (the
// audio back-ends' complaints: "ftruncate() failed: File too large" under a
// file-size limit, the sound library's lines about a missing sound card)
// belongs in the log beside the game's own reports, not on the player's
// terminal.
#pragma once
#include <functional>
#include <string_view>

// Runs `call` with the standard error going to the log: each line it printed
// becomes one log line, after `source` and ": ". Standard error is back in
// place when it returns.
void run_with_stderr_logged(std::string_view source, const std::function<void()>& call);
