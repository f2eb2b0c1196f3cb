// Worlds, bodies, shapes, chains and queries by id, on top of Box2D 2.4.1.
//
// Our records keep what 2.4.1 cannot say in its own terms: 64-bit filters,
// capsules, each shape's geometry as given, mass by the handle interface's
// rules. 2.4.1 does the contacts and the solving; its broad phase finds query
// candidates, which are then tested exactly against our own geometry
// (physics/exact_geometry.h).
#define QM_PHYSICS_BACKEND
#include "physics/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "physics/exact_geometry.h"
#include "platform/log.h"

namespace qb2 {
// Defined elsewhere. A definition struct carries this value in internalValue when its
// b2Default*Def function filled it in, and def_ok turns down one that does not.
extern const int k_definition_cookie;
}

// Box2D times each step, its broad phase and every island it solves with
// gettimeofday, to fill a profile (b2World::GetProfile) that nothing here
// reads. With a unit per island that is hundreds of clock readings a step,
// and on a virtual machine's clock they took about a sixth of a long headless
// run's CPU time. The library calls its stopwatch through the PLT, so the program's own
// definitions below stand in for the library's: they read no clock and the
// profile stays at zero. A library that bound the calls internally would
// simply keep timing itself. Timing changes nothing that the step computes.
b2Timer::b2Timer() {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0.0f; }

namespace {

using qb2::b2BodyId;
using qb2::b2ChainId;
using qb2::b2ShapeId;
using qb2::b2WorldId;
using V = qb2::b2Vec2;
using exact_geometry::Closest;
using exact_geometry::closest_cores;
using exact_geometry::ray_meets_front;
using exact_geometry::ShapeCore;
using exact_geometry::sweep;
using exact_geometry::sweep_point_circle;

// 2.4.1 moves no body more than this per step; b2World_Step splits further
// when a body is fast enough to reach it.
constexpr float k_step_translation_limit = 0.9f * b2_maxTranslation;
// Size of g_live_worlds and the limit b2CreateWorld checks. A slot retired after its generation
// wrapped stays in the table and still counts towards it.
constexpr int k_max_worlds = 128;
// Caps the extra splitting in b2World_Step: a call with subStepCount 4 runs at most 64 steps of
// 2.4.1, however fast a body moves.
constexpr int k_max_steps_per_sub_step = 16;
// Solver passes per 2.4.1 step: sub-stepping already repeats the solve, so
// split steps take fewer passes than a single whole step.
constexpr int k_velocity_iterations_whole = 8;
constexpr int k_position_iterations_whole = 3;
constexpr int k_velocity_iterations_split = 4;
constexpr int k_position_iterations_split = 2;

::b2Vec2 to_v2(V v) { return ::b2Vec2(v.x, v.y); }
V from_v2(const ::b2Vec2& v) { return {v.x, v.y}; }
// atan2 gives an angle from -pi to pi, so whole turns a body has made are lost when its rotation
// is passed through here.
float angle_of(qb2::b2Rot q) { return std::atan2(q.s, q.c); }

// A slot table whose ids carry a generation. A freed slot's generation moves
// on, so an id is handed out once; a slot whose generation would wrap is
// retired for good.
template <typename T>
struct Pool {
    // Indexed by slot, which is the id's index1 minus one. Growing it moves the items, so a
    // reference or pointer into it holds only until the next allocate on the same pool; keep the
    // slot number for longer use.
    std::vector<T> items;
    std::vector<int32_t> free_slots;

    // Takes the most recently freed slot first. Such an item was already reset by release and
    // carries its next generation, so only the used flag has to be set. New items start at
    // generation 1, which leaves a zeroed id without a match.
    int32_t allocate() {
        if (!free_slots.empty()) {
            int32_t slot = free_slots.back();
            free_slots.pop_back();
            items[size_t(slot)].used = true;
            return slot;
        }
        T item{};
        item.generation = 1;
        item.used = true;
        items.push_back(std::move(item));
        return int32_t(items.size() - 1);
    }

    // Resets the record to its defaults, so read whatever is still needed from it first. The
    // generation moves on at once, which makes old ids stale. After 65535 the sum cast to 16 bits
    // is 0, and the slot is then left out of the free list.
    void release(int32_t slot) {
        T& item = items[size_t(slot)];
        uint16_t next = uint16_t(item.generation + 1);
        item = T{};
        item.generation = next;
        if (next != 0) free_slots.push_back(slot);
    }

