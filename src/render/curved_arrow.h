// An arrow drawn from three sprites: connectors between chain links along a
// quadratic curve and a head at the end. The links are spaced by arc length,
// so a strongly bent arrow keeps its chain even instead of bunching where the
// curve is slow.
#pragma once
#include "platform/math.h"
#include "render/draw_types.h"
#include "render/sprite_atlas.h"

// From `start` (with its depth) to `end` in `segments` links; `bend` lifts the
// control point (0 is straight); `scale` sizes the sprites. Nothing is drawn
// for points 0.001 apart or less.
void draw_curved_arrow(const SpriteAnimation& connector, const SpriteAnimation& chain, const SpriteAnimation& head,
                       Vec3 start, Vec2 end, int segments, float bend, float scale);
