// Provisional: nothing to draw, save or count yet.
#include "progression/progression_services.h"

#include "battle/game_state.h"

int32_t last_unlocked_achievement = -1;

void transfer_trial_gold() {}
void record_mission_result(bool) {}
void check_battle_end_achievements(bool, double) {}
void reset_achievement_battle_stats() {
    // The warpath clock runs across the warpath's waves.
    const double warpath_clock = game_state.achievement_stats.warpath_clock;
    game_state.achievement_stats = AchievementStats{};
    game_state.achievement_stats.warpath_clock = warpath_clock;
}
void log_achievement_event(uint8_t) {}
void unlock_achievement(int32_t achievement_id) {
    if (achievement_id >= 0 && achievement_id <= 27) last_unlocked_achievement = achievement_id;
}

void check_progress_achievements(double dt) {
    game_state.achievement_stats.clock += dt;
    game_state.achievement_stats.warpath_clock += dt;
}
void grant_milestone_unlocks(int32_t) {}
bool is_unit_kind_unlocked(int32_t kind) {
    static constexpr int32_t unlock_attribute[12] = {0, 0, -1, -1, 87, 88, 89, 0, 91, 92, 90, 93};
    if (kind < 2 || kind > 11 || unlock_attribute[kind] == 0) return false;
    if (unlock_attribute[kind] < 0) return true;
    return game_state.player_attributes[size_t(unlock_attribute[kind])].value != 0;  // NaN counts as open
}
void record_trial_completion() {}
void update_feature_seen_states(bool) {}
