// The battlefield draw pass that the renderer calls between its clears and
// its merge pass.
#pragma once

// Provisional: the battlefield, its units and the interface are not drawn yet;
// the frame shows the cleared scene.
void draw_game_scene();
