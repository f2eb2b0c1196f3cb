// The damage meter's statistics: the damage of the last 3 s of battle time,
// summed into a ring of 20 rows of 0.15 s each and into running totals. When
// the ring moves on, the row that falls out of the window is taken off the
// totals. Filled only while the "show_dps_meter" setting is on.
#pragma once
#include <array>
#include <cstdint>

#include "state/battle_records.h"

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
// Credits `dealt` health lost to its source, while the meter is on. The
// fireball's slot is the player's own damage; otherwise the source is the
// unit `statistics_source_id`, or `attacker_id` when that is 0, credited on
// its side's row under its totem kind (a totem) or its unit kind. Sources
// that are gone, of neither side or of a kind outside 1 .. 27 add nothing.
void record_battle_damage(double dealt, int64_t statistics_source_id, int64_t attacker_id,
                          StatisticsSlot statistics_slot);
// Damage per second of a total: over the time since the reset, at least
// 0.001 s and at most the 3 s window.
double battle_damage_per_second(double total);
