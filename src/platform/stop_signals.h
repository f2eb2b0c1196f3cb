// SIGINT and SIGTERM: the program's stop request, and the files a second one
// removes before it ends the process.
#pragma once
#include <signal.h>

#include <csignal>
#include <string>
#include <thread>
#include <utility>

// The first stop signal's number, 0 until one comes. It ends the run the way
// closing the window does (a headless run publishes its report first); a
// mode exits as a shell reports a process the signal ended (128 + it).
extern volatile std::sig_atomic_t stop_signal;

// Sets the handlers, which run on the thread that calls this (the main
// thread): the first signal sets stop_signal; a second ends the process at
// once, by that signal, after removing the files it is writing that are not
// yet where they belong (note_unfinished_file), so nothing half-written is
// left beside the player's files. Each handler runs with both signals
// blocked; one that lands on another thread is passed on to the main thread.
void install_stop_signals();

// Keeps the stop signals from this thread while it lives: a file made and
// marked unfinished in its scope is marked before a second signal can look
// for it, and a kept copy synced whole is unmarked before one can remove it.
// A signal that comes meanwhile waits, and lands when the scope ends.
struct StopSignalsHeld {
    StopSignalsHeld();
    ~StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;
    sigset_t previous;
};

// Every thread of the program's own starts here: with the stop signals
// blocked for all its life, so that their handler never runs on it (it would
// read the unfinished files while the main thread fills one in).
template <class... Arguments>
std::thread start_thread(Arguments&&... arguments) {
    StopSignalsHeld held;
    return std::thread(std::forward<Arguments>(arguments)...);
}

// Marks `path`, a file this process has just made, as unfinished: a second
// stop signal removes it. Call it with the stop signals held, from the making
// of the file on. The slot for forget_unfinished_file, or -1 when every slot
// is taken (the file is then left to the next run's sweep).
int note_unfinished_file(const std::string& path);
// The file is where it belongs, whole, or gone: a second signal leaves it.
void forget_unfinished_file(int slot);
