#version 330 core
// The sprite batch's vertex stage. Matrices arrive transposed, row after row,
// so each reads back as the row-vector matrix and points multiply from the
// left. Interface-flagged vertices use the screen projection, which ignores
// the camera; the depth is moved from the 0..1 range to GL's -1..1.
#include "sprite_vertex_inputs.glsl"

#include "frame_matrices.glsl"

uniform uint root_flags;  // the command's low flag bits; shading reads the vertex's own

out vec4 v_colour;
out vec2 v_uv;
flat out uint v_flags;

const uint flag_interface = 0x4000u;

void main() {
    // Per-vertex flags: the command's flags (root_flags) are those of its
    // first quad only, since low flag bits never split a command.
    uint flags = in_flags;
    vec4 p = vec4(in_position, 1.0);
    vec4 clip = (flags & flag_interface) != 0u ? p * screen_projection : (p * view) * projection;
    clip.z = 2.0 * clip.z - clip.w;
    gl_Position = clip;
    v_colour = in_colour;
    v_uv = in_uv;
    v_flags = flags;
}
