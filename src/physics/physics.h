// Rigid-body physics for the battle, camp and coin worlds: handle-style calls
// (ids with generation counters, plain definition records, query callbacks)
// running on the system's Box2D 2.4.1 library.
//
// The names and contracts follow the Box2D version 3 C interface, so game code
// reads like it. 2.4.1's own C++ classes use several of the same names
// (b2Vec2, b2Rot, b2BodyDef, b2Filter ...), so the types live in namespace qb2
// and are made global at the end of this header. Only physics/*.cpp sees
// 2.4.1; it defines QM_PHYSICS_BACKEND before including this header to keep
// the global names out of the way.
//
// Contracts worth knowing:
// - Ids are plain values; zero-initialised means none. An id goes stale when
//   its object (or its world) is destroyed, and the same id is never handed
//   out again. Every call on a stale or null id does nothing and returns a
//   zero value, so callers test *_IsValid only where they need to know.
// - Collision filters are the full 64 bits, for contacts and queries alike.
//   Two shapes touch when neither's group decides it and each one's category
//   is in the other's mask; a query finds a shape when the shape's category is
//   in the query's mask and the query's category is in the shape's mask.
// - Queries find sensor shapes and never shapes of disabled bodies. They run
//   on a snapshot: a callback may destroy bodies, later results that went
//   stale are skipped.
// - Result order is fixed: overlaps by ascending shape index; casts by
//   ascending fraction, ties by shape index. The same scene built by the same
//   calls always gives the same callbacks in the same order.
// - Sensors generate no contacts and no events (this game reads none).
// - Not thread-safe: every call comes from the simulation thread.
#pragma once
#include <cstdint>

#define B2_MAX_POLYGON_VERTICES 8
#define B2_DEFAULT_CATEGORY_BITS 0x0001ULL
#define B2_DEFAULT_MASK_BITS UINT64_MAX
#define B2_IS_NULL(id) ((id).index1 == 0)
#define B2_IS_NON_NULL(id) ((id).index1 != 0)
#define B2_ID_EQUALS(a, b) \
    ((a).index1 == (b).index1 && (a).world0 == (b).world0 && (a).generation == (b).generation)

