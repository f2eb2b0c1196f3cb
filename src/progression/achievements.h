// The 28 achievements reported to the store, the unlock call, and the
// per-battle record of clocks, flags and event windows that the achievements
// counting events within a time span need. The checks run per battle tick,
// at the end of a battle, on a unit's death and on a spell cast; the owners of
// the other events (rupture, totem activation, revival, black hole, warpath
// waves, birds) feed the same record through `add_to_window`.
//
// Nothing unlocks before the store has delivered the user's statistics
// (`stats_ready`); an unlock is written with the statistics at the next save.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "state/progression_records.h"

enum AchievementId : uint32_t {
    achievement_win_first_battle = 0,
    achievement_defeat_level_10_boss = 1,
    achievement_reach_level_60 = 2,
    achievement_defeat_grub = 3,
    achievement_defeat_snake = 4,
    achievement_first_dark_rebirth = 5,
    achievement_10_dark_rebirths = 6,
    achievement_first_blight_tree_node = 7,
    achievement_every_recruitable_unit = 8,
    achievement_all_unit_families_alive = 9,
    achievement_10_enemies_in_black_hole = 10,
    achievement_boss_by_fireball = 11,
    achievement_boss_without_fireballs_or_spells = 12,
    achievement_boss_without_allied_death = 13,
    achievement_one_allied_unit_alive = 14,
    achievement_10_deathless_warpath_waves = 15,
    achievement_100_birds = 16,
    achievement_first_chieftain = 17,
    achievement_first_trial = 18,
    achievement_every_trial = 19,
    achievement_boss_within_10_seconds = 20,
    achievement_20_kills_in_3_seconds = 21,
    achievement_every_spell_in_5_seconds = 22,
    achievement_10_fireball_kills_in_5_seconds = 23,
    achievement_10_ruptures_in_3_seconds = 24,
    achievement_4_totems_in_3_seconds = 25,
    achievement_10_warpath_waves_in_2_minutes = 26,
    achievement_3_revivals_in_5_seconds = 27,
};
inline constexpr uint32_t achievement_count = 28;

// The name the store knows an achievement by; null for an id above 27.
const char* achievement_api_name(uint32_t id);

// Asks the store whether the achievement is achieved and sets it when not.
// Nothing for an id above 27 or before the statistics have arrived.
void unlock_achievement(uint32_t id);

// Adds an event at the record's battle time, then drops the events more than
// `span` seconds older than it (one exactly `span` old stays). Returns how
// many remain.
size_t add_to_window(const AchievementBattleStats& stats, AchievementWindow& window, double span,
                     int64_t subject = 0);

// Per battle tick: advances the clocks, notes the first living boss and, in a
// normal session, unlocks the progress achievements whose condition holds.
void check_progress_achievements(double dt);
// At every level start: all cleared, except the warpath clock while a
// warpath runs.
void reset_achievement_battle_stats();
void copy_achievement_battle_stats(AchievementBattleStats& destination, const AchievementBattleStats& source);
// When a level ends; nothing unless it was won.
void check_battle_end_achievements(bool won);
// A spell cast from slot 0..2 (others are ignored).
void log_achievement_event(int32_t spell_slot);
struct Unit;
// A counted death; `by_fireball` when the player's fireball dealt the hit.
void on_unit_death_achievements(Unit& unit, bool by_fireball);
// A friendly unit revived: three within 5 s unlock an achievement.
void on_unit_revival_achievements(const Unit& unit);
// An enemy ruptured: ten within 3 s unlock an achievement.
void on_unit_rupture_achievements(const Unit& unit);
// A totem of kind 0..35 activated: four within 3 s unlock an achievement.
void on_totem_activation_achievements(int32_t totem_kind);
// A bird killed: counts it in the store's statistics, shows the progress at
// 10, 25, 50, 75 and 90 and unlocks the achievement from 100 on.
void count_bird_kill();
