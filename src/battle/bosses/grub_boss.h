// The grub boss: it lies with its tail fixed on the field, swings its head
// toward its target by at most 0.2 rad, bites what comes close in front of
// it and throws a potion at anything else. The per-unit update runs it; the
// draw pass paints it after each unit (the generic unit drawing skips it).
#pragma once
#include <cstdint>

#include "physics/physics.h"

struct Unit;

// Attack state machine: chooses the next attack when the last one has run
// out (or its target is gone before the strike) and strikes at 40 % of it.
void update_grub_attacks(Unit& unit, double dt);
// Turns the body toward the target (pixels from the grub) and moves it so
// that its tail's anchor stays on its goal.
void pivot_grub(Unit& unit, b2Vec2 to_target, double dt);
// One bite hit: 0.45 x damage and a 1500 push along the grub's facing.
void grub_bite_hit(Unit& grub, Unit& victim);
// Context of the bite's area query: the grub and the bitten target's id.
struct GrubBiteContext {
    Unit* grub = nullptr;
    int64_t bitten_id = 0;
};
bool grub_bite_area_hit(Unit& victim, void* context);
// A piercing potion aimed where the target will be.
void throw_grub_potion(Unit& grub, const Unit& target);
void draw_grub(const Unit& unit);
