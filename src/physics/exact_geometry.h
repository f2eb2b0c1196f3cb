// Exact geometry for the world's queries, in Box2D 2.4.1's math types: the
// distance between two convex cores (points swept by a radius, as 2.4.1's
// distance proxies are) and the sweeps of shape casts and rays along a
// translation. The world gathers candidate shapes with 2.4.1's broad phase and
// puts each one to these tests. Only physics/*.cpp includes this.
#pragma once
#include <box2d/b2_math.h>
#include <box2d/b2_settings.h>

namespace exact_geometry {

// The shape as 2.4.1's distance proxy: its core points (in body coordinates)
// and its radius. Points must outlive the proxy.
struct ShapeCore {
    ::b2Vec2 points[b2_maxPolygonVertices];
    int count = 0;
    float radius = 0;
};

struct Closest {
    float core_distance;
    ::b2Vec2 on_query;  // closest core point of the query
    ::b2Vec2 on_shape;  // closest core point of the shape
};

// The closest points of the query's core (its points moved by query_offset)
// and the shape's core (at shape_xf), and their distance; radii not counted.
Closest closest_cores(const ::b2Vec2* query_points, int query_count, const ::b2Vec2& query_offset,
                      const ShapeCore& core, const ::b2Transform& shape_xf);

// The sweeps below answer the first touch along the translation: its
// fraction, the point on the shape's surface and the normal from the shape
// towards the query (zero when the cores meet). A ray (ray set: one point, no
// radius) hits nothing it starts within reach of, and takes the normal of the
// face it crosses.

// A point (a ray, or a circle's centre) swept past a circle's centre: the
// advancement of sweep() below with the closest points written out (the
// query's is its point, the shape's its centre), in the same operations and
// order, so it answers bit for bit as that does. Most casts in a battle are
// this case.
bool sweep_point_circle(const ::b2Vec2& origin, float radius, const ::b2Vec2& translation,
                        const ::b2Vec2& centre, float shape_radius, bool ray, float* fraction, ::b2Vec2* point,
                        ::b2Vec2* normal);

// Sweeps the query core (radius query_radius) along translation against one
// shape by conservative advancement: the distance between two convex sets is
// convex in the sweep parameter, so stepping by separation / closing speed
// never passes the first contact.
bool sweep(const ::b2Vec2* points, int count, float query_radius, const ::b2Vec2& translation,
           const ShapeCore& core, const ::b2Transform& xf, bool ray, float* fraction, ::b2Vec2* point,
           ::b2Vec2* normal);

// Whether a ray from origin may hit the one-sided segment core.points[0] ->
// core.points[1] (a chain segment): only from the side its direction turned
// clockwise faces.
bool ray_meets_front(const ShapeCore& core, const ::b2Transform& xf, const ::b2Vec2& origin);

}  // namespace exact_geometry
