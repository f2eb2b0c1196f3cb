// The panels of the cards view: the card draw panel, the sacrifice panel,
// the hovered camp unit's card and the card offer's peek panel.
#pragma once
#include <cstdint>

#include "platform/math.h"
#include "render/draw_types.h"

bool draw_card_draw_panel(int32_t event, Vec3 position, bool enabled, int32_t mode);
bool draw_sacrifice_panel(int32_t event, Vec2 position);
bool draw_hovered_unit_card(int32_t event);
bool draw_card_peek_panel(int32_t event);
