// One step of the game, called by the frame driver in sub-steps of at most
// 0.1 s. Provisional: the battle tick, effects and transitions are not built
// yet; the step keeps the virtual area, the store callbacks, the debug shapes,
// the music and the audio going.
#pragma once
#include "platform/app.h"

// Seconds of battle time: advanced before every battle tick, standing still
// while paused. The battlefield's animation clock.
extern double battle_seconds;

void update_game_frame(double dt);
