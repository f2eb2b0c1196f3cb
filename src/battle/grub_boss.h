// The grub boss. Provisional: it neither attacks nor turns until its
// behaviour is built.
#pragma once
#include "physics/physics.h"

struct Unit;

void update_grub_attacks(Unit& unit, double dt);
// Turns and moves the grub's body given the way to its target (pixels).
void pivot_grub(Unit& unit, b2Vec2 to_target, double dt);
