// The damage meter's statistics of the running battle. Provisional: the record
// is empty until the meter is built; the game state already holds one.
#pragma once

struct BattleStatistics {};

// Clears the statistics.
inline void init_battle_statistics(BattleStatistics& statistics) { statistics = BattleStatistics{}; }
