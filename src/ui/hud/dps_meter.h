// The damage-per-second meter of the battle HUD: a column of bars at the
// left edge, one per source that dealt damage in the statistics window (each
// unit kind and totem kind of both sides, and the player's fireball). The HUD
// fills a fixed array of rows on every paint; nothing here allocates.
#pragma once
#include <cstdint>

#include "content/content_definition.h"
#include "content/totem_definitions.h"
#include "state/battle_records.h"

inline constexpr int32_t dps_meter_capacity = 129;
inline constexpr int32_t dps_no_totem = totem_kind_count;

struct DpsMeterRow {
    int32_t unit_kind = unit_kind_none;     // a UnitKind on unit-kind rows
    int32_t totem_kind = dps_no_totem;      // a TotemKind on totem rows
    int32_t source_index = 1;               // 0 on the fireball's row
    int32_t side = statistics_player_side;  // a statistics side
    bool is_totem = false;
    bool is_fireball = false;
    double dps = 0;
};

// Append the rows of `side` with damage in game_state's statistics window
// behind the first `count` rows, raising `count`, never beyond `capacity`:
// unit kinds 1 .. 27, then (the second) totem kinds 0 .. 35, each damage
// divided by the window.
void collect_unit_dps_rows(int32_t side, DpsMeterRow* rows, int32_t capacity, int32_t& count);
void collect_totem_dps_rows(int32_t side, DpsMeterRow* rows, int32_t capacity, int32_t& count);
// The meter's order: larger dps, then the player's side, fireball rows, then
// unit-kind before totem rows, then by kind.
bool dps_row_before(const DpsMeterRow& a, const DpsMeterRow& b);
// The number the maximum label shows: the scale rounded half away from zero.
double dps_meter_label_value(double scale);
// The fill of a row's bar as a fraction of the bar, 0 when the scale is not
// above 0; the bar is drawn only when 70 units of it come to more than 0.5.
double dps_meter_fill(double dps, double scale);
// Draws the title, the maximum label and one bar per row, the rows already
// sorted; `scale` is the largest dps, `x` the meter's left edge.
void draw_dps_meter(const DpsMeterRow* rows, int32_t count, double scale, float x);
// Fills `rows` for the HUD from game_state's statistics (both sides' units,
// both sides' totems, then the fireball), sorts them and returns the count;
// `scale` receives the largest dps.
int32_t build_dps_meter_rows(DpsMeterRow (&rows)[dps_meter_capacity], double& scale);
// The HUD's meter: the rows built above, drawn at the left edge when any.
void draw_hud_dps_meter();
