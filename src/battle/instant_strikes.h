// Instant strikes and area blasts. Provisional: the blast strikes nobody
// until strikes are built.
#pragma once
#include "physics/physics.h"

struct Unit;

// Strikes every live unit of the attacker's opposing side within `radius` px of `centre`.
void area_blast(Unit& attacker, b2Vec2 centre, float radius, float factor);