namespace qb2 {

// ---- Math ----------------------------------------------------------------

struct b2Vec2 {
    float x, y;
};

// Rotation as cosine and sine.
struct b2Rot {
    float c, s;
};

struct b2Transform {
    b2Vec2 p;
    b2Rot q;
};

struct b2AABB {
    b2Vec2 lowerBound, upperBound;
};

inline constexpr b2Vec2 b2Vec2_zero = {0.0f, 0.0f};
inline constexpr b2Rot b2Rot_identity = {1.0f, 0.0f};
inline constexpr b2Transform b2Transform_identity = {{0.0f, 0.0f}, {1.0f, 0.0f}};

inline b2Vec2 operator+(b2Vec2 a, b2Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline b2Vec2 operator-(b2Vec2 a, b2Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline b2Vec2 operator-(b2Vec2 a) { return {-a.x, -a.y}; }
inline b2Vec2 operator*(float s, b2Vec2 v) { return {s * v.x, s * v.y}; }
inline b2Vec2 operator*(b2Vec2 v, float s) { return {s * v.x, s * v.y}; }
inline b2Vec2& operator+=(b2Vec2& a, b2Vec2 b) { a.x += b.x; a.y += b.y; return a; }
inline b2Vec2& operator-=(b2Vec2& a, b2Vec2 b) { a.x -= b.x; a.y -= b.y; return a; }
inline bool operator==(b2Vec2 a, b2Vec2 b) { return a.x == b.x && a.y == b.y; }

inline float b2Dot(b2Vec2 a, b2Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float b2Cross(b2Vec2 a, b2Vec2 b) { return a.x * b.y - a.y * b.x; }
float b2Length(b2Vec2 v);
// Unit vector, or (0, 0) for a vector too short to have a direction.
b2Vec2 b2Normalize(b2Vec2 v);

b2Rot b2MakeRot(float radians);
float b2Rot_GetAngle(b2Rot q);
inline b2Vec2 b2RotateVector(b2Rot q, b2Vec2 v) { return {q.c * v.x - q.s * v.y, q.s * v.x + q.c * v.y}; }
inline b2Vec2 b2InvRotateVector(b2Rot q, b2Vec2 v) { return {q.c * v.x + q.s * v.y, -q.s * v.x + q.c * v.y}; }
inline b2Vec2 b2TransformPoint(b2Transform t, b2Vec2 p) { return b2RotateVector(t.q, p) + t.p; }
inline b2Vec2 b2InvTransformPoint(b2Transform t, b2Vec2 p) { return b2InvRotateVector(t.q, p - t.p); }

// ---- Ids -----------------------------------------------------------------

struct b2WorldId {
    uint16_t index1;  // slot + 1; 0 = none
    uint16_t generation;
};
struct b2BodyId {
    int32_t index1;
    uint16_t world0;
    uint16_t generation;
};
struct b2ShapeId {
    int32_t index1;
    uint16_t world0;
    uint16_t generation;
};
struct b2ChainId {
    int32_t index1;
    uint16_t world0;
    uint16_t generation;
};

inline constexpr b2WorldId b2_nullWorldId = {};
inline constexpr b2BodyId b2_nullBodyId = {};
inline constexpr b2ShapeId b2_nullShapeId = {};
inline constexpr b2ChainId b2_nullChainId = {};

// A body or shape id as one 64-bit value (for records that store plain numbers).
uint64_t b2StoreBodyId(b2BodyId id);
b2BodyId b2LoadBodyId(uint64_t x);
uint64_t b2StoreShapeId(b2ShapeId id);
b2ShapeId b2LoadShapeId(uint64_t x);

// ---- Geometry ------------------------------------------------------------

struct b2Circle {
    b2Vec2 center;
    float radius;
};

// Two semicircles joined by a rectangle: every point within radius of the
// segment center1-center2.
struct b2Capsule {
    b2Vec2 center1, center2;
    float radius;
};

// Convex, counter-clockwise, with outward normals and a rounding radius.
struct b2Polygon {
    b2Vec2 vertices[B2_MAX_POLYGON_VERTICES];
    b2Vec2 normals[B2_MAX_POLYGON_VERTICES];
    b2Vec2 centroid;
    float radius;
    int count;
};

struct b2Segment {
    b2Vec2 point1, point2;
};

// One segment of a chain: it collides on its right side only (the side its
// direction point1 -> point2 turned clockwise faces); the ghost points are its
// neighbours' far ends, which keep bodies from catching on the joins.
struct b2ChainSegment {
    b2Vec2 ghost1;
    b2Segment segment;
    b2Vec2 ghost2;
    int chainId;
};

struct b2MassData {
    float mass;
    b2Vec2 center;            // centre of mass in the shape's (body's) frame
    float rotationalInertia;  // about the centre of mass
};

b2Polygon b2MakeBox(float halfWidth, float halfHeight);
b2Polygon b2MakeOffsetBox(float halfWidth, float halfHeight, b2Vec2 center, b2Rot rotation);

b2MassData b2ComputeCircleMass(const b2Circle* shape, float density);
// mass = density x (pi r^2 + 2 r L), L the distance between the centres.
b2MassData b2ComputeCapsuleMass(const b2Capsule* shape, float density);
// Mass of the polygon's vertex hull; the rounding radius is not counted.
b2MassData b2ComputePolygonMass(const b2Polygon* shape, float density);

// Points (at most B2_MAX_POLYGON_VERTICES, extra ones are dropped) swept by a
// radius: one point makes a circle, two a capsule, more a rounded polygon.
struct b2ShapeProxy {
    b2Vec2 points[B2_MAX_POLYGON_VERTICES];
    int count;
    float radius;
};
b2ShapeProxy b2MakeProxy(const b2Vec2* points, int count, float radius);
b2ShapeProxy b2MakeOffsetProxy(const b2Vec2* points, int count, float radius, b2Vec2 position, b2Rot rotation);

// ---- Filters -------------------------------------------------------------

struct b2Filter {
    uint64_t categoryBits;
    uint64_t maskBits;
    // Equal non-zero groups: positive always collide, negative never. Otherwise
    // the category and mask bits decide.
    int32_t groupIndex;
};
struct b2QueryFilter {
    uint64_t categoryBits;
    uint64_t maskBits;
};
b2Filter b2DefaultFilter();            // category 1, every mask bit, group 0
b2QueryFilter b2DefaultQueryFilter();  // category 1, every mask bit

// ---- Definitions (start from the b2Default*Def functions) ----------------

struct b2WorldDef {
    b2Vec2 gravity;               // default (0, -10) m/s^2
    float restitutionThreshold;   // m/s; slower impacts do not bounce
    float maximumLinearSpeed;     // m/s; faster bodies are slowed to it
    bool enableSleep;
    bool enableContinuous;
    int internalValue;
};

enum b2BodyType { b2_staticBody = 0, b2_kinematicBody = 1, b2_dynamicBody = 2, b2_bodyTypeCount };

struct b2BodyDef {
    b2BodyType type;
    b2Vec2 position;
    b2Rot rotation;
    b2Vec2 linearVelocity;
    float angularVelocity;
    float linearDamping;
    float angularDamping;
    float gravityScale;
    void* userData;
    bool enableSleep;
    bool isAwake;
    bool fixedRotation;
    bool isBullet;
    bool isEnabled;
    int internalValue;
};

struct b2SurfaceMaterial {
    float friction;
    float restitution;
};

struct b2ShapeDef {
    void* userData;
    b2SurfaceMaterial material;
    float density;  // kg/m^2
    b2Filter filter;
    bool isSensor;             // found by queries, never pushes or is pushed
    bool enableSensorEvents;   // accepted; this layer raises no events
    bool updateBodyMass;       // recompute the body's mass after adding the shape
    int internalValue;
};

struct b2ChainDef {
    void* userData;
    const b2Vec2* points;  // a loop needs 3 or more; an open chain 4 or more,
    int count;             // whose first and last points are ghosts only
    const b2SurfaceMaterial* materials;  // one for all segments, or one each
    int materialCount;
    b2Filter filter;
    bool isLoop;
    bool enableSensorEvents;
    int internalValue;
};

b2WorldDef b2DefaultWorldDef();
b2BodyDef b2DefaultBodyDef();
b2ShapeDef b2DefaultShapeDef();
b2ChainDef b2DefaultChainDef();
b2SurfaceMaterial b2DefaultSurfaceMaterial();

// ---- Worlds --------------------------------------------------------------

// Null id when every world slot is taken.
b2WorldId b2CreateWorld(const b2WorldDef* def);
void b2DestroyWorld(b2WorldId worldId);
bool b2World_IsValid(b2WorldId id);
// Advances by timeStep seconds in subStepCount equal steps (at least one).
// Fast bodies get further splits so no step moves a body more than 2 m.
void b2World_Step(b2WorldId worldId, float timeStep, int subStepCount);
int b2World_GetBodyCount(b2WorldId worldId);
// A number that changes whenever anything a query could see changes: a step,
// a body or shape made or destroyed, a body moved by b2Body_SetTransform,
// enabled or disabled or given new user data, a shape's geometry or filter
// changed. While it stays the same, every query answers as it did. Values
// are never reused, not even by a later world in the same slot; 0 for an
// invalid id.
uint64_t b2World_GetRevision(b2WorldId worldId);
// The same, except that bodies moving (a step, b2Body_SetTransform) leave it
// as it is: while it stays, every shape of the world, its geometry and filter,
// and every body's enabled state and user data are as they were.
uint64_t b2World_GetShapeRevision(b2WorldId worldId);
// The same again, except that a shape's filter changing leaves it as it is
// too: while it stays, only bodies' places and shapes' filters can differ.
uint64_t b2World_GetStructureRevision(b2WorldId worldId);
// How many shapes an overlap query with this filter could report at all:
// shapes of enabled bodies that the filter accepts. Stays the same while the
// shape revision does.
int b2World_CountQueryableShapes(b2WorldId worldId, b2QueryFilter filter);

// ---- Queries -------------------------------------------------------------

struct b2TreeStats {
    int nodeVisits;
    int leafVisits;
};

// Return false to end the query.
typedef bool b2OverlapResultFcn(b2ShapeId shapeId, void* context);

// Called for each hit in order of fraction. Return -1 to ignore the hit and go
// on, 0 to end the cast, a fraction to clip the cast there (later hits beyond
// it are not reported), or 1 to go on unclipped.
typedef float b2CastResultFcn(b2ShapeId shapeId, b2Vec2 point, b2Vec2 normal, float fraction, void* context);

struct b2RayResult {
    b2ShapeId shapeId;
    b2Vec2 point;
    b2Vec2 normal;
    float fraction;
    int nodeVisits;
    int leafVisits;
    bool hit;
};

// Every shape whose distance to the proxy is zero (an exact test on the
// shapes, not their bounding boxes). The proxy is in world coordinates.
b2TreeStats b2World_OverlapShape(b2WorldId worldId, const b2ShapeProxy* proxy, b2QueryFilter filter,
                                 b2OverlapResultFcn* fcn, void* context);

// Sweeps the proxy along translation. A shape the proxy already touches is
// hit at fraction 0 (point: the closest point of the shape; normal: towards
// the proxy, or zero when their cores overlap). Chain segments are hit from
// both sides here; the normal says which.
b2TreeStats b2World_CastShape(b2WorldId worldId, const b2ShapeProxy* proxy, b2Vec2 translation,
                              b2QueryFilter filter, b2CastResultFcn* fcn, void* context);

// Rays ignore shapes that contain their origin and chain segments seen from
// their back side. A hit's normal is the outward unit normal of the surface
// the ray crosses there.
b2TreeStats b2World_CastRay(b2WorldId worldId, b2Vec2 origin, b2Vec2 translation, b2QueryFilter filter,
                            b2CastResultFcn* fcn, void* context);
b2RayResult b2World_CastRayClosest(b2WorldId worldId, b2Vec2 origin, b2Vec2 translation, b2QueryFilter filter);

// ---- Bodies --------------------------------------------------------------

b2BodyId b2CreateBody(b2WorldId worldId, const b2BodyDef* def);
// Destroys the body's shapes and chains too.
void b2DestroyBody(b2BodyId bodyId);
bool b2Body_IsValid(b2BodyId id);
b2WorldId b2Body_GetWorld(b2BodyId bodyId);

b2BodyType b2Body_GetType(b2BodyId bodyId);
// Static and kinematic bodies report mass 0; a dynamic body gets its mass
// from its shapes again.
void b2Body_SetType(b2BodyId bodyId, b2BodyType type);

b2Vec2 b2Body_GetPosition(b2BodyId bodyId);
b2Rot b2Body_GetRotation(b2BodyId bodyId);
b2Transform b2Body_GetTransform(b2BodyId bodyId);
// Moves the body at once (queries see it straight away); velocity is kept.
void b2Body_SetTransform(b2BodyId bodyId, b2Vec2 position, b2Rot rotation);

b2Vec2 b2Body_GetLinearVelocity(b2BodyId bodyId);
void b2Body_SetLinearVelocity(b2BodyId bodyId, b2Vec2 linearVelocity);
float b2Body_GetAngularVelocity(b2BodyId bodyId);
void b2Body_SetAngularVelocity(b2BodyId bodyId, float angularVelocity);
void b2Body_ApplyLinearImpulseToCenter(b2BodyId bodyId, b2Vec2 impulse, bool wake);
void b2Body_SetLinearDamping(b2BodyId bodyId, float linearDamping);
void b2Body_SetAngularDamping(b2BodyId bodyId, float angularDamping);

// A disabled body leaves the simulation and every query until enabled again.
void b2Body_Disable(b2BodyId bodyId);
void b2Body_Enable(b2BodyId bodyId);
bool b2Body_IsEnabled(b2BodyId bodyId);
void b2Body_SetAwake(b2BodyId bodyId, bool awake);
bool b2Body_IsAwake(b2BodyId bodyId);
void b2Body_SetFixedRotation(b2BodyId bodyId, bool flag);
bool b2Body_IsFixedRotation(b2BodyId bodyId);
void b2Body_SetBullet(b2BodyId bodyId, bool flag);

// A dynamic body whose shapes have no mass reports 0 here but is moved by
// contacts as if it weighed 1 kg (2.4.1 allows no massless dynamic body).
float b2Body_GetMass(b2BodyId bodyId);
float b2Body_GetRotationalInertia(b2BodyId bodyId);  // about the centre of mass
b2Vec2 b2Body_GetLocalCenterOfMass(b2BodyId bodyId);
b2Vec2 b2Body_GetWorldCenterOfMass(b2BodyId bodyId);
b2MassData b2Body_GetMassData(b2BodyId bodyId);
// Recomputes mass, centre and inertia from the shapes' current densities and
// geometry (a fixed-rotation body keeps inertia 0).
void b2Body_ApplyMassFromShapes(b2BodyId bodyId);

void b2Body_SetUserData(b2BodyId bodyId, void* userData);
void* b2Body_GetUserData(b2BodyId bodyId);

// A contact whose shapes touch (sensors make none).
struct b2ContactData {
    b2ShapeId shapeIdA, shapeIdB;
    int pointCount;
};
// How many contacts the body has, touching or not: room enough for
// b2Body_GetContactData.
int b2Body_GetContactCapacity(b2BodyId bodyId);
// Writes up to capacity of the body's touching contacts; returns how many.
// A capsule meets another shape in up to three contacts. Destroying a body
// wakes the other body of each of these.
int b2Body_GetContactData(b2BodyId bodyId, b2ContactData* contactData, int capacity);

int b2Body_GetShapeCount(b2BodyId bodyId);
// Writes up to capacity shape ids in creation order; returns how many.
int b2Body_GetShapes(b2BodyId bodyId, b2ShapeId* shapeArray, int capacity);

// ---- Shapes --------------------------------------------------------------

enum b2ShapeType {
    b2_circleShape,
    b2_capsuleShape,
    b2_segmentShape,
    b2_polygonShape,
    b2_chainSegmentShape,
    b2_shapeTypeCount
};

b2ShapeId b2CreateCircleShape(b2BodyId bodyId, const b2ShapeDef* def, const b2Circle* circle);
b2ShapeId b2CreateCapsuleShape(b2BodyId bodyId, const b2ShapeDef* def, const b2Capsule* capsule);
// Contacts use the polygon without its rounding radius; queries count it. A
// polygon of (nearly) no area takes part in queries only.
b2ShapeId b2CreatePolygonShape(b2BodyId bodyId, const b2ShapeDef* def, const b2Polygon* polygon);
b2ShapeId b2CreateSegmentShape(b2BodyId bodyId, const b2ShapeDef* def, const b2Segment* segment);
// Chain segments belong to their chain: b2DestroyShape leaves them alone.
void b2DestroyShape(b2ShapeId shapeId, bool updateBodyMass);
bool b2Shape_IsValid(b2ShapeId id);

b2ShapeType b2Shape_GetType(b2ShapeId shapeId);
b2BodyId b2Shape_GetBody(b2ShapeId shapeId);
b2WorldId b2Shape_GetWorld(b2ShapeId shapeId);
bool b2Shape_IsSensor(b2ShapeId shapeId);
void b2Shape_SetUserData(b2ShapeId shapeId, void* userData);
void* b2Shape_GetUserData(b2ShapeId shapeId);

// Negative densities count as 0.
void b2Shape_SetDensity(b2ShapeId shapeId, float density, bool updateBodyMass);
float b2Shape_GetDensity(b2ShapeId shapeId);
void b2Shape_SetFriction(b2ShapeId shapeId, float friction);
float b2Shape_GetFriction(b2ShapeId shapeId);
void b2Shape_SetRestitution(b2ShapeId shapeId, float restitution);
float b2Shape_GetRestitution(b2ShapeId shapeId);

b2Filter b2Shape_GetFilter(b2ShapeId shapeId);
// Takes effect for contacts at the next step and for queries at once.
void b2Shape_SetFilter(b2ShapeId shapeId, b2Filter filter);

// Geometry getters return zeros for a shape of another type; setters of the
// wrong type do nothing. Changing geometry leaves the body's mass alone until
// b2Body_ApplyMassFromShapes.
b2Circle b2Shape_GetCircle(b2ShapeId shapeId);
b2Capsule b2Shape_GetCapsule(b2ShapeId shapeId);
b2Polygon b2Shape_GetPolygon(b2ShapeId shapeId);
b2Segment b2Shape_GetSegment(b2ShapeId shapeId);
b2ChainSegment b2Shape_GetChainSegment(b2ShapeId shapeId);
void b2Shape_SetCircle(b2ShapeId shapeId, const b2Circle* circle);
void b2Shape_SetCapsule(b2ShapeId shapeId, const b2Capsule* capsule);
void b2Shape_SetPolygon(b2ShapeId shapeId, const b2Polygon* polygon);
b2AABB b2Shape_GetAABB(b2ShapeId shapeId);
// A ray (world coordinates) against this one shape, with the world casts'
// rules: no hit on a shape that contains the origin, nor on a chain segment
// seen from its back side; a disabled body is not hit. Filters are not
// looked at.
struct b2RayCastInput {
    b2Vec2 origin;
    b2Vec2 translation;
    float maxFraction;
};
struct b2CastOutput {
    b2Vec2 normal;
    b2Vec2 point;
    float fraction;
    int iterations;
    bool hit;
};
b2CastOutput b2Shape_RayCast(b2ShapeId shapeId, const b2RayCastInput* input);

// ---- Chains --------------------------------------------------------------

// Null id when the definition has too few points.
b2ChainId b2CreateChain(b2BodyId bodyId, const b2ChainDef* def);
void b2DestroyChain(b2ChainId chainId);
bool b2Chain_IsValid(b2ChainId id);
int b2Chain_GetSegmentCount(b2ChainId chainId);
int b2Chain_GetSegments(b2ChainId chainId, b2ShapeId* segmentArray, int capacity);

}  // namespace qb2

#ifndef QM_PHYSICS_BACKEND
using namespace qb2;
#endif
