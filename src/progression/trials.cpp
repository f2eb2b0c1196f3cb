/*
 * Starts, continues and leaves trial sessions, and answers questions about trial completion and
 * progress. Starting or continuing a trial first writes its index into game_state, then saves, and
 * only then calls start_session through session_actions, so the save made on the way out already
 * names the trial. A request made while another trial runs is parked in game_state behind an
 * overlay instead. Completion lives in trial_marks, which the session start, the previews and the
 * completion check share.
 */
#include "progression/trials.h"

#include "content/game_content.h"
#include "progression/save_slots.h"
#include "progression/session_actions.h"
#include "state/game_state.h"

namespace {

// How a trial's session starts: afresh or continuing its save, and whether
// its gold counts toward the trial's reward.
struct TrialSessionStart {
    bool new_game = false;
    bool running = false;
};

// A session of trial `index` in the current slot.
void start_trial_session(TrialId index, TrialSessionStart how) {
    GameState& g = game_state;
    SessionStart start{.new_game = how.new_game};
    TrialParameters& trial = start.trial;
    trial.active = true;
    trial.trial_index = index;
    trial.was_completed = g.trial_marks[index];
    trial.running = how.running;
    // Copied by value, like the completion mark above, so the start parameters do not depend on
    // game_state once the session begins to change it.
    std::copy(std::begin(g.ui.tip_shown_flags), std::end(g.ui.tip_shown_flags), trial.tip_shown_flags);
    session_actions.start_session(int32_t(g.save_slot), start);
}

}  // namespace

void start_trial(void* trial_index) {
    if (!trial_index) return;
    const TrialId index = *static_cast<TrialId*>(trial_index);
    // Saved into the main save before the trial session begins, so the
    // normal game lists it as the running trial.
    game_state.trial_index = index;
    save_current_game();
    start_trial_session(index, {.new_game = true, .running = true});
}

void continue_trial(void* trial_index) {
    if (!trial_index) return;
    const TrialId index = *static_cast<TrialId*>(trial_index);
    GameState& g = game_state;
    // Must be worked out before the next line overwrites the running index, or it would always be
    // false. With trial 2 running, asking for 5 starts a new game, while asking for 2 continues
    // its save.
    const bool fresh = index != g.trial_index;
    g.trial_index = index;
    save_current_game();
    start_trial_session(index, {.new_game = fresh, .running = !g.trial_marks[index]});
}

void request_trial(void* trial_index) {
    if (!trial_index) return;
    GameState& g = game_state;
    // An index at or beyond the table size means that no trial is running.
    if (g.trial_index >= trial_definition_count) {
        start_trial(trial_index);
        return;
    }
    g.requested_trial = *static_cast<TrialId*>(trial_index);
    g.ui.overlay_stack.push_back(OVERLAY_TRIAL_IN_PROGRESS);
}

void leave_trial(void*) {
    // The trial has to be saved before the session is replaced. The default start parameters then
    // select the slot's normal game, continued with no trial active.
    save_current_game();
    session_actions.start_session(int32_t(game_state.save_slot), {});
}

void set_trial_completed_preview(void* trial_index) {
    if (trial_index) game_state.trial_marks[*static_cast<TrialId*>(trial_index)] = true;
}

void clear_trial_completed_preview(void* trial_index) {
    // Writes false whatever the mark was before the preview, so it restores the state only for a
    // trial not yet completed.
    if (trial_index) game_state.trial_marks[*static_cast<TrialId*>(trial_index)] = false;
}

bool all_trials_completed(const GameState& state) {
    for (int32_t i = 0; i < trial_definition_count; ++i) {
        // Disabled trials do not hold completion back; with none enabled the answer is true.
        if (game_content.trial_definitions[size_t(i)].enabled && !state.trial_marks[i]) return false;
    }
    return true;
}

float trial_progress_value(TrialId trial) {
    // The range check has to precede the table lookup, since the trial is used directly as an
    // index.
    if (!is_trial(trial)) return 0;
    const TrialDefinition& definition = game_content.trial_definitions[size_t(trial)];
    if (!definition.progress) return 0;
    TrialProgress progress;
    definition.progress(progress, trial);
    return progress.fraction;
}
