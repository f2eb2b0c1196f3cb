// SIGINT and SIGTERM: the program's stop request.
#pragma once
#include <csignal>

// The first stop signal's number, 0 until one comes. It ends the run the way
// closing the window does (a headless run publishes its report first); a
// mode exits as a shell reports a process the signal ended (128 + it).
extern volatile std::sig_atomic_t stop_signal;

// Sets the handlers: the first signal sets stop_signal; a second ends the
// process at once, by that signal, after removing the files it is writing
// that are not yet where they belong (remove_unfinished_files), so nothing
// half-written is left beside the player's files.
void install_stop_signals();