    // Every id call starts here: one unsigned compare covers both ends (a
    // zero or negative index wraps far past any size).
    [[gnu::always_inline]] T* find(int32_t index1, uint16_t generation) {
        const size_t i = size_t(uint32_t(index1) - 1u);
        if (i >= items.size()) return nullptr;
        T* item = items.data() + i;
        // A free slot already holds the generation of its next occupant, so the used flag is what
        // rejects an id that has that number before it was handed out.
        return item->used && item->generation == generation ? item : nullptr;
    }
};

// One shape as the caller gave it, plus the 2.4.1 fixtures built from it. Of the geometry members
// only the one that goes with type has meaning; the others keep their defaults.
struct ShapeRecord {
    uint16_t generation = 0;
    bool used = false;
    // Zero-based slot in the world's body pool, not an id's index1. The default of -1 stands until
    // the shape is attached, and release puts it back.
    int32_t body = -1;
    // Slot of the owning chain, or -1 for a shape of its own. b2DestroyShape refuses a shape with
    // a chain here, because the chain's segment list still refers to it.
    int32_t chain = -1;
    qb2::b2ShapeType type = qb2::b2_circleShape;
    qb2::b2Circle circle{};
    qb2::b2Capsule capsule{};
    qb2::b2Polygon polygon{};
    qb2::b2ChainSegment chain_segment{};  // also holds plain segments
    float density = 0;
    float friction = 0;
    float restitution = 0;
    qb2::b2Filter filter{};
    bool sensor = false;
    void* user_data = nullptr;
    // A capsule is two circles and a box in 2.4.1; the others are one fixture.
    ::b2Fixture* fixtures[3] = {};
    // Number of entries in fixtures that are live. It can be 0 for a shape in use, as with a
    // polygon too thin for 2.4.1.
    int fixture_count = 0;
};

// One body. Its shapes and chains are held as slot numbers, so they stay right when those pools
// grow.
struct BodyRecord {
    uint16_t generation = 0;
    bool used = false;
    ::b2Body* body = nullptr;
    void* user_data = nullptr;
    std::vector<int32_t> shapes;  // creation order
    std::vector<int32_t> chains;
    // The last result of update_mass, with the center in body coordinates and the inertia about
    // that center. The mass getters read this and not 2.4.1's values, and push_mass writes it back
    // whenever 2.4.1 has replaced its own.
    qb2::b2MassData mass{};
};

// A chain is a list of shapes. Its segments also stand in the body's shapes list, so destroying
// the body frees them through that list.
struct ChainRecord {
    uint16_t generation = 0;
    bool used = false;
    int32_t body = -1;
    std::vector<int32_t> segments;
};

struct WorldRecord;

// The handle interface's 64-bit filter, and no contacts for sensors (nothing
// reads sensor contacts, and they would only cost solver time).
struct FilterOfShapes : ::b2ContactFilter {
    WorldRecord* world = nullptr;
    bool ShouldCollide(::b2Fixture* a, ::b2Fixture* b) override;
};

// One world slot. The record outlives the b2World in it: b2DestroyWorld empties it and
// b2CreateWorld fills it again, while the pools keep their generations from one world to the next.
struct WorldRecord {
    uint16_t slot = 0;
    uint16_t generation = 1;
    bool used = false;
    std::unique_ptr<::b2World> world;
    FilterOfShapes filter;
    Pool<BodyRecord> bodies;
    Pool<ShapeRecord> shapes;
    Pool<ChainRecord> chains;
    float restitution_threshold = 1.0f;
    float maximum_linear_speed = 400.0f;
    // See b2World_GetRevision, b2World_GetShapeRevision and
    // b2World_GetStructureRevision.
    uint64_t revision = 0;
    // A motion raises revision alone, a filter change raises this one with it, and touch raises
    // all three. As they take their values from one rising clock, structure_revision <=
    // shape_revision <= revision holds.
    uint64_t shape_revision = 0;
    uint64_t structure_revision = 0;
};

// Revisions come from one clock for all worlds, so a world made again in the
// same slot never repeats a revision of the one before.
uint64_t g_revision_clock = 0;
// A body moved: by a step or by hand.
void touch_motion(WorldRecord& w) { w.revision = ++g_revision_clock; }
// A shape's filter changed.
void touch_filter(WorldRecord& w) { w.revision = w.shape_revision = ++g_revision_clock; }
// Anything else a query sees.
void touch(WorldRecord& w) { w.revision = w.shape_revision = w.structure_revision = ++g_revision_clock; }

// The records own their place (2.4.1 keeps a pointer to each one's contact
// filter), so they are held by pointer and never move.
std::vector<std::unique_ptr<WorldRecord>> g_worlds;
std::vector<std::unique_ptr<WorldRecord>>& world_table() { return g_worlds; }
// Each slot's record while its world lives, else null: every id lookup is a
// compare with a constant and one load, with no vector or ownership between.
WorldRecord* g_live_worlds[k_max_worlds] = {};

// A shared nonzero group decides alone, whatever the masks say: positive collides, negative does
// not. Otherwise both sides have to accept. Category 1 with mask 2 meets category 2 with mask 1,
// but if the second mask were 4, then 1 & 4 is 0 and they pass through each other.
bool filters_collide(const qb2::b2Filter& a, const qb2::b2Filter& b) {
    if (a.groupIndex == b.groupIndex && a.groupIndex != 0) return a.groupIndex > 0;
    return (a.maskBits & b.categoryBits) != 0 && (a.categoryBits & b.maskBits) != 0;
}

// The same two-sided test for queries, without groups: the shape's groupIndex plays no part in
// what a query finds.
bool query_accepts(const qb2::b2Filter& shape, const qb2::b2QueryFilter& query) {
    return (shape.categoryBits & query.maskBits) != 0 && (shape.maskBits & query.categoryBits) != 0;
}

bool FilterOfShapes::ShouldCollide(::b2Fixture* a, ::b2Fixture* b) {
    // The user data is the shape's slot, written by create_fixtures. No generation check is needed
    // here, because a shape's fixtures are gone before its slot can be handed out again.
    const ShapeRecord& sa = world->shapes.items[size_t(a->GetUserData().pointer)];
    const ShapeRecord& sb = world->shapes.items[size_t(b->GetUserData().pointer)];
    if (sa.sensor || sb.sensor) return false;
    return filters_collide(sa.filter, sb.filter);
}

[[gnu::always_inline]] inline WorldRecord* world_at(uint16_t world0) {
    return world0 < k_max_worlds ? g_live_worlds[world0] : nullptr;
}

[[gnu::always_inline]] inline WorldRecord* find_world(b2WorldId id) {
    WorldRecord* w = world_at(uint16_t(id.index1 - 1));  // none (0) wraps to 65535
    return w && w->generation == id.generation ? w : nullptr;
}

// Result of an id lookup. The pointer goes into the pool and is good until that pool next grows;
// slot is the zero-based number to keep instead.
struct BodyRef {
    WorldRecord* world = nullptr;
    BodyRecord* body = nullptr;
    int32_t slot = -1;
    explicit operator bool() const { return body != nullptr; }
};

struct ShapeRef {
    WorldRecord* world = nullptr;
    ShapeRecord* shape = nullptr;
    int32_t slot = -1;
    explicit operator bool() const { return shape != nullptr; }
};

// The id names its world by slot alone, without the world's generation. An id from a destroyed
// world still fails, because b2DestroyWorld releases the slots in use and the raised generations
// stay in the pool for the next world.
[[gnu::always_inline]] inline BodyRef find_body(b2BodyId id) {
    WorldRecord* w = world_at(id.world0);
    if (!w) return {};
    BodyRecord* b = w->bodies.find(id.index1, id.generation);
    if (!b) return {};
    return {w, b, id.index1 - 1};
}

[[gnu::always_inline]] inline ShapeRef find_shape(b2ShapeId id) {
    WorldRecord* w = world_at(id.world0);
    if (!w) return {};
    ShapeRecord* s = w->shapes.find(id.index1, id.generation);
    if (!s) return {};
    return {w, s, id.index1 - 1};
}

uint16_t world_slot(const WorldRecord* w) { return w->slot; }

// Builds the id from the slot's present generation, so the slot has to be in use; for a free one
// this would give the id of its next occupant.
b2BodyId body_id(const WorldRecord* w, int32_t slot) {
    return {slot + 1, world_slot(w), w->bodies.items[size_t(slot)].generation};
}

b2ShapeId shape_id(const WorldRecord* w, int32_t slot) {
    return {slot + 1, world_slot(w), w->shapes.items[size_t(slot)].generation};
}

// ---- Mass -----------------------------------------------------------------

qb2::b2MassData shape_mass(const ShapeRecord& s) {
    switch (s.type) {
    case qb2::b2_circleShape: return qb2::b2ComputeCircleMass(&s.circle, s.density);
    case qb2::b2_capsuleShape: return qb2::b2ComputeCapsuleMass(&s.capsule, s.density);
    case qb2::b2_polygonShape: return qb2::b2ComputePolygonMass(&s.polygon, s.density);
    // Segments and chain segments have no area and so weigh nothing.
    default: return {};
    }
}

// Hands our mass to 2.4.1, which recomputes its own from fixture densities
// whenever fixtures or the body type change; this runs after each such call.
void push_mass(BodyRecord& b) {
    // Only dynamic bodies carry mass. update_mass leaves zeros in the record for the other types,
    // and there is nothing to hand over.
    if (b.body->GetType() != ::b2_dynamicBody) return;
    ::b2MassData data;
    data.mass = b.mass.mass;
    // The record holds inertia about the center of mass, so the next assignment adds mass times
    // squared distance. With mass 2, center (3, 0) and inertia 1, 2.4.1 is given 1 + 2 * 9 = 19.
    data.center = to_v2(b.mass.center);
    // 2.4.1 takes the inertia about the body origin.
    data.I = b.mass.rotationalInertia + b.mass.mass * qb2::b2Dot(b.mass.center, b.mass.center);
    // Written as a negation so that a NaN mass takes this path too.
    if (!(b.mass.mass > 0.0f)) {
        // 2.4.1 gives a massless dynamic body mass 1; keep it from turning.
        data.mass = 0.0f;
        data.center = ::b2Vec2(0.0f, 0.0f);
        data.I = 0.0f;
    }
    b.body->SetMassData(&data);
}

// Computes the body's mass anew from its shapes and hands it to 2.4.1. Call it when a change of
// shapes, type or fixed rotation should count; call push_mass alone to keep the mass as recorded.
void update_mass(WorldRecord& w, BodyRecord& b) {
    qb2::b2MassData total{};
    if (b.body->GetType() == ::b2_dynamicBody) {
        float inertia_at_origin = 0.0f;
        V weighted = {0.0f, 0.0f};
        for (int32_t slot : b.shapes) {
            qb2::b2MassData m = shape_mass(w.shapes.items[size_t(slot)]);
            // Shapes with no density or no area are left out, so they do not pull the center of
            // mass towards themselves.
            if (!(m.mass > 0.0f)) continue;
            total.mass += m.mass;
            weighted += m.mass * m.center;
            // The shapes have different centers, so their inertias can only be added about a
            // common point, here the body origin. Each is moved there by adding its mass times the
            // squared distance of its center.
            inertia_at_origin += m.rotationalInertia + m.mass * qb2::b2Dot(m.center, m.center);
        }
        // Without mass the center stays at the body origin, and the division below is avoided.
        if (total.mass > 0.0f) {
            total.center = (1.0f / total.mass) * weighted;
            // Moves the sum back to the common center. A single shape of mass 2 at (3, 0) with
            // inertia 1 summed to 19 above, and 19 - 2 * 9 gives the 1 again.
            total.rotationalInertia = inertia_at_origin - total.mass * qb2::b2Dot(total.center, total.center);
            // The subtraction of two close numbers can round below zero. A body with fixed
            // rotation reports zero inertia, and its real value returns when update_mass runs
            // after the flag is cleared.
            if (total.rotationalInertia < 0.0f || b.body->IsFixedRotation()) total.rotationalInertia = 0.0f;
        }
    }
    b.mass = total;
    push_mass(b);
}

// ---- Fixtures ----------------------------------------------------------------

void destroy_fixtures(ShapeRecord& s, BodyRecord& b) {
    // DestroyFixture makes 2.4.1 work out the body's mass again from the fixtures left, so whoever
    // calls this has to end with push_mass or update_mass.
    for (int i = 0; i < s.fixture_count; ++i) b.body->DestroyFixture(s.fixtures[i]);
    // create_fixtures appends at this count, so it has to be back at 0 before the shape is built
    // again.
    s.fixture_count = 0;
}

// Sums the cross products of a triangle fan from vertex 0, which is twice the signed area. With
// Box2D's usual slop of 0.005 the threshold is 0.0001: a right triangle with legs of 0.02 gives
// 0.0004 and passes. Clockwise vertices give a negative sum and fail.
bool polygon_is_solid(const qb2::b2Polygon& p) {
    if (p.count < 3) return false;
    float area = 0.0f;
    for (int i = 1; i < p.count - 1; ++i)
        area += qb2::b2Cross(p.vertices[i] - p.vertices[0], p.vertices[i + 1] - p.vertices[0]);
    return area > 4.0f * b2_linearSlop * b2_linearSlop;
}

// Builds the 2.4.1 fixtures from the record. The geometry, the material and the body slot must be
// filled in and fixture_count must be 0. The new fixtures may change 2.4.1's idea of the mass, so
// the caller settles that afterwards.
void create_fixtures(WorldRecord& w, int32_t shape_slot) {
    ShapeRecord& s = w.shapes.items[size_t(shape_slot)];
    BodyRecord& b = w.bodies.items[size_t(s.body)];
    ::b2FixtureDef fd;
    fd.friction = s.friction;
    fd.restitution = s.restitution;
    // Copied into the fixture when it is made; in 2.4.1 this threshold belongs to fixtures, not to
    // the world.
    fd.restitutionThreshold = w.restitution_threshold;
    fd.density = s.density;
    fd.isSensor = s.sensor;
    // The slot rather than a pointer, since records move when the pool grows. It is zero-based, so
    // 0 here is the first shape and not a missing value.
    fd.userData.pointer = uintptr_t(shape_slot);

    auto add = [&](const ::b2Shape& shape) {
        // CreateFixture clones the shape it is given, so the shapes below can live on the stack
        // and the circle can be changed and added a second time.
        fd.shape = &shape;
        s.fixtures[s.fixture_count++] = b.body->CreateFixture(&fd);
    };
    switch (s.type) {
    case qb2::b2_circleShape: {
        ::b2CircleShape c;
        c.m_p = to_v2(s.circle.center);
        c.m_radius = s.circle.radius;
        add(c);
        break;
    }
    case qb2::b2_capsuleShape: {
        const qb2::b2Capsule& cap = s.capsule;
        ::b2CircleShape end;
        end.m_radius = cap.radius;
        end.m_p = to_v2(cap.center1);
        add(end);
        V axis = cap.center2 - cap.center1;
        float length = qb2::b2Length(axis);
        // When the two centers all but coincide, one circle already is the capsule, and a box of
        // nearly no length would be degenerate.
        if (length > b2_linearSlop) {
            end.m_p = to_v2(cap.center2);
            add(end);
            // 2.4.1 rounds polygons by b2_polygonRadius; narrow the box by it
            // so the sides sit where the capsule's do.
            float half_width = cap.radius - b2_polygonRadius;
            // With the usual polygon radius of 0.01, a capsule of radius 0.5 gets a box of half
            // width 0.49, and the skin brings its sides back to 0.5. A capsule too thin for a box
            // keeps just its two end circles.
            if (half_width > b2_linearSlop) {
                ::b2PolygonShape box;
                // The box spans from center to center, placed at the midpoint and turned to the
                // axis, so the circles supply the round ends.
                box.SetAsBox(0.5f * length, half_width, to_v2(0.5f * (cap.center1 + cap.center2)),
                             std::atan2(axis.y, axis.x));
                add(box);
            }
        }
        break;
    }
    case qb2::b2_polygonShape: {
        // Such a shape keeps its record and its id but has no fixture, so it touches nothing and
        // gather does not report it.
        if (!polygon_is_solid(s.polygon)) break;  // 2.4.1 would swap in a 2 m box
        ::b2PolygonShape poly;
        ::b2Vec2 points[B2_MAX_POLYGON_VERTICES];
        for (int i = 0; i < s.polygon.count; ++i) points[i] = to_v2(s.polygon.vertices[i]);
        // Set builds a hull of its own, so the fixture's vertices may differ in order from the
        // record's. Queries go by the record.
        poly.Set(points, s.polygon.count);
        add(poly);
        break;
    }
    case qb2::b2_segmentShape: {
        ::b2EdgeShape edge;
        // A plain segment is solid from both sides, unlike the chain segment below.
        edge.SetTwoSided(to_v2(s.chain_segment.segment.point1), to_v2(s.chain_segment.segment.point2));
        add(edge);
        break;
    }
    case qb2::b2_chainSegmentShape: {
        ::b2EdgeShape edge;
        const qb2::b2ChainSegment& cs = s.chain_segment;
        // The ghost points are the neighbours' far ends. 2.4.1 uses them to let a body slide
        // across the joint of two segments without catching on it.
        edge.SetOneSided(to_v2(cs.ghost1), to_v2(cs.segment.point1), to_v2(cs.segment.point2), to_v2(cs.ghost2));
        add(edge);
        break;
    }
    default: break;
    }
}

// Replaces the fixtures after a change of geometry. Slot and generation stay, so the shape's id
// remains valid. The body keeps its recorded mass until b2Body_ApplyMassFromShapes or another call
// of update_mass.
void rebuild_fixtures(WorldRecord& w, int32_t shape_slot) {
    touch(w);
    ShapeRecord& s = w.shapes.items[size_t(shape_slot)];
    BodyRecord& b = w.bodies.items[size_t(s.body)];
    destroy_fixtures(s, b);
    create_fixtures(w, shape_slot);
    push_mass(b);
}

// Used on each kind of definition before its other fields are read. It is a check for programming
// mistakes, so it logs and the caller returns a null id.
bool def_ok(int cookie, const char* what) {
    if (cookie == qb2::k_definition_cookie) return true;
    log_line(std::string("physics: ") + what + " definition was not made by its b2Default*Def function");
    return false;
}

// Common end of the four functions that create a single shape: geometry brings the type and its
// measurements, def the rest. Nothing is allocated until the body id and the definition have been
// accepted, so a refusal leaves the world as it was.
b2ShapeId create_shape(b2BodyId body_id_value, const qb2::b2ShapeDef* def, const ShapeRecord& geometry) {
    BodyRef b = find_body(body_id_value);
    if (!b || !def || !def_ok(def->internalValue, "shape")) return {};
    WorldRecord& w = *b.world;
    int32_t slot = w.shapes.allocate();
    ShapeRecord& s = w.shapes.items[size_t(slot)];
    // The assignment below overwrites the whole record, including the generation that belongs to
    // the slot. It is saved and put back, or old ids could match again.
    uint16_t generation = s.generation;
    s = geometry;
    s.generation = generation;
    s.used = true;
    s.body = b.slot;
    s.density = std::max(def->density, 0.0f);
    s.friction = def->material.friction;
    s.restitution = def->material.restitution;
    s.filter = def->filter;
    s.sensor = def->isSensor;
    s.user_data = def->userData;
    BodyRecord& body = w.bodies.items[size_t(b.slot)];
    body.shapes.push_back(slot);
    create_fixtures(w, slot);
    touch(w);
    // Adding a fixture with density makes 2.4.1 recompute its mass, so one of the two calls has to
    // follow. Without updateBodyMass the old recorded mass is restored, which lets a caller add
    // several shapes and total them once.
    if (def->updateBodyMass)
        update_mass(w, body);
    else
        push_mass(body);
    return shape_id(&w, slot);
}

// Takes a shape out of 2.4.1, out of its body's list and out of the pool. The mass is left to the
// caller, and so is the list of an owning chain, which b2DestroyChain walks while calling this.
void remove_shape(WorldRecord& w, int32_t slot) {
    touch(w);
    ShapeRecord& s = w.shapes.items[size_t(slot)];
    BodyRecord& b = w.bodies.items[size_t(s.body)];
    destroy_fixtures(s, b);
    // Erasing in place keeps the rest in creation order, the order in which b2Body_GetShapes
    // returns them.
    b.shapes.erase(std::find(b.shapes.begin(), b.shapes.end(), slot));
    w.shapes.release(slot);
}

// ---- Exact geometry for queries -------------------------------------------------

static_assert(B2_MAX_POLYGON_VERTICES <= b2_maxPolygonVertices, "a polygon's vertices fit its core");

// The shape's core in body coordinates, for the tests of exact_geometry.h.
ShapeCore core_of(const ShapeRecord& s) {
    // A core is a few points and a radius around them: a circle has one point, a capsule two, and
    // a polygon its vertices with its rounding. This way a single set of tests serves the
    // different shape types.
    ShapeCore core;
    switch (s.type) {
    case qb2::b2_circleShape:
        core.points[0] = to_v2(s.circle.center);
        core.count = 1;
        core.radius = s.circle.radius;
        break;
    case qb2::b2_capsuleShape:
        core.points[0] = to_v2(s.capsule.center1);
        core.points[1] = to_v2(s.capsule.center2);
        core.count = 2;
        core.radius = s.capsule.radius;
        break;
    case qb2::b2_polygonShape:
        for (int i = 0; i < s.polygon.count; ++i) core.points[i] = to_v2(s.polygon.vertices[i]);
        core.count = s.polygon.count;
        core.radius = s.polygon.radius;
        break;
    case qb2::b2_segmentShape:
    case qb2::b2_chainSegmentShape:
        core.points[0] = to_v2(s.chain_segment.segment.point1);
        core.points[1] = to_v2(s.chain_segment.segment.point2);
        core.count = 2;
        break;
    // An unknown type leaves the core as constructed; callers skip a core whose count is 0.
    default: break;
    }
    return core;
}

// A hit kept until the sorted list is reported. The generation is stored with the slot because an
// earlier callback may destroy the shape, or reuse its slot, before this hit has its turn.
struct Hit {
    int32_t slot;
    uint16_t generation;
    float fraction;
    ::b2Vec2 point;
    ::b2Vec2 normal;
};

// Candidate shapes near a box, deduplicated and in slot order.
struct Candidates : ::b2QueryCallback {
    WorldRecord* world = nullptr;
    std::vector<int32_t>* out = nullptr;
    bool ReportFixture(::b2Fixture* fixture) override {
        // A capsule can be reported up to three times, once for each fixture whose box is met;
        // gather removes the repeats.
        out->push_back(int32_t(fixture->GetUserData().pointer));
        return true;
    }
};

// Queries running now (a callback may start another, in any world).
int g_query_depth = 0;

// Scratch lists reused across queries, one per nesting level (a deque, so a
// nested query growing it leaves the outer level's list in place).
std::vector<int32_t>& scratch_slots(int depth) {
    // Depth 0 is the outermost query, and one started from its callback uses depth 1. The lists
    // are shared by the whole program, so queries cannot run on several threads at once.
    static std::deque<std::vector<int32_t>> lists;
    if (size_t(depth) >= lists.size()) lists.resize(size_t(depth) + 1);
    // Clearing keeps the capacity, so repeated queries soon stop allocating.
    lists[size_t(depth)].clear();
    return lists[size_t(depth)];
}
std::vector<Hit>& scratch_hits(int depth) {
    static std::deque<std::vector<Hit>> lists;
    if (size_t(depth) >= lists.size()) lists.resize(size_t(depth) + 1);
    lists[size_t(depth)].clear();
    return lists[size_t(depth)];
}

// The tree stores boxes somewhat larger than the fixtures, so the result may hold shapes that do
// not touch the box; an exact test has to follow.
void gather(WorldRecord& w, const ::b2AABB& box, std::vector<int32_t>& out) {
    Candidates c;
    c.world = &w;
    c.out = &out;
    w.world->QueryAABB(&c, box);
    // Slot order does not depend on how the tree happens to be arranged, which makes queries
    // repeatable. unique also needs equal slots side by side: 7, 3, 7, 7 becomes 3, 7.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

bool still_queryable(WorldRecord& w, int32_t slot, uint16_t generation) {
    const ShapeRecord& s = w.shapes.items[size_t(slot)];
    // These tests come first because a released record has body -1, which the next line must not
    // use as an index.
    if (!s.used || s.generation != generation) return false;
    return w.bodies.items[size_t(s.body)].body->IsEnabled();
}

::b2AABB proxy_box(const ::b2Vec2* points, int count, float radius, const ::b2Vec2& translation) {
    ::b2AABB box;
    // Starts from the first point, so count must be at least 1; the query functions return early
    // when it is not.
    box.lowerBound = box.upperBound = points[0];
    for (int i = 0; i < count; ++i) {
        // The points at the start and at the end of the move enclose the whole path. A point at
        // (0, 0) with radius 0.5 moved by (5, -2) gives a box from (-0.5, -2.5) to (5.5, 0.5).
        for (const ::b2Vec2& p : {points[i], points[i] + translation}) {
            box.lowerBound = ::b2Min(box.lowerBound, p);
            box.upperBound = ::b2Max(box.upperBound, p);
        }
    }
    ::b2Vec2 r(radius, radius);
    box.lowerBound -= r;
    box.upperBound += r;
    return box;
}

// The sweep of one shape of the world, with a ray's one-sided view of chain
// segments; fills the hit's fraction, point and normal.
bool sweep_shape(WorldRecord& w, const ShapeRecord& s, const ::b2Vec2* points, int count, float radius,
                 const ::b2Vec2& move, bool ray, Hit* hit) {
    const ::b2Transform& xf = w.bodies.items[size_t(s.body)].body->GetTransform();
    // Shortcut for rays and round casts against circles, with the shape's radius added to the
    // moving one's, so that a point is swept against a larger circle without building a core.
    if (count == 1 && s.type == qb2::b2_circleShape)
        return sweep_point_circle(points[0], radius + s.circle.radius, move, ::b2Mul(xf, to_v2(s.circle.center)),
                                  s.circle.radius, ray, &hit->fraction, &hit->point, &hit->normal);
    ShapeCore core = core_of(s);
    if (core.count == 0) return false;
    // Applies to rays only; a cast shape meets a chain segment from either side.
    if (ray && s.type == qb2::b2_chainSegmentShape && !ray_meets_front(core, xf, points[0])) return false;
    return sweep(points, count, radius, move, core, xf, ray, &hit->fraction, &hit->point, &hit->normal);
}

// Shared by ray and shape casts. It measures the hits first, sorts them and then calls back, so a
// callback may change the world without disturbing a walk through the tree, and it sees the
// nearest hit first. Results follow the callback's return value: 0 stops, a value up to the
// current limit becomes the new limit, and anything else leaves the limit as it is.
qb2::b2TreeStats cast(b2WorldId world_id, const ::b2Vec2* points, int count, float radius,
                      qb2::b2Vec2 translation, qb2::b2QueryFilter filter, qb2::b2CastResultFcn* fcn,
                      void* context, bool ray) {
    qb2::b2TreeStats stats{};
    WorldRecord* w = find_world(world_id);
    if (!w || !fcn || count <= 0) return stats;
    // Claims a nesting level before the scratch lists are fetched. Each path from here on has to
    // reach the matching decrement at the end.
    int depth = g_query_depth++;
    std::vector<int32_t>& slots = scratch_slots(depth);
    std::vector<Hit>& hits = scratch_hits(depth);
    ::b2Vec2 move = to_v2(translation);
    gather(*w, proxy_box(points, count, radius, move), slots);
    // Both figures are the number of candidate shapes, not of tree nodes.
    stats.nodeVisits = stats.leafVisits = int(slots.size());

    for (int32_t slot : slots) {
        const ShapeRecord& s = w->shapes.items[size_t(slot)];
        if (!query_accepts(s.filter, filter)) continue;
        Hit hit{slot, s.generation, 0.0f, {}, {}};
        if (sweep_shape(*w, s, points, count, radius, move, ray, &hit)) hits.push_back(hit);
    }
    // Hits at the same fraction are ordered by slot, so the order of callbacks does not vary
    // between runs.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction : a.slot < b.slot;
    });

