// Played cards flying from the offer to the camp, and the tooltip of the
// battle unit under the cursor.
#pragma once
#include <cstdint>

#include "battle/unit.h"
#include "render/rich_text.h"

bool draw_played_card_flights(int32_t event);
void draw_hovered_unit_tooltip();
void build_unit_tooltip(const Unit& unit, RichTextBlock& block);
