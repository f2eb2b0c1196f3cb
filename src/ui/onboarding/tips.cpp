#include "ui/onboarding/tips.h"

#include <limits>

#include "content/game_content.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "progression/progression_services.h"
#include "progression/save_slots.h"
#include "state/game_state.h"
#include "ui/onboarding/onboarding.h"

namespace {

// Trial and mission games save to files of their own; the tips seen there are
// also written into the slot's main save so that the main game does not show
// them again. Only flags are added: a mission starts with every flag clear,
// and copying them whole would bring back tips the main game had shown.
void merge_tip_flags_into_main_save() {
    const uint64_t slot = uint64_t(game_state.save_slot);
    if (slot >= save_slot_count) return;  // such a game is never saved
    GameState main_game;
    init_game_state(main_game);
    if (read_newest_game_save(save_file_name(slot, SessionMode::normal, ""), save_folders(""), main_game) != SaveLookup::loaded) {
        log_line("read_save failed POWIJ520FJ33");
        return;
    }
    for (int32_t row = 0; row < tip_definition_count; ++row)
        if (game_state.ui.tip_shown_flags[row] != 0) main_game.ui.tip_shown_flags[row] = 1;
    main_game.session_mode = SessionMode::normal;
    write_game_save(slot, "", main_game);
}

}  // namespace

void show_tip(int32_t row) {
    if (row < 0 || row >= tip_definition_count) return;
    const TipDefinition& tip = game_content.tip_definitions[size_t(row)];
    queue_onboarding_message("", "tip-" + tip.key, tip.placeholders, std::numeric_limits<double>::max(),
                             tip.box_position[0], tip.box_position[1], tip.pointers, tip.trigger,
                             tip.dismiss_condition, true);
}

void update_tips() {
    // (A trial or mission also merges its marks into the slot's main save.)
    // Switched off, nothing is marked, so the tips still come once it is on again.
    if (settings_options.disable_tutorial != 0) return;
    const TipContext context = current_onboarding_context();
    int32_t* shown = game_state.ui.tip_shown_flags;
    for (int32_t row = 0; row < tip_definition_count; ++row) {
        const TipDefinition& tip = game_content.tip_definitions[size_t(row)];
        if (shown[row] != 0 || tip.context != context || !tip.trigger || !tip.trigger()) continue;
        show_tip(row);
        shown[row] = 1;
        save_current_game();
        if (game_state.session_mode != SessionMode::normal) merge_tip_flags_into_main_save();
        return;
    }
}
