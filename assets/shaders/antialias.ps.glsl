#version 330 core
// Antialias pass: a light cross blur weighted by the mask (not drawn with in
// this game).
in vec2 v_uv;
uniform sampler2D scene_colour;
uniform sampler2D scene_mask;
#include "frame_values.glsl"
out vec4 out_colour;

void main() {
    vec2 texel = 1.0 / vec2(float(window_width), float(window_height));
    vec4 sum = texture(scene_colour, v_uv) * 4.0;
    sum += texture(scene_colour, v_uv + vec2(texel.x, 0.0));
    sum += texture(scene_colour, v_uv - vec2(texel.x, 0.0));
    sum += texture(scene_colour, v_uv + vec2(0.0, texel.y));
    sum += texture(scene_colour, v_uv - vec2(0.0, texel.y));
    float edge = texture(scene_mask, v_uv).r;
    out_colour = mix(texture(scene_colour, v_uv), sum / 8.0, edge);
}
