// The distances and sweeps of the world's queries; see exact_geometry.h.
#include "physics/exact_geometry.h"

#include <box2d/b2_common.h>
#include <box2d/b2_distance.h>

namespace exact_geometry {

namespace {

// Separation at which a cast counts as touching.
constexpr float k_cast_tolerance = 0.1f * b2_linearSlop;
constexpr int k_cast_max_iterations = 30;

// A ray takes its normal from the rounding of what it hits only when the
// rounding is at least this thick. A ray has no radius, so against a bare
// core the sweep ends on the face itself, where the closest points coincide
// and their difference is zero or rounding noise.
constexpr float k_least_ray_rounding = b2_linearSlop;

// The unit vector against a ray: the normal of a lone point it runs into.
::b2Vec2 against(const ::b2Vec2& translation) {
    ::b2Vec2 n = -translation;
    n.Normalize();
    return n;
}

// The outward normal (world frame) of the face a ray crosses into a core with
// no rounding: the edge through which it enters a polygon (the last one it
// passes inwards, as in clipping), or the side of a segment it comes from.
::b2Vec2 crossed_face_normal(const ShapeCore& core, const ::b2Transform& xf, const ::b2Vec2& origin,
                             const ::b2Vec2& translation) {
    const ::b2Vec2 p = ::b2MulT(xf, origin);
    const ::b2Vec2 d = ::b2MulT(xf.q, translation);
    ::b2Vec2 n(0.0f, 0.0f);
    if (core.count == 2) {
        const ::b2Vec2 e = core.points[1] - core.points[0];
        n = ::b2Vec2(e.y, -e.x);
        if (::b2Dot(n, p - core.points[0]) < 0.0f) n = -n;
    } else if (core.count >= 3) {
        float entry = -b2_maxFloat;
        for (int i = 0; i < core.count; ++i) {
            const ::b2Vec2& a = core.points[i];
            const ::b2Vec2 e = core.points[(i + 1) % core.count] - a;
            const ::b2Vec2 face(e.y, -e.x);  // outward: the polygon winds counter-clockwise
            const float closing = ::b2Dot(face, d);
            if (closing >= 0.0f) continue;  // the ray does not pass this edge inwards
            const float t = ::b2Dot(face, a - p) / closing;
            if (t > entry) {
                entry = t;
                n = face;
            }
        }
    }
    if (n.Normalize() == 0.0f) return against(translation);  // a lone point, or no face to speak of
    return ::b2Mul(xf.q, n);
}

}  // namespace

Closest closest_cores(const ::b2Vec2* query_points, int query_count, const ::b2Vec2& query_offset,
                      const ShapeCore& core, const ::b2Transform& shape_xf) {
    // Most queries are a point against circles: answer those without GJK.
    if (query_count == 1 && core.count <= 2) {
        ::b2Vec2 q = query_points[0] + query_offset;
        ::b2Vec2 a = ::b2Mul(shape_xf, core.points[0]);
        ::b2Vec2 on_shape = a;
        if (core.count == 2) {
            ::b2Vec2 ab = ::b2Mul(shape_xf, core.points[1]) - a;
            float ll = ::b2Dot(ab, ab);
            float t = ll > 0.0f ? ::b2Clamp(::b2Dot(q - a, ab) / ll, 0.0f, 1.0f) : 0.0f;
            on_shape = a + t * ab;
        }
        return {(q - on_shape).Length(), q, on_shape};
    }
    ::b2DistanceInput input;
    input.proxyA.Set(query_points, query_count, 0.0f);
    input.proxyB.Set(core.points, core.count, 0.0f);
    input.transformA.Set(query_offset, 0.0f);
    input.transformB = shape_xf;
    input.useRadii = false;
    ::b2SimplexCache cache;
    cache.count = 0;
    ::b2DistanceOutput out;
    ::b2Distance(&out, &cache, &input);
    return {out.distance, out.pointA, out.pointB};
}

bool sweep_point_circle(const ::b2Vec2& origin, float radius, const ::b2Vec2& translation,
                        const ::b2Vec2& centre, float shape_radius, bool ray, float* fraction, ::b2Vec2* point,
                        ::b2Vec2* normal) {
    // When the path never comes within reach of the centre there is nothing
    // to find, and the advancement would only creep towards the closest
    // approach to learn so. The margin is far above the rounding of these
    // distances.
    float ll = ::b2Dot(translation, translation);
    float s = ll > 0.0f ? ::b2Clamp(::b2Dot(centre - origin, translation) / ll, 0.0f, 1.0f) : 0.0f;
    if ((origin + s * translation - centre).Length() > radius + k_cast_tolerance + 1.0e-3f) return false;
    float t = 0.0f;
    for (int iter = 0; iter < k_cast_max_iterations; ++iter) {
        ::b2Vec2 q = origin + t * translation;
        float core_distance = (q - centre).Length();
        float separation = core_distance - radius;
        if (separation <= k_cast_tolerance) {
            if (ray && iter == 0) return false;  // rays start outside what they hit
            ::b2Vec2 n(0.0f, 0.0f);
            if (core_distance > 1.0e-6f) {
                n = q - centre;  // from the shape towards the query
                n.Normalize();
            }
            *fraction = t;
            *point = centre + shape_radius * n;
            *normal = ray && shape_radius < k_least_ray_rounding ? against(translation) : n;
            return true;
        }
        ::b2Vec2 towards = centre - q;
        towards *= 1.0f / core_distance;
        float closing = ::b2Dot(translation, towards);
        if (closing <= 1.0e-9f) return false;  // moving apart from here on
        t += separation / closing;
        if (t > 1.0f) return false;
    }
    return false;
}

bool sweep(const ::b2Vec2* points, int count, float query_radius, const ::b2Vec2& translation,
           const ShapeCore& core, const ::b2Transform& xf, bool ray, float* fraction, ::b2Vec2* point,
           ::b2Vec2* normal) {
    float radius = query_radius + core.radius;
    float t = 0.0f;
    for (int iter = 0; iter < k_cast_max_iterations; ++iter) {
        ::b2Vec2 offset = t * translation;
        Closest c = closest_cores(points, count, offset, core, xf);
        float separation = c.core_distance - radius;
        if (separation <= k_cast_tolerance) {
            if (ray && iter == 0) return false;  // rays start outside what they hit
            ::b2Vec2 n(0.0f, 0.0f);
            if (c.core_distance > 1.0e-6f) {
                n = c.on_query - c.on_shape;  // from the shape towards the query
                n.Normalize();
            }
            *fraction = t;
            *point = c.on_shape + core.radius * n;
            *normal = ray && core.radius < k_least_ray_rounding ? crossed_face_normal(core, xf, points[0], translation)
                                                                : n;
            return true;
        }
        ::b2Vec2 towards = c.on_shape - c.on_query;
        towards *= 1.0f / c.core_distance;
        float closing = ::b2Dot(translation, towards);
        if (closing <= 1.0e-9f) return false;  // moving apart from here on
        t += separation / closing;
        if (t > 1.0f) return false;
    }
    return false;
}

bool ray_meets_front(const ShapeCore& core, const ::b2Transform& xf, const ::b2Vec2& origin) {
    ::b2Vec2 p1 = ::b2Mul(xf, core.points[0]);
    ::b2Vec2 d = ::b2Mul(xf.q, core.points[1] - core.points[0]);
    return !(::b2Dot(::b2Vec2(d.y, -d.x), origin - p1) < 0.0f);  // its line counts as the front
}

}  // namespace exact_geometry
