/*
 * Builds the view and projection matrices for a frame and computes the camera shake offset.
 * build_camera_matrices combines a look-at view with two orthographic projections and writes them,
 * transposed and partly inverted, into the frame constants. The shake is separate:
 * start_camera_shake resets a record and draws its phases, update_camera_shake advances it, and
 * the caller adds the returned offset to the camera position.
 */
#include "render/camera.h"

#include <cmath>

#include "platform/app.h"
#include "platform/random.h"

namespace {

Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A zero-length vector stays zero rather than becoming NaN.
Vec3 normalise(Vec3 v) {
    float length = std::sqrt(dot(v, v));
    if (length == 0.0f) return {};
    return {v.x / length, v.y / length, v.z / length};
}

Mat4 transpose(const Mat4& a) {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = a.m[j][i];
    return r;
}

// A singular matrix (eye on its focus, a flat scene) has no inverse; the
// shaders then get zeros rather than infinities.
Mat4 inverse_or_zero(const Mat4& a) {
    Mat4 r;
    matrix_inverse(a, r);
    return r;
}

}  // namespace

Mat4 look_at_matrix(Vec3 eye, Vec3 focus, Vec3 up) {
    Vec3 d = normalise(sub(focus, eye));
    // Up cross forward gives right in the left-handed convention: up (0,1,0) and forward (0,0,1)
    // give (1,0,0). If up is parallel to the view direction, r and u become zero and the matrix is
    // singular.
    Vec3 r = normalise(cross(up, d));
    Vec3 u = cross(d, r);
    Mat4 m;
    m.m[0][0] = r.x, m.m[0][1] = u.x, m.m[0][2] = d.x;
    m.m[1][0] = r.y, m.m[1][1] = u.y, m.m[1][2] = d.y;
    m.m[2][0] = r.z, m.m[2][1] = u.z, m.m[2][2] = d.z;
    // The negated dot products move the eye to the origin. The first three entries of column 3 are
    // not written and rely on Mat4 starting at zero.
    m.m[3][0] = -dot(r, eye), m.m[3][1] = -dot(u, eye), m.m[3][2] = -dot(d, eye), m.m[3][3] = 1.0f;
    return m;
}

Mat4 orthographic_matrix(float l, float r, float b, float t, float n, float f) {
    // Opposite bounds must differ, or these divide by zero. For n = 300 and f = 1, k is -1/299, so
    // z 300 gives 0 and z 1 gives 1.
    float w = 1.0f / (r - l), h = 1.0f / (t - b), k = 1.0f / (f - n);
    Mat4 m;
    m.m[0][0] = 2.0f * w;
    m.m[1][1] = 2.0f * h;
    m.m[2][2] = k;
    m.m[3][0] = -(l + r) * w;
    m.m[3][1] = -(t + b) * h;
    m.m[3][2] = -n * k;
    m.m[3][3] = 1.0f;
    return m;
}

void build_camera_matrices(FrameConstantBytes out, Vec3 eye, Vec3 focus, Vec3 up, float scene_width,
                           float scene_height, float visible_width, float visible_height, float z1, float z2) {
    Mat4 view = look_at_matrix(eye, focus, up);
    Mat4 projection =
        orthographic_matrix(-scene_width / 2, scene_width / 2, -scene_height / 2, scene_height / 2, z2, z1);

    double aspect = double(visible_width / visible_height);
    double area_aspect = (2.0 * virtual_half_width) / (2.0 * virtual_half_height);
    double x, y;
    // The virtual area is extended along one axis until it has the window's aspect, never cut. A
    // 1600 x 900 area would become 1800 x 900 in a 2:1 window and 1600 x 1200 in a 4:3 one.
    if (aspect > area_aspect) {
        x = 2.0 * virtual_half_height * aspect;
        y = 2.0 * virtual_half_height;
    } else {
        x = 2.0 * virtual_half_width;
        y = 2.0 * virtual_half_width / aspect;
    }
    float sx = float(x), sy = float(y);
    Mat4 screen = orthographic_matrix(-sx / 2, sx / 2, -sy / 2, sy / 2, z2, z1);

    Mat4 tv = transpose(view), tp = transpose(projection);
    Mat4 view_projection = mat4_multiply(tv, tp);
    namespace at = frame_constant_offset;
    write_frame_constant(out, at::view_projection, view_projection);
    // The inverse of a transpose is the transpose of the inverse, so these come out in the same
    // layout as tv and tp.
    write_frame_constant(out, at::inverse_view, inverse_or_zero(tv));
    write_frame_constant(out, at::inverse_projection, inverse_or_zero(tp));
    write_frame_constant(out, at::inverse_view_projection, inverse_or_zero(view_projection));
    write_frame_constant(out, at::projection, tp);
    write_frame_constant(out, at::view, tv);
    write_frame_constant(out, at::identity, mat4_identity());
    write_frame_constant(out, at::screen_projection, transpose(screen));
}

uint32_t shake_random_state = 0;

void start_camera_shake(CameraShake& shake, double duration, double amplitude, double frequency) {
    constexpr double two_pi = 6.283185307179586;
    shake = CameraShake{};
    shake.active = true;
    shake.duration = duration;
    shake.amplitude = amplitude;
    shake.frequency = frequency;
    shake.phase_x = two_pi * rng_next_unit(shake_random_state);
    shake.phase_y = two_pi * rng_next_unit(shake_random_state);
}

Vec2 update_camera_shake(CameraShake& s, double dt) {
    if (!s.active) return {};
    s.elapsed += dt;
    // Checked before the division below, so a duration of 0 ends the shake at once instead of
    // dividing by zero.
    if (s.elapsed >= s.duration) {
        s.active = false;
        return {};
    }
    const double pi = 3.141592653589793;
    // Half a sine wave: 0 at the start, 1 halfway, 0 at the end, so the camera neither jumps in
    // nor out. With amplitude 8 and duration 0.5, the offset on each axis is at most 8 at 0.25 s
    // and about 5.7 at 0.125 s.
    double envelope = std::sin(pi * s.elapsed / s.duration);
    double w = 2.0 * pi * s.frequency * s.elapsed;
    return {float(std::sin(w + s.phase_x) * s.amplitude * envelope),
            float(std::cos(w + s.phase_y) * s.amplitude * envelope)};
}
