// The battlefield draw pass that the renderer calls between its clears and
// its merge pass; the interface's paint pass runs last in it.
#pragma once

// Provisional: the battlefield and its units are not drawn yet; the frame
// shows the cleared scene under the interface.
void draw_game_scene();
