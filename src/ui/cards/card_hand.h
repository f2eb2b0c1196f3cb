// The mission card hand: while the hand is in play the cards sit in a fan
// along the bottom of the view; the card under the mouse is lifted and
// straightened and its neighbours make room; a press on an affordable lifted
// card picks it up. A held card follows the mouse over the hand and, once the
// mouse rises over the battlefield, parks at the bottom centre with an arrow
// to the mouse. The release that plays it is the mouse-button handler's.
// Every movement eases out on the interface clock (game_time).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "render/effects.h"

// Where a card is drawn: its bottom-left corner, its depth, and the pivot it
// is turned about by `angle` (radians; a fan card on the left has a negative
// angle and leans out to the left).
struct CardPlacement {
    float x = 0, y = 0, z = 0;
    float pivot_x = 0, pivot_y = 0;
    float angle = 0;
};

// The on-screen motion of one hand card, by hand index.
struct HandCardMotion {
    Tween position;  // bottom-left corner
    Tween pivot;
    Tween rotation;  // the angle in position.x
    Tween offset;    // sideways push (x) while a neighbour is lifted
    float z = 0;
    bool placed = false;  // the tweens have been set at least once
    bool armed = false;   // the held card was parked over the battlefield on the last call
};

extern int32_t hand_hover_index;  // the lifted card, -1 none
extern std::vector<HandCardMotion> hand_motions;

// A hand card's size: the card frame at the hand's scale 1.3.
Vec2 hand_card_size();

// The fan placement of slot `s` (fractional) of `f` slots for cards W x H
// spaced `g` apart from the left edge `l`, `m` being the middle slot.
CardPlacement hand_card_fan_placement(float s, float f, float W, float H, float g, float l, float m);
// The fan placement of card `index` of a hand of `count` (no push applied).
CardPlacement hand_card_fan_slot(int32_t index, int32_t count, float W, float H);
// The sideways push of card `index` while card `lifted` is lifted (-1 none)
// in a hand of `count`.
float hand_card_push(int32_t index, int32_t lifted, int32_t count, float W);
Vec2 rotate_point_about(Vec2 point, Vec2 centre, float angle);
// The card straightened and raised to the lift line, kept above where its
// anchor point (the middle of its upper quarter) was drawn.
CardPlacement lift_hand_card(float W, float H, const CardPlacement& placement);
// The mouse over the card as drawn (turned by the placement's angle).
bool mouse_in_rotated_rect(const CardPlacement& placement, float W, float H);
// Restarts each tween whose goal differs from `target`, from where it is now;
// a duration of 0 or less puts it there at once.
void retarget_hand_motion(HandCardMotion& motion, const CardPlacement& target, double duration);
// The curved arrow from `start` to the mouse, kept over the battlefield.
void draw_drag_arrow(Vec2 start);

bool draw_card_hand_screen(int32_t event);
