// Provisional: drawn by later work; consumes nothing.
#include <string>

#include "ui/cards/card_hand.h"
#include "ui/hud/prestige_tree.h"
#include "ui/hud/trial_screens.h"
#include "ui/missions/mission_screens.h"


// In the prestige view draw_hud returns this result as its own, so false leaves the event
// unconsumed.
bool draw_prestige_tree(int32_t) { return false; }
// The void* parameter fits the callback that draw_close_button takes.
void return_to_previous_view(void*) {}
bool draw_trials_screen(int32_t) { return false; }
bool draw_trial_in_progress_dialog(int32_t) { return false; }
bool draw_trial_completed_dialog(int32_t) { return false; }
bool draw_trial_panel(int32_t) { return false; }

// In a mission, false lets draw_hud go on to its next screen.
bool draw_mission_picker(int32_t) { return false; }
bool draw_mission_power_orb() { return false; }
bool draw_rewards_screen(int32_t) { return false; }
bool draw_card_preview_overlay(int32_t) { return false; }
// draw_hud ignores this result.
bool draw_mission_level_panel() { return false; }
void return_to_battlefront(void*) {}
bool draw_card_hand_screen(int32_t) { return false; }

