// An arrow drawn from three sprites: connectors between chain links along a
// quadratic curve and a head at the end. Provisional: the curve is sampled
// evenly by its parameter, not by arc length (the same for a straight arrow).
#pragma once
#include "platform/math.h"
#include "render/draw_types.h"
#include "render/sprite_atlas.h"

// From `start` (with its depth) to `end` in `segments` links; `bend` lifts the
// control point (0 is straight); `scale` sizes the sprites.
void draw_curved_arrow(const SpriteAnimation& connector, const SpriteAnimation& chain, const SpriteAnimation& head,
                       Vec3 start, Vec2 end, int segments, float bend, float scale);
