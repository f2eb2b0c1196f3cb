// Hits, healing and death. Provisional: only healing exists yet, without the
// diminishing factor, the healer's statistics or the floating number.
#pragma once
#include <cstdint>

struct Unit;

// Raises the unit's health by `amount`, at most to its "health" value.
void heal_unit(Unit& unit, double amount, int64_t healer_card_id, bool diminishing);
