// The per-tick update of one battle unit before it moves: its timers, the
// small behaviours of single unit kinds (assassin stealth, warg-raider hooks
// and flames, the paladin's last stand, the drunken stumble), the boss and
// special updates, gold from rooted units, the frozen demon's explosion and
// the walk-in of deployed units. Also the warg raider's two painters.
#pragma once
#include "state/game_state.h"

// Runs for every battle unit, alive or not, once per tick.
void update_unit(double dt, Unit& unit);
// The unit starts an attack period in range: an assassin reveals itself.
void on_enter_attack_range(Unit& unit);
// Extends, catches with and retracts the warg raider's hooks.
void update_unit_hooks(Unit& unit, double dt);
// The two flame jets of a warg raider while its flame timer runs.
void draw_flame_jets(const Unit& unit, float scale, float opacity);
// The chain of every busy hook of the unit.
void draw_unit_hooks(const Unit& unit);
