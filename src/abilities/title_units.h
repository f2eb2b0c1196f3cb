// The title screen's ambient units. Provisional: no units walk yet; the
// update only scrolls the title view along.
#pragma once

// The title camera's x in world pixels.
extern double title_scroll_x;

// Provisional: scrolls the view by 30 px per second; spawns nothing.
void update_title_screen_units(double dt);
