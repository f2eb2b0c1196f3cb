// The pure geometry of the physics calls: rotations, boxes, proxies, masses,
// default definitions. Nothing here touches a world.
#include <cmath>
#include <numbers>

#include "physics/physics.h"

namespace qb2 {

// Marks definitions made by the b2Default*Def functions; a zero-filled record
// would silently create disabled bodies and massless shapes.
extern const int k_definition_cookie = 0x51B2D3F;

float b2Length(b2Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The test is negated so that a NaN length, which fails every comparison, also gives the zero
// vector instead of spreading through the division.
b2Vec2 b2Normalize(b2Vec2 v) {
    float length = b2Length(v);
    if (!(length > 1.0e-12f)) return {0.0f, 0.0f};
    float inv = 1.0f / length;
    return {v.x * inv, v.y * inv};
}

b2Rot b2MakeRot(float radians) { return {std::cos(radians), std::sin(radians)}; }

// The result lies in -pi to pi, so an angle beyond half a turn comes back wrapped: a rotation made
// from 3 pi / 2 reads as -pi / 2.
float b2Rot_GetAngle(b2Rot q) { return std::atan2(q.s, q.c); }

namespace {
// Body and shape ids share one layout: index, world, generation.
template <typename Id>
uint64_t store_id(Id id) {
    // The index takes the top 32 bits, the world the next 16 and the generation the lowest 16:
    // index1 5, world0 1, generation 3 pack to 0x0000000500010003. A null id with all fields zero
    // packs to 0.
    return (uint64_t(uint32_t(id.index1)) << 32) | (uint64_t(id.world0) << 16) | uint64_t(id.generation);
}
template <typename Id>
Id load_id(uint64_t x) {
    // The narrowing casts drop the higher fields, so no masks are needed. The braces fill the
    // fields by position, so every id type used here must declare index1, world0, generation in
    // that order.
    return {int32_t(uint32_t(x >> 32)), uint16_t(x >> 16), uint16_t(x)};
}
}  // namespace

uint64_t b2StoreBodyId(b2BodyId id) { return store_id(id); }
b2BodyId b2LoadBodyId(uint64_t x) { return load_id<b2BodyId>(x); }
uint64_t b2StoreShapeId(b2ShapeId id) { return store_id(id); }
b2ShapeId b2LoadShapeId(uint64_t x) { return load_id<b2ShapeId>(x); }

b2Polygon b2MakeOffsetBox(float halfWidth, float halfHeight, b2Vec2 center, b2Rot rotation) {
    b2Polygon box{};
    box.count = 4;
    const b2Vec2 corners[4] = {{-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, halfHeight},
                               {-halfWidth, halfHeight}};
    // Normal i belongs to the edge from corner i to corner i + 1, so both tables must keep the
    // same order: normal 0 points down from the bottom edge.
    const b2Vec2 normals[4] = {{0.0f, -1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}};
    for (int i = 0; i < 4; ++i) {
        box.vertices[i] = b2RotateVector(rotation, corners[i]) + center;
        // Normals are directions, so they turn with the box but are not moved by its centre.
        box.normals[i] = b2RotateVector(rotation, normals[i]);
    }
    box.centroid = center;
    box.radius = 0.0f;
    return box;
}

b2Polygon b2MakeBox(float halfWidth, float halfHeight) {
    return b2MakeOffsetBox(halfWidth, halfHeight, {0.0f, 0.0f}, b2Rot_identity);
}

b2MassData b2ComputeCircleMass(const b2Circle* shape, float density) {
    float rr = shape->radius * shape->radius;
    float mass = density * std::numbers::pi_v<float> * rr;
    return {mass, shape->center, mass * 0.5f * rr};
}

b2MassData b2ComputeCapsuleMass(const b2Capsule* shape, float density) {
    float r = shape->radius;
    float rr = r * r;
    b2Vec2 axis = shape->center2 - shape->center1;
    float length = b2Length(axis);
    float ll = length * length;
    // The two half discs together weigh as much as one full disc.
    float circle_mass = density * std::numbers::pi_v<float> * rr;
    float box_mass = density * (2.0f * r * length);

    // Each end is half a disc whose own centroid sits 4r / (3 pi) beyond the
    // end of the box; moved by the parallel-axis rule to the capsule's centre.
    float half_length = 0.5f * length;
    float lc = 4.0f * r / (3.0f * std::numbers::pi_v<float>);
    // Taking a half disc's inertia to its own centroid subtracts lc squared, and moving it out by
    // half_length + lc adds that back, which leaves only the cross term. At length 0 this is the
    // plain disc's inertia.
    float circle_inertia = circle_mass * (0.5f * rr + half_length * half_length + 2.0f * half_length * lc);
    float box_inertia = box_mass * (4.0f * rr + ll) / 12.0f;

    b2MassData data;
    data.mass = circle_mass + box_mass;
    data.center = 0.5f * (shape->center1 + shape->center2);
    data.rotationalInertia = circle_inertia + box_inertia;
    return data;
}

b2MassData b2ComputePolygonMass(const b2Polygon* shape, float density) {
    b2MassData data{};
    int count = shape->count;
    if (count <= 0) return data;
    // Points and segments have no area, hence no mass, but still report a usable centre.
    if (count == 1) return {0.0f, shape->vertices[0], 0.0f};
    if (count == 2) return {0.0f, 0.5f * (shape->vertices[0] + shape->vertices[1]), 0.0f};

    // Triangle fan from the first vertex, in coordinates relative to it so
    // boxes far from the origin keep their precision.
    b2Vec2 origin = shape->vertices[0];
    float area = 0.0f;
    b2Vec2 center = {0.0f, 0.0f};
    float inertia = 0.0f;
    const float inv3 = 1.0f / 3.0f;
    for (int i = 1; i < count - 1; ++i) {
        b2Vec2 e1 = shape->vertices[i] - origin;
        b2Vec2 e2 = shape->vertices[i + 1] - origin;
        // Twice the triangle's signed area, positive for counter-clockwise winding.
        float d = b2Cross(e1, e2);
        float triangle_area = 0.5f * d;
        area += triangle_area;
        center += triangle_area * inv3 * (e1 + e2);
        float intx2 = e1.x * e1.x + e2.x * e1.x + e2.x * e2.x;
        float inty2 = e1.y * e1.y + e2.y * e1.y + e2.y * e2.y;
        // The factor is d / 12, giving the triangle's inertia about the shared first vertex at
        // unit density. With e1 = (1, 0) and e2 = (0, 1), d is 1, both sums are 1 and the result
        // is 1/6.
        inertia += (0.25f * inv3 * d) * (intx2 + inty2);
    }
    // Also catches clockwise winding and NaN, and keeps the division below from seeing a zero
    // area.
    if (!(area > 0.0f)) return {0.0f, shape->centroid, 0.0f};
    data.mass = density * area;
    // Stays relative to the first vertex, because the inertia shift below needs that distance. A 2
    // x 2 box at density 1 has mass 4, centre (1, 1) from its corner and corner inertia 10.667,
    // leaving 10.667 - 4 x 2 = 2.667.
    center = (1.0f / area) * center;
    data.center = origin + center;
    // Inertia about the first vertex, moved to the centre of mass.
    data.rotationalInertia = density * inertia - data.mass * b2Dot(center, center);
    return data;
}

b2ShapeProxy b2MakeProxy(const b2Vec2* points, int count, float radius) {
    b2ShapeProxy proxy{};
    count = count < 0 ? 0 : (count > B2_MAX_POLYGON_VERTICES ? B2_MAX_POLYGON_VERTICES : count);
    for (int i = 0; i < count; ++i) proxy.points[i] = points[i];
    proxy.count = count;
    // Negative and NaN radii both become 0.
    proxy.radius = radius > 0.0f ? radius : 0.0f;
    return proxy;
}

b2ShapeProxy b2MakeOffsetProxy(const b2Vec2* points, int count, float radius, b2Vec2 position, b2Rot rotation) {
    b2ShapeProxy proxy = b2MakeProxy(points, count, radius);
    // Loops over the clamped proxy.count, since the caller's count may exceed the array. Points
    // turn about their local origin before being moved.
    for (int i = 0; i < proxy.count; ++i) proxy.points[i] = b2RotateVector(rotation, proxy.points[i]) + position;
    return proxy;
}

b2Filter b2DefaultFilter() { return {B2_DEFAULT_CATEGORY_BITS, B2_DEFAULT_MASK_BITS, 0}; }

b2QueryFilter b2DefaultQueryFilter() { return {B2_DEFAULT_CATEGORY_BITS, B2_DEFAULT_MASK_BITS}; }

b2SurfaceMaterial b2DefaultSurfaceMaterial() { return {0.6f, 0.0f}; }

b2WorldDef b2DefaultWorldDef() {
    b2WorldDef def{};
    def.gravity = {0.0f, -10.0f};
    def.restitutionThreshold = 1.0f;
    def.maximumLinearSpeed = 400.0f;
    def.enableSleep = true;
    def.enableContinuous = true;
    def.internalValue = k_definition_cookie;
    return def;
}

b2BodyDef b2DefaultBodyDef() {
    b2BodyDef def{};
    def.type = b2_staticBody;
    // A zero-filled rotation has cosine 0 and would collapse every rotated point to the origin.
    def.rotation = b2Rot_identity;
    def.gravityScale = 1.0f;
    def.enableSleep = true;
    def.isAwake = true;
    def.isEnabled = true;
    def.internalValue = k_definition_cookie;
    return def;
}

b2ShapeDef b2DefaultShapeDef() {
    b2ShapeDef def{};
    def.material = b2DefaultSurfaceMaterial();
    def.density = 1.0f;
    def.filter = b2DefaultFilter();
    def.updateBodyMass = true;
    def.internalValue = k_definition_cookie;
    return def;
}

b2ChainDef b2DefaultChainDef() {
    // Static because the definition stores only a pointer to it, which must stay valid after this
    // function returns.
    static const b2SurfaceMaterial default_material = b2DefaultSurfaceMaterial();
    b2ChainDef def{};
    def.materials = &default_material;
    def.materialCount = 1;
    def.filter = b2DefaultFilter();
    def.internalValue = k_definition_cookie;
    return def;
}

}  // namespace qb2
