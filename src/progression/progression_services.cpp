// Provisional: nothing to draw, save or count yet.
#include "progression/progression_services.h"

#include "battle/game_state.h"

int32_t last_unlocked_achievement = -1;

void draw_cards() {}
void save_current_game() {}
void log_achievement_event(uint8_t) {}
void layout_card_hand() {}
void unlock_achievement(int32_t achievement_id) {
    if (achievement_id >= 0 && achievement_id <= 27) last_unlocked_achievement = achievement_id;
}

void check_progress_achievements(double dt) { game_state.achievement_stats.clock += dt; }
void grant_milestone_unlocks(int32_t) {}
void record_trial_completion() {}
void update_feature_seen_states(bool) {}
