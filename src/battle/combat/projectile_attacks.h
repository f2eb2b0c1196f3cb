// Projectile attacks of units: the plain shot of most ranged units, the witch
// doctor's flasks and volley, the wizard's shot patterns by health, the
// cryomancer's slowing bolt and its fan, and the dragon's fire breath; with the
// two aiming helpers (where a shot starts, where it meets a moving target).
#pragma once
#include "platform/math.h"

struct Unit;

// Appends the attack's projectiles to game_state.projectiles.
void launch_projectile_attack(Unit& attacker, Unit& target);
// 50 px from `from` toward `to`, or 1 px short of a nearer `to`.
Vec2 projectile_launch_point(Vec2 from, Vec2 to);
// Where a shot of `speed` px/s from `start` meets a target at `position`
// moving at `velocity` px/s; false (and `out` untouched) when it never does.
bool intercept_point(Vec2 start, Vec2 position, Vec2 velocity, float speed, Vec2& out);
