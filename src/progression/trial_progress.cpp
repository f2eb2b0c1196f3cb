// The trials' progress callback, which reads the game state; the trial table
// reaches it through trial_hooks.
#include <string>

#include "content/trial_definitions.h"
#include "platform/localisation.h"
#include "platform/strings.h"
#include "state/game_state.h"

namespace {

// Every trial is measured the same way: the run is won once level 60 is won.
void trial_progress(TrialProgress& out, int32_t) {
    out.text = format_positional(translate("challenge-progress"),
                                 {std::to_string(game_state.max_level), "60"});
    out.fraction = float(game_state.max_level - 1) / 60.0f;
}

}  // namespace

constinit TrialHooks trial_hooks = {trial_progress};
