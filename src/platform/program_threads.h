// The program's own threads: audio decoding, the renderer's side context,
// content loading and the warm-up of memory all start theirs here.
#pragma once
#include <thread>
#include <utility>

#include "platform/files/stop_signals.h"

// Starts a thread with the stop signals blocked for all its life, so that
// their handler never runs on it (it would read the unfinished files while
// the main thread fills one in).
template <class... Arguments>
std::thread start_thread(Arguments&&... arguments) {
    StopSignalsHeld held;
    return std::thread(std::forward<Arguments>(arguments)...);
}
