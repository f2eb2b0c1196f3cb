// The matrix block of the frame constants, as the renderer lays it out
// (render/frame_constants.h); every program that reads it includes this.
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
