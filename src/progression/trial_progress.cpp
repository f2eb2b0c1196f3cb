/*
 * Computes a trial's progress text and fraction from the game state's max_level and installs that
 * function in trial_hooks.
 */
#include "progression/trial_progress.h"

#include <string>

#include "platform/localisation.h"
#include "platform/strings.h"
#include "state/game_state.h"

void trial_progress(TrialProgress& out, int32_t) {
    out.text = format_positional(translate("challenge-progress"),
                                 {std::to_string(game_state.max_level), "60"});
    // A max_level of 1 gives 0 and 61 gives 1; at 60 it is still 59/60.
    out.fraction = float(game_state.max_level - 1) / 60.0f;
}

constinit TrialHooks trial_hooks = {.level_60_progress = trial_progress};
