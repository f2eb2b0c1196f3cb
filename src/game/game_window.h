// The windowed game: opening the window with everything it runs on, the
// message loop, and closing it. The entry point runs it whole; the interface
// test driver opens it with its own size and clock and then steps the loop
// itself, so both play the very same game.
#pragma once
#include <cstdint>

struct GameWindowOptions {
    int width = 854, height = 480;  // client pixels at creation
    bool maximise = true;           // shown maximised, as a player starts it
    uint64_t (*clock_ns)() = nullptr;  // the frame clock; null: the monotonic clock
};

// Opens the archive, SDL, the window, the renderer and the audio engine, wires
// the game into the platform's callbacks, runs the start-up and shows the
// window. Returns 0, or the exit code when the window cannot be had.
int open_game_window(const GameWindowOptions& options);
// One pass of the message loop: one pending event is handled, or, with none
// pending, one frame runs; then a pending window-mode change is applied.
// Returns true when a frame ran.
bool game_loop_pass();
// Waits for the GPU and leaves exclusive full screen.
void close_game_window();
// The whole windowed run, until the window closes or `stop` becomes non-zero.
int run_game_window(const volatile int& stop);
