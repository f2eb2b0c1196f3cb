#version 330 core
// Shadow pass: sprite vertices in the scene's view-projection, depth only
// (not drawn with in this game).
#include "sprite_vertex_inputs.glsl"
#include "frame_matrices.glsl"

void main() {
    vec4 clip = (vec4(in_position, 1.0) * view) * projection;
    clip.z = 2.0 * clip.z - clip.w;
    gl_Position = clip;
}
