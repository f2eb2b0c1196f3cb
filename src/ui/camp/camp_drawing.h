// The base camp's picture in the cards view: background layers, the training
// buildings with their bars, the camp units (scaled and layered along the
// path out of their building), the held unit's target flag and line, the
// temple with its ring and sacrifice pips, the free power, rocks where the
// zoom leaves the strip column empty, the tooltips and the red power-cap
// warning. Camp pixels; drawing only reads the game state.
#pragma once
#include <cstdint>
#include <string>

#include "platform/math.h"

void draw_base_camp();
// Also drawn after the interface while the card offer is peeked through.
void draw_camp_units();
void draw_target_flags();
void draw_buildings();
void draw_training_bars();
void draw_temple();
void draw_available_power();
// Rows of 10 px and columns of 30 px of "rocks" sprites over the rectangle; a
// negative height fills downward from y.
void draw_rocks(Rect area, float depth, uint32_t seed);
void draw_building_tooltips();
// The title and body of a building's tooltip (a CampBuilding).
struct CampTooltip {
    std::string title, body;
};
CampTooltip building_tooltip(int32_t building);
void draw_power_cap_warning();

// The scale of a unit walking its path at `progress`: 1.0 out of the door,
// smallest at 0.7, 0.625 at the end (the size of a unit standing in the camp).
float camp_path_scale(float progress);
