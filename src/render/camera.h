// The orthographic camera that looks along +z at the 2D scene, and the camera
// shake. Matrices use row vectors (a point p maps to p x M, translation in row
// 3) and the left-handed convention with z pointing into the screen.
#pragma once
#include <cstdint>

#include "platform/math.h"
#include "render/draw_types.h"
#include "render/frame_constants.h"

struct CameraShake {
    bool active = false;
    double elapsed = 0;    // seconds since the start
    double duration = 0;   // seconds
    double amplitude = 0;  // peak offset in drawing units
    double frequency = 0;  // oscillations per second
    double phase_x = 0;    // radians
    double phase_y = 0;
};

// The phases of a new camera shake come from here: never seeded, 0 at start,
// stepped like game_rng_state and read by nothing else.
extern uint32_t shake_random_state;

Mat4 look_at_matrix(Vec3 eye, Vec3 focus, Vec3 up);
Mat4 orthographic_matrix(float left, float right, float bottom, float top, float near_z, float far_z);

// Fills the eight matrices (bytes 0 to 511) of the frame constants. The scene
// projection spans the scene size (the visible size times the zoom); the
// screen projection always spans the whole unzoomed visible area. With
// z1 = 1 and z2 = 300, view z 300 maps to depth 0 and z 1 to depth 1, so the
// depth buffer is cleared to 0 and tested greater-or-equal.
void build_camera_matrices(FrameConstantBytes frame_constants, Vec3 eye, Vec3 focus, Vec3 up, float scene_width,
                           float scene_height, float visible_width, float visible_height, float z1, float z2);

// Starts `shake` anew; its two phases are the next two values of
// shake_random_state, so every shake takes exactly two steps of it.
void start_camera_shake(CameraShake& shake, double duration, double amplitude, double frequency);

// Advances a running shake by dt seconds and returns the offset to add to the
// camera position; (0, 0) once it has run its course (it then switches off).
Vec2 update_camera_shake(CameraShake& shake, double dt);
