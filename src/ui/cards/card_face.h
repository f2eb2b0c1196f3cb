// The one painter and hit test of a card.
#pragma once
#include <cstdint>

#include "progression/cards.h"

// Where a card face is shown.
inline constexpr int32_t context_card_view = 0;
inline constexpr int32_t context_card_offer = 1;
inline constexpr int32_t context_mission_picker = 2;
inline constexpr int32_t context_card_preview = 3;

bool draw_card_face(int32_t event, const Card& card, int32_t offer_index, int64_t pick_index, const float* position,
                    float scale, float alpha, int32_t context, bool show_statistics);
