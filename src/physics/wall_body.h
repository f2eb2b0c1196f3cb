// Static-looking walls made of boxes: one kinematic body whose shapes are the
// given boxes, with the walls' shared material (friction 0.5, restitution
// 0.1, density 1). A kinematic body, so the owner can slide the walls along
// with the view.
#pragma once
#include <span>

#include "physics/physics.h"

// The new body at `position` (metres); the boxes are in the body's frame.
b2BodyId create_wall_body(b2WorldId world, b2Vec2 position, std::span<const b2Polygon> boxes, uint64_t category,
                          uint64_t mask);
