// Hits, healing and death. Provisional: healing only raises health, without
// the diminishing factor, the healer's statistics or the floating number;
// death only marks the unit dead.
#pragma once
#include <cstdint>

struct Unit;

// Raises the unit's health by `amount`, at most to its "health" value.
void heal_unit(Unit& unit, double amount, int64_t healer_card_id, bool diminishing);
// Ends the unit's life: it is no longer alive. The bounty, on-death effects
// and corpse are not built yet.
void handle_unit_death(Unit& unit, double bonus_gold, int64_t killer_id, int64_t killer_card_id);
