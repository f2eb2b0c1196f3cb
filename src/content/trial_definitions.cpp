// PROVISIONAL: resets the table to default rows only; the real builder
// replaces this whole file.
#include "content/trial_definitions.h"

#include "content/game_content.h"

void build_trial_definitions() {
    for (TrialDefinition& row : game_content.trial_definitions) row = TrialDefinition{};
}
