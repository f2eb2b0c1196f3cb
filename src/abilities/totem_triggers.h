// Totem triggers on single units. Provisional: nothing triggers until the
// totem effects are built.
#pragma once

struct Unit;

// Low-health triggers, the last-stand countdown and the healing aura of one unit.
void update_unit_totem_triggers(Unit& unit, double dt);
