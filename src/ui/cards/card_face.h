// The one painter and hit test of a card: frame by kind and rarity, art or
// the chieftain's face, name, power cost, description or statistic lines,
// rolled attributes with their tooltips, the battle record, keyword boxes and
// in missions the hero's health bar. Every screen that shows a card calls it
// once per UI event; in the offer, the mission picker and the preview it also
// carries out the click of its context.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/math.h"
#include "render/rich_text.h"
#include "state/game_state.h"

// Where a card is shown, which decides when it answers the mouse.
enum CardFaceContext : int32_t {
    context_card_view = 0,       // no overlay, or the offer folded away
    context_card_offer = 1,      // the card offer on top
    context_mission_picker = 2,  // no overlay
    context_card_preview = 3,    // the card preview on top
};

// offer_index of a card that is not an offered card.
inline constexpr int32_t no_offer_index = 2147483647;
// pick_index of a card that is not in the mission picker's pool.
inline constexpr int64_t no_pick_index = -1;

// Draws `card` with the lower-left corner of its frame at position[0..2]
// (z smaller in front), every offset scaled by `scale`. offer_index is an
// index into offered_cards or no_offer_index; pick_index one into the mission
// pool or no_pick_index. Returns true when the event was consumed. The only card field
// it writes is the description page of a chieftain card (presentation only).
bool draw_card_face(int32_t event, const Card& card, int32_t offer_index, int64_t pick_index, const float* position,
                    float scale, float alpha, int32_t context, bool show_statistics);

// The power cost's medallion in the top-left corner of a card with its
// lower-left corner at `corner`, shown at `scale`: the area whose hover
// explains the number.
Rect card_power_cost_area(Vec2 corner, float scale);
// Where the power cost's number `number` is drawn on the same card: its
// middle and its shadow's (drawn centred and lowered, the digits stand about
// their middle there), its size, the same at every scale, and the rectangle
// the number and its shadow are drawn in: across, the width they are centred
// by, or their glyph boxes where those reach further; up and down, the glyph
// boxes. Measured with the loaded fonts.
struct PowerCostNumber {
    Vec2 middle, shadow_middle;
    float size = 0;
    Rect drawn;
};
PowerCostNumber card_power_cost_number(Vec2 corner, float scale, std::string_view number);

// One paragraph per attribute the unit definition shows on its card (those
// not hidden from stat lists): the definition's base value before, the
// unit's value after.
void add_card_stat_lines(uint32_t definition, const Unit& unit, float alpha, float size, RichTextBlock& block);

// The unit whose numbers the card shows: the battle unit fielded from the
// card when there is one, else a fresh unit of the card (made from the
// presentation generator, so showing a card never changes the battle).
Unit card_face_unit(const Card& card);
// The power a card's unit takes: the unit's power cost truncated, a totem's
// scaled by its power factor and rounded.
int64_t card_power_cost(const Card& card, const Unit& unit);
// The card's description block as the face lays it out at `scale`, before
// the chieftain page arrows (which only add controls).
void build_card_description(const Card& card, const Unit& unit, const CardChieftain* chieftain, float scale,
                            float alpha, bool show_statistics, RichTextBlock& block);
// A totem card's stacking note: how many of its totem the warband holds,
// and the totem's own "-stack" text when the language has one.
std::string totem_stacking_text(const Card& card);
// The card's frame sprite name ("card-unit-rare", "card-totem-curse", "card-hero").
const char* card_frame_name(const Card& card);
