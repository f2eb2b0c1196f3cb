// Projectiles in flight. Provisional: the record is empty and the per-tick
// update does nothing until projectiles are built; the game state already
// keeps their list.
#pragma once

struct Projectile {};

// Provisional: nothing flies yet.
void update_projectiles(double dt);
