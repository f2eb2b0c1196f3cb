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
// Chieftain face layers: the colour turns the hue by r - 0.5 and scales the
// saturation by 2g and the lightness by 2b, so (0.5, 0.5, 0.5) leaves the art.
const uint flag_face_layer = 0x10000000u;

vec3 rgb_to_hsl(vec3 c) {
    float hi = max(c.r, max(c.g, c.b)), lo = min(c.r, min(c.g, c.b));
    float l = (hi + lo) * 0.5, d = hi - lo;
    if (d < 1e-5) return vec3(0.0, 0.0, l);
    float s = d / (1.0 - abs(2.0 * l - 1.0));
    float h = hi == c.r ? mod((c.g - c.b) / d, 6.0) : hi == c.g ? (c.b - c.r) / d + 2.0 : (c.r - c.g) / d + 4.0;
    return vec3(h / 6.0, s, l);
}

vec3 hsl_to_rgb(vec3 hsl) {
    vec3 k = mod(vec3(0.0, 8.0, 4.0) + hsl.x * 12.0, 12.0);
    float a = hsl.y * min(hsl.z, 1.0 - hsl.z);
    return hsl.z - a * max(min(min(k - 3.0, 9.0 - k), 1.0), -1.0);
}

float median3(vec3 v) { return max(min(v.r, v.g), min(max(v.r, v.g), v.b)); }

// The font images store the signed distance to the outline as 128 plus 32
// steps of 1/255 per texel (inside positive); 0.5 is read as the edge, which
// is 1/64 texel outside it.
const float field_edge = 0.5;
const float field_per_texel = 32.0 / 255.0;

// Ink coverage of this pixel by a glyph. The width of a pixel in field units
// comes from the quad's own texel footprint: the field's derivative is no
// measure of it, because across a stroke thinner than a 2 x 2 pixel block
// both sides read alike and the stroke would vanish. Four samples, each the
// exact coverage of its quarter of the pixel by a straight edge, keep
// corners, dots and strokes narrower than a pixel in proportion.
float text_coverage(vec2 uv) {
    vec2 texels = vec2(textureSize(texture0, 0));
    vec2 dx = dFdx(uv), dy = dFdy(uv);
    float texels_per_pixel = 0.5 * (length(dx * texels) + length(dy * texels));
    float half_width = max(0.25 * texels_per_pixel * field_per_texel, 1e-6);
    float coverage = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec2 offset = vec2(i % 2 == 0 ? -0.25 : 0.25, i < 2 ? -0.25 : 0.25);
        float field = median3(textureLod(texture0, uv + offset.x * dx + offset.y * dy, 0.0).rgb);
        coverage += clamp((field - field_edge) / (2.0 * half_width) + 0.5, 0.0, 1.0);
    }
    return 0.25 * coverage;
}

void main() {
    vec4 texel = texture(texture0, v_uv);
    vec4 colour;
    if ((v_flags & flag_text) == flag_text) {
        colour = vec4(v_colour.rgb, v_colour.a * text_coverage(v_uv));
    } else if ((v_flags & flag_face_layer) != 0u) {
        vec3 hsl = rgb_to_hsl(texel.rgb);
        hsl.x = fract(hsl.x + v_colour.r - 0.5);
        hsl.y = clamp(hsl.y * 2.0 * v_colour.g, 0.0, 1.0);
        hsl.z = clamp(hsl.z * 2.0 * v_colour.b, 0.0, 1.0);
        colour = vec4(hsl_to_rgb(hsl), texel.a * v_colour.a);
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
