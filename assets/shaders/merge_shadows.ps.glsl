#version 330 core
// Merge pass into the window: the scene colour over black. In the trial with
// the screen effect its strength darkens the edges of the view.
in vec2 v_uv;
uniform sampler2D scene_colour;
uniform sampler2D scene_mask;
#include "frame_values.glsl"
out vec4 out_colour;

void main() {
    vec3 colour = texture(scene_colour, v_uv).rgb;
    if (trial_effect_flag == 1u) {
        float edge = length(v_uv - 0.5) * 1.4142;
        float pulse = 0.5 + 0.5 * sin(battle_time * 2.0);
        colour *= 1.0 - clamp(trial_screen_effect, 0.0, 1.0) * edge * edge * (0.6 + 0.4 * pulse);
    }
    out_colour = vec4(colour, 1.0);
}
