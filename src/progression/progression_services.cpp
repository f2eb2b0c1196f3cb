// Provisional: nothing to draw, save or count yet.
#include "progression/progression_services.h"

#include "battle/game_state.h"

int32_t last_unlocked_achievement = -1;

void draw_cards(bool, int32_t, int32_t, bool, int32_t, bool) {}
void transfer_trial_gold() {}
void reset_card_hands() {}
void record_mission_result(bool) {}
void check_battle_end_achievements(bool, double) {}
void reset_achievement_battle_stats() {
    // The warpath clock runs across the warpath's waves.
    const double warpath_clock = game_state.achievement_stats.warpath_clock;
    game_state.achievement_stats = AchievementStats{};
    game_state.achievement_stats.warpath_clock = warpath_clock;
}
void log_achievement_event(uint8_t) {}
void layout_card_hand() {}
void unlock_achievement(int32_t achievement_id) {
    if (achievement_id >= 0 && achievement_id <= 27) last_unlocked_achievement = achievement_id;
}

void check_progress_achievements(double dt) {
    game_state.achievement_stats.clock += dt;
    game_state.achievement_stats.warpath_clock += dt;
}
void record_trial_completion() {}
