// Stateless 32-bit float geometry shared by the camera, hit tests, battle and UI.
#pragma once

struct Vec2 {
    float x = 0, y = 0;
};

// Row-major 4 x 4 matrix: m[row][column].
struct Mat4 {
    float m[4][4] = {};
};

struct Plane {
    float a = 0, b = 0, c = 0, d = 0;
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};
// The rectangle of `size` whose centre is `centre`.
inline Rect rect_centred_at(Vec2 centre, Vec2 size) {
    return {centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y};
}

Mat4 mat4_identity();
Mat4 mat4_multiply(const Mat4& a, const Mat4& b);

// Inverse by cofactors. Returns false (and leaves `out` untouched) when the
// matrix is singular or the result would not be finite, rather than handing
// back NaNs. `determinant`, when given, always receives the determinant.
bool matrix_inverse(const Mat4& in, Mat4& out, float* determinant = nullptr);

// The single-precision minimax sine/cosine used for all game rotations.
void scalar_sin_cos(float angle, float& sine, float& cosine);

// Left, right, bottom, top, near, far; normalised by the length of (a, b, c).
void frustum_planes(const Mat4& view_projection, Plane planes[6]);

bool circle_rect_overlap(float cx, float cy, float radius, float x, float y, float w, float h);
float point_segment_distance(Vec2 a, Vec2 b, Vec2 p);

float quad_bezier_length(Vec2 p0, Vec2 p1, Vec2 p2);
Vec2 quad_bezier_point_at(Vec2 p0, Vec2 p1, Vec2 p2, float distance);
Vec2 quad_bezier_tangent_at(Vec2 p0, Vec2 p1, Vec2 p2, float distance);

// Liang-Barsky: moves `start` to where the segment enters the box.
bool clip_segment_to_box(Vec2& start, Vec2 end, Rect box);

float ease_out_cubic(float x);
float ease_out_expo(float x);
float ease_in_circ(float x);
float ease_in_back(float x);
float ease_out_back(float x);
