/*
 * Resets the damage meter by assigning a freshly default-constructed record.
 */
#include "state/battle_records.h"

void init_battle_statistics(BattleStatistics& statistics) { statistics = BattleStatistics{}; }
