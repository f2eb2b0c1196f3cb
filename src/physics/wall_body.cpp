/*
 * Builds one kinematic body and hangs the given boxes on it as polygon shapes, all from a single
 * shape definition, so friction, restitution, density and collision filter are the same across the
 * whole wall.
 */
#include "physics/wall_body.h"

b2BodyId create_wall_body(b2WorldId world, b2Vec2 position, std::span<const b2Polygon> boxes, uint64_t category,
                          uint64_t mask) {
    b2BodyDef body = b2DefaultBodyDef();
    body.type = b2_kinematicBody;
    body.fixedRotation = true;
    body.position = position;
    const b2BodyId id = b2CreateBody(world, &body);
    b2ShapeDef shape = b2DefaultShapeDef();
    shape.material.friction = 0.5f;
    shape.material.restitution = 0.1f;
    shape.density = 1.0f;
    shape.filter.categoryBits = category;
    shape.filter.maskBits = mask;
    for (const b2Polygon& box : boxes) b2CreatePolygonShape(id, &shape, &box);
    return id;
}
