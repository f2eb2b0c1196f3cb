// One step of the game, called by the frame driver in sub-steps of at most
// 0.1 s. Provisional: the battle tick, effects and transitions are not built
// yet; the step keeps the virtual area, the store callbacks, the debug shapes,
// the music and the audio going.
#pragma once
#include "platform/app.h"

// The visible rectangle as this update saw it (read by the fireball lock).
extern VirtualRect game_visible_rect;

void update_game_frame(double dt);
