#version 330 core
// The sprite batch's pixel stage: texture 0 tinted by the vertex colour, or a
// median-of-three distance field for text, or a shadow's dark print. Writes
// the scene colour and a mask of covered pixels.
in vec4 v_colour;
in vec2 v_uv;
flat in uint v_flags;

uniform sampler2D texture0;
uniform sampler2D texture1;
uniform sampler2D texture2;
uniform sampler2DShadow shadow_map;

layout(location = 0) out vec4 out_colour;
layout(location = 1) out vec4 out_mask;

const uint flag_text = 0x1800u;
// Two-coloured sprites: the first pass tints the shape, the second its
// near-white parts (the hot core of an orb), whatever the sprite's own hue.
const uint flag_first_colour = 0x40000u;
const uint flag_second_colour = 0x80000u;
const uint flag_shadow = 0x2000u;

float median3(vec3 v) { return max(min(v.r, v.g), min(max(v.r, v.g), v.b)); }

void main() {
    vec4 texel = texture(texture0, v_uv);
    vec4 colour;
    if ((v_flags & flag_text) == flag_text) {
        float distance = median3(texel.rgb) - 0.5;
        float width = max(fwidth(distance), 1e-4);
        float coverage = clamp(distance / width + 0.5, 0.0, 1.0);
        colour = vec4(v_colour.rgb, v_colour.a * coverage);
    } else if ((v_flags & flag_first_colour) != 0u) {
        colour = vec4(v_colour.rgb, v_colour.a * texel.a);
    } else if ((v_flags & flag_second_colour) != 0u) {
        float whiteness = min(texel.r, min(texel.g, texel.b));
        colour = vec4(v_colour.rgb, v_colour.a * texel.a * smoothstep(0.5, 0.85, whiteness));
    } else if ((v_flags & flag_shadow) != 0u) {
        // Shadows keep only the shape: a translucent dark print of it.
        colour = vec4(0.0, 0.0, 0.0, 0.35 * texel.a * v_colour.a);
    } else {
        colour = texel * v_colour;
    }
    // Depth is written with the colour, so a see-through pixel must not hide
    // what is drawn behind it later.
    if (colour.a < 0.02) discard;
    out_colour = colour;
    out_mask = vec4(colour.a, 0.0, 0.0, colour.a);
}
