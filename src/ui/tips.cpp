/*
 * Queues contextual tips as onboarding messages, at most one per update. Rows are tried in
 * definition order, so when several are ready the first wins and the others wait for a later
 * update.
 */
#include "ui/tips.h"

#include <limits>

#include "battle/game_state.h"
#include "content/game_content.h"
#include "platform/settings.h"
#include "progression/progression_services.h"
#include "ui/onboarding.h"

void show_tip(int32_t row) {
    if (row < 0 || row >= tip_definition_count) return;
    const TipDefinition& tip = game_content.tip_definitions[size_t(row)];
    queue_onboarding_message("", "tip-" + tip.key, tip.placeholders, std::numeric_limits<double>::max(),
                             tip.box_position[0], tip.box_position[1], tip.pointers, tip.trigger,
                             tip.dismiss_condition, 1);
}

void update_tips() {
    // Switched off, nothing is marked, so the tips still come once it is on again.
    if (settings_options.disable_tutorial != 0) return;
    const int32_t context = current_onboarding_context();
    int32_t* shown = game_state.ui.session_rules;
    for (int32_t row = 0; row < tip_definition_count; ++row) {
        const TipDefinition& tip = game_content.tip_definitions[size_t(row)];
        if (shown[row] != 0 || tip.context != context || !tip.trigger || !tip.trigger()) continue;
        show_tip(row);
        // The mark stops the next update from queueing the same tip, and it is set before the save
        // is requested.
        shown[row] = 1;
        save_current_game();
        return;
    }
}
