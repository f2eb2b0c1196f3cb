// Trials: which trials count, the goal's progress, and how the trial calls
// start, continue, ask for and leave trial sessions.
#include "progression/save_slots.h"
#include "progression/trials.h"

#include <gtest/gtest.h>

#include "content/game_content.h"
#include "headless_session.h"
#include "platform/app.h"
#include "platform/localisation.h"
#include "save_folder_fixture.h"
#include "state/game_state.h"

namespace {

using Trials = HeadlessSession;

// Disabled trials neither block completion nor stand in for an enabled one: once mark 5 is
// cleared, setting 4 and 6 does not make up for it. The marks are checked on a local state, which
// has to be destroyed again, while the progress part below works through the global game_state.
TEST_F(Trials, OnlyEnabledTrialsCountAndTheGoalIsLevelSixtyWon) {
    GameState state;
    init_game_state(state);
    for (int i : {0, 1, 2, 3, 5, 7}) state.trial_marks[i] = true;
    EXPECT_TRUE(all_trials_completed(state));  // 4 and 6 are disabled
    state.trial_marks[5] = false;
    state.trial_marks[4] = state.trial_marks[6] = true;
    EXPECT_FALSE(all_trials_completed(state));
    destroy_game_state(state);

    struct Case {
        int32_t highest_level;
        float progress;
    };
    // Progress is (highest level - 1) / 60, because reaching a level means the one before it was
    // won: 31 gives 30 / 60 = 0.5, and only 61 gives a full 1.
    for (const Case& c : {Case{1, 0}, Case{31, 0.5f}, Case{60, 59 / 60.0f}, Case{61, 1}}) {
        game_state.max_level = c.highest_level;
        for (int32_t trial = 0; trial < 8; ++trial) EXPECT_FLOAT_EQ(trial_progress_value(TrialId(trial)), c.progress);
    }
    // An id past the eight trials, or no trial at all, reads as zero progress.
    for (TrialId outside : {TrialId(8), trial_none}) EXPECT_EQ(trial_progress_value(outside), 0);
}

// The trial table's progress, as the trial screens read it: the highest level
// of the sixty the goal asks for.
TEST_F(Trials, TheTablesProgressIsTheHighestLevelOfSixty) {
    // The test supplies its own pattern, so the expected text does not depend on a language file:
    // {0} takes the highest level and {1} the goal.
    active_language_table["challenge-progress"] = "{0} of {1}";
    struct Case {
        int32_t highest;
        float fraction;
    } cases[] = {{1, 0.0f}, {31, 0.5f}, {61, 1.0f}};
    for (const Case& c : cases) {
        game_state.max_level = c.highest;
        TrialProgress progress;
        game_content.trial_definitions[0].progress(progress, 0);
        EXPECT_FLOAT_EQ(progress.fraction, c.fraction);
        // The text shows the level reached while the fraction counts levels won, so 31 reads "31
        // of 60" at 0.5 and 61 reads "61 of 60" at 1.
        EXPECT_EQ(progress.text, std::to_string(c.highest) + " of 60");
    }
    reset_localisation_for_tests();
}

// Each case asks for trial_chibi_swarm from a new slot session. The calls take the trial id
// through a void pointer, so they share one signature and fit in a table.
TEST_F(Trials, StartingContinuingAskingAndLeaving) {
    struct Case {
        const char* name;
        TrialId running;   // the running trial before the call
        bool completed;    // the asked-for trial is completed in the main game
        void (*call)(void*);
        bool trial_session;  // a trial session runs afterwards
        bool reward_counts;  // its completion will pay
    };
    const Case cases[] = {
        {"start with none running", trial_none, false, request_trial, true, true},
        {"another while one runs: only asked", trial_berserk_mode, false, request_trial, false, false},
        {"restart a completed trial", trial_chibi_swarm, true, start_trial, true, true},
        {"continue a completed trial", trial_chibi_swarm, true, continue_trial, true, false},
        {"continue an open trial", trial_chibi_swarm, false, continue_trial, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_slot_session(0, true);
        game_state.trial_index = c.running;
        game_state.trial_marks[trial_chibi_swarm] = c.completed;
        game_state.ui.tip_shown_flags[3] = 77;  // tip flags go with the player
        TrialId trial = trial_chibi_swarm;
        c.call(&trial);
        if (!c.trial_session) {
            EXPECT_EQ(game_state.session_mode, SessionMode::normal);
            // With another trial running, request_trial only records the wanted trial and opens
            // the question overlay. Session mode and running trial must stay as they were.
            EXPECT_EQ(game_state.requested_trial, trial_chibi_swarm);
            EXPECT_EQ(game_state.ui.overlay_stack, std::vector<OverlayId>{OVERLAY_TRIAL_IN_PROGRESS});
            EXPECT_EQ(game_state.trial_index, c.running);
            continue;
        }
        EXPECT_EQ(game_state.session_mode, SessionMode::trial);
        EXPECT_EQ(game_state.trial_index, trial_chibi_swarm);
        EXPECT_EQ(game_state.ui.trial_was_completed, c.completed);
        // The flag is false only when a completed trial is continued; restarting that same trial
        // sets it again.
        EXPECT_EQ(game_state.ui.trial_running, c.reward_counts);
        EXPECT_EQ(game_state.ui.tip_shown_flags[3], 77);
    }

    // Back to the normal game.
    leave_trial();
    // The final case above leaves a trial session running, so leave_trial has one to end here.
    EXPECT_EQ(game_state.session_mode, SessionMode::normal);
}

TEST_F(Trials, ContinueLoadsTheRunningTrialsSaveAndRestartStartsAfresh) {
    TrialId trial = trial_chibi_swarm;
    start_trial(&trial);
    game_state.max_level = 5;
    // The save holds level 5 before the trial is left, which is what continue_trial must bring
    // back below.
    save_current_game();
    leave_trial();
    EXPECT_EQ(game_state.session_mode, SessionMode::normal);
    EXPECT_EQ(game_state.trial_index, trial_chibi_swarm);  // listed as the running trial
    continue_trial(&trial);
    EXPECT_EQ(game_state.max_level, 5);
    leave_trial();
    // A save at level 5 exists by now, yet start_trial ignores it and begins at level 1.
    start_trial(&trial);
    EXPECT_EQ(game_state.max_level, 1);
}

TEST_F(Trials, CallsWithoutATrialDoNothing) {
    game_state.trial_index = trial_none;
    for (void (*call)(void*) : {start_trial, continue_trial, request_trial, set_trial_completed_preview,
                                clear_trial_completed_preview}) {
        // A null id must leave session mode, running trial and overlays alone for all five calls.
        call(nullptr);
        EXPECT_EQ(game_state.session_mode, SessionMode::normal);
        EXPECT_EQ(game_state.trial_index, trial_none);
        EXPECT_TRUE(game_state.ui.overlay_stack.empty());
    }
    // Given a real id, the two preview calls set and clear that trial's completion mark.
    TrialId trial = trial_exterminator;
    set_trial_completed_preview(&trial);
    EXPECT_TRUE(game_state.trial_marks[trial_exterminator]);
    clear_trial_completed_preview(&trial);
    EXPECT_FALSE(game_state.trial_marks[trial_exterminator]);
}

}  // namespace
