// Provisional: the card painter the hand and the mission screens draw with
// until the real card face is built. It draws a framed plate the size of a
// card and carries out the click actions of the picker and the preview.
#pragma once
#include <cstdint>

#include "platform/math.h"
#include "progression/cards.h"

inline constexpr int32_t standin_context_card_view = 0;
inline constexpr int32_t standin_context_mission_picker = 2;
inline constexpr int32_t standin_context_card_preview = 3;

// The logical size of "card-unit-common" (a card at scale 1).
Vec2 card_frame_size();

bool draw_card_face_standin(int32_t event, const Card& card, int32_t offer_index, int64_t pick_index,
                            const float* position, float scale, float alpha, int32_t context, bool show_statistics);
