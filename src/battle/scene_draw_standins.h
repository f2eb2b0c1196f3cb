// Painters of the battlefield draw pass whose owners are not built yet: the
// base camp and the unit
// card shown over the camp peek. Provisional: each draws nothing until its
// module lands and takes its place.
#pragma once

struct Unit;

void draw_base_camp();
void draw_camp_units();
void draw_hovered_unit_card();
