// Painters of the battlefield draw pass whose owners are not built yet: the
// four bosses' own drawings and the unit
// card shown over the camp peek. Provisional: each draws nothing until its
// module lands and takes its place.
#pragma once

struct Unit;

// The behaviour draws the pass runs after each battle unit.
void draw_grub_boss(const Unit& unit);
void draw_skeleton_king(const Unit& unit);
void draw_golem_boss(const Unit& unit);
void draw_snake_boss();
void draw_hovered_unit_card();
