// Projectile attacks of units. Provisional: nothing is launched yet.
#pragma once

struct Unit;

inline void launch_projectile_attack(Unit& /*unit*/, Unit& /*target*/) {}
