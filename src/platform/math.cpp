/*
 * Stateless float maths for matrices, view culling, 2D overlap and distance tests, curves walked
 * by distance, and easing. Points are treated as row vectors, so a product applies its left matrix
 * first and frustum_planes reads the matrix by columns. The curve functions cut a curve into the
 * same 64 chords, so a distance measured against quad_bezier_length means the same to the point
 * and tangent lookups. Functions that can fail return false and leave the caller's matrix or point
 * as it was.
 */
#include "platform/math.h"

#include <cmath>

Mat4 mat4_identity() {
    Mat4 r;
    // Only the diagonal is written; the zeros around it have to come from Mat4's own
    // initialisation.
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
    return r;
}

Mat4 mat4_multiply(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

// Builds the 16 signed cofactors, already transposed, and divides them by the determinant. For a
// diagonal of 2, 2, 2, 1 the first cofactor is 4 and the determinant 8, giving 0.5. The
// determinant is reported even on failure, and in and out may be the same matrix because out is
// written last.
bool matrix_inverse(const Mat4& in, Mat4& out, float* determinant) {
    const float* a = &in.m[0][0];
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (determinant) *determinant = det;
    if (det == 0.0f || !std::isfinite(det)) return false;
    float r = 1.0f / det;
    Mat4 result;
    for (int i = 0; i < 16; ++i) {
        float v = inv[i] * r;
        // A tiny determinant passes the test above, yet its reciprocal can overflow to infinity,
        // so each element is checked before anything reaches out.
        if (!std::isfinite(v)) return false;
        (&result.m[0][0])[i] = v;
    }
    out = result;
    return true;
}

void scalar_sin_cos(float x, float& sine, float& cosine) {
    // Counts whole turns, rounded to the nearest, and takes them off to leave y within about half
    // a turn of zero: 7 is 1.114 turns, so q is 1 and y is 0.717. The turn count must fit an int.
    float q = x * 0.15915494f;
    q = float(int(x >= 0.0f ? q + 0.5f : q - 0.5f));
    float y = x - q * 6.2831855f;
    float sign;
    if (y > 1.5707964f) {
        // Folds y into a quarter turn either side of zero, where the polynomials are accurate.
        // Mirroring about a quarter turn keeps the sine but flips the cosine, hence sign: 3
        // becomes 0.1416 with sign -1.
        y = 3.1415927f - y;
        sign = -1.0f;
    } else if (y < -1.5707964f) {
        y = -3.1415927f - y;
        sign = -1.0f;
    } else {
        sign = 1.0f;
    }
    float s = y * y;
    sine = y * (1.0f + s * (-0.16666667f + s * (0.008333331f + s * (-0.00019840874f +
                                                                        s * (2.7525562e-6f + s * (-2.3889859e-8f))))));
    cosine = sign * (1.0f + s * (-0.5f + s * (0.041666638f + s * (-0.0013888378f +
                                                                   s * (2.4760495e-5f + s * (-2.6051615e-7f))))));
}

void frustum_planes(const Mat4& v, Plane planes[6]) {
    auto column = [&](int j) { return Plane{v.m[0][j], v.m[1][j], v.m[2][j], v.m[3][j]}; };
    Plane c0 = column(0), c1 = column(1), c2 = column(2), c3 = column(3);
    auto add = [](Plane p, Plane q, float s) { return Plane{p.a + s * q.a, p.b + s * q.b, p.c + s * q.c, p.d + s * q.d}; };
    // A point is inside when -w <= x, y, z <= w, and each column yields one clip coordinate, so w
    // + x >= 0 is column 3 plus column 0. The planes come in pairs for x, y and z, with their
    // positive side inside.
    planes[0] = add(c3, c0, 1);
    planes[1] = add(c3, c0, -1);
    planes[2] = add(c3, c1, 1);
    planes[3] = add(c3, c1, -1);
    planes[4] = add(c3, c2, 1);
    planes[5] = add(c3, c2, -1);
    for (int i = 0; i < 6; ++i) {
        Plane& p = planes[i];
        float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
        // Unit normals make the plane equation give a true distance, which can be compared with a
        // radius. A zero normal is left alone to avoid dividing by zero.
        if (len > 0) {
            p.a /= len;
            p.b /= len;
            p.c /= len;
            p.d /= len;
        }
    }
}

bool circle_rect_overlap(float cx, float cy, float radius, float x, float y, float w, float h) {
    // Clamping the centre gives the rectangle's nearest point, or the centre itself when inside.
    // Touching counts: a circle at the origin with radius 5 meets a corner at (3, 4), as 25 >= 25.
    float px = std::fmin(std::fmax(cx, x), x + w);
    float py = std::fmin(std::fmax(cy, y), y + h);
    float dx = cx - px, dy = cy - py;
    return radius * radius >= dx * dx + dy * dy;
}

float point_segment_distance(Vec2 a, Vec2 b, Vec2 p) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len2 = dx * dx + dy * dy;
    if (len2 != 0.0f) {
        float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
        // Keeps the nearest point on the segment rather than its endless line: from (0, 0) to (10,
        // 0), the point (13, 4) gives t = 1.3, clamped to 1, and distance 5.
        t = std::fmin(std::fmax(t, 0.0f), 1.0f);
        float qx = a.x + t * dx - p.x, qy = a.y + t * dy - p.y;
        return std::sqrt(qx * qx + qy * qy);
    }
    return std::hypot(p.x - a.x, p.y - a.y);
}

