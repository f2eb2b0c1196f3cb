// Projectiles in flight. Provisional: the record is empty until projectiles
// are built; the game state already keeps their list.
#pragma once

struct Projectile {};
