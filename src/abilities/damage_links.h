// Damage links: pairs of enemy units tied together so that a primary hit on
// one also lands on every unit linked to it, directly or through others.
// The chieftain's linking ability makes them; the hit code spreads through
// them; a link goes when one of its units is no longer in the fight.
#pragma once
#include <cstdint>

#include "state/ability_records.h"

struct Unit;
struct UnitHit;

// Appends the pair (in id order, glow 0) unless the list holds it already.
// A unit is never linked to itself.
void add_damage_link(int64_t a, int64_t b);
// Ages the glows and drops every link whose units are not both still
// fighting (in the battle, not a totem, alive, not dying).
void update_damage_links(double dt);
// Passes a primary hit on `victim` to every unit it is linked to, directly or
// through others, each once in ascending id order, as hits that are not
// primary (so they spread no further) and in the plain colour; every link it
// runs through glows.
void propagate_linked_damage(Unit& victim, const UnitHit& hit);
// A stretched connector between each pair, red while it glows.
void draw_damage_links();
