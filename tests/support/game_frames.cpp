/*
 * Runs the real frame update on a counted clock, so time moves by readings taken, not by real
 * time.
 */
#include "game_frames.h"

#include <cstdint>

#include "game/game_update.h"
#include "platform/app.h"
#include "platform/frame_driver.h"

namespace {

uint64_t frame_number = 0;
// Multiplying before dividing keeps rounding from adding up: 0, 16666666, 33333333, 50000000 ns.
uint64_t sixtieth_clock() { return frame_number++ * 1000000000ull / 60ull; }

}  // namespace

void start_game_frames() {
    frame_number = 0;
    frame_callbacks.clock_ns = sixtieth_clock;
    frame_callbacks.update_game_frame = update_game_frame;
    // Uses up reading 0, so the next is 16666666.
    last_frame_ns = sixtieth_clock();
    last_update_of_frame = true;
}

void run_game_frames(int frames) {
    for (int i = 0; i < frames; ++i) run_update();
}

void stop_game_frames() { frame_callbacks = FrameCallbacks{}; }
