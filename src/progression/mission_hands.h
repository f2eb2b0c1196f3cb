// The hand of a mission session: the mission's cards form a deck, four of
// them and a hero card are dealt into a hand, and the player spends power
// points to play hand cards onto the battlefield one at a time.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "progression/cards.h"

// The power points and orbs a fresh hand starts with.
inline constexpr int32_t mission_hand_power = 4;

// Up to `count` cards of `pool` taken at random (game_rng_state) without
// replacement, in the order taken.
std::vector<Card> deal_cards(std::vector<Card> pool, int32_t count);

// A fresh deck from the warband and a hand of four deck cards and the hero;
// the power is refilled and the hand phase begins.
void reset_card_hands();

// Plays the held hand card (hand_drag_index) at the cursor's battlefield point.
void play_hand_card();
// The same at a given battlefield point, in world pixels: when the power
// suffices the card's unit is placed there, kept inside the visible field.
// The held index is cleared in every case.
void play_hand_card_at(Vec2 point);

// `point` moved into the part of the view a hand card may land in: between
// the view's side edges and between 25% and 95% of its height.
Vec2 clamp_to_hand_field(Vec2 point);
