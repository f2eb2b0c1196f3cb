// What a trial or mission session earns, carried into the slot's main save
// (the normal game's file) while the side session runs: the trial's
// completion (its completed flag, two achievements and a gold reward), the
// gold earned during a trial, and a mission's result. Each reads the main save
// into a temporary state, changes a few fields, writes it back as a new
// revision and drops the temporary state.
//
// A main save that cannot be read is never written over ("read_save failed"
// and a code in the log). A write that reaches no save folder loses nothing:
// the result stays pending in the session and the next save of the session
// merges it. A write that reached one folder counts as done, since the newest
// revision there carries the result and a second merge would pay twice.
#pragma once
#include <cstdint>

#include "state/progression_records.h"

// Per battle step: in a trial session whose running trial has reached its
// goal, records the completion once, opens the trial-completed screen under
// any open ones and saves.
void record_trial_completion();
// After every save of a slot: moves a trial session's pending gold, and any
// result still pending from an earlier write that reached no folder, into the
// main save.
void transfer_trial_gold();
// When a mission level ends: a win raises the main save's missions cleared to
// this mission's index + 1 at least; every result clears its mission in
// progress. The rewards screen (won) or the return screen (lost) opens under
// any open ones.
void record_mission_result(bool won);
