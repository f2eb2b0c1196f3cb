// The skeleton king boss: a huge backdrop figure held at its home point. When
// an opponent comes within 500 px in front of it, it pulls the opposing side
// toward a point before it for about 4 s (the movement code applies the pull
// while implosion_timer runs), then sweeps a 2 s blast along its front that
// hits every 0.1 s, and rests 7 s. The per-unit update runs it; the draw pass
// paints it after each unit.
#pragma once

#include "render/sprite_atlas.h"

struct Unit;

void update_skeleton_king(Unit& unit, double dt);
// Overlap callback of the blast: a hit of the king's ordinary roll on each
// live opponent. The context is the king.
bool king_blast_hit(Unit& victim, void* king);
// The factor that makes the animation cover the visible area (with the zoom)
// plus 168 px of height. A side the animation lacks constrains nothing, and an
// animation without size is drawn at scale 1.
float king_screen_scale(const SpriteAnimation& animation);
void draw_skeleton_king(const Unit& unit);
