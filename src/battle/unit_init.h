// Setting up a unit from its definition. Provisional: the attributes come
// from the definition's base values and the bought upgrade rows; prestige
// nodes, totem cards, card attributes and status effects do not contribute
// yet, no per-unit random factors are drawn and no physics body is made.
#pragma once
#include <cstdint>

#include "battle/game_state.h"

// Recomputes the unit's 121 attributes and sets its health to the maximum.
void init_unit(Unit& unit, uint64_t physics_world);
