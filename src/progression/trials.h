// Trials: side challenges played in a session of their own, in the slot's
// trial save, under the trial's restrictions until level 60 is won; a
// completed trial grants its rewards to every later normal session.
//
// The button callbacks take the trial behind the widget kit's opaque
// pointer (a `TrialId*`) and do nothing without one. They do not check the
// index: the trial screens pass only enabled trials 0..7.
#pragma once
#include <cstdint>

#include "content/trial_definitions.h"

struct GameState;

// Makes `index` the running trial, saves, and starts its session afresh.
void start_trial(void* trial_index);
// Goes on with the running trial: its save is loaded when `index` is the
// running one, else it starts afresh. An already completed trial keeps
// running without a second completion reward.
void continue_trial(void* trial_index);
// Starts the trial when none runs; otherwise remembers it and asks first
// (the trial-in-progress question).
void request_trial(void* trial_index);
// Saves and goes back to the normal game from the main save.
void leave_trial(void* unused = nullptr);
// The description builder's apply and revert callbacks around a recompute, to
// show a trial's rewards as before/after values.
void set_trial_completed_preview(void* trial_index);
void clear_trial_completed_preview(void* trial_index);
// Every enabled trial is marked completed in `state`.
bool all_trials_completed(const GameState& state);
// The running trial's progress value (1 or more: complete); 0 for no trial.
float trial_progress_value(TrialId trial);
