// Two drawings of the battle HUD that never take an event: the face of a
// just-played card flying to the building that will send its unit, and the
// tooltip of the battle unit under the cursor in the vendor views.
#pragma once
#include <cstdint>

#include "platform/math.h"
#include "render/rich_text.h"
#include "state/game_state.h"

// Every warband card whose flight clock is above 0, in ascending card id.
// Always returns false.
bool draw_played_card_flights(int32_t event);
// Where a card in flight is, how big and how opaque, with `clock` seconds of
// its half-second flight left (z of the result is the depth).
Vec3 played_card_flight_point(const Card& card, float clock, float* scale, float* alpha);
// Views 1 to 5 only: the hovered battle unit's name and numbers.
void draw_hovered_unit_tooltip();
// Replaces the block's paragraphs with the unit's tooltip lines.
void build_unit_tooltip(const Unit& unit, RichTextBlock& block);
