// The damage meter's statistics: the damage of the last 3 s of battle time,
// summed into a ring of 20 rows of 0.15 s each and into running totals. When
// the ring moves on, the row that falls out of the window is taken off the
// totals. Filled only while the "show_dps_meter" setting is on.
#pragma once
#include <array>
#include <cstdint>

inline constexpr int32_t battle_statistics_row_count = 20;
inline constexpr double battle_statistics_row_seconds = 0.15;
// Columns: a source's unit kind (1 .. 27; 0 is never written), or its totem kind.
inline constexpr int32_t statistics_unit_kind_count = 28;
inline constexpr int32_t statistics_totem_kind_count = 36;

// Damage by side (0 dealt by player-side units, 1 by enemy units) and source.
struct DamageTable {
    double by_unit_kind[2][statistics_unit_kind_count] = {};
    double by_totem_kind[2][statistics_totem_kind_count] = {};
};

struct BattleStatisticsRow {
    DamageTable damage;
    double player = 0;  // the player's own damage (the fireball)
};

struct BattleStatistics {
    std::array<BattleStatisticsRow, battle_statistics_row_count> rows{};
    DamageTable totals;      // the sums of the rows
    double player_total = 0;
    double start_time = 0;   // battle_time of the last reset
    double row_time = 0;     // battle_time at which the current row began
    int32_t row_index = 0;   // 0 .. 19
    bool active = false;     // reset while the meter was on
};

// Clears the record.
void init_battle_statistics(BattleStatistics& statistics);
// Clears game_state's statistics and starts them at battle_time; they are
// active when the meter is on.
void reset_battle_statistics();
// Takes row `row` off the totals and empties it (entries above 0 only; a
// total never drops below 0).
void roll_battle_statistics(int32_t row);
// The battle tick's step: resets the statistics when the meter goes off or
// on, or when battle_time left the ring's window (a session reset, a long
// gap); otherwise moves the ring on once per 0.15 s of battle time.
void update_battle_statistics();
// Credits `dealt` health lost to its source, while the meter is on. A
// statistics slot below 1 is the player's own damage; otherwise the source is
// the unit `statistics_source_id`, or `attacker_id` when that is 0, credited
// on its side's row under its totem kind (a totem) or its unit kind. Sources
// that are gone, of neither side or of a kind outside 1 .. 27 add nothing.
void record_battle_damage(double dealt, int64_t statistics_source_id, int64_t attacker_id,
                          int32_t statistics_slot);
// Damage per second of a total: over the time since the reset, at least
// 0.001 s and at most the 3 s window.
double battle_damage_per_second(double total);
