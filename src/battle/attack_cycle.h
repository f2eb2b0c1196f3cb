// The attack cycle of a battle unit. Provisional: units do not attack yet.
#pragma once

struct Unit;

// Provisional: does nothing until attacks are built.
void update_attack_cycle(Unit& unit, double dt);
