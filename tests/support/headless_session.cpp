/*
 * Swaps the session clock for a fixed one and sets up and clears the global game state around a
 * test's sessions. Beginning holds the clock and builds the tables, the slot sessions then run on
 * them, and ending resets the state and gives the clock back.
 */
#include "headless_session.h"

#include "battle/units/unit_movement.h"
#include "content/game_content.h"
#include "game/session_flow.h"
#include "platform/app.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "progression/game_save.h"
#include "state/game_state.h"

namespace {

int64_t held_clock() { return held_session_seconds; }
int64_t (*released_clock)() = nullptr;

}  // namespace

void hold_session_clock() {
    // A second hold would otherwise store held_clock as the clock to go back to, and release could
    // no longer restore the real one.
    if (session_clock_seconds == held_clock) return;
    released_clock = session_clock_seconds;
    session_clock_seconds = held_clock;
}

void release_session_clock() {
    if (released_clock == nullptr) return;
    session_clock_seconds = released_clock;
    released_clock = nullptr;
}

void begin_headless_sessions() {
    headless_mode = true;
    hold_session_clock();
    init_content_tables();
}

void start_slot_session(int32_t slot, bool new_game) { start_normal_session(slot, new_game); }

void end_headless_sessions() {
    set_write_fault_after_bytes(-1);
    // The reset makes the three worlds anew for the next session; none
    // outlives the test.
    reset_session_state();
    destroy_physics_worlds();
    game_mode = GameMode::title;
    headless_mode = false;
    release_session_clock();
}
