#version 330 core
// Post pass: the scene colour as it is (not drawn with in this game).
in vec2 v_uv;
uniform sampler2D scene_colour;
uniform sampler2D scene_mask;
uniform sampler2D scene_depth;
layout(std140) uniform FrameValues {
    vec4 unused_block[4];
    vec4 zeroed;
    float unused0, unused1, unused2;
    float battle_time;
    uint window_width;
    uint window_height;
    int visible_width;
    int visible_height;
    uint trial_effect_flag;
    float trial_screen_effect;
};
out vec4 out_colour;

void main() {
    float keep = texture(scene_mask, v_uv).r + texture(scene_depth, v_uv).r * 0.0;
    out_colour = texture(scene_colour, v_uv) * max(keep, 1.0);
}