static Vec2 bezier(Vec2 p0, Vec2 p1, Vec2 p2, float t) {
    float u = 1.0f - t;
    return {u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y};
}

static float distance(Vec2 a, Vec2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Adds up straight chords, so the result is at most the true arc length, apart from rounding.
float quad_bezier_length(Vec2 p0, Vec2 p1, Vec2 p2) {
    float total = 0;
    Vec2 prev = p0;
    for (int i = 1; i <= 64; ++i) {
        Vec2 cur = bezier(p0, p1, p2, float(i) / 64.0f);
        total += distance(prev, cur);
        prev = cur;
    }
    return total;
}

Vec2 quad_bezier_point_at(Vec2 p0, Vec2 p1, Vec2 p2, float d) {
    if (d <= 0) return p0;
    float total = 0;
    Vec2 prev = p0;
    for (int i = 1; i <= 64; ++i) {
        Vec2 cur = bezier(p0, p1, p2, float(i) / 64.0f);
        float chord = distance(prev, cur);
        if (total + chord >= d) {
            // Interpolates within the chord that reaches d; a chord of almost no length gives its
            // start instead of a division by nearly zero. With p0 and p1 at (0, 0) and p2 at (10,
            // 0), d = 5 gives about (5, 0), where t = 0.5 would give (2.5, 0).
            float u = chord > 0.001f ? (d - total) / chord : 0.0f;
            u = std::fmin(std::fmax(u, 0.0f), 1.0f);
            return {prev.x + u * (cur.x - prev.x), prev.y + u * (cur.y - prev.y)};
        }
        total += chord;
        prev = cur;
    }
    return p2;
}

static Vec2 bezier_derivative(Vec2 p0, Vec2 p1, Vec2 p2, float t) {
    return {2 * (1 - t) * (p1.x - p0.x) + 2 * t * (p2.x - p1.x), 2 * (1 - t) * (p1.y - p0.y) + 2 * t * (p2.y - p1.y)};
}

Vec2 quad_bezier_tangent_at(Vec2 p0, Vec2 p1, Vec2 p2, float d) {
    if (d <= 0) return bezier_derivative(p0, p1, p2, 0.0f);
    float total = 0;
    Vec2 prev = p0;
    for (int i = 1; i <= 64; ++i) {
        float t = float(i) / 64.0f;
        Vec2 cur = bezier(p0, p1, p2, t);
        total += distance(prev, cur);
        // Uses the end of the step that reaches d, without interpolating. The vector is not
        // normalised, and at the start it is zero when p0 equals p1.
        if (total >= d) return bezier_derivative(p0, p1, p2, t);
        prev = cur;
    }
    return bezier_derivative(p0, p1, p2, 1.0f);
}

bool clip_segment_to_box(Vec2& s, Vec2 e, Rect box) {
    float t0 = 0, t1 = 1;
    float dx = e.x - s.x, dy = e.y - s.y;
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {s.x - box.x, box.x + box.w - s.x, s.y - box.y, box.y + box.h - s.y};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side, so it misses if it starts outside it and is
        // otherwise not limited by it.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        float r = q[i] / p[i];
        // Negative p means crossing inwards, which can only raise t0; positive means outwards,
        // which can only lower t1. Entering after leaving is a miss.
        if (p[i] < 0) {
            if (r > t1) return false;
            if (r > t0) t0 = r;
        } else {
            if (r < t0) return false;
            if (r < t1) t1 = r;
        }
    }
    s = {s.x + t0 * dx, s.y + t0 * dy};
    return true;
}

float ease_out_cubic(float x) { float u = 1 - x; return 1 - u * u * u; }
// The power alone would stop at 1 - 1/1024 at x = 1, so the end is set exactly.
float ease_out_expo(float x) { return x == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * x); }
// The clamp keeps the root real when x goes slightly past 1.
float ease_in_circ(float x) { return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - x * x)); }
// Dips below zero before rising, to about -0.088 at x = 0.5; the two factors differ by 1, so it
// ends at 1.
float ease_in_back(float x) { return 2.70158f * x * x * x - 1.70158f * x * x; }
// The previous curve mirrored, so it overshoots to about 1.088 at x = 0.5 before settling at 1.
float ease_out_back(float x) {
    float u = x - 1;
    return 1 + 2.70158f * u * u * u + 1.70158f * u * u;
}