    float max_fraction = 1.0f;
    for (const Hit& hit : hits) {
        // The list is sorted, so the first hit past the limit ends the search. A hit exactly at
        // the limit is still reported: with fractions 0.2, 0.2 and 0.6 and a callback returning
        // the fraction, the first two are reported and the third is not.
        if (hit.fraction > max_fraction) break;
        if (!still_queryable(*w, hit.slot, hit.generation)) continue;
        float value = fcn(shape_id(w, hit.slot), from_v2(hit.point), from_v2(hit.normal), hit.fraction, context);
        if (value == 0.0f) break;
        // A larger return value is ignored, so a callback can shorten the cast but not lengthen it
        // again.
        if (value > 0.0f && value <= max_fraction) max_fraction = value;
        // The record outlives its world, so the pointer can still be compared. A new world made in
        // the same slot fails the test too, because its generation differs.
        if (find_world(world_id) != w) break;  // the callback destroyed the world
    }
    g_query_depth--;
    return stats;
}

// A contact in 2.4.1 stores the mixed friction and restitution of its two fixtures when it is
// made. Without this, bodies already touching would keep the old values until they part.
void reset_contacts(::b2Body* body) {
    for (::b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next) {
        edge->contact->ResetFriction();
        edge->contact->ResetRestitution();
    }
}

}  // namespace

