// Instant attacks: a strike delivered at once, without a projectile, with the
// splash around the target; the healer's heal and rage beams; the assassin's
// and troll's hit flash; the juggernaut's detonation; and the area blast they
// share with the paladin's last stand.
#pragma once
#include "physics/physics.h"

struct Unit;

// The attack of an instant unit on `target` (the attack cycle's strike).
void perform_instant_attack(Unit& attacker, Unit& target);
// One strike of strength `factor` (1 for a direct strike).
void strike_target(Unit& attacker, Unit& target, float factor);
// Strikes every live unit of the attacker's opposing side within `radius` px of `centre` (px).
void area_blast(Unit& attacker, b2Vec2 centre, float radius, float factor);
