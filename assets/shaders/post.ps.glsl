#version 330 core
// Post pass: the scene colour as it is (not drawn with in this game).
in vec2 v_uv;
uniform sampler2D scene_colour;
uniform sampler2D scene_mask;
uniform sampler2D scene_depth;
#include "frame_values.glsl"
out vec4 out_colour;

void main() {
    float keep = texture(scene_mask, v_uv).r + texture(scene_depth, v_uv).r * 0.0;
    out_colour = texture(scene_colour, v_uv) * max(keep, 1.0);
}
