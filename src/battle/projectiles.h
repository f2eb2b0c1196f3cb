// Projectiles in flight. Provisional: the record is empty and the per-tick
// update does nothing until projectiles are built; the game state already
// keeps their list.
#pragma once

struct Projectile {};
struct Unit;

// The frost hits a freezing projectile scheduled on the unit. Provisional:
// does nothing until projectiles are built.
void update_frost_hits(Unit& unit, double dt);

// Provisional: nothing flies yet.
void update_projectiles(double dt);
