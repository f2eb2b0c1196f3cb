// For tests that start and leave sessions: the game run headless over the
// real content tables, a session on a save slot, and everything it made
// undone after. The set-up reaches the game layer's session flow in
// headless_session.cpp, so a test of a lower layer (the trials, the result
// merges) starts its sessions without including the game layer itself.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

// The second the session clock reads while held. A save carries the second it
// was written in, and entering the normal game pays offline gold for every
// minute turned since its save: a test that saves and comes back (out of a
// trial, say) would now and then be paid a minute it never waited, whenever
// the wall clock's minute turned in between.
constexpr int64_t held_session_seconds = 1'700'000'000;
// The session clock reads held_session_seconds until released; release puts
// back the clock it replaced. A test may still set its own clock meanwhile.
void hold_session_clock();
void release_session_clock();

// Headless mode on, the session clock held and the content tables built,
// with no session yet.
void begin_headless_sessions();
// A session of the normal game on save slot `slot`, as the title's buttons
// start one: a new game, or the slot's save continued.
void start_slot_session(int32_t slot, bool new_game);
// Undoes what the sessions made: the write fault cleared, a fresh game state
// whose units and three physics worlds are all freed, the game mode and
// headless mode off, the session clock released.
void end_headless_sessions();

// A new normal game on slot 0 for every test.
struct HeadlessSession : testing::Test {
    void SetUp() override {
        begin_headless_sessions();
        start_slot_session(0, true);
    }
    void TearDown() override { end_headless_sessions(); }
};
