// Progression operations the battle and the input handlers call. Provisional:
// card draws, missions, trials and achievements are not built yet.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

// One enemy ruptured at an achievement-clock time.
struct RuptureMark {
    double time = 0;
    int64_t unit_id = 0;
};

// One totem activation at an achievement-clock time.
struct TotemActivationMark {
    double time = 0;
    int32_t totem_kind = 0;
};

// The per-battle record of the achievement checks, emptied at the start of a
// battle. Provisional: only the rupture window is used yet.
struct AchievementStats {
    double times[2] = {0, 0};
    bool flags[4] = {false, false, false, false};
    double clock = 0;  // the achievement clock, seconds
    double warpath_clock = 0;  // seconds since the warpath started
    std::deque<double> event_windows[5];
    std::deque<RuptureMark> rupture_window;
    std::deque<RuptureMark> revive_window;  // allied revivals: clock and unit id
    std::deque<TotemActivationMark> totem_window;  // the last 3 s of totem activations
};
// flags[0]: the player launched a fireball in this battle.
inline constexpr int achievement_flag_fireball_used = 0;

struct GameState;

// Moves a trial session's pending trial gold into the slot's main save.
// Provisional: the merges into the main save are not built; nothing moves.
void transfer_trial_gold();
// Provisional: missions are not built; their results do nothing.
void record_mission_result(bool won);
// Provisional: the end-of-battle achievements count nothing yet.
void check_battle_end_achievements(bool won, double result);
// Empties the per-battle record of the achievement checks.
void reset_achievement_battle_stats();
void log_achievement_event(uint8_t kind);
// Sets an achievement (ids 0..27; others are ignored). Provisional: the last
// id unlocked is kept for the tests; the store layer is not told yet.
void unlock_achievement(int32_t achievement_id);
struct Unit;
// The achievements of a counted death. Provisional: counts nothing yet.
inline void on_unit_death_achievements(Unit& /*unit*/, bool /*by_fireball*/) {}
extern int32_t last_unlocked_achievement;  // -1 none

// Per battle tick. Provisional: only advances the achievement clock.
void check_progress_achievements(double dt);
// Provisional: no milestone raises an upgrade row yet.
void grant_milestone_unlocks(int32_t level);
// Whether a UnitKind is recruitable: orc warrior and shaman always, seven
// more once the player's unlock attribute of the kind is not 0. Provisional
// until the upgrades move here from the stand-ins.
bool is_unit_kind_unlocked(int32_t kind);
// Provisional: trials are not built yet.
void record_trial_completion();
// Provisional: the features' new-or-seen states are not built yet.
void update_feature_seen_states(bool at_setup);