namespace qb2 {

// ---- Worlds ------------------------------------------------------------------

b2WorldId b2CreateWorld(const b2WorldDef* def) {
    if (!def || !def_ok(def->internalValue, "world")) return {};
    auto& worlds = world_table();
    int slot = -1;
    // Reuses the lowest free slot whose generation has not wrapped, so the table grows only when
    // none is left.
    for (size_t i = 0; i < worlds.size(); ++i)
        if (!worlds[i]->used && worlds[i]->generation != 0) {
            slot = int(i);
            break;
        }
    if (slot < 0) {
        if (worlds.size() >= size_t(k_max_worlds)) return {};
        worlds.push_back(std::make_unique<WorldRecord>());
        slot = int(worlds.size() - 1);
        worlds.back()->slot = uint16_t(slot);
    }
    WorldRecord& w = *worlds[size_t(slot)];
    w.used = true;
    g_live_worlds[slot] = &w;
    w.world = std::make_unique<::b2World>(to_v2(def->gravity));
    // The filter lives inside the record, whose address does not change, so 2.4.1 can keep the
    // pointer. Both lines run before a body exists, as ShouldCollide reads the world through this
    // pointer.
    w.filter.world = &w;
    w.world->SetContactFilter(&w.filter);
    w.world->SetAllowSleeping(def->enableSleep);
    w.world->SetContinuousPhysics(def->enableContinuous);
    w.restitution_threshold = def->restitutionThreshold;
    // A zero, negative or NaN limit falls back to 400, so b2World_Step has a positive speed to
    // clamp to.
    w.maximum_linear_speed = def->maximumLinearSpeed > 0.0f ? def->maximumLinearSpeed : 400.0f;
    return {uint16_t(slot + 1), w.generation};
}

// The b2World goes first and takes its bodies and fixtures with it; the records are then reset and
// their pointers into it dropped without being followed. The WorldRecord itself stays in the
// table.
void b2DestroyWorld(b2WorldId worldId) {
    WorldRecord* w = find_world(worldId);
    if (!w) return;
    w->world.reset();
    // Every id of the world goes stale; the slots' generations live on so a
    // later world in this slot never repeats one.
    auto release_all = [](auto& pool) {
        // Slots already free are passed over, since releasing them again would list them twice and
        // hand one slot to two owners.
        for (size_t i = 0; i < pool.items.size(); ++i)
            if (pool.items[i].used) pool.release(int32_t(i));
        // Hand slots out again from the lowest, as a fresh world would.
        std::sort(pool.free_slots.begin(), pool.free_slots.end(), std::greater<int32_t>());
    };
    release_all(w->bodies);
    release_all(w->shapes);
    release_all(w->chains);
    w->used = false;
    g_live_worlds[w->slot] = nullptr;
    w->generation = uint16_t(w->generation + 1);  // 0 retires the slot
}

bool b2World_IsValid(b2WorldId id) { return find_world(id) != nullptr; }

// Clamps the speeds, chooses how many equal steps to split the time into and runs them. A stale id
// or a time that is zero, negative or NaN does nothing.
void b2World_Step(b2WorldId worldId, float timeStep, int subStepCount) {
    WorldRecord* w = find_world(worldId);
    if (!w || !(timeStep > 0.0f)) return;
    int steps = std::max(subStepCount, 1);
    float fastest = 0.0f;
    float limit = w->maximum_linear_speed;
    for (::b2Body* b = w->world->GetBodyList(); b; b = b->GetNext()) {
        // Static and disabled bodies do not move, so they have no say in the number of steps.
        if (b->GetType() == ::b2_staticBody || !b->IsEnabled()) continue;
        ::b2Vec2 v = b->GetLinearVelocity();
        float speed = v.Length();
        if (speed > limit) {
            // Scales the vector and so keeps its direction: (600, 800) has speed 1000, and a limit
            // of 400 turns it into (240, 320).
            b->SetLinearVelocity((limit / speed) * v);
            speed = limit;
        }
        fastest = std::max(fastest, speed);
    }
    // The number of steps the fastest body needs to stay under the translation limit. With Box2D's
    // usual 2.0 that limit is 1.8: at speed 400 and a sixtieth of a second the body covers about
    // 6.67, which needs 4 steps.
    float needed = std::ceil(fastest * timeStep / k_step_translation_limit);
    // Only raises the number, so the caller's subStepCount is a minimum. The comparison is made in
    // float before the cast, so a huge value is capped and not converted to an int it does not
    // fit.
    if (needed > float(steps)) steps = int(std::min(needed, float(steps * k_max_steps_per_sub_step)));
    touch_motion(*w);
    float h = timeStep / float(steps);
    bool split = steps > 1;
    int velocity_iterations = split ? k_velocity_iterations_split : k_velocity_iterations_whole;
    int position_iterations = split ? k_position_iterations_split : k_position_iterations_whole;
    for (int i = 0; i < steps; ++i) w->world->Step(h, velocity_iterations, position_iterations);
}

uint64_t b2World_GetRevision(b2WorldId worldId) {
    WorldRecord* w = find_world(worldId);
    return w ? w->revision : 0;
}

uint64_t b2World_GetShapeRevision(b2WorldId worldId) {
    WorldRecord* w = find_world(worldId);
    return w ? w->shape_revision : 0;
}

uint64_t b2World_GetStructureRevision(b2WorldId worldId) {
    WorldRecord* w = find_world(worldId);
    return w ? w->structure_revision : 0;
}

// Goes through the records and not the tree, so its cost grows with the size of the shape pool,
// free slots included.
int b2World_CountQueryableShapes(b2WorldId worldId, b2QueryFilter filter) {
    WorldRecord* w = find_world(worldId);
    if (!w) return 0;
    int count = 0;
    // The tests b2World_OverlapShape makes before it measures a distance.
    for (const ShapeRecord& s : w->shapes.items)
        if (s.used && query_accepts(s.filter, filter) && w->bodies.items[size_t(s.body)].body->IsEnabled() &&
            core_of(s).count != 0)
            ++count;
    return count;
}

int b2World_GetBodyCount(b2WorldId worldId) {
    WorldRecord* w = find_world(worldId);
    return w ? w->world->GetBodyCount() : 0;
}

// Calls back while going through the candidates, in slot order. Since a callback may change shapes
// and bodies, each record is read anew and its use, filter and enabled state are tested again just
// before the distance is measured.
b2TreeStats b2World_OverlapShape(b2WorldId worldId, const b2ShapeProxy* proxy, b2QueryFilter filter,
                                 b2OverlapResultFcn* fcn, void* context) {
    b2TreeStats stats{};
    WorldRecord* w = find_world(worldId);
    if (!w || !proxy || !fcn || proxy->count <= 0) return stats;
    ::b2Vec2 points[B2_MAX_POLYGON_VERTICES];
    // Points beyond the size of the array are dropped.
    int count = std::min(proxy->count, B2_MAX_POLYGON_VERTICES);
    for (int i = 0; i < count; ++i) points[i] = to_v2(proxy->points[i]);
    int depth = g_query_depth++;
    std::vector<int32_t>& slots = scratch_slots(depth);
    gather(*w, proxy_box(points, count, proxy->radius, ::b2Vec2(0.0f, 0.0f)), slots);
    stats.nodeVisits = stats.leafVisits = int(slots.size());
    for (int32_t slot : slots) {
        if (find_world(worldId) != w) break;  // a callback destroyed the world
        const ShapeRecord& s = w->shapes.items[size_t(slot)];
        if (!s.used || !query_accepts(s.filter, filter)) continue;
        const BodyRecord& b = w->bodies.items[size_t(s.body)];
        if (!b.body->IsEnabled()) continue;
        ShapeCore core = core_of(s);
        if (core.count == 0) continue;
        Closest c = closest_cores(points, count, ::b2Vec2(0.0f, 0.0f), core, b.body->GetTransform());
        // Two rounded shapes overlap when their cores are no further apart than the radii
        // together. Touching counts: radii 0.5 and 1 with cores 1.5 apart are reported.
        if (c.core_distance > proxy->radius + core.radius) continue;
        // A callback that returns false ends the query.
        if (!fcn(shape_id(w, slot), context)) break;
    }
    g_query_depth--;
    return stats;
}

b2TreeStats b2World_CastShape(b2WorldId worldId, const b2ShapeProxy* proxy, b2Vec2 translation,
                              b2QueryFilter filter, b2CastResultFcn* fcn, void* context) {
    if (!proxy) return {};
    ::b2Vec2 points[B2_MAX_POLYGON_VERTICES];
    // Extra points are dropped as in b2World_OverlapShape. A count of zero or less copies nothing
    // and is turned away in cast.
    int count = std::min(proxy->count, B2_MAX_POLYGON_VERTICES);
    for (int i = 0; i < count; ++i) points[i] = to_v2(proxy->points[i]);
    return cast(worldId, points, count, proxy->radius, translation, filter, fcn, context, false);
}

b2TreeStats b2World_CastRay(b2WorldId worldId, b2Vec2 origin, b2Vec2 translation, b2QueryFilter filter,
                            b2CastResultFcn* fcn, void* context) {
    ::b2Vec2 point = to_v2(origin);
    // A ray is a cast of a single point with radius 0; the last argument adds the one-sided view
    // of chain segments.
    return cast(worldId, &point, 1, 0.0f, translation, filter, fcn, context, true);
}

// Runs b2World_CastRay with a callback that keeps the latest hit. With nothing hit, or a stale
// world, the result stays zeroed and hit is false.
b2RayResult b2World_CastRayClosest(b2WorldId worldId, b2Vec2 origin, b2Vec2 translation, b2QueryFilter filter) {
    b2RayResult result{};
    auto keep_closest = [](b2ShapeId shape, b2Vec2 point, b2Vec2 normal, float fraction, void* context) -> float {
        auto* r = static_cast<b2RayResult*>(context);
        r->shapeId = shape;
        r->point = point;
        r->normal = normal;
        r->fraction = fraction;
        r->hit = true;
        // Returning the fraction moves the limit to this hit, so farther ones are cut off. A
        // second hit at the same nonzero fraction still comes through and replaces it; at fraction
        // 0 the return value ends the cast.
        return fraction;
    };
    b2TreeStats stats = b2World_CastRay(worldId, origin, translation, filter, keep_closest, &result);
    result.nodeVisits = stats.nodeVisits;
    result.leafVisits = stats.leafVisits;
    return result;
}

// ---- Bodies ------------------------------------------------------------------

b2BodyId b2CreateBody(b2WorldId worldId, const b2BodyDef* def) {
    WorldRecord* w = find_world(worldId);
    if (!w || !def || !def_ok(def->internalValue, "body")) return {};
    ::b2BodyDef bd;
    // A plain cast, which relies on both enums numbering static, kinematic and dynamic alike.
    // b2Body_GetType and b2Body_SetType rest on the same match.
    bd.type = ::b2BodyType(def->type);
    bd.position = to_v2(def->position);
    bd.angle = angle_of(def->rotation);
    bd.linearVelocity = to_v2(def->linearVelocity);
    bd.angularVelocity = def->angularVelocity;
    bd.linearDamping = def->linearDamping;
    bd.angularDamping = def->angularDamping;
    bd.allowSleep = def->enableSleep;
    bd.awake = def->isAwake;
    bd.fixedRotation = def->fixedRotation;
    bd.bullet = def->isBullet;
    bd.enabled = def->isEnabled;
    bd.gravityScale = def->gravityScale;
    int32_t slot = w->bodies.allocate();
    bd.userData.pointer = uintptr_t(slot);
    BodyRecord& b = w->bodies.items[size_t(slot)];
    b.body = w->world->CreateBody(&bd);
    touch(*w);
    // The caller's pointer is kept in the record, because the user data field of the 2.4.1 body is
    // taken by the slot.
    b.user_data = def->userData;
    return body_id(w, slot);
}

// Frees the chains, the shapes and the body in one go. Chain segments need no loop of their own,
// as they also stand in body.shapes.
void b2DestroyBody(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    if (!b) return;
    WorldRecord& w = *b.world;
    touch(w);
    BodyRecord& body = *b.body;
    for (int32_t chain : body.chains) w.chains.release(chain);
    for (int32_t shape : body.shapes) w.shapes.release(shape);
    w.world->DestroyBody(body.body);  // and its fixtures
    // Has to come last: release resets the record, and the lines above still read its lists and
    // its 2.4.1 pointer.
    w.bodies.release(b.slot);
}

bool b2Body_IsValid(b2BodyId id) { return bool(find_body(id)); }

b2WorldId b2Body_GetWorld(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    if (!b) return {};
    return {uint16_t(bodyId.world0 + 1), b.world->generation};
}

b2BodyType b2Body_GetType(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    // A stale id reads as static, the same answer as for a real static body; b2Body_IsValid tells
    // them apart.
    return b ? b2BodyType(b.body->body->GetType()) : b2_staticBody;
}

void b2Body_SetType(b2BodyId bodyId, b2BodyType type) {
    BodyRef b = find_body(bodyId);
    if (!b || type < b2_staticBody || type > b2_dynamicBody) return;
    if (b.body->body->GetType() == ::b2BodyType(type)) return;
    b.body->body->SetType(::b2BodyType(type));
    // SetType makes 2.4.1 recompute the mass. Here the record follows: it becomes zero on leaving
    // dynamic and is summed from the shapes on becoming dynamic.
    update_mass(*b.world, *b.body);
}

b2Vec2 b2Body_GetPosition(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    return b ? from_v2(b.body->body->GetPosition()) : b2Vec2{0.0f, 0.0f};
}

b2Rot b2Body_GetRotation(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    if (!b) return b2Rot_identity;
    const ::b2Rot& q = b.body->body->GetTransform().q;
    return {q.c, q.s};
}

b2Transform b2Body_GetTransform(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    if (!b) return b2Transform_identity;
    const ::b2Transform& xf = b.body->body->GetTransform();
    return {from_v2(xf.p), {xf.q.c, xf.q.s}};
}

void b2Body_SetTransform(b2BodyId bodyId, b2Vec2 position, b2Rot rotation) {
    BodyRef b = find_body(bodyId);
    if (!b) return;
    b.body->body->SetTransform(to_v2(position), angle_of(rotation));
    // Queries read the body's transform at once, without waiting for a step, so the revision moves
    // here.
    touch_motion(*b.world);
}

b2Vec2 b2Body_GetLinearVelocity(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    return b ? from_v2(b.body->body->GetLinearVelocity()) : b2Vec2{0.0f, 0.0f};
}

void b2Body_SetLinearVelocity(b2BodyId bodyId, b2Vec2 linearVelocity) {
    BodyRef b = find_body(bodyId);
    // Speed is not clamped here; b2World_Step does that before it moves anything. The revisions
    // stay as they are, because velocity does not affect a query.
    if (b) b.body->body->SetLinearVelocity(to_v2(linearVelocity));
}

float b2Body_GetAngularVelocity(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    return b ? b.body->body->GetAngularVelocity() : 0.0f;
}

void b2Body_SetAngularVelocity(b2BodyId bodyId, float angularVelocity) {
    BodyRef b = find_body(bodyId);
    if (b) b.body->body->SetAngularVelocity(angularVelocity);
}

void b2Body_ApplyLinearImpulseToCenter(b2BodyId bodyId, b2Vec2 impulse, bool wake) {
    BodyRef b = find_body(bodyId);
    if (b) b.body->body->ApplyLinearImpulseToCenter(to_v2(impulse), wake);
}

void b2Body_SetLinearDamping(b2BodyId bodyId, float linearDamping) {
    BodyRef b = find_body(bodyId);
    if (b) b.body->body->SetLinearDamping(linearDamping);
}

void b2Body_SetAngularDamping(b2BodyId bodyId, float angularDamping) {
    BodyRef b = find_body(bodyId);
    if (b) b.body->body->SetAngularDamping(angularDamping);
}

void b2Body_Disable(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    if (!b) return;
    // 2.4.1 drops a disabled body's contacts and takes its fixtures out of the broad phase, so
    // queries through gather no longer find them. The shape and body ids stay valid.
    b.body->body->SetEnabled(false);
    touch(*b.world);
}

void b2Body_Enable(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    if (!b) return;
    b.body->body->SetEnabled(true);
    touch(*b.world);
}

bool b2Body_IsEnabled(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    return b && b.body->body->IsEnabled();
}

void b2Body_SetAwake(b2BodyId bodyId, bool awake) {
    BodyRef b = find_body(bodyId);
    if (b) b.body->body->SetAwake(awake);
}

bool b2Body_IsAwake(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    return b && b.body->body->IsAwake();
}

void b2Body_SetFixedRotation(b2BodyId bodyId, bool flag) {
    BodyRef b = find_body(bodyId);
    if (!b || b.body->body->IsFixedRotation() == flag) return;
    b.body->body->SetFixedRotation(flag);
    // SetFixedRotation resets the mass inside 2.4.1. Computing it anew sets the inertia to zero or
    // brings it back, and also picks up shape changes whose mass update had been put off.
    update_mass(*b.world, *b.body);
}

bool b2Body_IsFixedRotation(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    return b && b.body->body->IsFixedRotation();
}

void b2Body_SetBullet(b2BodyId bodyId, bool flag) {
    BodyRef b = find_body(bodyId);
    if (b) b.body->body->SetBullet(flag);
}

float b2Body_GetMass(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    return b ? b.body->mass.mass : 0.0f;
}

float b2Body_GetRotationalInertia(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    return b ? b.body->mass.rotationalInertia : 0.0f;
}

b2Vec2 b2Body_GetLocalCenterOfMass(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    return b ? b.body->mass.center : b2Vec2{0.0f, 0.0f};
}

b2Vec2 b2Body_GetWorldCenterOfMass(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    if (!b) return {0.0f, 0.0f};
    const ::b2Transform& xf = b.body->body->GetTransform();
    return b2TransformPoint({from_v2(xf.p), {xf.q.c, xf.q.s}}, b.body->mass.center);
}

b2MassData b2Body_GetMassData(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    return b ? b.body->mass : b2MassData{};
}

// For use after shapes were added, removed or given a new density with updateBodyMass false, or
// after a shape's geometry was replaced, which leaves the mass alone.
void b2Body_ApplyMassFromShapes(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    if (b) update_mass(*b.world, *b.body);
}

void b2Body_SetUserData(b2BodyId bodyId, void* userData) {
    BodyRef b = find_body(bodyId);
    if (!b) return;
    b.body->user_data = userData;
    // Counts as a structural change, so all three revisions move; changing a shape's user data
    // moves none.
    touch(*b.world);
}

void* b2Body_GetUserData(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    return b ? b.body->user_data : nullptr;
}

int b2Body_GetShapeCount(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    return b ? int(b.body->shapes.size()) : 0;
}

int b2Body_GetShapes(b2BodyId bodyId, b2ShapeId* shapeArray, int capacity) {
    BodyRef b = find_body(bodyId);
    if (!b || !shapeArray) return 0;
    int n = std::min(capacity, int(b.body->shapes.size()));
    for (int i = 0; i < n; ++i) shapeArray[i] = shape_id(b.world, b.body->shapes[size_t(i)]);
    // A negative capacity makes n negative; the loop then writes nothing and the caller gets 0.
    return std::max(n, 0);
}

// Counts the body's contacts whether or not they touch, so it is an upper bound for what
// b2Body_GetContactData writes, as long as the world does not change in between.
int b2Body_GetContactCapacity(b2BodyId bodyId) {
    BodyRef b = find_body(bodyId);
    int n = 0;
    if (b)
        for (::b2ContactEdge* edge = b.body->body->GetContactList(); edge; edge = edge->next) ++n;
    return n;
}

int b2Body_GetContactData(b2BodyId bodyId, b2ContactData* contactData, int capacity) {
    BodyRef b = find_body(bodyId);
    if (!b || !contactData) return 0;
    int n = 0;
    for (::b2ContactEdge* edge = b.body->body->GetContactList(); edge && n < capacity; edge = edge->next) {
        ::b2Contact* contact = edge->contact;
        const int points = contact->GetManifold()->pointCount;
        // 2.4.1 makes a contact as soon as two broad-phase boxes overlap, so many have no touching
        // points yet.
        if (!contact->IsTouching() || points <= 0) continue;
        ::b2Fixture* fixture_a = contact->GetFixtureA();
        ::b2Fixture* fixture_b = contact->GetFixtureB();
        // One entry per pair of fixtures, so a capsule can appear several times with the same
        // partner. The order is that of 2.4.1, and the body asked about may own either shape.
        contactData[n++] = {shape_id(b.world, int32_t(fixture_a->GetUserData().pointer)),
                            shape_id(b.world, int32_t(fixture_b->GetUserData().pointer)), points};
    }
    return n;
}

// ---- Shapes ------------------------------------------------------------------

b2ShapeId b2CreateCircleShape(b2BodyId bodyId, const b2ShapeDef* def, const b2Circle* circle) {
    if (!circle) return {};
    ShapeRecord g;
    g.type = b2_circleShape;
    g.circle = *circle;
    // A negative radius becomes 0, which keeps the sums of radii in the query tests meaningful.
    g.circle.radius = std::max(g.circle.radius, 0.0f);
    return create_shape(bodyId, def, g);
}

b2ShapeId b2CreateCapsuleShape(b2BodyId bodyId, const b2ShapeDef* def, const b2Capsule* capsule) {
    if (!capsule) return {};
    ShapeRecord g;
    g.type = b2_capsuleShape;
    g.capsule = *capsule;
    g.capsule.radius = std::max(g.capsule.radius, 0.0f);
    return create_shape(bodyId, def, g);
}

b2ShapeId b2CreatePolygonShape(b2BodyId bodyId, const b2ShapeDef* def, const b2Polygon* polygon) {
    // The vertices are later copied into fixed arrays of this size, so a larger count must not get
    // in. One or two vertices are accepted, but they make no fixture.
    if (!polygon || polygon->count < 1 || polygon->count > B2_MAX_POLYGON_VERTICES) return {};
    ShapeRecord g;
    g.type = b2_polygonShape;
    g.polygon = *polygon;
    return create_shape(bodyId, def, g);
}

b2ShapeId b2CreateSegmentShape(b2BodyId bodyId, const b2ShapeDef* def, const b2Segment* segment) {
    if (!segment) return {};
    ShapeRecord g;
    g.type = b2_segmentShape;
    // Plain segments share the chain segment's storage and leave the ghost points at their
    // defaults; the type tells which fields count.
    g.chain_segment.segment = *segment;
    return create_shape(bodyId, def, g);
}

void b2DestroyShape(b2ShapeId shapeId, bool updateBodyMass) {
    ShapeRef s = find_shape(shapeId);
    // A chain's segments go together through b2DestroyChain; taking one away here would leave a
    // freed slot in the chain's list.
    if (!s || s.shape->chain >= 0) return;
    // Read before remove_shape, which resets the record and with it the body slot.
    int32_t body = s.shape->body;
    remove_shape(*s.world, s.slot);
    BodyRecord& b = s.world->bodies.items[size_t(body)];
    if (updateBodyMass)
        update_mass(*s.world, b);
    else
        push_mass(b);
}

bool b2Shape_IsValid(b2ShapeId id) { return bool(find_shape(id)); }

// A stale id reads as a circle, so check b2Shape_IsValid first when that matters.
b2ShapeType b2Shape_GetType(b2ShapeId shapeId) {
    ShapeRef s = find_shape(shapeId);
    return s ? s.shape->type : b2_circleShape;
}

b2BodyId b2Shape_GetBody(b2ShapeId shapeId) {
    ShapeRef s = find_shape(shapeId);
    return s ? body_id(s.world, s.shape->body) : b2BodyId{};
}

b2WorldId b2Shape_GetWorld(b2ShapeId shapeId) {
    ShapeRef s = find_shape(shapeId);
    if (!s) return {};
    return {uint16_t(shapeId.world0 + 1), s.world->generation};
}

bool b2Shape_IsSensor(b2ShapeId shapeId) {
    ShapeRef s = find_shape(shapeId);
    return s && s.shape->sensor;
}

void b2Shape_SetUserData(b2ShapeId shapeId, void* userData) {
    ShapeRef s = find_shape(shapeId);
    if (s) s.shape->user_data = userData;
}

void* b2Shape_GetUserData(b2ShapeId shapeId) {
    ShapeRef s = find_shape(shapeId);
    return s ? s.shape->user_data : nullptr;
}

void b2Shape_SetDensity(b2ShapeId shapeId, float density, bool updateBodyMass) {
    ShapeRef s = find_shape(shapeId);
    if (!s) return;
    s.shape->density = density > 0.0f ? density : 0.0f;
    // SetDensity on a fixture does not make 2.4.1 recompute the body's mass, so with
    // updateBodyMass false no push_mass is needed.
    for (int i = 0; i < s.shape->fixture_count; ++i) s.shape->fixtures[i]->SetDensity(s.shape->density);
    if (updateBodyMass) update_mass(*s.world, s.world->bodies.items[size_t(s.shape->body)]);
}

float b2Shape_GetDensity(b2ShapeId shapeId) {
    ShapeRef s = find_shape(shapeId);
    return s ? s.shape->density : 0.0f;
}

void b2Shape_SetFriction(b2ShapeId shapeId, float friction) {
    ShapeRef s = find_shape(shapeId);
    if (!s) return;
    s.shape->friction = friction;
    for (int i = 0; i < s.shape->fixture_count; ++i) s.shape->fixtures[i]->SetFriction(friction);
    reset_contacts(s.world->bodies.items[size_t(s.shape->body)].body);
}

float b2Shape_GetFriction(b2ShapeId shapeId) {
    ShapeRef s = find_shape(shapeId);
    return s ? s.shape->friction : 0.0f;
}

void b2Shape_SetRestitution(b2ShapeId shapeId, float restitution) {
    ShapeRef s = find_shape(shapeId);
    if (!s) return;
    s.shape->restitution = restitution;
    for (int i = 0; i < s.shape->fixture_count; ++i) s.shape->fixtures[i]->SetRestitution(restitution);
    reset_contacts(s.world->bodies.items[size_t(s.shape->body)].body);
}

float b2Shape_GetRestitution(b2ShapeId shapeId) {
    ShapeRef s = find_shape(shapeId);
    return s ? s.shape->restitution : 0.0f;
}

b2Filter b2Shape_GetFilter(b2ShapeId shapeId) {
    ShapeRef s = find_shape(shapeId);
    return s ? s.shape->filter : b2Filter{};
}

void b2Shape_SetFilter(b2ShapeId shapeId, b2Filter filter) {
    ShapeRef s = find_shape(shapeId);
    if (!s) return;
    // The same filter again changes nothing a query sees, so the revision
    // stays (the units set theirs again often); Box2D still re-filters.
    const b2Filter& old = s.shape->filter;
    const bool same = old.categoryBits == filter.categoryBits && old.maskBits == filter.maskBits &&
                      old.groupIndex == filter.groupIndex;
    // old refers to this same field, so the comparison has to be finished before the new filter is
    // stored.
    s.shape->filter = filter;
    if (!same) touch_filter(*s.world);
    // Existing contacts are filtered again at the next step.
    for (int i = 0; i < s.shape->fixture_count; ++i) s.shape->fixtures[i]->Refilter();
}

// This getter and the four after it return a zeroed value when the id is stale or the shape is of
// another type, so geometry is not read from a member that was left unset.
b2Circle b2Shape_GetCircle(b2ShapeId shapeId) {
    ShapeRef s = find_shape(shapeId);
    return s && s.shape->type == b2_circleShape ? s.shape->circle : b2Circle{};
}

b2Capsule b2Shape_GetCapsule(b2ShapeId shapeId) {
    ShapeRef s = find_shape(shapeId);
    return s && s.shape->type == b2_capsuleShape ? s.shape->capsule : b2Capsule{};
}

b2Polygon b2Shape_GetPolygon(b2ShapeId shapeId) {
    ShapeRef s = find_shape(shapeId);
    return s && s.shape->type == b2_polygonShape ? s.shape->polygon : b2Polygon{};
}

b2Segment b2Shape_GetSegment(b2ShapeId shapeId) {
    ShapeRef s = find_shape(shapeId);
    return s && s.shape->type == b2_segmentShape ? s.shape->chain_segment.segment : b2Segment{};
}

b2ChainSegment b2Shape_GetChainSegment(b2ShapeId shapeId) {
    ShapeRef s = find_shape(shapeId);
    return s && s.shape->type == b2_chainSegmentShape ? s.shape->chain_segment : b2ChainSegment{};
}

// Replaces the measurements of an existing circle; the setters here cannot change a shape's type.
// The id stays valid and the body's mass is not recomputed.
void b2Shape_SetCircle(b2ShapeId shapeId, const b2Circle* circle) {
    ShapeRef s = find_shape(shapeId);
    if (!s || !circle || s.shape->type != b2_circleShape) return;
    s.shape->circle = *circle;
    s.shape->circle.radius = std::max(circle->radius, 0.0f);
    rebuild_fixtures(*s.world, s.slot);
}

void b2Shape_SetCapsule(b2ShapeId shapeId, const b2Capsule* capsule) {
    ShapeRef s = find_shape(shapeId);
    if (!s || !capsule || s.shape->type != b2_capsuleShape) return;
    s.shape->capsule = *capsule;
    s.shape->capsule.radius = std::max(capsule->radius, 0.0f);
    rebuild_fixtures(*s.world, s.slot);
}

void b2Shape_SetPolygon(b2ShapeId shapeId, const b2Polygon* polygon) {
    ShapeRef s = find_shape(shapeId);
    if (!s || !polygon || s.shape->type != b2_polygonShape) return;
    if (polygon->count < 1 || polygon->count > B2_MAX_POLYGON_VERTICES) return;
    s.shape->polygon = *polygon;
    rebuild_fixtures(*s.world, s.slot);
}

// The tight box around the shape's own geometry at the body's present transform, not the enlarged
// one in 2.4.1's tree.
b2AABB b2Shape_GetAABB(b2ShapeId shapeId) {
    ShapeRef s = find_shape(shapeId);
    if (!s) return {};
    const ::b2Transform& xf = s.world->bodies.items[size_t(s.shape->body)].body->GetTransform();
    if (s.shape->type == b2_circleShape) {
        // The general case below with its one point.
        ::b2Vec2 c = ::b2Mul(xf, to_v2(s.shape->circle.center));
        ::b2Vec2 r(s.shape->circle.radius, s.shape->circle.radius);
        return {from_v2(c - r), from_v2(c + r)};
    }
    ShapeCore core = core_of(*s.shape);
    // A shape without points gives an empty box at the body's origin.
    if (core.count == 0) return {from_v2(xf.p), from_v2(xf.p)};
    ::b2Vec2 lo = ::b2Mul(xf, core.points[0]);
    ::b2Vec2 hi = lo;
    for (int i = 1; i < core.count; ++i) {
        ::b2Vec2 p = ::b2Mul(xf, core.points[i]);
        lo = ::b2Min(lo, p);
        hi = ::b2Max(hi, p);
    }
    ::b2Vec2 r(core.radius, core.radius);
    return {from_v2(lo - r), from_v2(hi + r)};
}

// Tests a single shape, so no filter is asked and the tree is not used. A disabled body is not
// hit, just as in the world queries.
b2CastOutput b2Shape_RayCast(b2ShapeId shapeId, const b2RayCastInput* input) {
    b2CastOutput out{};
    ShapeRef s = find_shape(shapeId);
    if (!s || !input || !(input->maxFraction > 0.0f)) return out;
    if (!s.world->bodies.items[size_t(s.shape->body)].body->IsEnabled()) return out;
    ::b2Vec2 origin = to_v2(input->origin);
    Hit hit{};
    if (!sweep_shape(*s.world, *s.shape, &origin, 1, 0.0f, input->maxFraction * to_v2(input->translation), true, &hit))
        return out;
    out.hit = true;
    // The sweep ran over the shortened ray, so its fraction is scaled back to the full
    // translation. With translation (10, 0), maxFraction 0.5 and a hit 2 units along, the sweep
    // gives 2 / 5 = 0.4 and the result is 0.2.
    out.fraction = hit.fraction * input->maxFraction;
    out.point = from_v2(hit.point);
    out.normal = from_v2(hit.normal);
    return out;
}

// ---- Chains ------------------------------------------------------------------

b2ChainId b2CreateChain(b2BodyId bodyId, const b2ChainDef* def) {
    BodyRef b = find_body(bodyId);
    if (!b || !def || !def_ok(def->internalValue, "chain") || !def->points) return {};
    int n = def->count;
    // A loop needs three points to enclose anything. An open chain needs four: two for a segment
    // and one ghost at either end.
    if (def->isLoop ? n < 3 : n < 4) return {};
    WorldRecord& w = *b.world;
    int32_t chain_slot = w.chains.allocate();
    // Five points make five segments as a loop, but two when open: from point 1 to 2 and from 2 to
    // 3.
    int segment_count = def->isLoop ? n : n - 3;
    const b2Vec2* p = def->points;
    // Wraps in both directions, since % keeps the sign in C++. With n = 4, index -1 becomes (-1 +
    // 4) % 4 = 3 and index 5 becomes 1. An open chain does not reach past its ends.
    auto at = [&](int i) { return p[((i % n) + n) % n]; };
    for (int i = 0; i < segment_count; ++i) {
        // An open chain's segments run from point 1 to point n - 2; the two
        // outer points only steer the ends.
        int k = def->isLoop ? i : i + 1;
        ShapeRecord g;
        g.type = b2_chainSegmentShape;
        g.chain_segment.ghost1 = at(k - 1);
        g.chain_segment.segment = {at(k), at(k + 1)};
        g.chain_segment.ghost2 = at(k + 2);
        // The chain's slot plus one, the same number as index1 in the chain's id.
        g.chain_segment.chainId = chain_slot + 1;

        int32_t slot = w.shapes.allocate();
        ShapeRecord& s = w.shapes.items[size_t(slot)];
        uint16_t generation = s.generation;
        s = g;
        s.generation = generation;
        s.used = true;
        s.body = b.slot;
        s.chain = chain_slot;
        // With as many materials as segments, each segment takes its own; with any other count the
        // first serves for all, and with none the default does. Density is left at 0, so a chain
        // adds no mass.
        const b2SurfaceMaterial& m =
            def->materials && def->materialCount > 0 ? def->materials[def->materialCount == segment_count ? i : 0]
                                                     : b2DefaultSurfaceMaterial();
        s.friction = m.friction;
        s.restitution = m.restitution;
        s.filter = def->filter;
        s.user_data = def->userData;
        // The segment is listed with the body as well as with the chain, so the body's shape count
        // includes it and destroying the body frees it.
        w.bodies.items[size_t(b.slot)].shapes.push_back(slot);
        w.chains.items[size_t(chain_slot)].segments.push_back(slot);
        create_fixtures(w, slot);
    }
    w.chains.items[size_t(chain_slot)].body = b.slot;
    touch(w);
    BodyRecord& body = w.bodies.items[size_t(b.slot)];
    body.chains.push_back(chain_slot);
    // The segments weigh nothing, so the recorded mass still holds and only has to be handed over
    // again.
    push_mass(body);
    return {chain_slot + 1, bodyId.world0, w.chains.items[size_t(chain_slot)].generation};
}

void b2DestroyChain(b2ChainId chainId) {
    WorldRecord* w = world_at(chainId.world0);
    if (!w) return;
    ChainRecord* c = w->chains.find(chainId.index1, chainId.generation);
    if (!c) return;
    BodyRecord& b = w->bodies.items[size_t(c->body)];
    touch(*w);
    // remove_shape edits the body's list and not this one, so the loop can go through the chain's
    // own vector while the shapes disappear.
    for (int32_t slot : c->segments) remove_shape(*w, slot);
    b.chains.erase(std::find(b.chains.begin(), b.chains.end(), chainId.index1 - 1));
    // Resets the record that c points to, so it follows the last use of c.
    w->chains.release(chainId.index1 - 1);
    // Removing the fixtures made 2.4.1 recompute its mass, so the recorded one is put back.
    push_mass(b);
}

bool b2Chain_IsValid(b2ChainId id) {
    WorldRecord* w = world_at(id.world0);
    return w && w->chains.find(id.index1, id.generation);
}

int b2Chain_GetSegmentCount(b2ChainId chainId) {
    WorldRecord* w = world_at(chainId.world0);
    ChainRecord* c = w ? w->chains.find(chainId.index1, chainId.generation) : nullptr;
    return c ? int(c->segments.size()) : 0;
}

int b2Chain_GetSegments(b2ChainId chainId, b2ShapeId* segmentArray, int capacity) {
    WorldRecord* w = world_at(chainId.world0);
    ChainRecord* c = w ? w->chains.find(chainId.index1, chainId.generation) : nullptr;
    if (!c || !segmentArray) return 0;
    // The number written is bounded by the chain's length and the caller's capacity, and a
    // negative capacity counts as 0.
    int n = std::max(0, std::min(capacity, int(c->segments.size())));
    for (int i = 0; i < n; ++i) segmentArray[i] = shape_id(w, c->segments[size_t(i)]);
    return n;
}

}  // namespace qb2
