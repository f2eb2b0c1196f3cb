// The damage meter's statistics of the running battle. Provisional: the record
// is empty until the meter is built; the game state already holds one.
#pragma once
#include <cstdint>

struct BattleStatistics {};

// Clears the statistics.
inline void init_battle_statistics(BattleStatistics& statistics) { statistics = BattleStatistics{}; }

// Credits `dealt` to the damage meter. Provisional: the meter is not built,
// so nothing is recorded.
inline void record_battle_damage(double /*dealt*/, int64_t /*statistics_source_id*/,
                                 int64_t /*attacker_id*/, int32_t /*statistics_slot*/) {}
