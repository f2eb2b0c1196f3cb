// The title screen's ambient units: the first terrain scrolls sideways while
// units walk across it on straight paths, each keeping 60 px from the ones
// already walking. Real units without bodies, in a map of their own, moved by
// path movers; advanced only on the title screen.
#pragma once
#include <cstdint>

#include "battle/units/path_movers.h"
#include "state/game_state.h"

extern UnitMap title_units;
extern PathMoverSet title_unit_paths;  // raw mode: the paths as given
// The title camera's x in world pixels.
extern float title_scroll_x;
extern double title_spawn_timer;            // s until the next unit
extern uint32_t title_units_random_state;  // this screen's own generator, 42 at start

// Sends one more unit across the band of the screen.
void spawn_title_screen_unit();
// Scrolls, spawns at most one unit when the timer runs out, walks the units
// and drops those that arrived.
void update_title_screen_units(double dt);
// The start-up fill before the first frame: 50 updates of 0.5 s.
void warm_up_title_screen_units();
// Every walker in id order, behind the title menu.
void draw_title_units();
