// The attack rhythm of battle units: the period is the inverse of the attack
// speed (at most 30 a second) and the blow lands at a fixed fraction of it;
// the area attack sweeps a capsule in front of the unit.
#pragma once

struct Unit;

// Once per battle tick for every battle unit.
void update_attack_cycle(Unit& unit, double dt);
// One attack on `target`: dispatch by attack tags, sound, per-attack effects.
void perform_attack(Unit& unit, Unit& target);
void perform_area_attack(Unit& unit);
// The area attack's query visitor; `attacker` is the attacking Unit.
bool on_attack_overlap(Unit& found, void* attacker);
