// The card panels of the battle HUD: the card draw panel with its price, its
// "draw" or "reroll" button and the draw-odds tooltip; the sacrifice altar's
// three slots and its button; the card of the camp unit under the mouse; and
// the card offer overlay, which deals the offered cards in, lets one be
// picked, folds itself away on demand and offers rerolls.
#pragma once
#include <cstdint>
#include <string>

#include "platform/math.h"
#include "render/draw_types.h"

// The draw button centred at `position`: `next_reroll` 0 or less draws, 1 or
// more is the number of the next reroll. Consumes the press and release it
// acts on.
bool draw_card_draw_panel(int32_t event, Vec3 position, bool enabled, int32_t next_reroll);
// The draw button's size, and where the cards view centres it, at the right
// end of the bottom bar.
inline constexpr Vec2 card_draw_panel_size{107, 78};
inline constexpr Vec3 cards_view_draw_panel_centre{415, -220, 12};
// The chances of each rarity and the unlocked rarities, above `position`.
void draw_card_odds_tooltip(Vec3 position, int32_t min_rarity);
// " common, rare, ..." for rarities 0 to count, each in its colour.
std::string rarity_list_text(int32_t count);
// "<rarity> <card-chance>: 12.5%" in the rarity's colour.
std::string card_chance_text(int32_t rarity, double chance);
// The altar with its lower-left corner at `position` (depth 12).
bool draw_sacrifice_panel(int32_t event, Vec2 position);
// The sacrifice button's callback: `user` points to the three slot card ids.
// The cards leave the warband and a free offer at least as rare as the least
// rare of them opens.
void sacrifice_cards(void* user);
// The card of the hovered camp unit, sliding in from the right.
bool draw_hovered_unit_card(int32_t event);
// Where that card stands (lower-left corner) and its size, at hover time H.
struct CardRect {
    Vec2 corner, size;
};
CardRect hovered_unit_card_rect(float H);
// The card offer overlay (overlay 4).
bool draw_card_peek_panel(int32_t event);

// Where offered card i of n stands (lower-left corner) and how opaque it is,
// with T seconds of the deal-in left and the fold at P (0 shown, 0.2 hidden).
Vec3 offer_card_position(int32_t i, int32_t n, float T, float P, float* alpha);
// The smoothstep slide of a panel owned by the hover timer H (0 to 0.15 s):
// `shown` when H is 0.15, `shown` + 200 when H is 0.
float hover_slide_x(float H, float shown);
