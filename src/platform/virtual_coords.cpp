/*
 * Fits the virtual area whole into the window: a window wider than the area keeps the full height
 * and shows extra width, a narrower one keeps the full width and shows extra height.
 */
#include "platform/virtual_coords.h"

double window_to_virtual_x(int x) {
    double W = 2 * virtual_half_width, H = 2 * virtual_half_height, a = window_aspect;
    double f = double(x) / double(window_width) - 0.5;
    return a > W / H ? f * (H * a) : f * W;
}

double window_to_virtual_y(int y) {
    double W = 2 * virtual_half_width, H = 2 * virtual_half_height, a = window_aspect;
    // Window y grows downward, so it is flipped first; row 0 maps to the top edge.
    double up = double(window_height) - double(y);
    if (a > W / H) return (up / double(window_height) - 0.5) * H;
    return (up / (double(window_width) / a) - 0.5) * (W / a);
}

VirtualRect visible_virtual_rect() {
    double W = 2 * virtual_half_width, H = 2 * virtual_half_height, a = window_aspect;
    double vw, vh;
    if (a > W / H) {
        vw = H * a;
        vh = H;
    } else {
        vw = W;
        vh = W / a;
    }
    return {float(-vw / 2), float(-vh / 2), float(vw), float(vh)};
}
