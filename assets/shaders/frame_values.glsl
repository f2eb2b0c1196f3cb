// The frame-value block of the frame constants, as the renderer lays it out
// (render/frame_constants.h); every program that reads it includes this.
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
