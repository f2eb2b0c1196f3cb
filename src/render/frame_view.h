// What the renderer needs to know of the game for one frame's constants:
// where the camera stands, the zoom of the scene and the trial's screen
// effect. The game fills it before each rendered frame; the renderer reads
// nothing else of the game.
#pragma once

struct FrameView {
    float eye[3] = {0, 0, -10};  // the camera in world pixels and its depth
    float zoom = 1;              // the scene's zoom; the interface never zooms
    bool trial_effect = false;   // the screen effect of the trial that shows one
    float battle_time = 0;       // seconds, the effect's clock
    float trial_flash = 0;       // the effect's intensity
};

extern FrameView frame_view;
