#version 330 core
// Shadow pass: sprite vertices in the scene's view-projection, depth only
// (not drawn with in this game).
layout(location = 0) in vec3 in_position;
layout(location = 1) in vec4 in_colour;
layout(location = 2) in vec2 in_uv;
layout(location = 3) in vec3 in_normal;
layout(location = 4) in uint in_flags;
layout(std140) uniform FrameMatrices {
    mat4 view_projection;
    mat4 inverse_view;
    mat4 inverse_projection;
    mat4 inverse_view_projection;
    mat4 projection;
    mat4 view;
    mat4 identity_matrix;
    mat4 screen_projection;
};

void main() {
    vec4 clip = (vec4(in_position, 1.0) * view) * projection;
    clip.z = 2.0 * clip.z - clip.w;
    gl_Position = clip;
}
