#include "battle/game_scene.h"

// Provisional: nothing to draw until the battlefield and interface passes exist.
void draw_game_scene() {}
